#include "meeting/meetingui.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>

#include "actions/iconfrecorder.h"
#include "attendees/presentrequestui.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "entry/r7meetingui.h"
#include "entry/r7startmeetingui.h"
#include "home/vlaudiotestmgr.h"
#include "home/vlmeetinginfomgr.h"
#include "medley/mediainterfaces.h"
#include "medley/remoteinput.h"
#include "meeting/camerachooseui.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/imeetinguihost.h"
#include "meeting/meetingcamera.h"
#include "meeting/meetingdocsui.h"
#include "meeting/meetinguiform.h"
#include "meeting/meetinguiprivate.h"
#include "meeting/meetingwindowflags.h"
#include "meeting/microphonechooseui.h"
#include "meeting/recordui.h"
#include "meeting/sharecanvas.h"
#include "meeting/whiteboardsave.h"
#include "qmlpanels/docimpl.h"
#include "shell/appservices.h"
#include "shell/configmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/meetingnumbertext.h"
#include "shell/meetingrecords.h"
#include "shell/meetingscreens.h"
#include "shell/shellservices.h"
#include "shell/skinimages.h"
#include "shell/vlsignaler.h"
#include "sketchpad/iwsketchpad.h"
#include "tools/csketchpadui.h"
#include "tools/marktoolbar.h"
#include "tools/meetingtoolbar.h"
#include "tools/sharecontroltoolui.h"
#include "tools/vlchosesharingscreenmgr.h"
#include "video/cmultivideoui.h"
#include "vlclock/vldelaytimer.h"
#include "widgetkit/focuser.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vllabel.h"
#include "widgets/vlloadingwidget.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"
#include "widgets/vltoast.h"

MeetingUI* MeetingUI::s_instance = nullptr;

namespace {

QString text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

constexpr int kNoScreen = 0xFFFF;
constexpr int kToastMs = 1500;

}  // namespace

MeetingUI::MeetingUI(QWidget* parent)
    : QWidget(parent), d_ptr(std::make_unique<MeetingUIPrivate>(this)), ui(new Ui_MeetingUI) {
    MeetingUIPrivate* d = d_ptr.get();
    qDebug() << "MeetingUI::MeetingUI";
    initSkinImages();
    ui->setupUi(this);
    setWindowTitle(text("VL10076", "会议"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(Qt::FramelessWindowHint);

    VlTitleBar* bar = ui->titleWidget;
    bar->excludeSiblingButtons();
    bar->clearHandlers();
    bar->setVisibleItems(63);
    bar->setMinHandler([this] { minBtnClicked(); });
    bar->setMaxHandler([this] { maxBtnClicked(); });
    bar->setRestoreHandler([this] { restoreBtnClicked(); });
    bar->setExitHandler([this] { return close(); });
    bar->titleLabel()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    bar->titleLabel()->setMaximumWidth(d->m_titleWidthNormal);
    // Room names come from the server: never rich text.
    bar->titleLabel()->setTextFormat(Qt::PlainText);
    bar->setMoveWidget(this);
    m_minBtn = bar->minButton();
    m_maxBtn = bar->maxButton();
    m_restoreBtn = bar->restoreButton();
    m_exitBtn = bar->exitButton();
    bar->logoLabel()->setObjectName(QStringLiteral("meetingIDLabel"));
    bar->logoLabel()->setTextFormat(Qt::PlainText);
    m_restoreBtn->hide();
    m_maxBtn->show();

    d->m_signalerGuard.connect(R7::R7BizService::getInstance(), &R7::R7BizService::signal_deviceAdded, this,
                               &MeetingUI::slot_deviceAdded);
    d->m_signalerGuard.connect(VLSignaler::getInstance(), &VLSignaler::sig_r7DeviceDeleted, this,
                               &MeetingUI::slot_deviceDeleted);

    d->m_loadingWidget = new VLLoadingWidget(this, true, false);

    d->m_wbSavedTip = new QLabel(this);
    d->m_wbSavedTip->setWordWrap(true);
    d->m_wbSavedTip->setAlignment(Qt::AlignLeft);
    d->m_wbSavedTip->setFixedWidth(280);
    d->m_wbSavedTip->setMinimumHeight(60);
    d->m_wbSavedTip->setMaximumHeight(80);
    d->m_wbSavedTip->setStyleSheet(
        QStringLiteral("background-color:black; color:#CCC; font: 14px; padding:10px 10px; "));
    d->m_wbSavedTip->move(geometry().width() / 2 - d->m_wbSavedTip->width() / 2,
                          geometry().height() / 5 - d->m_wbSavedTip->height() / 2);
    d->m_wbSavedTip->hide();
    connect(d->m_wbSavedTip, &QLabel::linkActivated, this,
            [this](const QString&) { GuiCommon::showInExplorer(d_ptr->m_savedWbFilePath); });
    d->m_wbSavedTipTimer = new QTimer(this);
    d->m_wbSavedTipTimer->setInterval(2000);
    d->m_wbSavedTipTimer->setSingleShot(true);
    connect(d->m_wbSavedTipTimer, &QTimer::timeout, d->m_wbSavedTip, &QWidget::close);

    connect(ui->audioBtn, &QPushButton::clicked, this, [this] { audioBtnClicked(); });
    connect(ui->cameraBtn, &QPushButton::clicked, this, [this] { cameraBtnClicked(); });

    R7::R7BizService* devices = R7::R7BizService::getInstance();
    connect(devices, &R7::R7BizService::signal_getR7Control, this, [this] { slot_getR7ControlBack(); });
    connect(devices, &R7::R7BizService::signal_r7joinMeeting, this, &MeetingUI::slot_r7joinMeeting);
    connect(devices, &R7::R7BizService::signal_server_lostR7Control, this, &MeetingUI::slot_server_lostR7Control);
    connect(devices, &R7::R7BizService::signal_openR7Camera, this, &MeetingUI::onR7CameraOpen);
    connect(devices, &R7::R7BizService::signal_openR7Microphone, this, &MeetingUI::onR7MicrophoneOpen);
    d->m_signalerGuard.connect(VLSignaler::getInstance(), &VLSignaler::sig_r7StartMeetingUIClosed, this,
                               &MeetingUI::slot_r7StartMeetingUIClosed);

    connect(ui->shutdownBtn, &QPushButton::clicked, this, [this] { close(); });

    d->m_ownCameraChooseUi = new CameraChooseUI;
    d->m_ownMicrophoneChooseUi = new MicrophoneChooseUI;
    d->m_cameraChooseUi = d->m_ownCameraChooseUi;
    d->m_microphoneChooseUi = d->m_ownMicrophoneChooseUi;
    d->m_ownMicrophoneChooseUi->setShareModeSource([] {
        CMeetingManager* manager = AppServices::meetingManager();
        return manager ? manager->getShareMode() : 0;
    });
    connect(d->m_ownMicrophoneChooseUi, &MicrophoneChooseUI::meetingIdChagned, this, [this](const QString& title) {
        setMeetingTitle(title);
        update();
    });

    auto* stackLayout = new QVBoxLayout(ui->stackedWidget);
    stackLayout->setSpacing(0);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->addWidget(&d->m_videoPage);
    d->m_videoPageLayout = new QVBoxLayout(&d->m_videoPage);
    d->m_videoPageLayout->setSpacing(0);
    d->m_videoPageLayout->setContentsMargins(0, 0, 0, 0);
    d->m_videoPage.setStyleSheet(QStringLiteral("background-color: black;"));

    const Qt::WindowFlags pageFlags = MeetingWindowFlags::detachedPage();
    d->m_shareView = new QWidget(ui->stackedWidget);
    d->m_shareViewLayout = new QVBoxLayout;
    d->m_shareViewLayout->setSpacing(0);
    d->m_shareViewLayout->setContentsMargins(0, 0, 0, 0);
    d->m_shareControlBar = new ShareControlToolUi(this);
    d->m_shareControlBar->setShareUI(this);
    d->m_shareControlBar->setFixedHeight(40);
    auto* canvas = new ShareCanvas(this);
    canvas->setInputHandler([this](const ShareCanvas::Input& in) { return sendRemoteInput(in); });
    d->m_shareCanvas = canvas;
    connect(d->m_shareControlBar, &ShareControlToolUi::VNCControlState, this, &MeetingUI::OnVNCControlState);
    d->m_signalerGuard.connect(VLSignaler::getInstance(), &VLSignaler::sig_hostReleaseControl, this,
                               &MeetingUI::OnVNCControlState);
    d->m_shareView->setWindowFlags(pageFlags);
    d->m_shareView->setLayout(d->m_shareViewLayout);
    d->m_shareViewLayout->addWidget(d->m_shareControlBar);
    d->m_shareViewLayout->addWidget(d->m_shareCanvas);
    d->m_shareView->hide();
    d->m_vncState = 0;
    d->m_vncUserId = 0;
    d->m_controlling = false;

    ui->moreBtn->setMenu(&d->m_moreMenu);

    d->m_recordeTipLabel = new VLLabel(this);
    d->m_recordeTipLabel->setObjectName(QStringLiteral("recordeTipLabel"));
    d->m_recordeTipLabel->hide();
    d->m_recordeTipLabel->setGeometry(10, ui->titleWidget->height() + 10, 41, 29);

    d->buildRecordSavedTip();

    d->m_whiteboardPage = new QWidget(ui->stackedWidget);
    d->m_whiteboardPageLayout = new QVBoxLayout;
    d->m_whiteboardPageLayout->setContentsMargins(0, 0, 0, 0);
    d->m_whiteboardPageLayout->setSpacing(0);
    auto* sketchpad = new CSketchpadUI;
    sketchpad->installEventFilter(this);
    d->m_sketchpadUi = sketchpad;
    d->m_whiteboardPage->setWindowFlags(pageFlags);
    d->m_whiteboardPage->setLayout(d->m_whiteboardPageLayout);
    d->m_whiteboardPageLayout->addWidget(sketchpad);
    d->m_whiteboardPage->hide();

    d->m_r7Page = new QWidget(ui->stackedWidget);
    d->m_r7MeetingUi = new R7MeetingUI;
    d->m_r7PageLayout = new QVBoxLayout(d->m_r7Page);
    d->m_r7PageLayout->setSpacing(0);
    d->m_r7PageLayout->setContentsMargins(0, 0, 0, 0);
    d->m_r7PageLayout->addWidget(d->m_r7MeetingUi);
    d->m_r7Page->hide();

    d->m_tiledBtn = new VLPushButton(ui->stackedWidget);
    d->m_tiledBtn->setObjectName(QStringLiteral("tiledBtn"));
    d->m_tiledBtn->setGeometry(0, 0, 44, 29);
    d->m_tiledBtn->setFixedSize(44, 29);
    d->m_tiledBtn->setQssState(0, true);
    d->m_tiledBtn->setToolTip(text("VL10211", "平铺视图"));
    d->m_tiledBtn->hide();
    connect(d->m_tiledBtn, &QPushButton::clicked, this, [this] { onTiledBtnClicked(); });

    d->m_fullScreenBtn = new VLPushButton(ui->stackedWidget);
    d->m_fullScreenBtn->setObjectName(QStringLiteral("fullScreenBtn"));
    d->m_fullScreenBtn->setGeometry(0, 0, 44, 29);
    d->m_fullScreenBtn->setFixedSize(44, 29);
    d->m_fullScreenBtn->show();
    connect(d->m_fullScreenBtn, &QPushButton::clicked, this, [this] { onFullScreenBtnClicked(); });
    setFullScreenBtnStyle();

    connect(&d->m_mouseSleepTimer, &QTimer::timeout, this, &MeetingUI::onMouseSleepTimeOn);

    d->m_clientSaveWBBtn = new QPushButton(ui->stackedWidget);
    d->m_clientSaveWBBtn->setObjectName(QStringLiteral("meetingui_clientSaveWBBtn"));
    d->m_clientSaveWBBtn->setFixedSize(44, 29);
    d->m_clientSaveWBBtn->hide();
    connect(d->m_clientSaveWBBtn, &QPushButton::clicked, this, &MeetingUI::clientSaveWBBtnClicked);

    d->m_toolBtnBar = new QWidget(ui->stackedWidget);
    d->m_toolBtnBar->setObjectName(QStringLiteral("toolBtnBar"));
    d->m_toolBtnBarLayout = new QHBoxLayout(d->m_toolBtnBar);
    d->m_toolBtnBarLayout->setContentsMargins(0, 0, 0, 0);
    d->m_toolBtnBarLayout->setSpacing(5);
    d->m_toolBtnBarLayout->addWidget(d->m_clientSaveWBBtn);
    d->m_toolBtnBarLayout->addWidget(d->m_tiledBtn);
    d->m_toolBtnBarLayout->addWidget(d->m_fullScreenBtn);
    d->m_toolBtnBarLayout->setSizeConstraint(QLayout::SetFixedSize);

    installEventFilter(this);
    d->m_moreMenu.installEventFilter(this);
    d->m_shareView->installEventFilter(this);

    d->m_shareScreenId = kNoScreen;

    connect(MeetingStator::getInstance(), &MeetingStator::sig_r7DeviceListReceived, this, &MeetingUI::stopLoading);
    connect(MeetingStator::getInstance(), &MeetingStator::sig_flushR7DeviceInfo, this,
            &MeetingUI::slot_flushR7DeviceInfo);

    s_instance = this;

    d->m_availableGeometry = MeetingScreens::availableGeometry();
    d->m_titleWidthMaximized = d->m_availableGeometry.width() - 350;
    if (d->m_titleWidthMaximized < 0) d->m_titleWidthMaximized = 450;

    for (QWidget* w : {static_cast<QWidget*>(ui->cameraBtn), static_cast<QWidget*>(ui->cameraArrowBtn),
                       static_cast<QWidget*>(ui->audioBtn), static_cast<QWidget*>(ui->audioArrowBtn),
                       static_cast<QWidget*>(ui->moreBtn), static_cast<QWidget*>(ui->shutdownBtn)}) {
        w->installEventFilter(this);
    }

    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

MeetingUI::~MeetingUI() {
    CVLLanguageManager::getInstance()->removeListener(this);
    resetShareParent();
    if (VlAudioTestMgr* audioTest = VlAudioTestMgr::getInstance()) audioTest->close();
    delete d_ptr->m_presentRequestUi;
    d_ptr->m_presentRequestUi = nullptr;
    delete d_ptr->m_docsUi;
    d_ptr->m_docsUi = nullptr;
    d_ptr.reset();
    delete ui;
    ui = nullptr;
    if (s_instance == this) s_instance = nullptr;
}

MeetingUI* MeetingUI::share() { return s_instance; }

void MeetingUI::setBoxSinks(BoxSink question, BoxSink information) {
    m_questionSink = std::move(question);
    m_informationSink = std::move(information);
}

void MeetingUI::setDataContainer(IConfDataContainer* container) {
    m_container = container;
    d_ptr->m_shareControlBar->setDataContainer(container);
}

IConfDataContainer* MeetingUI::container() const { return m_container ? m_container : AppServices::dataContainer(); }

void MeetingUI::askQuestion(MessageBoxInfo info) {
    if (m_questionSink) {
        m_questionSink(std::move(info));
        return;
    }
    MessageboxManage::getInstance()->showQuestion(std::move(info));
}

void MeetingUI::tellInformation(MessageBoxInfo info) {
    if (m_informationSink) {
        m_informationSink(std::move(info));
        return;
    }
    MessageboxManage::getInstance()->showInformation(std::move(info));
}

bool MeetingUI::localUser(RoomUserInfo& out) const {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    return users && users->GetLocalUser(out) == 1;
}

// IShareUI
bool MeetingUI::isControlling() { return d_ptr->m_controlling; }
int MeetingUI::vncState() { return d_ptr->m_vncState; }
DWORD MeetingUI::vncUserId() { return d_ptr->m_vncUserId; }

void MeetingUI::onLanguageChanged() {
    MeetingUIPrivate* d = d_ptr.get();
    setWindowTitle(text("VL10076", "会议"));
    loadMeetingId();
    setTiledBtnTips();
    setFullScreenBtnStyle();
    switch (d->m_loadingMode) {
        case 0:
        case 1:
            d->m_loadingWidget->setButtonText(text("VL10170", "取消"));
            break;
        case 2:
            d->m_loadingWidget->setText(text("VL10394", "网络连接中断，正在恢复连接..."));
            d->m_loadingWidget->setButtonText(text("VL10170", "取消"));
            break;
        default:
            break;
    }
    if (d->m_meetingToolbar && d->m_meetingToolbar->getR7Btn())
        d->m_meetingToolbar->getR7Btn()->setToolTip(text("VL10428", "设备"));
    ui->audioBtn->setToolTip(text("VL10508", "音频"));
    ui->cameraBtn->setToolTip(text("VL10419", "视频"));
    ui->moreBtn->setToolTip(text("VL10303", "更多"));
    ui->shutdownBtn->setToolTip(text("VL10387", "结束会议"));
    if (d->m_recordSavedTip) {
        d->m_recordSavedTip->setText(text("VL10226", "录制文件已保存,打开") + QStringLiteral(" ") +
                                     QStringLiteral("<a style='color: #00AEFF;' href = "
                                                    "https://www.velmora.example/recordings>") +
                                     text("VL10000", "文件夹查看") + QStringLiteral("</a>"));
    }
}

// ---- loading screen and identity -------------------------------------------

void MeetingUI::setLoadingMode(int mode) { d_ptr->m_loadingMode = mode; }
int MeetingUI::loadingMode() const { return d_ptr->m_loadingMode; }

void MeetingUI::fakeShow(bool normalMode) {
    MeetingUIPrivate* d = d_ptr.get();
    qDebug() << "MeetingUI::fakeShow";
    show();
    if (normalMode) d->showNormalMode();
    focusWindow();
    activateWindow();
    VLSignaler* hub = VLSignaler::getInstance();
    switch (d->m_loadingMode) {
        case 0:
            d->m_loadingWidget->setButtonText(text("VL10170", "取消"));
            d->m_loadingWidget->showTextAndButton();
            d->m_loadingWidget->setButtonHandler([d] { d->cancelStart(); });
            if (!m_startWired) {
                m_startWired = true;
                connect(hub, &VLSignaler::sig_meeting_frontUserLogining, this, &MeetingUI::slot_clearCancelButton);
            }
            break;
        case 1:
            setEnabled(true);
            d->m_loadingWidget->setButtonText(text("VL10170", "取消"));
            d->m_loadingWidget->showTextAndButton();
            d->m_loadingWidget->setButtonHandler([d] { d->cancelJoin(); });
            // One limit timer and one set of connections, however often the
            // joining screen is shown again.
            if (!d->m_entryTimer) {
                d->m_entryTimer = new QTimer(this);
                d->m_entryTimer->setSingleShot(true);
                connect(d->m_entryTimer, &QTimer::timeout, this, &MeetingUI::onJoinTimedOut);
            }
            d->m_entryTimer->start(90000);
            if (!m_joinWired) {
                m_joinWired = true;
                connect(hub, &VLSignaler::sig_meeting_joinResponse, this, [this](MeetingResponse) {
                    if (d_ptr->m_entryTimer) d_ptr->m_entryTimer->stop();
                });
                connect(hub, &VLSignaler::sig_meeting_roomIsLocked, this, &MeetingUI::slot_meetingRoomIsLock);
                if (!m_startWired) {
                    m_startWired = true;
                    connect(hub, &VLSignaler::sig_meeting_frontUserLogining, this, &MeetingUI::slot_clearCancelButton);
                }
            }
            break;
        case 2:
            d->m_loadingWidget->setText(text("VL10394", "网络连接中断，正在恢复连接..."));
            d->m_loadingWidget->setButtonText(text("VL10170", "取消"));
            d->m_loadingWidget->setButtonTextColor(QColor(Qt::blue));
            d->m_loadingWidget->showTextAndButton();
            d->m_loadingWidget->setButtonHandler([d] { d->cancelClose(); });
            break;
        case 4:
            showDeviceLoading();
            break;
        default:
            break;
    }
    d->m_loadingWidget->start();
}

void MeetingUI::onJoinTimedOut() {
    MeetingUIPrivate* d = d_ptr.get();
    d->m_loadingWidget->stop();
    VLSignaler* hub = VLSignaler::getInstance();
    emit hub->sig_meeting_cancelStart();
    MeetingResponse response(false, text("VL10063", "主席长时间无响应，请稍后再试."));
    response.uiStatus = 5;
    emit hub->sig_meeting_joinResponse(response);
}

void MeetingUI::showDeviceLoading() {
    MeetingUIPrivate* d = d_ptr.get();
    d->m_loadingWidget->setText(text("VL10021", "Bramble 加载中..."));
    d->m_loadingWidget->showText();
    d->m_loadingWidget->hideButton();
    if (m_host && m_host->getShareMode() != 0) hide();
}

void MeetingUI::startLoading() {
    d_ptr->m_loadingWidget->show();
    d_ptr->m_loadingWidget->start();
}

void MeetingUI::stopLoading() { d_ptr->m_loadingWidget->stop(); }

void MeetingUI::hideLoadingButton() { d_ptr->m_loadingWidget->setButtonVisible(false); }

void MeetingUI::slot_meetingRoomIsLock() {
    qDebug() << "MeetingUI::slot_meetingRoomIsLock";
    d_ptr->m_loadingWidget->setText(text("VL10323", "正在等待主席的批准进入..."));
}

void MeetingUI::slot_clearCancelButton() { d_ptr->m_loadingWidget->hideButton(); }

void MeetingUI::initChildWidget(CMultiVideoUI*) {
    MeetingUIPrivate* d = d_ptr.get();
    qDebug() << "MeetingUI::initChildWidget";
    connect(ui->cameraArrowBtn, &QPushButton::clicked, this, &MeetingUI::cameraArrowClicked, Qt::UniqueConnection);
    connect(ui->audioArrowBtn, &QPushButton::clicked, this, &MeetingUI::audioArrowClicked, Qt::UniqueConnection);
    switchUserToolBar();
    if (!d->m_presentRequestUi) d->m_presentRequestUi = new PresentRequestUI;
    // Made now, so that its list hears every document the room announces.
    documentsUi();
    if (auto* sketchpad = qobject_cast<CSketchpadUI*>(d->m_sketchpadUi.data()))
        sketchpad->createWhiteBoard(container());
}

PresentRequestUI* MeetingUI::presentRequestUi() const { return d_ptr->m_presentRequestUi; }

void MeetingUI::loadMeetingId() {
    qDebug() << "MeetingUI::loadMeetingId";
    IConfDataContainer* c = container();
    RoomInfo* room = c ? c->GetCurrentRoomInfo() : nullptr;
    if (!room) return;
    setMeetingTitle(GuiCommon::wstringToQString(room->Name));
    ui->titleWidget->logoLabel()->setText(text("VL10077", "会议 ID:") + groupMeetingNumber(room->LoginRoomNo));
}

void MeetingUI::setMeetingTitle(const QString& title) { d_ptr->m_meetingTitle = title.simplified(); }
QString MeetingUI::meetingTitle() const { return d_ptr->m_meetingTitle; }

void MeetingUI::showMeetingId(bool show) {
    ui->titleWidget->logoLabel()->setVisible(show);
    if (!d_ptr->m_meetingToolbar) return;
    if (!show) {
        d_ptr->m_meetingToolbar->getR7Btn()->hide();
        return;
    }
    applyR7BtnRule();
}

void MeetingUI::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    VLLabel* label = ui->titleWidget->titleLabel();
    if (!event->rect().contains(label->rect())) return;
    const int width =
        d_ptr->isFullScreen() || d_ptr->m_windowMode == 1 ? d_ptr->m_titleWidthMaximized : d_ptr->m_titleWidthNormal;
    // Until the room's name is known (the join still running) no separator
    // stands alone after the meeting number.
    const QString full = d_ptr->m_meetingTitle.isEmpty() ? QString() : QStringLiteral(" |   ") + d_ptr->m_meetingTitle;
    label->setText(QFontMetrics(label->font()).elidedText(full, Qt::ElideRight, width));
}

// ---- camera, microphone and device buttons ----------------------------------

void MeetingUI::setCameraState(int state) { d_ptr->m_cameraState = state; }
int MeetingUI::cameraState() const { return d_ptr->m_cameraState; }

void MeetingUI::initPopUpDialog(CameraChooseUI* cameraChooseUi, MicrophoneChooseUI* microPhoneChooseUi) {
    MeetingUIPrivate* d = d_ptr.get();
    qDebug() << "MeetingUI::initPopUpDialog";
    // The controller's choosers replace the window's own, which go now.
    if (cameraChooseUi != d->m_ownCameraChooseUi) {
        delete d->m_ownCameraChooseUi;
        d->m_ownCameraChooseUi = nullptr;
    }
    if (microPhoneChooseUi != d->m_ownMicrophoneChooseUi) {
        delete d->m_ownMicrophoneChooseUi;
        d->m_ownMicrophoneChooseUi = nullptr;
    }
    d->m_cameraChooseUi = cameraChooseUi;
    d->m_microphoneChooseUi = microPhoneChooseUi;
    if (microPhoneChooseUi) {
        connect(microPhoneChooseUi, &MicrophoneChooseUI::meetingIdChagned, this, [this](const QString& title) {
            setMeetingTitle(title);
            update();
        });
    }
}

void MeetingUI::initLocalDevice() {
    IConfDataContainer* c = container();
    IConfConfig* config = c ? c->GetConfig() : nullptr;
    ui->cameraBtn->setQssState(0, true);
    bool cameraOk = false;
    if (config) {
        AVParam av;
        config->ReadAVParam(av);
        cameraOk = MeetingCamera::isAvailable(c->GetVideoDevice(static_cast<int>(av.DefaultVideoCapIndex)));
    }
    ui->cameraBtn->setEnabled(cameraOk);
    ui->audioBtn->setQssState(localAudioBtnState(), true);
    IAudioDevice* audio = c ? c->GetAudioDevice() : nullptr;
    const int mics = audio ? audio->GetCaptureDeviceCount() : 0;
    const int speakers = audio ? audio->GetPlayDeviceCount() : 0;
    ui->audioBtn->setEnabled(mics > 0);
    ui->cameraArrowBtn->setVisible(true);
    RoomUserInfo local;
    const bool bound = localUser(local) && local.BindTerminal != 0;
    ui->audioArrowBtn->setVisible((mics > 0 || speakers > 0) && !bound);
}

void MeetingUI::refreshDevicesAfterShare() {
    IConfDataContainer* c = container();
    RoomUserInfo local;
    const bool haveLocal = localUser(local);
    const bool bound = haveLocal && local.BindTerminal != 0;
    IAudioDevice* audio = c ? c->GetAudioDevice() : nullptr;
    const int mics = audio ? audio->GetCaptureDeviceCount() : 0;
    const int speakers = audio ? audio->GetPlayDeviceCount() : 0;
    if (MeetingStator::getInstance()->hasR7Control()) {
        ui->cameraBtn->setEnabled(true);
        ui->cameraArrowBtn->setVisible(true);
        ui->audioArrowBtn->setVisible(!bound);
        return;
    }
    OldClientConfig client;
    IConfConfig* config = c ? c->GetConfig() : nullptr;
    if (config) config->ReadClientConfig(client);
    const bool audioUsable = client.EnableAudio && mics > 0;
    const bool videoUsable = client.EnableVideo && c && c->GetVideoDevCount() > 0;
    if (!videoUsable) ui->cameraBtn->setEnabled(false);
    if (!audioUsable) ui->audioBtn->setEnabled(false);
    ui->cameraArrowBtn->setVisible(haveLocal && local.VideoChannels.GetChannelCount() > 0);
    ui->audioArrowBtn->setVisible((mics > 0 || speakers > 0) && !bound);
}

void MeetingUI::cameraArrowClicked() {
    qDebug() << "MeetingUI::cameraArrowClicked";
    CameraChooseUI* chooser = d_ptr->m_cameraChooseUi;
    if (!chooser) return;
    if (chooser->isVisible()) {
        chooser->hidePopup();
        return;
    }
    const QPoint anchor = mapToGlobal(ui->cameraArrowBtn->pos());
    chooser->showPopup();
    chooser->move(anchor.x(), anchor.y() + ui->toolWidget->y() - chooser->height());
}

void MeetingUI::audioArrowClicked() {
    qDebug() << "MeetingUI::audioArrowClicked";
    MicrophoneChooseUI* chooser = d_ptr->m_microphoneChooseUi;
    if (!chooser) return;
    if (chooser->isVisible()) {
        chooser->hidePopup();
        return;
    }
    const QPoint anchor = mapToGlobal(ui->audioArrowBtn->pos());
    chooser->showPopup();
    chooser->move(anchor.x(), anchor.y() + ui->toolWidget->y() - chooser->height());
    // Given after a short pause, from the event loop rather than a nested
    // one, so a notification in between cannot free the chooser under us.
    const QPoint point(anchor.x(), anchor.y() + ui->toolWidget->y());
    QPointer<MicrophoneChooseUI> guard(chooser);
    QTimer::singleShot(20, this, [guard, point] {
        if (guard) guard->setAnchorPos(point.x(), point.y());
    });
}

void MeetingUI::cameraBtnClicked() {
    MeetingUIPrivate* d = d_ptr.get();
    qDebug() << "MeetingUI::cameraBtnClicked";
    if (d->m_cameraState != 0) {
        // On (2) or the in-between state (1): a click switches the camera off;
        // state 1 is never sent to the room.
        d->m_cameraState = 0;
        ui->cameraBtn->setQssState(0);
    } else {
        IConfDataContainer* c = container();
        IConfConfig* config = c ? c->GetConfig() : nullptr;
        AVParam av;
        if (config) config->ReadAVParam(av);
        if (!MeetingStator::getInstance()->isR7Meeting()) {
            const int index = static_cast<int>(av.DefaultVideoCapIndex);
            const bool opened = m_host ? m_host->checkCamera(index) : MeetingCamera::check(c, index);
            if (!opened) {
                VLToast::getInstance()->enqueueToast(this, text("VL10034", "打开视频失败，请在设置中选择其它摄像头"),
                                                     QStringLiteral("CameraUnavailable"), 5000);
                return;
            }
        }
        d->m_cameraState = 2;
        ui->cameraBtn->setQssState(2);
    }
    emit ui->cameraBtn->qssStateChanged(d->m_cameraState);
    if (m_host) m_host->switchVideoState(static_cast<BYTE>(d->m_cameraState));
}

void MeetingUI::audioBtnClicked() {
    qDebug() << "MeetingUI::audioBtnClicked";
    RoomUserInfo local;
    if (!localUser(local)) return;
    IConfDataContainer* c = container();
    IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
    if (!writer) return;
    const int shown = std::max(0, ui->audioBtn->qssState()) % 3;
    BYTE state = 0;
    if (shown == 0) state = (local.Right == 3 || local.DataState == 2) ? 2 : 1;
    // The button follows when the room echoes the state (OnUserAudioState).
    writer->WriteUserAudioState(local.UserID, local.Audio.MediaID, state);
}

void MeetingUI::applyR7BtnRule() {
    // Shown while the user has devices of its own to hand the meeting to.
    if (d_ptr->m_meetingToolbar)
        d_ptr->m_meetingToolbar->getR7Btn()->setVisible(!R7::R7BizService::getInstance()->localR7DeviceIds().isEmpty());
}

void MeetingUI::slot_deviceAdded(qlonglong, bool state, bool isValid) {
    MeetingToolbar* toolbar = d_ptr->m_meetingToolbar;
    if (state && isValid && toolbar && toolbar->getR7Btn()->isHidden()) toolbar->getR7Btn()->show();
}

void MeetingUI::slot_deviceDeleted(uint64_t) { applyR7BtnRule(); }

int MeetingUI::localAudioBtnState() {
    RoomUserInfo local;
    if (!localUser(local)) return 0;
    return local.Audio.State + (local.BindTerminal ? 3 : 0);
}

void MeetingUI::setAudioBtnState(int state) {
    ui->audioBtn->setQssState(state, true);
    emit ui->audioBtn->qssStateChanged(state);
}

// ---- window controls ----------------------------------------------------------

bool MeetingUI::isFullScreen() const { return d_ptr->m_windowMode == 3; }
bool MeetingUI::isMaximized() const { return d_ptr->m_windowMode == 1; }
bool MeetingUI::isMaximizedOrFullScreen() const { return d_ptr->m_windowMode == 1 || d_ptr->m_windowMode == 3; }
int MeetingUI::windowMode() const { return d_ptr->m_windowMode; }
int MeetingUI::lastWindowMode() const { return d_ptr->m_lastWindowMode; }

void MeetingUI::minBtnClicked() { d_ptr->showMinimizedMode(); }

void MeetingUI::maxBtnClicked() {
    if (d_ptr->m_windowMode == 1) return;
    ui->titleWidget->setMovable(false);
    m_restoreBtn->show();
    m_maxBtn->hide();
    m_restoreBtn->update();
    d_ptr->showMaximizedMode();
}

void MeetingUI::restoreBtnClicked() {
    if (d_ptr->m_windowMode != 1) return;
    ui->titleWidget->setMovable(true);
    m_maxBtn->show();
    m_restoreBtn->hide();
    m_maxBtn->update();
    d_ptr->showNormalMode();
}

void MeetingUI::zoomBtnClicked() {
    if (!isVisible() || isFullScreen()) return;
    if (d_ptr->m_windowMode == 1)
        restoreBtnClicked();
    else
        maxBtnClicked();
}

void MeetingUI::activiceShow() {
    if (!ShellServices::isLogin()) return;
    if (m_host && m_host->isFloatingWindowVisible()) return;
    show();
    activateWindow();
}

void MeetingUI::onFullScreenBtnClicked() {
    MeetingUIPrivate* d = d_ptr.get();
    if (d->isFullScreen()) {
        qDebug() << "-------------- is fullscreen";
        ui->titleWidget->show();
        ui->toolWidget->show();
        showNormal();
        if (d->m_lastWindowMode == 1)
            d->showMaximizedMode();
        else
            d->showNormalMode();
        d->m_mouseSleepTimer.stop();
    } else {
        qDebug() << "------------ is not full";
        d->showFullScreenMode();
    }
    setFullScreenBtnStyle();
    if (d->m_multiVideoUi) d->m_multiVideoUi->relayout();
}

void MeetingUI::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    MeetingUIPrivate* d = d_ptr.get();
    if (d->m_windowMode == 2) {
        d->m_windowMode = d->m_lastWindowMode;
        d->m_lastWindowMode = 2;
    }
    const QSize size = this->size();
    setFixedSize(size.width() - 1, size.height());
    setFixedSize(size);
}

void MeetingUI::mousePressEvent(QMouseEvent* event) { event->accept(); }

void MeetingUI::placePagesAfterBarShown() {
    MeetingUIPrivate* d = d_ptr.get();
    if (d->m_vncState == 2) placeShareView();
    if (d->m_dataShared) placeWhiteboardPage();
    if (MeetingStator::getInstance()->hasR7Control()) fitR7Page();
}

bool MeetingUI::eventFilter(QObject* watched, QEvent* event) {
    MeetingUIPrivate* d = d_ptr.get();
    if (!d || !ui) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (d->isFullScreen() && ui->toolWidget->isHidden()) {
                d->m_mouseSleepTimer.stop();
                ui->toolWidget->show();
                d->m_mouseSleepTimer.start();
                if (d->m_multiVideoUi) d->m_multiVideoUi->relayout();
                placePagesAfterBarShown();
            }
            break;
        case QEvent::KeyPress: {
            qDebug() << "------------------------- esc";
            auto* key = static_cast<QKeyEvent*>(event);
            const int shareMode = m_host ? m_host->getShareMode() : 0;
            if (key->key() == Qt::Key_Escape && d->isFullScreen() && shareMode == 0) {
                qDebug() << "---------------- in";
                onFullScreenBtnClicked();
                placePagesAfterBarShown();
            }
            break;
        }
        case QEvent::Show:
            if (watched == &d->m_moreMenu) {
                const QPoint p = ui->toolWidgetRight->mapToGlobal(ui->moreBtn->pos());
                d->m_moreMenu.move(p.x() - ui->moreBtn->width() / 2, p.y() - d->m_moreMenu.height() + 10);
            } else if (watched == d->m_shareView) {
                d->m_recordeTipLabel->setGeometry(10, ui->titleWidget->height() + d->m_shareControlBar->height() + 15,
                                                  41, 29);
            }
            break;
        case QEvent::Hide:
            if (watched == d->m_shareView)
                d->m_recordeTipLabel->setGeometry(10, ui->titleWidget->height() + 10, 41, 29);
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- content pages ------------------------------------------------------------

void MeetingUI::setMultiVideo(CMultiVideoUI* videoArea) {
    qDebug() << "MeetingUI::setMultiVideo";
    MeetingUIPrivate* d = d_ptr.get();
    d->m_multiVideoUi = videoArea;
    if (!videoArea) return;
    d->m_videoPage.show();
    d->m_videoPageLayout->removeWidget(videoArea);
    videoArea->setParent(nullptr);
    d->m_videoPageLayout->addWidget(videoArea);
    videoArea->show();
}

void MeetingUI::setMultiWB(QWidget* whiteboard) {
    qDebug() << "MeetingUI::setMultiWB";
    d_ptr->m_sketchpadUi = whiteboard;
    if (whiteboard && d_ptr->m_whiteboardPageLayout) d_ptr->m_whiteboardPageLayout->addWidget(whiteboard);
}

QWidget* MeetingUI::sketchpadUi() const { return d_ptr->m_sketchpadUi; }

void MeetingUI::setMarkToolBar(MarkToolBar* toolbar) {
    qDebug() << "MeetingUI::setMarkToolBar";
    d_ptr->m_markToolBar = toolbar;
}

void MeetingUI::removeLayout(QWidget* widget) {
    qDebug() << "MeetingUI::removeLayout";
    d_ptr->m_videoPageLayout->removeWidget(widget);
}

void MeetingUI::clearVideoBackground() {
    // Qt keeps the parsed sheet of a widget that is not yet polished when the
    // sheet changes, so every child would go on matching the old picture (and
    // try to load it on each polish). Polished first, the change reaches them.
    ui->stackedWidget->ensurePolished();
    ui->stackedWidget->setStyleSheet(QStringLiteral("background-image: ;"));
}

void MeetingUI::setMeetingToolbar(MeetingToolbar* toolbar) {
    d_ptr->m_meetingToolbar = toolbar;
    if (!toolbar) return;
    applyR7BtnRule();
    connect(toolbar->getR7Btn(), &QPushButton::clicked, this, &MeetingUI::R7BtnClicked, Qt::UniqueConnection);
    toolbar->getR7Btn()->installEventFilter(this);
}

QWidget* MeetingUI::parentOfMeetingToolbar() { return ui->toolWidgetCenter; }

void MeetingUI::showMeetingInfoWin() {
    if (VlMeetingInfoMgr* mgr = VlMeetingInfoMgr::getInstance()) mgr->show();
}

MeetingDocsUI* MeetingUI::documentsUi() {
    if (!d_ptr->m_docsUi && DocImpl::current()) d_ptr->m_docsUi = new MeetingDocsUI(DocImpl::current());
    return d_ptr->m_docsUi;
}

void MeetingUI::showDocumentsWin() {
    if (MeetingDocsUI* docs = documentsUi()) docs->showBeside(this);
}

void MeetingUI::qssShow() {
    qDebug() << "MeetingUI::qssShow";
    MeetingUIPrivate* d = d_ptr.get();
    const int remembered = d->m_lastWindowMode;
    if (d->m_windowMode >= 0 && d->m_windowMode <= 2) {
        showNormal();
        if (d->m_windowMode == 1)
            d->showMaximizedMode();
        else
            d->showNormalMode();
    } else if (d->m_windowMode == 3) {
        setGeometry(MeetingScreens::primaryGeometry());
        d->showFullScreenMode();
    }
    d->m_lastWindowMode = remembered;
}

void MeetingUI::showWidgets() {
    qDebug() << "MeetingUI::showWidgets";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    IConfConfig* config = c ? c->GetConfig() : nullptr;
    if (config) {
        UIConfig uiConfig;
        config->ReadUIConfig(uiConfig);
        if (uiConfig.ShowAVTestWizard == 1 && !d->m_audioTestShown) {
            d->m_audioTestShown = true;
            QTimer::singleShot(500, this, [this] {
                if (MeetingStator::getInstance()->hasR7Control()) return;
                VlAudioTestMgr* audioTest = VlAudioTestMgr::getInstance();
                if (!audioTest) return;
                audioTest->setProperty("nX", x() + width() / 2 - 245);
                audioTest->setProperty("nY", y() + height() / 2 - 260);
                audioTest->show();
            });
        }
    }
    if (!d->m_multiVideoUi) return;
    setMultiVideo(d->m_multiVideoUi);
    flustRecordTip();
    refreshDevicesAfterShare();
    setMeetingLayout();
}

void MeetingUI::focusWindow() { Focuser(this).focus(); }

VLPushButton* MeetingUI::getCameraBtn() const { return ui->cameraBtn; }
VLPushButton* MeetingUI::getAudioBtn() const { return ui->audioBtn; }
QPushButton* MeetingUI::getAudioArrowBtn() const { return ui->audioArrowBtn; }
R7MeetingUI* MeetingUI::r7MeetingPanel() const { return d_ptr->m_r7MeetingUi; }
bool MeetingUI::isDataShown() const { return d_ptr->m_dataShared; }
int MeetingUI::shareScreenIndex() const { return d_ptr->m_shareScreenId; }
void MeetingUI::setShareScreenIndex(int index) {
    d_ptr->m_shareScreenId = index;
    setMeetingLayout();
}
int MeetingUI::preferredShareScreen() const { return d_ptr->m_preferredShareScreenId; }
void MeetingUI::setPreferredShareScreen(int index) { d_ptr->m_preferredShareScreenId = index; }
RoomWndState MeetingUI::lastWndState() const { return d_ptr->m_wndState; }
int MeetingUI::videoLayoutChoice() const { return d_ptr->m_tiledBtn && d_ptr->m_tiledBtn->qssState() == 1 ? 2 : 1; }

void MeetingUI::showWhiteboardMarkTools(bool show) {
    IConfDataContainer* c = container();
    if (!c || !c->GetWhiteBoard() || !d_ptr->m_markToolBar) return;
    if (show)
        d_ptr->m_markToolBar->showForTarget(0);
    else
        d_ptr->m_markToolBar->hideAll();
}

void MeetingUI::SetCurrentControler(DWORD userId) {
    qDebug() << "MeetingUI::SetCurrentControler";
    MeetingUIPrivate* d = d_ptr.get();
    if (userId == d->m_controllerUserId) return;
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
    const DWORD local = users ? users->GetLocalUserID() : 0;
    if (writer && d->m_controllerUserId != 0) writer->WriteVNCControlState(local, d->m_controllerUserId, 0);
    if (writer && userId != 0) writer->WriteVNCControlState(local, userId, 2);
    d->m_controllerUserId = userId;
    tellHostController();
    if (IVncHostMP* host = c ? c->GetVncHost() : nullptr) host->EnableControl(userId != 0 ? TRUE : FALSE);
}

void MeetingUI::tellHostController() {
    // The host replays the input of this one viewer only; 0 shuts it out.
    IConfDataContainer* c = container();
    IVncHostMP* host = c ? c->GetVncHost() : nullptr;
    medley::IMedleyRemoteControl* control = nullptr;
    if (!host || FAILED(host->QueryInterface(medley::IID_IMedleyRemoteControl, reinterpret_cast<void**>(&control))) ||
        !control)
        return;
    control->SetController(d_ptr->m_controllerUserId);
    control->Release();
}

bool MeetingUI::sendRemoteInput(const ShareCanvas::Input& in) {
    MeetingUIPrivate* d = d_ptr.get();
    if (!d->m_controlling || d->m_vncState != 2) return false;
    IConfDataContainer* c = container();
    IVncViewMP* view = c ? c->GetVncView() : nullptr;
    medley::IMedleyRemoteInput* input = nullptr;
    if (!view || FAILED(view->QueryInterface(medley::IID_IMedleyRemoteInput, reinterpret_cast<void**>(&input))) ||
        !input)
        return false;
    if (medley::IsPointerInput(in.type))
        input->SendPointer(in.type, in.button, in.x, in.y, in.w, in.h);
    else
        input->SendKey(in.type == medley::InputType::KeyDown, in.keysym);
    input->Release();
    return true;  // the screen is the viewer's to work while it controls
}

VlTitleBar* MeetingUI::titleBar() const { return ui->titleWidget; }
VLLoadingWidget* MeetingUI::loadingWidget() const { return d_ptr->m_loadingWidget; }
QWidget* MeetingUI::toolBtnBar() const { return d_ptr->m_toolBtnBar; }
VLPushButton* MeetingUI::tiledBtn() const { return d_ptr->m_tiledBtn; }
VLPushButton* MeetingUI::fullScreenBtn() const { return d_ptr->m_fullScreenBtn; }
QPushButton* MeetingUI::clientSaveWBBtn() const { return d_ptr->m_clientSaveWBBtn; }
QWidget* MeetingUI::shareView() const { return d_ptr->m_shareView; }
QWidget* MeetingUI::whiteboardPage() const { return d_ptr->m_whiteboardPage; }
QWidget* MeetingUI::r7Page() const { return d_ptr->m_r7Page; }
QWidget* MeetingUI::videoPage() const { return &d_ptr->m_videoPage; }
QTimer* MeetingUI::entryTimer() const { return d_ptr->m_entryTimer; }
QTimer* MeetingUI::mouseSleepTimer() const { return &d_ptr->m_mouseSleepTimer; }

// ---- participant states ---------------------------------------------------------

void MeetingUI::OnUserDataState(DWORD dwStateUserID, BYTE bDataState) {
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    if (!users) return;
    const DWORD local = users->GetLocalUserID();
    if (local == users->GetHostUserID() && d->m_presentRequestUi)
        d->m_presentRequestUi->setUserDataState(dwStateUserID, bDataState);
    const bool localPresents = dwStateUserID == local && bDataState == 2;
    if (localPresents) {
        RoomWndState closed;
        closed.DataActive = 0;
        if (d->m_dataShared || d->m_vncState == 2) OnWndState(closed, VideoItemPosList(), 1);
        if (d->m_vncState == 2) OnUserVNCState(d->m_vncUserId, 0);
        if (IConfMsgWriter* writer = c->GetMsgWriter()) writer->WriteWndState(RoomWndState(), VideoItemPosList(), 1);
        if (m_host) m_host->showVideoInFloatingWindow(false, false);
    }
    if (bDataState == 2) {
        d->m_vncState = 0;
        d->m_dataShared = false;
        d->m_controlling = false;
        d->m_vncUserId = 0;
        d->m_controllerUserId = 0;
        tellHostController();
        d->m_shareControlBar->clearControlRequest();
        d->m_shareControlBar->updateControlBtn(0);
    }
    if (localPresents && MeetingStator::getInstance()->hasR7Control()) {
        fitR7Page();
        d->m_r7Page->show();
        d->m_r7Page->raise();
    }
}

void MeetingUI::OnUserAudioState(DWORD dwStateUserID, BYTE bAudioState) {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    if (!users || dwStateUserID != users->GetLocalUserID()) return;
    const int shown = std::max(0, ui->audioBtn->qssState()) % 3;
    if (bAudioState == 2 && shown != 2)
        VLToast::getInstance()->showToastOnWidget(this, text("VL10172", "取消静音"), kToastMs);
    else if (bAudioState == 0 && shown == 2)
        VLToast::getInstance()->showToastOnWidget(this, text("VL10506", "静音"), kToastMs);
    else if (bAudioState == 1 && shown != 1)
        // The room holds the request until the host answers: say so, or the
        // orange button is all the guest sees.
        VLToast::getInstance()->showToastOnWidget(this, text("VL90861", "已请求发言，主持人允许后麦克风将打开"),
                                                  kToastMs);
    setAudioBtnState(localAudioBtnState());
}

void MeetingUI::OnUserVideoState(DWORD dwStateUserID, BYTE bState, BYTE) {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    RoomUserInfo local;
    if (users && dwStateUserID == users->GetLocalUserID() && localUser(local) &&
        local.VideoChannels.GetChannelCount() != 0) {
        ui->cameraBtn->setQssState(bState, true);
    }
    setMeetingLayout();
}

void MeetingUI::OnUserKicked(DWORD dwKickUserID) {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    RoomUserInfo kicker;
    QString name;
    // Cut to 100 px like every other participant's name in the window's texts.
    if (users && users->GetUser(dwKickUserID, kicker) == 1)
        name = QFontMetrics(font()).elidedText(GuiCommon::wstringToQString(kicker.DisplayName), Qt::ElideRight, 100);
    MessageBoxInfo info;
    info.id = 4;
    info.title = text("VL10522", "Velmora");
    info.text = text("VL10107", "你已被%1请出会议室").arg(name);
    info.focusButton = 0;
    tellInformation(std::move(info));
}

void MeetingUI::OnUserWBMarkState(DWORD dwStateUserID, BYTE bWBMarkState) {
    MeetingUIPrivate* d = d_ptr.get();
    RoomUserInfo local;
    if (!localUser(local) || dwStateUserID != local.UserID) return;
    IConfDataContainer* c = container();
    IUserManager* users = c->GetUserManager();
    const bool presenter = local.DataState == 2;
    const bool host = local.UserID == users->GetHostUserID() || local.Right == 3;
    if (presenter || host || d->m_wndState.DataActive < 10) return;
    if (bWBMarkState == 2) {
        VLToast::getInstance()->showToastOnWidget(this, text("VL10109", "你现在可以白板标注了"), kToastMs);
        if (d->m_markToolBar) {
            const QRect screen = MeetingScreens::primaryGeometry();
            d->m_markToolBar->move(static_cast<int>(screen.width() * 0.5), static_cast<int>(screen.height() * 0.2));
            d->m_markToolBar->setDragBtnEnabled(true);
        }
        showWhiteboardMarkTools(true);
        emit sgl_resetMarkTool2Pencil();
    } else if (bWBMarkState == 0) {
        VLToast::getInstance()->showToastOnWidget(this, text("VL10110", "你的标注权限已被取消!"), kToastMs);
        showWhiteboardMarkTools(false);
    }
    setMeetingLayout();
}

void MeetingUI::switchUserToolBar() {
    qDebug() << "MeetingUI::switchUserToolBar";
    MeetingToolbar* toolbar = d_ptr->m_meetingToolbar;
    RoomUserInfo local;
    if (!toolbar || !localUser(local)) return;
    if (local.Right == 3)
        toolbar->switchTo(0);
    else if (local.DataState == 2)
        toolbar->switchTo(1);
    else if (local.Right == 2)
        toolbar->switchTo(2);
}

void MeetingUI::OnUserVNCState(DWORD dwStateUserID, BYTE bVNCState) {
    qDebug() << "MeetingUI::OnUserVNCState" << dwStateUserID << bVNCState;
    MeetingUIPrivate* d = d_ptr.get();
    RoomUserInfo local;
    if (!localUser(local)) return;
    if (bVNCState == 2 && dwStateUserID != local.UserID) {
        d->m_vncUserId = dwStateUserID;
        startVncView();
        d->m_shareControlBar->setShareTitle(text("VL10322", "正在查看%1的桌面").arg(elidedUserName(dwStateUserID)));
        return;
    }
    if (bVNCState != 0) return;
    // Only the end of this client's own share or of the viewed screen ends
    // viewing here; another participant's 0 concerns nobody else.
    if (dwStateUserID == local.UserID) {
        stopVncHost();
    } else if (dwStateUserID == d->m_vncUserId && d->m_vncUserId != 0) {
        stopVncView();
    } else {
        return;
    }
    if (d->m_shareScreenId != kNoScreen && d->m_whiteboardPage) {
        d->m_whiteboardPage->setParent(ui->stackedWidget);
        d->m_whiteboardPage->setGeometry(0, 0, ui->stackedWidget->width(), ui->stackedWidget->height());
    }
    if (d->m_controlling) {
        MessageBoxInfo info;
        info.id = 5;
        info.title = text("VL10522", "Velmora");
        info.text = text("VL10112", "你的远程控制权已被取消!");
        info.focusButton = 0;
        tellInformation(std::move(info));
    }
    d->m_vncState = 0;
    d->m_dataShared = false;
    d->m_controlling = false;
    d->m_vncUserId = 0;
    d->m_controllerUserId = 0;
    tellHostController();
    d->m_shareControlBar->clearControlRequest();
    d->m_shareControlBar->updateControlBtn(0);
}

QString MeetingUI::elidedUserName(DWORD userId) const {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    RoomUserInfo user;
    if (!users || !users->GetUser(userId, user)) return QString();
    const QByteArray utf8 = QString::fromStdU16String(user.DisplayName).toUtf8();
    if (utf8.size() > 1023) return QString();
    return QFontMetrics(font()).elidedText(QString::fromUtf8(utf8), Qt::ElideRight, 100);
}

void MeetingUI::switchToR7Mode(bool on) {
    qDebug() << "MeetingUI::MeetingUI::switchToR7Mode " << on;
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    RoomUserInfo local;
    if (!c || !c->IsInMeeting() || !localUser(local)) return;
    MeetingToolbar* toolbar = d->m_meetingToolbar;
    if (on) {
        if (toolbar) toolbar->hideRecordBtn(true);
        IConfRecorder* recorder = c->GetRecorder();
        if (recorder && recorder->GetRecordState() != 0) {
            recorder->StopRecord();
            emit VLSignaler::getInstance()->sig_flustRecordTip();
        }
    } else if (toolbar) {
        toolbar->hideRecordBtn(false);
    }
    const R7::R7DeviceInfo device = MeetingStator::getInstance()->currentR7DeviceInfo();
    d->m_r7MeetingUi->setDeviceId(device.r7id);
    d->m_r7MeetingUi->setDeviceName(QString::fromStdString(device.name));
    d->m_r7MeetingUi->setDeviceIp(QString::fromStdString(device.ip));
    d->m_r7Page->setVisible(on);
    fitR7Page();
    if (d->m_dataShared && local.DataState != 2 && local.WBMarkState != 0) showWhiteboardMarkTools(true);
    if (d->m_multiVideoUi) {
        if (on) {
            d->m_multiVideoUi->recreateLocalVideo();
        } else {
            d->m_multiVideoUi->refreshLocalVideo();
        }
    }
    if (on) {
        ui->cameraBtn->setEnabled(true);
        ui->audioBtn->setEnabled(true);
    } else {
        initLocalDevice();
        ui->cameraBtn->setQssState(local.VideoChannels.HasStateDone() ? 2 : 0, true);
    }
    if (!on || !d->m_tiledBtn || d->m_tiledBtn->qssState() != 1) {
        setMeetingLayout();
    } else if (d->m_wndState.DataActive == 1 || d->m_wndState.DataActive >= 10) {
        onTiledBtnClicked();
    } else {
        setR7VideoLayout();
        setMeetingLayout();
    }
}

void MeetingUI::resetTiledLayoutForR7() {
    MeetingUIPrivate* d = d_ptr.get();
    if (!d->m_multiVideoUi || d->m_multiVideoUi->layoutMode() != 2) return;
    d->m_multiVideoUi->setLayoutMode(1);
    setTiledBtnStyle();
    d->m_multiVideoUi->relayout();
}

void MeetingUI::startVncView() {
    qDebug() << "MeetingUI::startVncView";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    VNCViewConfig& p = d->m_vncViewParam;
    p.Field[5] = p.Field[6] = p.Field[7] = p.Field[9] = 0;
    // The X11 window id fits the 32-bit field.
    p.Field[0] = static_cast<int32_t>(static_cast<uint32_t>(d->m_shareCanvas->winId()));
    p.Field[10] = 1;
    const std::array<int, 4> rect = d->shareCanvasRect();
    for (int i = 0; i < 4; ++i) p.Field[1 + i] = rect[static_cast<size_t>(i)];
    IVncViewMP* view = c ? c->StartVncView(d->m_vncUserId, p) : nullptr;
    if (view) {
        d->m_vncState = 2;
    } else {
        d->m_vncState = 0;
        d->m_vncUserId = 0;
    }
}

void MeetingUI::stopVncView() {
    qDebug() << "MeetingUI::stopVncView begin";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    if (c && c->GetVncView()) {
        c->StopVncView();
        d->m_vncUserId = 0;
        d->m_vncState = 0;
        d->m_vncViewParam.Field[9] = 0;
    }
    qDebug() << "MeetingUI::stopVncView end";
}

void MeetingUI::startVncHost() {
    qDebug() << "MeetingUI::startVncHost";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    RoomUserInfo local;
    if (c && c->GetVncHost() && localUser(local)) {
        d->m_vncState = 1;
        if (IConfMsgWriter* writer = c->GetMsgWriter()) writer->WriteUserVNCState(local.UserID, 2);
    } else {
        d->m_vncState = 0;
    }
}

void MeetingUI::stopVncHost() {
    qDebug() << "MeetingUI::stopVncHost";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    if (!c || !c->GetVncHost() || d->m_vncState != 1) return;
    // Nobody's input reaches the screen once its share ends.
    d->m_controllerUserId = 0;
    tellHostController();
    c->StopVncHost();
    d->m_vncState = 0;
    IUserManager* users = c->GetUserManager();
    IConfMsgWriter* writer = c->GetMsgWriter();
    RoomUserInfo local;
    if (!users || !users->GetLocalUser(local)) return;
    if (writer) writer->WriteUserVNCState(local.UserID, 0);
    local.VNCState = 0;
    users->ModifyUser(local.UserID, local);
    if (writer) writer->WriteUserVNCState(local.UserID, 0);
}

void MeetingUI::startControl() {
    qDebug() << "MeetingUI::startControl";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    IVncViewMP* view = c ? c->GetVncView() : nullptr;
    if (!view || d->m_vncUserId == 0 || d->m_vncState != 2) return;
    view->GetViewConfig(&d->m_vncViewParam);
    d->m_vncViewParam.Field[7] = 0;
    d->m_vncViewParam.Field[5] = d->m_vncViewParam.Field[6] = 1;
    view->SetViewConfig(&d->m_vncViewParam);
    d->m_controlling = true;
    d->m_shareControlBar->clearControlRequest();
    d->m_shareControlBar->updateControlBtn(2);
    MessageBoxInfo info;
    info.id = 4;
    info.title = text("VL10522", "Velmora");
    info.text = text("VL10106", "你已获得远程控制权!");
    info.focusButton = 0;
    tellInformation(std::move(info));
}

void MeetingUI::releaseControl() {
    qDebug() << "MeetingUI::releaseControl";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    IVncViewMP* view = c ? c->GetVncView() : nullptr;
    if (!view || d->m_vncUserId == 0 || d->m_vncState != 2) return;
    d->m_vncViewParam.Field[5] = d->m_vncViewParam.Field[6] = d->m_vncViewParam.Field[7] = 0;
    view->SetViewConfig(&d->m_vncViewParam);
    d->m_shareControlBar->clearControlRequest();
    d->m_shareControlBar->updateControlBtn(0);
    MessageBoxInfo info;
    info.id = 4;
    info.title = text("VL10522", "Velmora");
    info.text =
        d->m_controlling ? text("VL10112", "你的远程控制权已被取消!") : text("VL10067", "主讲拒绝了你的远程控制请求!");
    info.focusButton = 0;
    tellInformation(std::move(info));
    d->m_controlling = false;
    SetCurrentControler(0);
}

void MeetingUI::clearCurrentControler() {
    d_ptr->m_controllerUserId = 0;
    tellHostController();
}
DWORD MeetingUI::currentControler() const { return d_ptr->m_controllerUserId; }
VNCViewConfig MeetingUI::vncViewParam() const { return d_ptr->m_vncViewParam; }

void MeetingUI::OnVNCControlState(DWORD dwSrcUserID, DWORD dwDstUserID, BYTE bState) {
    qDebug() << "MeetingUI::OnVNCControlState" << dwSrcUserID << dwDstUserID << bState;
    MeetingUIPrivate* d = d_ptr.get();
    RoomUserInfo local;
    if (!localUser(local)) return;
    if (d->m_vncState == 2) {
        // Only the viewed sharer's grants and withdrawals to this client.
        if (dwDstUserID != local.UserID || dwSrcUserID != d->m_vncUserId) return;
        if (bState == 0) {
            releaseControl();
        } else if (bState == 2) {
            startControl();
        }
        return;
    }
    if (d->m_vncState != 1) return;
    // The sharer hears requests and releases from the room, addressed to it,
    // and the remote-control list's own grants and releases, addressed to
    // nobody (0).
    if (dwDstUserID != local.UserID && dwDstUserID != 0) return;
    if (bState == 1) {
        if (dwSrcUserID == d->m_controllerUserId) return;
        MessageBoxInfo info;
        info.id = 4;
        info.title = text("VL10522", "Velmora");
        info.text = text("VL10347", "用户%1申请远程控制你的屏幕，是否同意？").arg(elidedUserName(dwSrcUserID));
        info.focusButton = 0;
        QPointer<MeetingUI> self(this);
        const DWORD requester = dwSrcUserID;
        info.callback = [self, requester](MessageBoxReply reply) {
            if (!self) return;
            IConfDataContainer* c = self->container();
            IUserManager* users = c ? c->GetUserManager() : nullptr;
            IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
            if (!users || !writer) return;
            RoomUserInfo requesterInfo;
            // A late answer: grant only while still sharing, to a requester
            // still in the room.
            const bool present = users->GetUser(requester, requesterInfo) != 0;
            if (reply == MessageBoxReplyNo || self->d_ptr->m_vncState != 1 || !present) {
                writer->WriteVNCControlState(users->GetLocalUserID(), requester, 0);
                emit VLSignaler::getInstance()->sig_shareContrl_state_change(requester, 0);
                return;
            }
            self->SetCurrentControler(requester);
            emit VLSignaler::getInstance()->sig_shareContrl_state_change(requester, 2);
        };
        askQuestion(std::move(info));
    } else if (bState == 0) {
        if (dwSrcUserID != d->m_controllerUserId || dwSrcUserID == 0) return;
        MessageBoxInfo info;
        info.id = 4;
        info.title = text("VL10522", "Velmora");
        info.text = text("VL10346", "用户%1已释放远程控制权.").arg(elidedUserName(dwSrcUserID));
        info.focusButton = 0;
        tellInformation(std::move(info));
        SetCurrentControler(0);
        d->m_controllerUserId = 0;
        tellHostController();
        emit VLSignaler::getInstance()->sig_shareContrl_state_change(dwSrcUserID, 0);
    } else if (bState == 2 && dwDstUserID == 0 && dwSrcUserID != local.UserID) {
        // The list has granted control itself: only recorded. A grant from
        // the room is never this client's, the sharer being the one who
        // grants.
        d->m_controllerUserId = dwSrcUserID;
        tellHostController();
    }
}

// ---- layout -------------------------------------------------------------------

void MeetingUI::OnWndState(RoomWndState& state, VideoItemPosList, BOOL) {
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    RoomUserInfo local;
    const bool haveLocal = localUser(local);
    const bool presenter = haveLocal && local.DataState == 2;
    const bool onDevice = MeetingStator::getInstance()->isR7Meeting();
    if (state.Mode != d->m_wndState.Mode || state.DataActive != d->m_wndState.DataActive) {
        d->m_wndState.Mode = state.Mode;
        d->m_wndState.DataActive = state.DataActive;
        d->m_dataShared = state.DataActive >= 10 && !presenter;
        bool markToolsMoved = false;
        if (state.DataActive >= 10) {
            IWSketchpad* whiteboard = c ? c->GetWhiteBoard() : nullptr;
            if (haveLocal && (local.WBMarkState == 2 || local.Right == 3) && whiteboard && d->m_markToolBar) {
                const QRect screen = MeetingScreens::primaryGeometry();
                d->m_markToolBar->move(static_cast<int>(screen.width() * 0.5), static_cast<int>(screen.height() * 0.2));
                d->m_markToolBar->setDragBtnEnabled(true);
                markToolsMoved = true;
            }
            // The board is still being fetched: say whose it is.
            const int event = whiteboard ? whiteboard->GetState() : 0;
            if (event != WB_STATE_NONE && event != WB_STATE_LOGGED_IN && users) {
                const DWORD dataUser = users->GetDataUserID() ? users->GetDataUserID() : users->GetHostUserID();
                const QString name = elidedUserName(dataUser);
                if (!name.isEmpty())
                    VLToast::getInstance()->showToastOnWidget(this, text("VL10536", "正在加载%1的电子白板").arg(name),
                                                              kToastMs);
            }
        }
        const bool tiled = d->m_tiledBtn && d->m_tiledBtn->qssState() == 1;
        const bool shared = state.DataActive == 1 || state.DataActive >= 10;
        if (presenter || !onDevice || !tiled || !shared)
            setMeetingLayout();
        else
            onTiledBtnClicked();
        showWhiteboardMarkTools(markToolsMoved);
    }
    if (!(haveLocal && local.Offline == 2)) {
        const bool full = state.DataActive != 0;
        const int extraScreens = m_host ? m_host->enabledExtraScreenCount() : 0;
        if (extraScreens < 1 || onDevice) {
            if (m_host) m_host->refreshFloatingVideo(full, true);
        } else if (full && !isMaximizedOrFullScreen()) {
            maxBtnClicked();
        }
    }
    focusWindow();
    flustRecordTip();
}

void MeetingUI::setMeetingLayout() {
    MeetingUIPrivate* d = d_ptr.get();
    RoomUserInfo local;
    if (!localUser(local)) return;
    const bool presenter = local.DataState == 2;
    int nVideoLayout = videoLayoutChoice();
    const bool bR7 = MeetingStator::getInstance()->isR7Meeting();
    bool bShowWB = false;
    bool bShowShareView = false;
    const int active = presenter && m_host ? m_host->wndState().DataActive : d->m_wndState.DataActive;
    if (active == 1 || active >= 10) {
        if (m_host && m_host->hasFloatingWindow()) nVideoLayout = m_host->floatingVideoLayout();
        if (!presenter && d->m_shareScreenId != kNoScreen) nVideoLayout = videoLayoutChoice();
        if (!presenter) {
            bShowWB = active >= 10 && (!bR7 || local.WBMarkState == 2 || local.Right == 3);
            bShowShareView = active == 1 && (!bR7 || d->m_controlling);
        }
    }
    const bool bShowR7 = bR7 && !bShowWB && !bShowShareView;
    d->m_r7Page->setVisible(bShowR7);
    d->m_shareView->setVisible(bShowShareView);
    d->m_whiteboardPage->setVisible(bShowWB);
    if (bShowWB) {
        placeWhiteboardPage();
        d->m_whiteboardPage->show();
        d->m_whiteboardPage->raise();
    } else if (bShowShareView) {
        placeShareView();
        d->m_shareView->show();
        d->m_shareView->raise();
    } else if (bShowR7) {
        fitR7Page();
        d->m_r7Page->show();
        d->m_r7Page->raise();
    }
    if (d->m_multiVideoUi) {
        d->m_multiVideoUi->setLayoutMode(nVideoLayout);
        d->m_multiVideoUi->relayout();
    }
    d->m_clientSaveWBBtn->setVisible(bShowWB);
    d->updateTileBtnVisible();
    placeToolBtnBar();
    ShellServices::trace(
        "%s bR7 = %d, bShowWB = %d, bShowShareView = %d, bShowR7 = %d, nVideoLayout = %d, m_ClientSaveWBBtn = %d\r\n",
        "MeetingUI::setMeetingLayout", bR7, bShowWB, bShowShareView, bShowR7, nVideoLayout, bShowWB);
}

void MeetingUI::placeShareView() {
    MeetingUIPrivate* d = d_ptr.get();
    QWidget* page = d->m_shareView;
    if (!page) return;
    bool reparented = false;
    if (d->m_shareScreenId == kNoScreen) {
        if (page->parentWidget() != ui->stackedWidget) {
            page->setParent(ui->stackedWidget);
            reparented = true;
        }
        page->setGeometry(0, 0, ui->stackedWidget->width(), ui->stackedWidget->height());
    } else {
        if (page->parentWidget()) {
            page->setParent(nullptr, MeetingWindowFlags::detachedPage());
            reparented = true;
        }
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (d->m_shareScreenId >= 0 && d->m_shareScreenId < screens.size())
            page->setGeometry(screens.at(d->m_shareScreenId)->geometry());
    }
    if (reparented) {
        RoomUserInfo local;
        const bool presenter = localUser(local) && local.DataState == 2;
        const int active = presenter && m_host ? m_host->wndState().DataActive : d->m_wndState.DataActive;
        if (active == 1 && (!MeetingStator::getInstance()->isR7Meeting() || d->m_controlling)) page->show();
    }
    // The viewer hears of the canvas's new rectangle.
    IConfDataContainer* c = container();
    IVncViewMP* view = c ? c->GetVncView() : nullptr;
    if (d->m_vncState == 2 && d->m_vncUserId != 0 && view) {
        view->GetViewConfig(&d->m_vncViewParam);
        const std::array<int, 4> rect = d->shareCanvasRect();
        for (int i = 0; i < 4; ++i) d->m_vncViewParam.Field[1 + i] = rect[static_cast<size_t>(i)];
        view->SetViewConfig(&d->m_vncViewParam);
    }
}

void MeetingUI::placeWhiteboardPage() {
    MeetingUIPrivate* d = d_ptr.get();
    QWidget* page = d->m_whiteboardPage;
    if (!page) return;
    if (d->m_shareScreenId == kNoScreen) {
        if (page->parentWidget() != ui->stackedWidget) page->setParent(ui->stackedWidget);
        page->setGeometry(0, 0, ui->stackedWidget->width(), ui->stackedWidget->height());
    } else if (page->parentWidget()) {
        page->setParent(nullptr, MeetingWindowFlags::detachedPage());
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (d->m_shareScreenId >= 0 && d->m_shareScreenId < screens.size())
            page->setGeometry(screens.at(d->m_shareScreenId)->geometry());
    }
}

void MeetingUI::fitR7Page() {
    if (d_ptr->m_r7Page) d_ptr->m_r7Page->setGeometry(0, 0, ui->stackedWidget->width(), ui->stackedWidget->height());
}

void MeetingUI::placeToolBtnBar() {
    MeetingUIPrivate* d = d_ptr.get();
    int n = 0;
    for (QWidget* b : {static_cast<QWidget*>(d->m_fullScreenBtn), static_cast<QWidget*>(d->m_tiledBtn),
                       static_cast<QWidget*>(d->m_clientSaveWBBtn)}) {
        if (b && !b->isHidden()) ++n;
    }
    const int w = ui->stackedWidget->width();
    const int b = d->m_fullScreenBtn->width();
    d->m_toolBtnBar->setGeometry(w - n * (b + 5) - 5, 5, n * (b + 5) - 5, 29);
    d->m_toolBtnBar->raise();
}

void MeetingUI::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    MeetingUIPrivate* d = d_ptr.get();
    if (!d || !d->m_toolBtnBar) return;
    // Starting again re-centres a running spinner on the new size.
    if (d->m_loadingWidget->isVisible()) d->m_loadingWidget->start();
    if (d->m_multiVideoUi) d->m_multiVideoUi->refreshLayout();
    if (d->m_wndState.DataActive == 1) placeShareView();
    if (d->m_wndState.DataActive >= 10) placeWhiteboardPage();
    if (MeetingStator::getInstance()->hasR7Control()) fitR7Page();
    placeToolBtnBar();
}

void MeetingUI::setTiledBtnStyle() {
    if (!d_ptr->m_tiledBtn) return;
    d_ptr->m_tiledBtn->setQssState(d_ptr->m_tiledBtn->qssState() == 1 ? 0 : 1);
    setTiledBtnTips();
}

void MeetingUI::setTiledBtnTips() {
    if (!d_ptr->m_tiledBtn) return;
    d_ptr->m_tiledBtn->setToolTip(d_ptr->m_tiledBtn->qssState() == 1 ? text("VL10069", "主讲视图")
                                                                     : text("VL10211", "平铺视图"));
}

void MeetingUI::setFullScreenBtnStyle() {
    if (!d_ptr->m_fullScreenBtn) return;
    if (d_ptr->isFullScreen()) {
        d_ptr->m_fullScreenBtn->setQssState(0);
        d_ptr->m_fullScreenBtn->setToolTip(text("VL10475", "退出全屏"));
    } else {
        d_ptr->m_fullScreenBtn->setQssState(1);
        d_ptr->m_fullScreenBtn->setToolTip(text("VL10131", "全屏"));
    }
}

void MeetingUI::onTiledBtnClicked() {
    setTiledBtnStyle();
    setMeetingLayout();
    setR7VideoLayout();
}

void MeetingUI::closeQuickWindows() {
    if (VlMeetingInfoMgr* info = VlMeetingInfoMgr::getInstance()) info->close();
    if (VlChoseSharingScreenMgr* picker = VlChoseSharingScreenMgr::getInstance()) picker->close();
}

void MeetingUI::restorePresenterViewForShare() {
    if (MeetingStator::getInstance()->isR7Meeting() && d_ptr->m_tiledBtn && d_ptr->m_tiledBtn->qssState() == 1)
        onTiledBtnClicked();
}

void MeetingUI::onMouseSleepTimeOn() {
    qDebug() << "MeetingUI::onMouseSleepTimeOn";
    MeetingUIPrivate* d = d_ptr.get();
    if (d->isFullScreen()) ui->stackedWidget->setGeometry(MeetingScreens::primaryGeometry());
    ui->toolWidget->hide();
    ui->stackedWidget->show();
    if (d->m_multiVideoUi) {
        d->m_multiVideoUi->relayout();
        if (d->m_multiVideoUi->tileCount() == 0) ui->stackedWidget->setGeometry(0, 0, width(), height());
    }
    placePagesAfterBarShown();
}

void MeetingUI::bringToFront() {
    MeetingUIPrivate* d = d_ptr.get();
    if (!isVisible()) setVisible(true);
    if (d->m_windowMode != 3) {
        showNormal();
        if (d->m_windowMode == 2) {
            d->m_windowMode = d->m_lastWindowMode;
            d->m_lastWindowMode = 2;
        }
    }
    if (isHidden()) show();
    if (!isActiveWindow()) activateWindow();
    focusWindow();
}

void MeetingUI::resetShareParent() {
    qDebug() << "MeetingUI::resetShareParent begin";
    MeetingUIPrivate* d = d_ptr.get();
    if (d) {
        delete d->m_shareView;
        d->m_shareView = nullptr;
        d->m_shareControlBar = nullptr;
        d->m_shareCanvas = nullptr;
        delete d->m_whiteboardPage;
        d->m_whiteboardPage = nullptr;
    }
    qDebug() << "MeetingUI::resetShareParent end";
}

void MeetingUI::hidePopWidget() {
    qDebug() << "MeetingUI::hidePopWidget";
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Share"),
                       QStringLiteral("HideWidget"));
    const std::pair<VlQuickWinMgr*, const char*> windows[] = {{VlMeetingInfoMgr::getInstance(), "m_meetingInfoUI"},
                                                              {VlAudioTestMgr::getInstance(), "m_audioSetting"}};
    for (const auto& w : windows) {
        if (w.first && w.first->showState()) {
            w.first->close();
            settings.setValue(QString::fromLatin1(w.second), 1);
        }
    }
}

void MeetingUI::reShowPopWidget() {
    qDebug() << "MeetingUI::reShowPopWidget";
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Share"),
                       QStringLiteral("HideWidget"));
    const std::pair<VlQuickWinMgr*, const char*> windows[] = {{VlMeetingInfoMgr::getInstance(), "m_meetingInfoUI"},
                                                              {VlAudioTestMgr::getInstance(), "m_audioSetting"}};
    for (const auto& w : windows) {
        if (w.first && settings.value(QString::fromLatin1(w.second), 0).toInt() == 1) w.first->show();
        settings.setValue(QString::fromLatin1(w.second), 0);
    }
}

// ---- leaving ------------------------------------------------------------------

void MeetingUI::closeEvent(QCloseEvent* event) {
    qDebug() << "MeetingUI::closeEvent";
    MeetingUIPrivate* d = d_ptr.get();
    if (m_host && m_host->isCreatingMeetingUi()) {
        event->accept();
        qDebug() << "creating meeting, cancel close";
        return;
    }
    IConfDataContainer* c = container();
    if (c && c->IsInMeeting()) {
        if (m_host && (m_host->isRoomClosed() || m_host->isCloseRequested())) {
            emit VLSignaler::getInstance()->sig_meeting_closeRequest();
            QWidget::closeEvent(event);
            return;
        }
        IUserManager* users = c->GetUserManager();
        const DWORD online = users ? users->GetOnlineUserCount() : 0;
        const int others = online > 0 ? static_cast<int>(online) - 1 : 0;
        QString question;
        if (users && users->GetLocalUserID() == users->GetHostUserID()) {
            question = others > 0 ? text("VL10092", "会议室还有 %1 个与会者，你确定结束此会议吗？")
                                        .arg(others, 0, 10, QLatin1Char(' '))
                                  : text("VL10114", "你确定结束此会议吗？");
        } else {
            question = text("VL10375", "确定退出会议吗？");
        }
        event->ignore();
        MessageBoxInfo info;
        info.id = 5;
        info.title = text("VL10522", "Velmora");
        info.text = question;
        info.focusButton = 0;
        info.position = mapToGlobal(rect().center());
        // A reply that comes after the meeting ended (the window gone, or the
        // container out of the meeting) asks nothing more.
        QPointer<MeetingUI> self(this);
        info.callback = [self](MessageBoxReply reply) {
            if (reply == MessageBoxReplyNo || !self) return;
            IConfDataContainer* now = self->container();
            if (!now || !now->IsInMeeting()) return;
            emit VLSignaler::getInstance()->sig_meeting_closeRequest();
        };
        askQuestion(std::move(info));
        return;
    }
    switch (d->m_loadingMode) {
        case 0:
            d->cancelStart();
            break;
        case 1:
            d->cancelJoin();
            break;
        case 2:
        case 3:
            // Closing the reconnecting screen ends the meeting rather than
            // leaving it running behind a hidden window.
            d->cancelClose();
            break;
        case 5:
            qDebug() << "MeetingUI::closeEvent case MeetingUI::Unknown";
            event->ignore();
            return;
        default:
            break;
    }
    event->accept();
}

// ---- parts that come with later work ----------------------------------------------

void MeetingUI::flustRecordTip() {
    qDebug() << "MeetingUI::flustRecordTip";
    MeetingUIPrivate* d = d_ptr.get();
    if (!m_host || !m_host->isRecordTipPending()) return;
    IConfDataContainer* c = container();
    IConfRecorder* recorder = c ? c->GetRecorder() : nullptr;
    const int state = recorder ? recorder->GetRecordState() : 0;
    d->m_recordeTipLabel->setQssState(state, true);
    if (state == 0) {
        // Only a recording that left a file is announced as saved, and only
        // once: after the bar's Stop its own message says it already.
        if (RecordUi::recordingSaved(recorder) && !RecordUi::savedMessageShown()) {
            QLabel* tip = d->m_recordSavedTip;
            onLanguageChanged();  // the saved message, not a last one's folder text
            tip->adjustSize();
            QPoint centre;
            if (isVisible()) {
                centre = mapToGlobal(rect().center());
            } else {
                const QRect screen = MeetingScreens::primaryGeometry();
                centre = QPoint(screen.width() / 2, screen.height() / 2);
            }
            tip->move(centre.x() - tip->width() / 2, centre.y() - tip->height() / 2);
            tip->show();
            d->m_recordSavedTipTimer->start();
        }
        d->m_recordeTipLabel->hide();
        m_host->setRecordTipPending(false);
    } else if (state == 1 || state == 2) {
        if (d->m_vncState == 2 || d->m_dataShared) d->m_recordeTipLabel->setQssState(state + 2, true);
        d->m_recordeTipLabel->show();
        d->m_recordeTipLabel->raise();
    }
    if (d->m_meetingToolbar) d->m_meetingToolbar->flustRecordTip();
    qDebug() << "MeetingUI::flustRecordTip finish";
}

void MeetingUI::clientSaveWBBtnClicked() {
    qDebug() << "MeetingUI::clientSaveWBBtnClicked";
    MeetingUIPrivate* d = d_ptr.get();
    const QString folder = m_dataFolder.isEmpty() ? AppServices::dataDirectory() : m_dataFolder;
    WhiteboardSaver saver = m_whiteboardSaver;
    if (!saver) {
        // The conference whiteboard saves its shown board in TIFF (format 3).
        saver = [this](const std::u16string& path) -> long {
            IConfDataContainer* c = container();
            IWSketchpad* whiteboard = c ? c->GetWhiteBoard() : nullptr;
            if (!whiteboard) return -1;
            return whiteboard->SaveBoard(whiteboard->GetCurBoard(), 3, path.c_str());
        };
    }
    const WhiteboardSave::Result result = WhiteboardSave::save(folder, QDateTime::currentDateTime(), saver);
    if (result.saved) {
        d->m_savedWbFilePath = result.path;
        d->m_wbSavedTip->setTextFormat(Qt::RichText);
        d->m_wbSavedTip->setText(text("VL10362", "电子白板_") + result.name.toHtmlEscaped() +
                                 text("VL10010", ".tiff已保存。打开") + QStringLiteral(" ") +
                                 QStringLiteral("<a style='color:#00AEFF;' href='https://www.velmora.example/wb'>") +
                                 text("VL10265", "文件夹") + QStringLiteral("</a>"));
    } else {
        d->m_wbSavedTip->setTextFormat(Qt::PlainText);
        d->m_wbSavedTip->setText(text("VL90047", "白板保存失败。"));
    }
    d->m_wbSavedTip->move(width() / 2 - d->m_wbSavedTip->width() / 2, height() / 2 - d->m_wbSavedTip->height() / 2);
    d->m_wbSavedTip->show();
    d->m_wbSavedTip->raise();
    d->m_wbSavedTipTimer->start();
}

QString MeetingUI::savedWhiteboardPath() const { return d_ptr->m_savedWbFilePath; }
QLabel* MeetingUI::whiteboardSavedTip() const { return d_ptr->m_wbSavedTip; }
void MeetingUI::R7BtnClicked() {
    qDebug() << "MeetingUI::R7BtnClicked";
    MeetingToolbar* toolbar = d_ptr->m_meetingToolbar;
    VLPushButton* button = toolbar ? toolbar->getR7Btn() : nullptr;
    if (button) {
        button->setEnabled(false);
        button->setQssState(1, true);
    }
    auto enable = [button] {
        if (!button) return;
        button->setEnabled(true);
        button->setQssState(0, true);
    };
    R7::R7BizService* service = R7::R7BizService::getInstance();
    if (!service->isConnected()) {
        VLToast::getInstance()->showToastOnWidget(this, text("VL10469", "连接Bramble服务器异常"), kToastMs);
        enable();
        return;
    }
    auto* chooser = qobject_cast<R7StartMeetingUI*>(
        AppServices::meetingManager() ? AppServices::meetingManager()->getR7StartMeetingUi() : nullptr);
    if (!service->getLocalFreeR7Device(false)) {
        if (MeetingStator::getInstance()->hasR7Control() && chooser) {
            chooser->showPcOnly();
        } else {
            VLToast::getInstance()->showToastOnWidget(this, text("VL10325", "没有可用的Bramble设备"), kToastMs);
            enable();
            return;
        }
    }
    if (!chooser) {
        enable();
        return;
    }
    // Not a nested loop: the meeting may end while the chooser is open. The
    // chooser's close notification (slot_r7StartMeetingUIClosed) enables
    // the button again.
    chooser->setWindowModality(Qt::ApplicationModal);
    chooser->show();
    chooser->raise();
    chooser->activateWindow();
}

void MeetingUI::onR7CameraOpen(uint64_t, bool success) {
    if (!success) VLToast::getInstance()->showToastOnWidget(this, text("VL10472", "连接异常，请稍后重试"), kToastMs);
}

void MeetingUI::onR7MicrophoneOpen(bool success) {
    if (!success) VLToast::getInstance()->showToastOnWidget(this, text("VL10472", "连接异常，请稍后重试"), kToastMs);
}

void MeetingUI::setR7VideoLayout() {
    MeetingStator* stator = MeetingStator::getInstance();
    if (!stator->hasR7Control()) return;
    R7::R7BizService* service = R7::R7BizService::getInstance();
    const int state = d_ptr->m_tiledBtn ? d_ptr->m_tiledBtn->qssState() : -1;
    if (state == 0) {
        service->r7SwitchVideoNormalLayout(stator->currentR7Id64());
        d_ptr->m_r7MeetingUi->setLayoutIndicator(1);
    } else if (state == 1) {
        service->r7SwitchVideoTileLayout(stator->currentR7Id64());
        d_ptr->m_r7MeetingUi->setLayoutIndicator(2);
    } else {
        d_ptr->m_r7MeetingUi->setLayoutIndicator(1);
    }
}

void MeetingUI::slot_getR7ControlBack() { enableR7Btn(); }
void MeetingUI::slot_r7joinMeeting(bool, uint64_t) { enableR7Btn(); }
void MeetingUI::slot_server_lostR7Control(uint64_t) { enableR7Btn(); }

void MeetingUI::enableR7Btn() {
    if (d_ptr->m_meetingToolbar) d_ptr->m_meetingToolbar->getR7Btn()->setEnabled(true);
}

void MeetingUI::slot_r7StartMeetingUIClosed() {
    qDebug() << "MeetingUI::slot_r7StartMeetingUIClosed";
    MeetingToolbar* toolbar = d_ptr->m_meetingToolbar;
    if (!toolbar) return;
    toolbar->getR7Btn()->setQssState(0, true);
    auto* chooser = qobject_cast<R7StartMeetingUI*>(
        AppServices::meetingManager() ? AppServices::meetingManager()->getR7StartMeetingUi() : nullptr);
    if (chooser && chooser->isConfirmed() && !chooser->isPcChosen()) return;
    toolbar->getR7Btn()->setEnabled(true);
}

void MeetingUI::slot_flushR7DeviceInfo() {
    qDebug() << "MeetingUI::slot_flushR7DeviceInfo";
    if (!MeetingStator::getInstance()->isR7Meeting()) return;
    const R7::R7DeviceInfoList list = MeetingStator::getInstance()->r7DeviceInfoList();
    if (list.mics.size() > 1 || list.speakers.size() > 1) {
        RoomUserInfo local;
        ui->audioArrowBtn->setVisible(!localUser(local) || local.BindTerminal == 0);
    } else {
        ui->audioArrowBtn->hide();
        if (d_ptr->m_microphoneChooseUi) d_ptr->m_microphoneChooseUi->hidePopup();
    }
}
