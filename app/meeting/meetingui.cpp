/*
 * Runs the meeting window through its stages: a loading screen while a meeting starts, joins or
 * reconnects, then the pages for video, shared screen, whiteboard and device, and last the
 * question before leaving. The constructor builds the pages; fakeShow() sets up the loading widget
 * by m_loadingMode, and showWidgets() puts the video area in place once there is one. Start, join
 * and close decisions go out as signals on the VLSignaler hub, which also brings back the
 * responses. Page and window state sits in MeetingUIPrivate, while the data container is looked up
 * through container() at each use.
 */
#include "meeting/meetingui.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "attendees/presentrequestui.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "entry/r7meetingui.h"
#include "home/vlaudiotestmgr.h"
#include "home/vlmeetinginfomgr.h"
#include "meeting/camerachooseui.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetinguiform.h"
#include "meeting/meetinguiprivate.h"
#include "meeting/meetinguishared.h"
#include "meeting/meetingwindowflags.h"
#include "meeting/microphonechooseui.h"
#include "meeting/sharecanvas.h"
#include "panels/qml/docimpl.h"
#include "panels/qml/meetingdocsui.h"
#include "shell/appservices.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/imeetinguihost.h"
#include "shell/logcategories.h"
#include "shell/meetingnumbertext.h"
#include "shell/meetingrecords.h"
#include "shell/meetingscreens.h"
#include "shell/meetingside.h"
#include "shell/skinimages.h"
#include "shell/vlsignaler.h"
#include "sketchpad/iwsketchpad.h"
#include "tools/csketchpadui.h"
#include "tools/marktoolbar.h"
#include "tools/meetingtoolbar.h"
#include "tools/sharecontroltoolui.h"
#include "tools/whiteboardsave.h"
#include "video/cmultivideoui.h"
#include "vlclock/vldelaytimer.h"
#include "widgetkit/focuser.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vllabel.h"
#include "widgets/vlloadingwidget.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

using namespace MeetingUiShared;

// Builds the pages and buttons once, so later calls only show, hide or fill them. setupUi() has to
// come first because the title bar, the stacked widget and the tool buttons used below are made
// there.
MeetingUI::MeetingUI(QWidget* parent)
    : IMeetingWindow(parent), d_ptr(std::make_unique<MeetingUIPrivate>(this)), ui(new Ui_MeetingUI) {
    MeetingUIPrivate* d = d_ptr.get();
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
    // The exit button goes through close(), so it meets the same closeEvent() rules as the
    // shutdown button and can be turned down there.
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
    // A first place only: the window has no final size yet, so clientSaveWBBtnClicked() centres
    // the tip again before it is shown.
    d->m_wbSavedTip->move(geometry().width() / 2 - d->m_wbSavedTip->width() / 2,
                          geometry().height() / 5 - d->m_wbSavedTip->height() / 2);
    d->m_wbSavedTip->hide();
    // The address inside the link is dropped. It only makes the words clickable, and the click
    // opens the path of the last whiteboard that was saved.
    connect(d->m_wbSavedTip, &QLabel::linkActivated, this,
            [this](const QString&) { GuiCommon::showInExplorer(d_ptr->m_savedWbFilePath); });
    d->m_wbSavedTipTimer = new QTimer(this);
    d->m_wbSavedTipTimer->setInterval(2000);
    // Starting a running timer begins its 2000 ms anew, so a second save within that time keeps
    // the tip up for a full interval.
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
    // The manager is looked up on each call instead of being captured, since it may come and go
    // while the chooser lives. Without one the share mode counts as 0.
    d->m_ownMicrophoneChooseUi->setShareModeSource([] {
        MeetingController* manager = MeetingSide::meetingManager();
        return manager ? manager->getShareMode() : 0;
    });
    connect(d->m_ownMicrophoneChooseUi, &MicrophoneChooseUI::meetingIdChagned, this, [this](const QString& title) {
        // setMeetingTitle() only stores the text and paintEvent() writes it into the label, so the
        // update() is what makes the new title appear.
        setMeetingTitle(title);
        update();
    });

    auto* stackLayout = new QVBoxLayout(ui->stackedWidget);
    stackLayout->setSpacing(0);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    // m_videoPage is a value member of d, yet adding it to this layout gives it a Qt parent. The
    // destructor has to respect that.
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

    // A push button does not take ownership of its menu, which suits m_moreMenu as a value member
    // of d.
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
    // The button starts in state 0, for which videoLayoutChoice() answers 1; state 1 gives 2.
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
    // Adding the buttons to this layout moves them from the stacked widget into the bar, so the
    // positions given to them above no longer count, while their fixed sizes do.
    d->m_toolBtnBarLayout->addWidget(d->m_clientSaveWBBtn);
    d->m_toolBtnBarLayout->addWidget(d->m_tiledBtn);
    d->m_toolBtnBarLayout->addWidget(d->m_fullScreenBtn);
    // The bar keeps to the size its visible buttons need. With one button it is 44 pixels wide,
    // with two 44 + 5 + 44 = 93, and with all three 142, so showing or hiding a button resizes it
    // without further code.
    d->m_toolBtnBarLayout->setSizeConstraint(QLayout::SetFixedSize);

    installEventFilter(this);
    d->m_moreMenu.installEventFilter(this);
    d->m_shareView->installEventFilter(this);

    // No screen is taken for sharing until setShareScreenIndex() names one.
    d->m_shareScreenId = kNoScreen;

    connect(MeetingStator::getInstance(), &MeetingStator::sig_r7DeviceListReceived, this, &MeetingUI::stopLoading);
    connect(MeetingStator::getInstance(), &MeetingStator::sig_flushR7DeviceInfo, this,
            &MeetingUI::slot_flushR7DeviceInfo);

    setCurrent(this);

    d->m_availableGeometry = MeetingScreens::availableGeometry();
    // Room for the title when the window is maximised or full screen: a desktop 1920 wide gives
    // 1570. One narrower than 350 would give a negative width, so 450 is used instead.
    d->m_titleWidthMaximized = d->m_availableGeometry.width() - 350;
    if (d->m_titleWidthMaximized < 0) d->m_titleWidthMaximized = 450;

    for (QWidget* w : {static_cast<QWidget*>(ui->cameraBtn), static_cast<QWidget*>(ui->cameraArrowBtn),
                       static_cast<QWidget*>(ui->audioBtn), static_cast<QWidget*>(ui->audioArrowBtn),
                       static_cast<QWidget*>(ui->moreBtn), static_cast<QWidget*>(ui->shutdownBtn)}) {
        w->installEventFilter(this);
    }

    // Fills in the translated texts for the first time. This and the registration come last
    // because the callback touches the title bar, the loading widget and the tool buttons, which
    // must all exist by then.
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// The listener goes first, so that no language change reaches a half-destroyed window. The
// floating windows follow, and d goes after them because their pointers live in it.
MeetingUI::~MeetingUI() {
    CVLLanguageManager::getInstance()->removeListener(this);
    resetShareParent();
    if (VlAudioTestMgr* audioTest = VlAudioTestMgr::getInstance()) audioTest->close();
    delete d_ptr->m_presentRequestUi;
    // Cleared at once so that presentRequestUi(), if called during the rest of the teardown, gives
    // null and not a dangling pointer.
    d_ptr->m_presentRequestUi = nullptr;
    delete d_ptr->m_docsUi;
    d_ptr->m_docsUi = nullptr;
    // The video page is a member of d with a parent in this window. Destroyed now, it takes itself
    // off its parent; left until QWidget deletes its children, it would be deleted as if it came
    // from the heap.
    d_ptr.reset();
    delete ui;
    ui = nullptr;
    clearCurrent(this);
}

// The cast is unchecked, so it holds only while the registered current window is a MeetingUI or
// null.
MeetingUI* MeetingUI::share() { return static_cast<MeetingUI*>(current()); }

// An empty sink restores the ordinary message boxes, as askQuestion() and tellInformation() test
// the sink on each call.
void MeetingUI::setBoxSinks(BoxSink question, BoxSink information) {
    m_questionSink = std::move(question);
    m_informationSink = std::move(information);
}

void MeetingUI::setDataContainer(IConfDataContainer* container) {
    m_container = container;
    // The share bar keeps its own reference and must be told; the methods here ask container()
    // when they need it.
    d_ptr->m_shareControlBar->setDataContainer(container);
}

// A container set on this window wins over the core's. The core is asked on each call, so the
// window can be built before a container exists, and callers have to allow for null.
IConfDataContainer* MeetingUI::container() const { return m_container ? m_container : CoreServices::dataContainer(); }

// The call does not wait for an answer as far as this window is concerned: the reply arrives
// through info.callback, whichever of the two routes takes the question.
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

// True only when there is a container with a user manager and the lookup returns 1. The contents
// of out mean something only in that case.
bool MeetingUI::localUser(RoomUserInfo& out) const {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    return users && users->GetLocalUser(out) == 1;
}

void MeetingUI::onLanguageChanged() {
    MeetingUIPrivate* d = d_ptr.get();
    setWindowTitle(text("VL10076", "会议"));
    // The number label holds a translated prefix in front of the meeting number, so it has to be
    // put together again.
    loadMeetingId();
    setTiledBtnTips();
    setFullScreenBtnStyle();
    // Only the modes with a Cancel button are handled. Mode 2 also has its own message, which is
    // set again here just as fakeShow() sets it.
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
    // The toolbar arrives later through setMeetingToolbar(), so it is still missing on the
    // constructor's call.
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

// Shows the window as a loading screen before the meeting's pages are ready. The mode decides what
// Cancel does: 0 cancels a start, 1 cancels a join and 2 closes the meeting that is being
// reconnected. Mode 4 has no button, and other modes just run the animation. The mode must be set
// through setLoadingMode() beforehand.
void MeetingUI::fakeShow(bool normalMode) {
    MeetingUIPrivate* d = d_ptr.get();
    qCDebug(lcMeeting) << "MeetingUI::fakeShow";
    show();
    // When normalMode is false, the window keeps the size and mode it already has.
    if (normalMode) d->showNormalMode();
    focusWindow();
    activateWindow();
    VLSignaler* hub = VLSignaler::getInstance();
    switch (d->m_loadingMode) {
        case 0:
            d->m_loadingWidget->setButtonText(text("VL10170", "取消"));
            d->m_loadingWidget->showTextAndButton();
            d->m_loadingWidget->setButtonHandler([d] { d->cancelStart(); });
            // The loading screen can be shown repeatedly on the same window. Without the flag each
            // showing would add a connection, and the slot would run once for each of them.
            if (!m_startWired) {
                m_startWired = true;
                connect(hub, &VLSignaler::sig_meeting_frontUserLogining, this, &MeetingUI::slot_clearCancelButton);
            }
            break;
        case 1:
            // A disabled window passes no clicks to its children, so Cancel would not work.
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
            // The join gets 90 seconds. Showing the joining screen again restarts the same timer
            // and gives the full time once more.
            d->m_entryTimer->start(90000);
            if (!m_joinWired) {
                m_joinWired = true;
                // Any join response ends the limit, whether good or bad, so a late timeout cannot
                // report a failure after the real answer. With this window as context, the
                // connection ends when the window does.
                connect(hub, &VLSignaler::sig_meeting_joinResponse, this, [this](MeetingResponse) {
                    if (d_ptr->m_entryTimer) d_ptr->m_entryTimer->stop();
                });
                connect(hub, &VLSignaler::sig_meeting_roomIsLocked, this, &MeetingUI::slot_meetingRoomIsLock);
                // Shares its flag with mode 0, so a window shown first for a start and then for a
                // join still has one connection to this signal.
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
    // Runs for every mode, including those without a case above.
    d->m_loadingWidget->start();
}

// Ends a join that got no answer in time. The request is cancelled first; then a failed response
// is sent on the same signal as a real one, so that its listeners handle the timeout like any
// other failed join.
void MeetingUI::onJoinTimedOut() {
    MeetingUIPrivate* d = d_ptr.get();
    d->m_loadingWidget->stop();
    VLSignaler* hub = VLSignaler::getInstance();
    emit hub->sig_meeting_cancelStart();
    MeetingResponse response(false, text("VL10063", "主席长时间无响应，请稍后再试."));
    response.uiStatus = 5;
    emit hub->sig_meeting_joinResponse(response);
}

// Waiting for the device offers no Cancel button, so only text is shown.
void MeetingUI::showDeviceLoading() {
    MeetingUIPrivate* d = d_ptr.get();
    d->m_loadingWidget->setText(text("VL10021", "Bramble 加载中..."));
    d->m_loadingWidget->showText();
    d->m_loadingWidget->hideButton();
    // While something is shared the loading screen stays out of sight. Called from fakeShow(),
    // this undoes the show() made a moment earlier.
    if (m_host && m_host->getShareMode() != 0) hide();
}

void MeetingUI::startLoading() {
    d_ptr->m_loadingWidget->show();
    d_ptr->m_loadingWidget->start();
}

void MeetingUI::stopLoading() { d_ptr->m_loadingWidget->stop(); }

void MeetingUI::hideLoadingButton() { d_ptr->m_loadingWidget->setButtonVisible(false); }

void MeetingUI::slot_meetingRoomIsLock() {
    qCDebug(lcMeeting) << "MeetingUI::slot_meetingRoomIsLock";
    // Only the message changes. The join timer keeps running, so the wait for approval counts
    // towards the same 90 seconds.
    d_ptr->m_loadingWidget->setText(text("VL10323", "正在等待主席的批准进入..."));
}

// From this signal on the button can no longer cancel the entry. Closing the window still can,
// since closeEvent() goes by the loading mode and not by the button.
void MeetingUI::slot_clearCancelButton() { d_ptr->m_loadingWidget->hideButton(); }

// Can be called again: the unique connections are not doubled, and the windows below are made only
// if they do not exist yet. The argument is not used; the video area comes through
// setMultiVideo().
void MeetingUI::initChildWidget(CMultiVideoUI*) {
    MeetingUIPrivate* d = d_ptr.get();
    qCDebug(lcMeeting) << "MeetingUI::initChildWidget";
    // Qt can recognise a repeated connection here because the slot is a member function; a lambda
    // could not be matched this way.
    connect(ui->cameraArrowBtn, &QPushButton::clicked, this, &MeetingUI::cameraArrowClicked, Qt::UniqueConnection);
    connect(ui->audioArrowBtn, &QPushButton::clicked, this, &MeetingUI::audioArrowClicked, Qt::UniqueConnection);
    switchUserToolBar();
    if (!d->m_presentRequestUi) d->m_presentRequestUi = new PresentRequestUI;
    // Made now, so that its list hears every document the room announces.
    documentsUi();
    // setMultiWB() may have put another kind of widget in this place, or the widget may be gone.
    // The cast then gives null and no board is created.
    if (auto* sketchpad = qobject_cast<CSketchpadUI*>(d->m_sketchpadUi.data()))
        sketchpad->createWhiteBoard(container());
}

PresentRequestUI* MeetingUI::presentRequestUi() const { return d_ptr->m_presentRequestUi; }

void MeetingUI::loadMeetingId() {
    qCDebug(lcMeeting) << "MeetingUI::loadMeetingId";
    IConfDataContainer* c = container();
    RoomInfo* room = c ? c->GetCurrentRoomInfo() : nullptr;
    // Without a current room the old title and number stay as they are.
    if (!room) return;
    setMeetingTitle(GuiCommon::wstringToQString(room->Name));
    ui->titleWidget->logoLabel()->setText(text("VL10077", "会议 ID:") + groupMeetingNumber(room->LoginRoomNo));
}

// Trims the ends and turns each run of white space, line breaks included, into one space, so a
// name such as "  Team   sync " is kept as "Team sync" and fits the one-line title.
void MeetingUI::setMeetingTitle(const QString& title) { d_ptr->m_meetingTitle = title.simplified(); }
QString MeetingUI::meetingTitle() const { return d_ptr->m_meetingTitle; }

// Hiding the number also hides the device button. Showing it does not simply bring the button
// back: applyR7BtnRule() decides that.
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
    // The wide limit applies in full screen and in window mode 1, the maximised one; otherwise the
    // normal limit holds. The title is shortened to it on painting, so a change of mode needs no
    // code of its own to fit the text again.
    const int width =
        d_ptr->isFullScreen() || d_ptr->m_windowMode == 1 ? d_ptr->m_titleWidthMaximized : d_ptr->m_titleWidthNormal;
    // Until the room's name is known (the join still running) no separator
    // stands alone after the meeting number.
    const QString full = d_ptr->m_meetingTitle.isEmpty() ? QString() : QStringLiteral(" |   ") + d_ptr->m_meetingTitle;
    label->setText(QFontMetrics(label->font()).elidedText(full, Qt::ElideRight, width));
}

// ---- content pages ------------------------------------------------------------

void MeetingUI::setMultiVideo(CMultiVideoUI* videoArea) {
    qCDebug(lcMeeting) << "MeetingUI::setMultiVideo";
    MeetingUIPrivate* d = d_ptr.get();
    d->m_multiVideoUi = videoArea;
    // Null just forgets the video area; showWidgets() then stops before it lays anything out.
    if (!videoArea) return;
    d->m_videoPage.show();
    // Taking the area out and adding it again works both for a new area and for one already on the
    // page, as when showWidgets() passes the current one. Losing its parent hides a widget, hence
    // the show() at the end.
    d->m_videoPageLayout->removeWidget(videoArea);
    videoArea->setParent(nullptr);
    d->m_videoPageLayout->addWidget(videoArea);
    videoArea->show();
}

void MeetingUI::setMultiWB(QWidget* whiteboard) {
    qCDebug(lcMeeting) << "MeetingUI::setMultiWB";
    d_ptr->m_sketchpadUi = whiteboard;
    if (whiteboard && d_ptr->m_whiteboardPageLayout) d_ptr->m_whiteboardPageLayout->addWidget(whiteboard);
}

QWidget* MeetingUI::sketchpadUi() const { return d_ptr->m_sketchpadUi; }

void MeetingUI::setMarkToolBar(MarkToolBar* toolbar) {
    qCDebug(lcMeeting) << "MeetingUI::setMarkToolBar";
    d_ptr->m_markToolBar = toolbar;
}

void MeetingUI::removeLayout(QWidget* widget) {
    qCDebug(lcMeeting) << "MeetingUI::removeLayout";
    // Only the layout lets go of the widget. It keeps its parent and its place until someone moves
    // it.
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
    // Null is allowed and only clears the pointer, which the other methods test before use.
    if (!toolbar) return;
    applyR7BtnRule();
    // Safe to repeat for the same toolbar: the connection is unique, and Qt does not install the
    // same event filter twice.
    connect(toolbar->getR7Btn(), &QPushButton::clicked, this, &MeetingUI::R7BtnClicked, Qt::UniqueConnection);
    toolbar->getR7Btn()->installEventFilter(this);
}

QWidget* MeetingUI::parentOfMeetingToolbar() { return ui->toolWidgetCenter; }

void MeetingUI::showMeetingInfoWin() {
    if (VlMeetingInfoMgr* mgr = VlMeetingInfoMgr::getInstance()) mgr->show();
}

// Made on first need and then reused. While there is no DocImpl the result is null, and the next
// call tries again, so callers have to test it.
MeetingDocsUI* MeetingUI::documentsUi() {
    if (!d_ptr->m_docsUi && DocImpl::current()) d_ptr->m_docsUi = new MeetingDocsUI(DocImpl::current());
    return d_ptr->m_docsUi;
}

void MeetingUI::showDocumentsWin() {
    if (MeetingDocsUI* docs = documentsUi()) docs->showBeside(this);
}

// Applies the current window mode once more. Mode 1 is maximised, 3 is full screen, and 0 and 2
// both end up as the normal window.
void MeetingUI::qssShow() {
    qCDebug(lcMeeting) << "MeetingUI::qssShow";
    MeetingUIPrivate* d = d_ptr.get();
    // The mode calls below may change the remembered previous mode. It is put back at the end, so
    // that this refresh does not count as a change of mode by the user.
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
    qCDebug(lcMeeting) << "MeetingUI::showWidgets";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    IConfConfig* config = c ? c->GetConfig() : nullptr;
    if (config) {
        UIConfig uiConfig;
        config->ReadUIConfig(uiConfig);
        // The configuration can ask for the audio test, but the flag limits it to one showing for
        // each window, however often showWidgets() runs.
        if (uiConfig.ShowAVTestWizard == 1 && !d->m_audioTestShown) {
            d->m_audioTestShown = true;
            QTimer::singleShot(500, this, [this] {
                // Asked when the timer fires and not when it is set, because control of a device
                // can be gained within the 500 ms, and the local test is then not wanted.
                if (MeetingStator::getInstance()->hasR7Control()) return;
                VlAudioTestMgr* audioTest = VlAudioTestMgr::getInstance();
                if (!audioTest) return;
                // The position is worked out from the window's centre at that moment: a window at
                // x 100 and 1000 wide gives 100 + 500 - 245 = 355.
                audioTest->setProperty("nX", x() + width() / 2 - 245);
                audioTest->setProperty("nY", y() + height() / 2 - 260);
                audioTest->show();
            });
        }
    }
    // Everything below arranges pages around the video area. The audio test above does not depend
    // on it and is scheduled either way.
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
// Lays the window out again at once, unlike setPreferredShareScreen(), which only remembers a
// wish.
void MeetingUI::setShareScreenIndex(int index) {
    d_ptr->m_shareScreenId = index;
    setMeetingLayout();
}
int MeetingUI::preferredShareScreen() const { return d_ptr->m_preferredShareScreenId; }
void MeetingUI::setPreferredShareScreen(int index) { d_ptr->m_preferredShareScreenId = index; }
RoomWndState MeetingUI::lastWndState() const { return d_ptr->m_wndState; }
// Gives 2 when the tiled button is in state 1 and 1 otherwise, also when there is no button.
int MeetingUI::videoLayoutChoice() const { return d_ptr->m_tiledBtn && d_ptr->m_tiledBtn->qssState() == 1 ? 2 : 1; }

void MeetingUI::showWhiteboardMarkTools(bool show) {
    IConfDataContainer* c = container();
    // Without a whiteboard or a mark toolbar nothing happens, and that goes for hiding as well.
    if (!c || !c->GetWhiteBoard() || !d_ptr->m_markToolBar) return;
    if (show)
        d_ptr->m_markToolBar->showForTarget(0);
    else
        d_ptr->m_markToolBar->hideAll();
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

// ---- leaving ------------------------------------------------------------------

void MeetingUI::closeEvent(QCloseEvent* event) {
    // What closing means depends on the stage. In a meeting the user is asked first and the window
    // stays open; before that, closing cancels whatever the loading mode says is going on. The
    // checks run in this order because a meeting can already be joined while its window is still
    // being built.
    qCDebug(lcMeeting) << "MeetingUI::closeEvent";
    MeetingUIPrivate* d = d_ptr.get();
    // During the building of the meeting window a close is accepted without any signal, so the
    // meeting itself goes on.
    if (m_host && m_host->isCreatingMeetingUi()) {
        event->accept();
        qCDebug(lcMeeting) << "creating meeting, cancel close";
        return;
    }
    IConfDataContainer* c = container();
    if (c && c->IsInMeeting()) {
        // The room is gone or the closing has already been decided, so there is nothing left to
        // ask. The request is sent and the window closes.
        if (m_host && (m_host->isRoomClosed() || m_host->isCloseRequested())) {
            emit VLSignaler::getInstance()->sig_meeting_closeRequest();
            QWidget::closeEvent(event);
            return;
        }
        IUserManager* users = c->GetUserManager();
        const DWORD online = users ? users->GetOnlineUserCount() : 0;
        // The count includes the local user: 5 online means 4 others. Testing for zero first keeps
        // the subtraction on the unsigned count from wrapping round when no users are known.
        const int others = online > 0 ? static_cast<int>(online) - 1 : 0;
        QString question;
        // The host ends the meeting for everybody and is told how many others are still there;
        // anyone else is only asked about leaving. Without a user manager the second question is
        // used.
        if (users && users->GetLocalUserID() == users->GetHostUserID()) {
            question = others > 0 ? text("VL10092", "会议室还有 %1 个与会者，你确定结束此会议吗？")
                                        .arg(others, 0, 10, QLatin1Char(' '))
                                  : text("VL10114", "你确定结束此会议吗？");
        } else {
            question = text("VL10375", "确定退出会议吗？");
        }
        // The answer comes later through the callback, so this close has to be refused now.
        // Agreeing does not call close() again but sends the close request to the hub.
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
            // Every reply other than No goes on to the close request, provided the window still
            // exists.
            if (reply == MessageBoxReplyNo || !self) return;
            IConfDataContainer* now = self->container();
            if (!now || !now->IsInMeeting()) return;
            emit VLSignaler::getInstance()->sig_meeting_closeRequest();
        };
        askQuestion(std::move(info));
        return;
    }
    // No meeting is running yet, so closing does the same as the Cancel button of the current
    // loading mode.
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
            // In mode 5 the window refuses to close and nothing is sent.
            qCDebug(lcMeeting) << "MeetingUI::closeEvent case MeetingUI::Unknown";
            event->ignore();
            return;
        default:
            break;
    }
    event->accept();
}

// ---- parts that come with later work ----------------------------------------------

void MeetingUI::clientSaveWBBtnClicked() {
    // Saves the shown whiteboard and reports the result in a tip over the window. The folder and
    // the saver set on this window take precedence; otherwise the program's data folder and the
    // conference whiteboard are used.
    qCDebug(lcMeeting) << "MeetingUI::clientSaveWBBtnClicked";
    MeetingUIPrivate* d = d_ptr.get();
    const QString folder = m_dataFolder.isEmpty() ? AppServices::dataDirectory() : m_dataFolder;
    WhiteboardSaver saver = m_whiteboardSaver;
    if (!saver) {
        // The conference whiteboard saves its shown board in TIFF (format 3).
        saver = [this](const std::u16string& path) -> long {
            IConfDataContainer* c = container();
            IWSketchpad* whiteboard = c ? c->GetWhiteBoard() : nullptr;
            // The whiteboard is fetched when the saver runs, so it may be missing by then; -1
            // tells the caller that nothing was written.
            if (!whiteboard) return -1;
            return whiteboard->SaveBoard(whiteboard->GetCurBoard(), 3, path.c_str());
        };
    }
    const WhiteboardSave::Result result = WhiteboardSave::save(folder, QDateTime::currentDateTime(), saver);
    if (result.saved) {
        // Set only on success, so after a failed save the path still names the last file that was
        // really written.
        d->m_savedWbFilePath = result.path;
        // Success needs rich text for its link, which is why the file name is escaped before it
        // goes into the markup. The failure message has no link and is shown as plain text.
        d->m_wbSavedTip->setTextFormat(Qt::RichText);
        d->m_wbSavedTip->setText(text("VL10362", "电子白板_") + result.name.toHtmlEscaped() +
                                 text("VL10010", ".tiff已保存。打开") + QStringLiteral(" ") +
                                 QStringLiteral("<a style='color:#00AEFF;' href='https://www.velmora.example/wb'>") +
                                 text("VL10265", "文件夹") + QStringLiteral("</a>"));
    } else {
        d->m_wbSavedTip->setTextFormat(Qt::PlainText);
        d->m_wbSavedTip->setText(text("VL90047", "白板保存失败。"));
    }
    // Centred for the window's present size, which may have changed since the last save.
    d->m_wbSavedTip->move(width() / 2 - d->m_wbSavedTip->width() / 2, height() / 2 - d->m_wbSavedTip->height() / 2);
    d->m_wbSavedTip->show();
    // The pages share the same window, and without this the tip could lie hidden beneath them.
    d->m_wbSavedTip->raise();
    d->m_wbSavedTipTimer->start();
}

QString MeetingUI::savedWhiteboardPath() const { return d_ptr->m_savedWbFilePath; }
QLabel* MeetingUI::whiteboardSavedTip() const { return d_ptr->m_wbSavedTip; }
