#include "meeting/cmeetingmanager.h"

#include <QDebug>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "actions/iconfmainaction.h"
#include "attendees/inviteui.h"
#include "attendees/joinrequestui.h"
#include "attendees/presentlistui.h"
#include "attendees/presentpushbutton.h"
#include "attendees/presentrequestui.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "database/imdatabase.h"
#include "database/timezonetables.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "devices/screens/extrascreensettingdialog.h"
#include "entry/weburlmeet.h"
#include "home/meetinginfoimpl.h"
#include "home/vlmeetinginfomgr.h"
#include "home/vlschedulemeetingdetailmgr.h"
#include "im/vlmeetingstatus.h"
#include "invite/meetinginviteuserimpl.h"
#include "medley/mediainterfaces.h"
#include "medley/soundstate.h"
#include "meeting/camerachooseui.h"
#include "meeting/meetingcamera.h"
#include "meeting/meetingui.h"
#include "meeting/meetingwindowflags.h"
#include "meeting/microphonechooseui.h"
#include "meeting/r7zoomsettings.h"
#include "meeting/recordui.h"
#include "meeting/resolutiontext.h"
#include "panels/chatpushbutton.h"
#include "panels/chatui.h"
#include "panels/floatingwindow.h"
#include "panels/sharechooseui.h"
#include "qmlpanels/meetingfunction.h"
#include "qmlpanels/pollsimpl.h"
#include "qmlpanels/pollstipswinmgr.h"
#include "shell/appservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/freedmemory.h"
#include "shell/guicommon.h"
#include "shell/meetingscreens.h"
#include "shell/uithread.h"
#include "shell/vlsignaler.h"
#include "tools/chosesharingscreenimpl.h"
#include "tools/marktoolbar.h"
#include "tools/meetingtoolbar.h"
#include "tools/vlchosesharingscreenmgr.h"
#include "video/cmultivideoui.h"
#include "video/cvideoui.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vlsnapframe.h"
#include "widgets/vltoast.h"

namespace {
constexpr int kToastMs = 1500;
constexpr int kOverMaxVideoToastMs = 5000;
// Until the media connection is back (or the meeting window goes).
constexpr int kMediaLostToastMs = 24 * 60 * 60 * 1000;
constexpr int kTerminalBound = 8;  // a terminal bound to another participant
constexpr BYTE kRightHost = 3;
// After a meeting ends: its windows' deferred deletions have run by then.
constexpr int kGiveBackFreedMemoryMs = 1000;

QString text(const char* key, const QString& defaultText) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), defaultText);
}

// A zero-terminated UTF-16 text of at most `limit` units.
QString boundedText(const char16_t* s, int limit) {
    if (s == nullptr) return QString();
    int n = 0;
    while (n < limit && s[n] != 0) ++n;
    return QString::fromUtf16(s, n);
}

// Adding a tile and the slots of its video state each lay the main area out;
// one pass at the end gives the same picture.
class RelayoutHold {
public:
    explicit RelayoutHold(CMultiVideoUI* area) : m_area(area) {
        if (m_area) m_area->holdRelayout();
    }
    ~RelayoutHold() {
        if (m_area) m_area->releaseRelayout();
    }
    RelayoutHold(const RelayoutHold&) = delete;
    RelayoutHold& operator=(const RelayoutHold&) = delete;

private:
    QPointer<CMultiVideoUI> m_area;  // a slot may end the meeting meanwhile
};
}  // namespace

CMeetingManager::CMeetingManager(QObject* parent) : QObject(parent), m_pMeetingFunction(new MeetingFunction(this)) {
    qRegisterMetaType<QVector<long>>("QVector<long>");
    m_pictureWatch.setInterval(kPictureWatchMs);
    connect(&m_pictureWatch, &QTimer::timeout, this, &CMeetingManager::watchPictures);
}

CMeetingManager::~CMeetingManager() {
    watchSoundDevices(false);
    // The widgets belong to releaseMeeting; a window left over (a meeting
    // that never got that far) goes with the controller. The panels go
    // first: the window would otherwise delete the ones it parents.
    releasePanels();
    delete m_pMeetingUi;
    m_pMeetingUi = nullptr;
}

IUserManager* CMeetingManager::userManager() const { return m_pContainer ? m_pContainer->GetUserManager() : nullptr; }

bool CMeetingManager::isLocalUser(DWORD userId) const {
    IUserManager* users = userManager();
    return users != nullptr && users->GetLocalUserID() == userId;
}

// ---------------------------------------------------------------- life cycle

void CMeetingManager::createMeetingUi() {
    qDebug() << "CMeetingManager::createMeetingUi";
    if (m_pMeetingUi) return;
    m_pMeetingUi = new MeetingUI;
    m_mediaLost = false;
    m_pictureWatch.stop();
    if (m_pTrayIcon)
        m_trayConnection = connect(m_pTrayIcon, SIGNAL(activedByClick()), m_pMeetingUi, SLOT(activiceShow()));
    m_skipR7Resync = true;
    R7ZoomSettings::reset();
}

void CMeetingManager::releaseMeetingUi() {
    qDebug() << "CMeetingManager::releaseMeetingUi";
    if (!m_pMeetingUi) return;
    disconnect(m_trayConnection);
    m_pictureWatch.stop();
    delete m_pMeetingUi;
    m_pMeetingUi = nullptr;
}

void CMeetingManager::initMeeting() {
    qDebug() << "CMeetingManager::initMeeting";
    // The user's own devices, for the device button and the device chooser.
    if (R7::R7BizService::getInstance()->isConnected()) R7::R7BizService::getInstance()->getLocalR7Device();
    ++m_meetingSerial;
    dropEntryLayoutHold();
    m_addedVideo.clear();
    m_meetingInited = true;
    m_closeRequested = false;
    m_roomClosed = false;
    m_recordTipPending = false;

    // The main video area follows the participants' data and video states.
    m_pMainVideoUi = new CMultiVideoUI;
    m_pMainVideoUi->SetContainer(m_pContainer);
    m_pMainVideoUi->initView();
    connect(this, &CMeetingManager::userDataState, m_pMainVideoUi, &CMultiVideoUI::OnUserDataState);
    connect(this, &CMeetingManager::userVideoState, m_pMainVideoUi, &CMultiVideoUI::OnUserVideoState);

    releaseExtraScreens();
    for (int i = 0; i < MeetingScreens::count(); ++i) {
        CMultiVideoUI* area = createExtraScreenArea();
        area->setGeometry(MeetingScreens::geometry(i));
    }

    if (!m_pMeetingUi) createMeetingUi();
    MeetingUI* ui = m_pMeetingUi;
    // The window reads the meeting this controller runs.
    ui->setDataContainer(m_pContainer);
    ui->setHost(this);
    ui->initLocalDevice();
    ui->clearVideoBackground();
    ui->loadMeetingId();
    ui->initChildWidget(m_pMainVideoUi);

    connect(this, &CMeetingManager::userDataState, ui, &MeetingUI::OnUserDataState);
    connect(this, &CMeetingManager::userAudioState, ui, &MeetingUI::OnUserAudioState);
    connect(this, &CMeetingManager::userVideoState, ui, &MeetingUI::OnUserVideoState);
    connect(this, &CMeetingManager::userKicked, ui, &MeetingUI::OnUserKicked);
    connect(this, &CMeetingManager::userVNCState, ui, &MeetingUI::OnUserVNCState);
    connect(this, &CMeetingManager::VNCControlState, ui, &MeetingUI::OnVNCControlState);
    connect(this, QOverload<RoomWndState&, VideoItemPosList, BOOL>::of(&CMeetingManager::wndState), ui,
            &MeetingUI::OnWndState);

    m_recordTipConnection = connect(VLSignaler::getInstance(), &VLSignaler::sig_flustRecordTip, ui,
                                    &MeetingUI::flustRecordTip, Qt::QueuedConnection);
    R7::R7BizService* devices = R7::R7BizService::getInstance();
    m_deviceConnections = {
        connect(devices, &R7::R7BizService::signal_r7joinMeeting, this, &CMeetingManager::onR7JoinMeeting),
        connect(devices, &R7::R7BizService::signal_server_lostR7Control, this, &CMeetingManager::onR7LostContrl),
        connect(devices, &R7::R7BizService::signal_server_inviteR7Control, this, &CMeetingManager::onR7ReConnect),
        // The device's audio list ends the device loading screen and keeps
        // the device record's microphone and speaker current.
        connect(devices, &R7::R7BizService::signal_getR7DeviceInfoList, MeetingStator::getInstance(),
                &MeetingStator::slot_getR7DeviceInfoList),
        connect(VLSignaler::getInstance(), &VLSignaler::sig_syncR7DeviceList, MeetingStator::getInstance(),
                &MeetingStator::slot_syncR7DeviceList)};

    if (ImContactsMgr* contacts = ImContactsMgr::getInstance())
        m_contactsConnection =
            connect(contacts, &ImContactsMgr::sigContactsUpdated, this, &CMeetingManager::slotUpdateContacts);

    createPanels();

    if (MeetingStator::getInstance()->hasR7Control()) {
        ui->showDeviceLoading();
        R7::R7BizService* service = R7::R7BizService::getInstance();
        const uint64_t device = MeetingStator::getInstance()->currentR7Id64();
        service->r7SyncTimeZone(GuiCommon::timeZoneName(), device);
        IUserManager* users = userManager();
        const RoomInfo* room = m_pContainer ? m_pContainer->GetCurrentRoomInfo() : nullptr;
        if (users && room)
            service->r7joinMeeting(device, users->GetLocalUserID(), static_cast<uint32_t>(room->LoginRoomNo));
        hideExtraScreens();
    }
    if (QGuiApplication* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_screenCountConnection = connect(app, &QGuiApplication::screenAdded, this,
                                          [this] { onScreenCountChanged(MeetingScreens::count()); });
        m_screenRemovedConnection = connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen* removed) {
            onScreenCountChanged(MeetingScreens::count());
            if (removed) shareScreenRemoved(removed->geometry());
        });
    }

    // The meeting window's camera button follows the one of the floating
    // toolbar, so that it is right again when sharing ends.
    connect(m_pFloatingWindow->getCameraBtn(), &VLPushButton::qssStateChanged, ui, [ui](int state) {
        ui->getCameraBtn()->setQssState(state, true);
        ui->setCameraState(state);
    });

    switchToShareMode(false, false);
    if (m_pContainer) m_pContainer->SetInMeeting(true);
    if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setIsInMeeting(true);
    watchSoundDevices(true);
    // Once the meeting counts as running: a launch link's invitees are
    // invited now when the contacts are already known.
    slotUpdateContacts();
}

void CMeetingManager::releaseMeeting() {
    qDebug() << "void CMeetingManager::releaseMeeting() begin";
    watchSoundDevices(false);
    ++m_meetingSerial;
    dropEntryLayoutHold();
    m_meetingInited = false;
    m_pMeetingInviteUserImpl.reset();
    if (m_pMeetingUi) m_pMeetingUi->closeQuickWindows();
    disconnect(m_contactsConnection);
    disconnect(m_recordTipConnection);
    for (const QMetaObject::Connection& c : m_deviceConnections) disconnect(c);
    m_deviceConnections.clear();
    disconnect(m_screenCountConnection);
    disconnect(m_screenRemovedConnection);
    releasePanels();
    if (m_pMeetingUi) {
        disconnect(this, nullptr, m_pMeetingUi, nullptr);
        if (m_pMainVideoUi) m_pMeetingUi->removeLayout(m_pMainVideoUi);
    }
    // The window must not take the main area with it.
    if (m_pMainVideoUi) m_pMainVideoUi->setParent(nullptr);
    releaseExtraScreens();
    // The whiteboard host is ours: take it out of the window before the
    // window goes, then delete it. The window's own host, lent to the
    // whiteboard's window during a share, goes back so that it goes with it.
    if (m_pSketchpadUi) {
        m_pSketchpadUi->setParent(nullptr);
    } else if (QWidget* board = whiteboardHost()) {
        if (m_pMeetingUi && !m_pMeetingUi->isAncestorOf(board)) m_pMeetingUi->setMultiWB(board);
    }
    releaseMeetingUi();
    qDebug() << "void CMeetingManager::releaseMeeting() 1";
    delete m_pMainVideoUi;
    m_pMainVideoUi = nullptr;
    delete m_pSketchpadUi;
    m_pSketchpadUi = nullptr;
    m_shareMode = 0;
    m_wndState = RoomWndState();
    // The tiles went with the video area: the next meeting adds its own, even
    // for a participant who stayed in the room meanwhile.
    m_addedVideo.clear();
    m_allowAllWBMark = 0;
    // What the meeting freed goes back to the system once the deletions it
    // deferred have run.
    FreedMemory::giveBackLater(this, kGiveBackFreedMemoryMs);
    qDebug() << "void CMeetingManager::releaseMeeting() end";
}

// ------------------------------------------------------------ sharing, video

void CMeetingManager::switchToShareMode(bool bSwitch, bool bWBstate) {
    qDebug() << "CMeetingManager::switchToShareMode " << bSwitch << bWBstate;
    MeetingUI* ui = m_pMeetingUi;
    FloatingWindow* floating = m_pFloatingWindow.get();
    if (m_pMarkToolBar) m_pMarkToolBar->setDragBtnEnabled(bWBstate);
    if (floating) floating->hideAll();
    if (ui) ui->hide();
    if (bSwitch) {
        m_shareMode = bWBstate ? 1 : 2;
        reparentPanels();
        if (ui) m_wndState = ui->lastWndState();
        m_wndState.DataActive = bWBstate ? 10 : 1;
        if (m_pMeetingToolbar) m_pMeetingToolbar->switchToShare();
        if (ui) {
            // The sharing toolbar takes the main area while sharing.
            ui->setMultiVideo(nullptr);
        }
        if (floating) {
            const QRect avail = MeetingScreens::availableGeometry();
            floating->move(avail.left() + (avail.width() - floating->width()) / 2, 0);
            floating->setShareVideoUi(m_pMainVideoUi);
            floating->setWhiteBoardWidget(whiteboardHost());
            floating->enterShare(bWBstate);
            if (floating->isVisible()) floating->activateWindow();
        }
        if (ui) {
            ui->startVncHost();
            ui->restorePresenterViewForShare();
        }
    } else {
        m_shareMode = 0;
        if (ui) m_wndState = ui->lastWndState();
        m_wndState.DataActive = 0;
        if (ui) {
            // The window shows the main area: from the start of a meeting
            // and again after sharing.
            if (floating) floating->setShareVideoUi(nullptr);
            ui->setMultiVideo(m_pMainVideoUi);
            // The whiteboard host comes back from the whiteboard's window.
            if (QWidget* board = whiteboardHost()) {
                if (!ui->isAncestorOf(board)) ui->setMultiWB(board);
            }
            if (m_pMeetingToolbar) m_pMeetingToolbar->restoreFromShare();
            ui->switchUserToolBar();
            ui->show();
            ui->qssShow();
            ui->showWidgets();
            ui->activateWindow();
            if (ui->isFullScreen()) {
                ui->onFullScreenBtnClicked();
                ui->onFullScreenBtnClicked();
            } else {
                const QSize size = ui->size();
                ui->setFixedSize(size.width() + 1, size.height());
                ui->setFixedSize(size);
            }
        }
        reparentPanels();
    }
    if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setMeetingType(m_shareMode);
}

QWidget* CMeetingManager::whiteboardHost() const {
    if (m_pSketchpadUi) return m_pSketchpadUi;
    return m_pMeetingUi ? m_pMeetingUi->sketchpadUi() : nullptr;
}

void CMeetingManager::createPanels() {
    MeetingUI* ui = m_pMeetingUi;
    m_pCameraChooseUi = std::make_unique<CameraChooseUI>();
    m_pCameraChooseUi->setDataContainer(m_pContainer);
    m_pCameraChooseUi->setHost(this);
    m_pCameraChooseUi->setToastAnchor(ui);
    m_pMicrophoneChooseUi = std::make_unique<MicrophoneChooseUI>();
    m_pMicrophoneChooseUi->setDataContainer(m_pContainer);
    m_pMicrophoneChooseUi->setShareModeSource([this] { return m_shareMode; });
    ui->initPopUpDialog(m_pCameraChooseUi.get(), m_pMicrophoneChooseUi.get());
    m_pPresentListUi = std::make_unique<PresentListUI>(ui);
    m_pPresentListUi->installEventFilter(ui);
    m_pPresentListUi->connectMeetingSignals();
    m_pPresentListUi->setToastAnchor(ui);
    // The presenter requests stay hidden while the attendee panel is open.
    if (PresentRequestUI* requests = ui->presentRequestUi()) requests->setAttendeePanel(m_pPresentListUi.get());
    m_pInviteUi = std::make_unique<InviteUI>(ui);
    m_pInviteUi->installEventFilter(ui);
    m_pJoinRequestUi = std::make_unique<JoinRequestUI>();

    m_pExtraScreenDialog = std::make_unique<ExtraScreenSettingDialog>(ui);

    m_pRecordUi = std::make_unique<RecordUi>();
    m_pRecordUi->installEventFilter(ui);
    m_pRecordUi->setDataContainer(m_pContainer);
    if (!m_pMeetingToolbar) {
        QWidget* area = ui->parentOfMeetingToolbar();
        m_pMeetingToolbar = new MeetingToolbar(area);
        if (!area->layout()) {
            auto* layout = new QHBoxLayout(area);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        area->layout()->addWidget(m_pMeetingToolbar);
    }
    // The floating share toolbar takes the meeting window's place while the
    // local participant shares; the chooser starts sharing.
    m_pFloatingWindow = std::make_unique<FloatingWindow>();
    m_pFloatingWindow->setDataContainer(m_pContainer);
    m_pFloatingWindow->setMeetingManager(this);
    m_pFloatingWindow->loadMeetingId();
    m_pFloatingWindow->setMeetingToolbar(m_pMeetingToolbar);
    m_pFloatingWindow->initChildWidget(m_pMainVideoUi);
    m_pFloatingWindow->initPopUpDialog(m_pCameraChooseUi.get(), m_pMicrophoneChooseUi.get());
    m_pShareChooseUi = std::make_unique<ShareChooseUI>();
    m_pShareChooseUi->setMeetingManager(this);
    m_pShareChooseUi->setDataContainer(m_pContainer);
    m_pShareChooseUi->installEventFilter(ui);
    m_pFloatingWindow->setShareChooseUI(m_pShareChooseUi.get());
    // One annotation toolbar per meeting, lent to the meeting window and to
    // the floating toolbar.
    m_pMarkToolBar = std::make_unique<MarkToolBar>();
    m_pMarkToolBar->setDataContainer(m_pContainer);
    ui->setMarkToolBar(m_pMarkToolBar.get());
    m_pFloatingWindow->setMarkToolBar(m_pMarkToolBar.get());
    connect(ui, &MeetingUI::sgl_resetMarkTool2Pencil, m_pMarkToolBar.get(), &MarkToolBar::on_penBtn_clicked);
    connect(this, &CMeetingManager::userDataState, m_pFloatingWindow.get(), &FloatingWindow::OnUserDataState);
    m_floatingTipConnection = connect(VLSignaler::getInstance(), &VLSignaler::sig_flustRecordTip,
                                      m_pFloatingWindow.get(), &FloatingWindow::flustRecordTip, Qt::QueuedConnection);

    m_pMeetingToolbar->setDataContainer(m_pContainer);
    m_pMeetingToolbar->setMeetingServices(this, m_pMeetingFunction);
    m_pMeetingToolbar->setParentWidgets(ui->parentOfMeetingToolbar(), m_pFloatingWindow->getShareToolbar());
    m_pMeetingToolbar->connectUI(nullptr, m_pPresentListUi.get(), m_pShareChooseUi.get(), m_pInviteUi.get(),
                                 m_pRecordUi.get(), m_pExtraScreenDialog.get());
    m_pMeetingToolbar->flustRecordTip();
    // The attendee button shows how many are in the room.
    connect(m_pPresentListUi.get(), &PresentListUI::sig_refreshTitleCount, m_pMeetingToolbar->getPresentBtn(),
            &PresentPushButton::setCount);
    m_pPresentListUi->refreshTitleName();
    m_pChatUi = std::make_unique<ChatUI>(ui);
    m_pChatUi->setDataContainer(m_pContainer);
    m_pChatUi->init(this);
    m_pChatUi->installEventFilter(ui);
    m_pMeetingToolbar->chatPushBtn()->setDataContainer(m_pContainer);
    m_pMeetingToolbar->chatPushBtn()->setMeetingManager(this);
    m_pMeetingToolbar->setChatUi(m_pChatUi.get());
    ui->setMeetingToolbar(m_pMeetingToolbar);
}

MeetingToolbar* CMeetingManager::getMeetingToolbar() const { return m_pMeetingToolbar.data(); }

bool CMeetingManager::isFloatingWindowVisible() const { return m_pFloatingWindow && m_pFloatingWindow->isVisible(); }

void CMeetingManager::releasePanels() {
    m_pCameraChooseUi.reset();
    m_pMicrophoneChooseUi.reset();
    if (m_pMeetingToolbar) m_pMeetingToolbar->setRecordUi(nullptr);
    if (m_pMeetingToolbar) m_pMeetingToolbar->setChatUi(nullptr);
    m_pChatUi.reset();
    disconnect(m_floatingTipConnection);
    // The toolbar sits in the floating toolbar while sharing and goes with it.
    m_pFloatingWindow.reset();
    m_pMarkToolBar.reset();
    m_pShareChooseUi.reset();
    m_pRecordUi.reset();
    m_pExtraScreenDialog.reset();
    m_pPresentListUi.reset();
    m_pInviteUi.reset();
    m_pJoinRequestUi.reset();
}

void CMeetingManager::reparentPanels() {
    // While sharing, the open panels float above the shared content; after
    // it they return into the meeting window.
    const QList<QWidget*> panels = {m_pChatUi.get(), m_pPresentListUi.get(), m_pInviteUi.get(),
                                    m_pExtraScreenDialog.get()};
    for (QWidget* panel : panels) {
        if (!panel) continue;
        const bool visible = panel->isVisible();
        if (m_shareMode != 0)
            panel->setParent(nullptr, MeetingWindowFlags::floatingPanel());
        else
            panel->setParent(m_pMeetingUi, Qt::FramelessWindowHint | Qt::Window);
        if (visible) {
            panel->show();
            panel->activateWindow();
        }
    }
}

void CMeetingManager::activateMeetingWindow() {
    if (!m_pContainer || !m_pContainer->IsInMeeting()) return;
    if (m_shareMode == 0 && m_pMeetingUi) m_pMeetingUi->bringToFront();
    if (m_shareMode == 1 && m_pFloatingWindow) m_pFloatingWindow->raiseWhiteBoard();
}

void CMeetingManager::showVideoInFloatingWindow(bool show, bool maximize) {
    FloatingWindow* floating = m_pFloatingWindow.get();
    MeetingUI* ui = m_pMeetingUi;
    if (!floating || !m_pMainVideoUi || !ui) return;
    if (!show) {
        floating->setShareVideoUi(nullptr);
        ui->setMultiVideo(m_pMainVideoUi);
        ui->setMeetingLayout();
        floating->setShareListVisible(false);
        return;
    }
    floating->setShareVideoUi(m_pMainVideoUi);
    IUserManager* users = userManager();
    RoomUserInfo local;
    const bool presenter = users && users->GetLocalUser(local) && local.DataState == 2;
    if (ui->lastWndState().DataActive != 0 || (presenter && m_shareMode != 0)) floating->setShareListVisible(true);
    if (maximize && !ui->isMaximizedOrFullScreen()) ui->maxBtnClicked();
}

void CMeetingManager::refreshFloatingVideo(bool show, bool maximize) {
    IUserManager* users = userManager();
    RoomUserInfo local;
    const bool presenter = users && users->GetLocalUser(local) && local.DataState == 2;
    // The presenter's own video stays in the meeting window until it shares.
    if (!presenter || m_shareMode != 0) showVideoInFloatingWindow(show, maximize);
}

int CMeetingManager::floatingVideoLayout() const {
    return m_pFloatingWindow ? m_pFloatingWindow->shareListLayoutMode() : 1;
}

int CMeetingManager::addUserVideoToAll(DWORD userId, BYTE channelId) {
    if (!m_pMainVideoUi) return 0;
    const bool added = m_pMainVideoUi->addUserVideo(userId, channelId);
    if (added) m_pMainVideoUi->relayout();
    for (CMultiVideoUI* area : m_vecExtraVideo) {
        if (area->addUserVideo(userId, channelId)) area->relayout();
    }
    return added ? 1 : 0;
}

void CMeetingManager::openLocalVideo(BYTE channelId) {
    IUserManager* users = userManager();
    if (!users) return;
    RoomUserInfo local;
    if (!users->GetLocalUser(local)) return;
    RelayoutHold hold(m_pMainVideoUi);
    if (!addUserVideoToAll(local.UserID, channelId)) return;
    users->ModifyUser(local.UserID, local);
    if (m_pMainVideoUi) m_pMainVideoUi->OnUserVideoState(local.UserID, 2, channelId);
}

void CMeetingManager::closeLocalVideo(BYTE channelId) {
    IUserManager* users = userManager();
    if (!users) return;
    RoomUserInfo local;
    if (!users->GetLocalUser(local)) return;
    if (m_pMainVideoUi) m_pMainVideoUi->removeUserVideo(local.UserID, channelId);
    for (CMultiVideoUI* area : m_vecExtraVideo) area->removeUserVideo(local.UserID, channelId);
    users->ModifyUser(local.UserID, local);
}

void CMeetingManager::switchVideoState(BYTE state) {
    if (MeetingStator::getInstance()->hasR7Control()) {
        IUserManager* users = userManager();
        IConfMsgWriter* writer = m_pContainer ? m_pContainer->GetMsgWriter() : nullptr;
        if (users && writer) writer->WriteUserVideoState(users->GetLocalUserID(), 0, state);
        return;
    }
    switchLocalCamera(state);
    if (m_pConfMainAction) m_pConfMainAction->DoSwitchVideoState(state);
}

void CMeetingManager::switchLocalCamera(BYTE state) {
    IUserManager* users = userManager();
    IConfConfig* config = m_pContainer ? m_pContainer->GetConfig() : nullptr;
    RoomUserInfo local;
    if (!config || !users || !users->GetLocalUser(local)) return;
    // The channel the state goes out for (the conference action clamps the
    // same way before it sends).
    AVParam av;
    config->ReadAVParam(av);
    const DWORD count = local.VideoChannels.GetChannelCount();
    if (count == 0) return;
    const BYTE channel = static_cast<BYTE>(av.DefaultVideoCapIndex < count ? av.DefaultVideoCapIndex : count - 1);
    if (state == 2) {
        m_pContainer->StartVideoDevices(channel);
    } else if (state == 0) {
        if (IVideoDevice* camera = m_pContainer->GetVideoDevice(channel)) camera->StopCapture();
    }
}

Video_CapEnc_Param CMeetingManager::cameraParam(const VideoParam& video, const OldClientConfig& client) {
    return MeetingCamera::captureParam(video, client);
}

bool CMeetingManager::checkCamera(int index) {
    if (index < 0 || index > 255) return false;
    return MeetingCamera::check(m_pContainer, index);
}

void CMeetingManager::R7Exit() {
    qDebug() << "CMeetingManager::R7Exit --- start";
    MeetingStator::getInstance()->clearR7();
    // Said whenever device mode ends, with or without a meeting window or
    // container: the device windows close on it.
    emit sgl_r7Exit();
    if (!m_pContainer) return;
    IUserManager* users = userManager();
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    RoomUserInfo local;
    const bool haveLocal = users && users->GetLocalUser(local);
    if (haveLocal && local.VideoChannels.GetChannelCount() == 0 && m_pConfMainAction) {
        m_pConfMainAction->DoSwitchVideoState(0);
    } else if (IConfConfig* config = m_pContainer->GetConfig()) {
        AVParam av;
        if (config->ReadAVParam(av) && haveLocal) {
            if (writer) writer->WriteUserVideoState(local.UserID, 0, 0);
            if (m_pConfMainAction) m_pConfMainAction->DoSwitchVideoState(2);
        }
    }
    if (m_pMeetingUi) {
        m_pMeetingUi->switchToR7Mode(false);
        qDebug() << "CMeetingManager::R7Exit  call m_pMeetingUi->switchToR7Mode(false)";
    }
    if (!haveLocal || local.BindTerminal == 0) {
        if (IAudioDevice* audio = m_pContainer->GetAudioDevice()) {
            audio->SetMicMute(0);
            audio->SetPlayMute(0);
        }
    }
}

void CMeetingManager::addR7Channels(int) {
    IUserManager* users = userManager();
    IConfMsgWriter* writer = m_pContainer ? m_pContainer->GetMsgWriter() : nullptr;
    RoomUserInfo local;
    if (!users || !users->GetLocalUser(local)) return;
    bool added = false;
    if (!local.Audio.HasAudio) {
        local.Audio.Name = u"R7 Mic";
        local.Audio.MediaID = 0;
        local.Audio.State = 0;
        local.Audio.HasAudio = 1;
        added = true;
    }
    if (local.VideoChannels.GetChannelMap().empty()) {
        VideoChannel camera;
        camera.Name = u"R7 Camera";
        camera.MediaID = 0;
        camera.State = 0;
        local.VideoChannels.AddChannel(camera);
        added = true;
    }
    if (!added) return;
    users->ModifyUser(local.UserID, local);
    if (writer) writer->WriteUserAvInfo(local.UserID, local.Audio, local.VideoChannels.GetChannelMap());
}

void CMeetingManager::onR7JoinMeetingTimeout() { R7::R7BizService::getInstance()->openR7Camera(m_r7DeviceId, true); }

void CMeetingManager::onR7LostContrl(uint64_t r7id) {
    qDebug() << "CMeetingManager::onR7LostContrl " << r7id;
    R7Exit();
    VLToast::getInstance()->showToast(
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL10029"),
                                                QString::fromUtf8("Bramble网络已断开,正在切换到PC开会...")),
        1500);
}

void CMeetingManager::onR7ReConnect(uint64_t r7id) {
    qDebug() << "CMeetingManager::onR7ReConnect " << r7id;
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    MessageBoxInfo info;
    info.title = lang->text(QStringLiteral("VL10522"), QStringLiteral("Velmora"));
    info.text = lang->text(QStringLiteral("VL10023"), QString::fromUtf8("Bramble已在线，是否通过Bramble进行会议"));
    info.focusButton = 0;
    // A late answer belongs to the meeting it was asked in.
    const quint64 meeting = m_meetingSerial;
    QPointer<CMeetingManager> self(this);
    info.callback = [self, meeting, r7id](MessageBoxReply reply) {
        if (!self || self->m_meetingSerial != meeting || !self->m_meetingInited) return;
        R7::R7BizService* service = R7::R7BizService::getInstance();
        if (reply == MessageBoxReplyYes) {
            service->getR7Control(r7id, false, QString(), 0);
            return;
        }
        service->getR7Control(r7id, true, QString(), 0);
        self->R7Exit();
    };
    MessageboxManage::getInstance()->showQuestion(std::move(info));
}

void CMeetingManager::hideExtraScreens() {
    if (m_pMeetingUi && m_pMeetingUi->shareScreenIndex() != kNoScreen) m_pMeetingUi->setShareScreenIndex(kNoScreen);
    for (CMultiVideoUI* area : m_vecExtraVideo) area->hide();
    refreshFloatingVideo(true, false);
    if (m_pMeetingToolbar) m_pMeetingToolbar->hideExtraScreenBtn();
}

CMultiVideoUI* CMeetingManager::createExtraScreenArea() {
    auto* area = new CMultiVideoUI;
    area->SetContainer(m_pContainer);
    area->initView();
    area->setExtraScreen(true);
    area->createTiledButton();
    area->setWindowFlags(MeetingWindowFlags::detachedPage());
    area->setLayoutMode(2);
    area->hide();
    m_vecExtraVideo.push_back(area);
    connect(this, &CMeetingManager::userDataState, area, &CMultiVideoUI::OnUserDataState);
    connect(this, &CMeetingManager::userVideoState, area, &CMultiVideoUI::OnUserVideoState);
    connect(this, &CMeetingManager::userVNCState, area, &CMultiVideoUI::OnUserVNCState);
    connect(this, QOverload<RoomWndState&, VideoItemPosList, BOOL>::of(&CMeetingManager::wndState), area,
            &CMultiVideoUI::OnWndState);
    return area;
}

void CMeetingManager::releaseExtraScreens() {
    for (CMultiVideoUI* area : m_vecExtraVideo) delete area;
    m_vecExtraVideo.clear();
}

int CMeetingManager::enabledExtraScreenCount() const {
    if (!m_pExtraScreenDialog) return 0;
    const int screens = MeetingScreens::count();
    const int primary = MeetingScreens::primaryIndex();
    int n = 0;
    for (int i = 0; i < static_cast<int>(m_vecExtraVideo.size()) && i < screens; ++i) {
        if (i != primary && m_pExtraScreenDialog->isScreenEnabled(i)) ++n;
    }
    return n;
}

void CMeetingManager::layoutExtraScreens() {
    const int screens = MeetingScreens::count();
    if (screens <= 1 || !m_pExtraScreenDialog) {
        hideExtraScreens();
        return;
    }
    const int primary = MeetingScreens::primaryIndex();
    int shown = 0;
    for (int j = 0; j < static_cast<int>(m_vecExtraVideo.size()); ++j) {
        CMultiVideoUI* area = m_vecExtraVideo[static_cast<size_t>(j)];
        // An area past the screens has no screen to show on.
        if (j >= screens) {
            area->hide();
            continue;
        }
        area->setGeometry(MeetingScreens::geometry(j));
        if (m_pExtraScreenDialog->isScreenEnabled(j) && j != primary) {
            area->show();
            area->raise();
            ++shown;
        } else {
            area->hide();
        }
    }
    if (shown > 0) {
        if (m_pMeetingUi) {
            const int preferred = m_pMeetingUi->preferredShareScreen();
            if (preferred < screens && m_pExtraScreenDialog->isScreenEnabled(preferred))
                m_pMeetingUi->setShareScreenIndex(preferred);
        }
        refreshFloatingVideo(false, false);
    } else {
        if (m_pMeetingUi && m_pMeetingUi->shareScreenIndex() != kNoScreen) m_pMeetingUi->setShareScreenIndex(kNoScreen);
        for (CMultiVideoUI* area : m_vecExtraVideo) area->hide();
        refreshFloatingVideo(true, false);
    }
    if (m_pMeetingToolbar) m_pMeetingToolbar->showExtraScreenBtn();
    if (m_pFloatingWindow) m_pFloatingWindow->refreshShareList(shown);
}

bool CMeetingManager::onExtraScreenDisplayChange(int screenId, bool bVisible, EN_EXTRAL_SCREEN_DISPLAY_TYPE type,
                                                 QVector<long> userIds) {
    if (screenId == kNoScreen) return false;
    if (screenId < 0 || screenId >= static_cast<int>(m_vecExtraVideo.size())) return false;
    CMultiVideoUI* area = m_vecExtraVideo[static_cast<size_t>(screenId)];
    const bool primary = screenId == MeetingScreens::primaryIndex();
    bool visible = false;
    if (type == EXTRAL_SCREEN_DISPLAY_VIDEO) {
        area->setScreenUsers(userIds);
        visible = bVisible && !primary && !MeetingStator::getInstance()->isR7Meeting();
        if (visible) {
            area->setDisplayMode(1);
            area->show();
            area->relayout();
            if (m_pMeetingUi && m_pMeetingUi->shareScreenIndex() == screenId) {
                m_pMeetingUi->setPreferredShareScreen(kNoScreen);
                m_pMeetingUi->setShareScreenIndex(kNoScreen);
            }
        }
    } else {
        IUserManager* users = userManager();
        RoomUserInfo local;
        if (users && users->GetLocalUser(local) && local.DataState == 2) return true;
        visible = bVisible && !primary;
        area->setDisplayMode(2);
        if (m_pMeetingUi) {
            if (visible) m_pMeetingUi->setShareScreenIndex(screenId);
            m_pMeetingUi->setPreferredShareScreen(screenId);
        }
    }
    if (!visible) {
        area->hide();
        if (m_pMeetingUi && m_pMeetingUi->shareScreenIndex() == screenId) m_pMeetingUi->setShareScreenIndex(kNoScreen);
    }
    return true;
}

QVector<long> CMeetingManager::getUserByScreenID(int id) {
    if (id < 0 || id >= static_cast<int>(m_vecExtraVideo.size())) return {};
    return m_vecExtraVideo[static_cast<size_t>(id)]->screenUsers();
}

EN_EXTRAL_SCREEN_DISPLAY_TYPE CMeetingManager::getDisplayTypeBy(int screenId) {
    return m_pMeetingUi && screenId == m_pMeetingUi->preferredShareScreen() ? EXTRAL_SCREEN_DISPLAY_SHARE
                                                                            : EXTRAL_SCREEN_DISPLAY_VIDEO;
}

void CMeetingManager::onR7JoinMeeting(bool sucess, uint64_t r7id) {
    if (!m_pContainer) return;
    qDebug("CMeetingManager::onR7JoinMeeting result=%s, r7id=%llu", sucess ? "success" : "fail",
           static_cast<unsigned long long>(r7id));
    MeetingUI* ui = m_pMeetingUi;
    if (!m_pContainer->IsInMeeting() || !ui) {
        MeetingStator::getInstance()->clearR7();
        return;
    }
    R7::R7BizService* service = R7::R7BizService::getInstance();
    ui->stopLoading();
    if (m_shareMode != 0) ui->hide();
    const RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    if (!sucess) {
        if (room) service->r7exitMeeting(r7id, static_cast<uint32_t>(room->LoginRoomNo));
        CVLLanguageManager* lang = CVLLanguageManager::getInstance();
        MessageBoxInfo info;
        info.title = lang->text(QStringLiteral("VL10522"), QStringLiteral("Velmora"));
        info.text =
            lang->text(QStringLiteral("VL10468"), QString::fromUtf8("连接Bramble失败，请检查Bramble的网络后重试"));
        // The id in decimal, all 64 bits, where the text has a place for it.
        if (info.text.contains(QLatin1String("%1"))) info.text = info.text.arg(QString::number(r7id));
        MessageboxManage::getInstance()->showInformation(std::move(info));
        ui->switchToR7Mode(false);
        return;
    }
    IUserManager* users = userManager();
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    RoomUserInfo local;
    const bool haveLocal = users && users->GetLocalUser(local);
    if (haveLocal && writer) {
        for (const auto& entry : local.VideoChannels.GetChannelMap()) {
            if (entry.second.State == 2 && entry.second.MediaID != 0)
                writer->WriteUserVideoState(local.UserID, entry.second.MediaID, 0);
        }
    }
    m_r7DeviceId = r7id;
    ui->switchToR7Mode(true);
    ui->resetTiledLayoutForR7();
    if (VLPushButton* camera = ui->getCameraBtn()) {
        camera->setEnabled(true);
        camera->setQssState(0, true);
        ui->setCameraState(0);
        addR7Channels(1);
        if (camera->qssState() != 2) camera->click();
    }
    if (IAudioDevice* audio = m_pContainer->GetAudioDevice()) {
        audio->SetMicMute(1);
        audio->SetPlayMute(1);
    }
    const R7::R7DeviceInfo device = MeetingStator::getInstance()->currentR7DeviceInfo();
    if (!m_skipR7Resync) {
        service->setR7ResolutionReq(r7id, ResolutionText::deviceRequest(R7ZoomSettings::resolution()));
        const R7ZoomSettings::Zoom zoom = R7ZoomSettings::zoomFor(R7ZoomSettings::pictureRect());
        service->setR7ZoomCamera(r7id, zoom.scaling, zoom.x, zoom.y, 0, 0);
        service->setR7audioDevice(r7id, device.cur_mic, device.cur_speaker);
    }
    if (haveLocal && users->GetLocalUser(local)) {
        const bool bound = local.BindTerminal != 0;
        service->setVolumn(r7id, bound ? 0 : device.volume);
        service->openR7Microphone(r7id, local.Audio.State == 2 && !bound);
    }
    m_skipR7Resync = false;
    AVParam av;
    if (IConfConfig* config = m_pContainer->GetConfig()) config->ReadAVParam(av);
    service->setShowAllVideoInfo(r7id, av.ShowAllVideoInfo == 1);
    service->getR7DeviceInfoList();
    ui->startLoading();
}

void CMeetingManager::onScreenCountChanged(int count) {
    qDebug() << "CMeetingManager::onScreenCountChanged" << count;
    if (!m_pContainer || !m_pContainer->IsInMeeting()) return;
    while (static_cast<int>(m_vecExtraVideo.size()) < count) {
        CMultiVideoUI* area = createExtraScreenArea();
        if (m_pMainVideoUi) {
            for (CVideoUI* tile : m_pMainVideoUi->tiles()) area->addUserVideo(tile->GetUserID(), tile->GetChannelID());
        }
        area->clearScreenUsers();
    }
    if (m_pExtraScreenDialog) m_pExtraScreenDialog->refresh();
    // The screen picker offers a choice only between two or more screens;
    // an open one shows the screens there are now.
    VlChoseSharingScreenMgr* picker = VlChoseSharingScreenMgr::getInstance();
    if (picker && picker->showState()) {
        if (count >= 2)
            picker->getImpl()->load();
        else
            picker->close();
    }
    if (MeetingStator::getInstance()->hasR7Control()) {
        hideExtraScreens();
    } else {
        layoutExtraScreens();
    }
}

void CMeetingManager::shareScreenRemoved(const QRect& gone) {
    if (m_shareMode != 2 || !m_pFloatingWindow || gone.isNull()) return;
    const RECT r = m_pFloatingWindow->getSnapframe()->rect();
    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (!gone.contains(centre)) return;
    qDebug() << "CMeetingManager::shareScreenRemoved: the shared screen is gone";
    m_pFloatingWindow->stopBtnClicked();
}

void CMeetingManager::setWebUrlMeet(WebUrlMeet* webUrlMeet) { m_pWebUrlMeet = webUrlMeet; }

void CMeetingManager::slotUpdateContacts() {
    // A launch link may name people to invite to the meeting it opens; they
    // are invited once the contacts are known, and only once.
    WebUrlMeet* link = m_pWebUrlMeet ? m_pWebUrlMeet.data() : AppServices::webUrlMeet();
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    if (!link || !link->isWebUrlMeeting() || !status || !status->isInMeeting()) return;
    const WebUrlParam param = link->webUrlParam();
    ImContactsMgr* contacts = ImContactsMgr::getInstance();
    ImContactsModel* model = contacts ? contacts->allContactsModel() : nullptr;
    if (param.inviteEmailList.isEmpty() || !model || model->rowCount() == 0) return;
    if (!m_pMeetingInviteUserImpl) m_pMeetingInviteUserImpl = std::make_unique<MeetingInviteUserImpl>();
    QStringList addresses;
    QList<quint64> userIds;
    for (const QString& address : param.inviteEmailList) {
        // "a@x,,b@y" leaves an empty entry, which no one can be invited by.
        if (address.trimmed().isEmpty()) continue;
        addresses << address;
        quint64 id = 0;
        if (const ImContactsModelData* contact = model->modelDataByEmail(address)) {
            userIds << contact->userId();
        } else if (ImDatabase* db = ImDatabase::getInstance(); db && db->queryUserIdByEmail(address, id)) {
            userIds << id;
        }
    }
    link->clearWebUrlMeeting();
    const RoomInfo* room = m_pContainer ? m_pContainer->GetCurrentRoomInfo() : nullptr;
    if (!room) return;
    m_pMeetingInviteUserImpl->setContainer(m_pContainer);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(static_cast<quint32>(room->StartTime & 0xFFFFFFFFu), Qt::UTC);
    m_pMeetingInviteUserImpl->inviteUsers(room->RoomID, addresses, userIds, start, currentTimeZoneCode());
}

// -------------------------------------------------------------- notifications

void CMeetingManager::OnActionResult(int, int) {}

void CMeetingManager::OnUserOnline(const RoomUserInfo& user) {
    VL_ASSERT_UI_THREAD();
    RoomUserInfo copy = user;
    emit userOnline(copy);
}

void CMeetingManager::refreshLocalAudioButton() {
    if (!m_pMeetingUi) return;
    m_pMeetingUi->setAudioBtnState(m_pMeetingUi->localAudioBtnState());
}

uint64_t CMeetingManager::meetingDevice() const {
    return MeetingStator::getInstance()->isR7Meeting() ? m_r7DeviceId : 0;
}

void CMeetingManager::OnUserEnter(const RoomUserInfo& info) {
    VL_ASSERT_UI_THREAD();
    IUserManager* users = userManager();
    if (!users) return;
    RoomUserInfo local;
    users->GetLocalUser(local);
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    if (info.UserID == local.UserID) {
        if (status) {
            status->setIsHost(info.Right == kRightHost);
            status->setIsPresenter(info.DataState == 2);
            status->setMeetingAccessId(static_cast<int>(info.AccessID));
        }
        if (PollsImpl* polls = PollsImpl::getInstance()) polls->loadPollsList();
    } else if (info.TerminalType == kTerminalBound && info.BindAccessID == local.AccessID) {
        if (status) status->setIsBindTerminal(local.BindTerminal != 0);
        if (m_pMeetingUi) {
            refreshLocalAudioButton();
            VLToast::getInstance()->showToastOnWidget(
                m_pMeetingUi,
                text("VL00959", QStringLiteral("You are joining the Velmora meeting via telephone call-in")), kToastMs);
            if (VLPushButton* audio = m_pMeetingUi->getAudioBtn()) {
                if (!audio->isEnabled()) audio->setEnabled(true);
            }
            if (QPushButton* arrow = m_pMeetingUi->getAudioArrowBtn()) arrow->hide();
        }
        // The telephone speaks for the user now: the floating toolbar too,
        // and a device the meeting runs on goes quiet.
        if (m_pFloatingWindow) {
            if (VLPushButton* audio = m_pFloatingWindow->getAudioBtn()) {
                if (!audio->isEnabled()) audio->setEnabled(true);
            }
            if (QPushButton* arrow = m_pFloatingWindow->getAudioMoreBtn()) arrow->hide();
        }
        if (const uint64_t device = meetingDevice()) {
            R7::R7BizService::getInstance()->setVolumn(device, 0);
            R7::R7BizService::getInstance()->openR7Microphone(device, false);
        }
    }
    if (!info.Offline) {
        RoomUserInfo copy = info;
        emit userEnter(copy);
    }
    // The rest runs once the entry has been delivered; the participant is
    // read again by id then, since it may have left meanwhile.
    const DWORD userId = info.UserID;
    const quint64 serial = m_meetingSerial;
    holdLayoutForEntry();
    QMetaObject::invokeMethod(
        this,
        [this, userId, serial] {
            continueUserEnter(userId, serial);
            entryContinued(serial);
        },
        Qt::QueuedConnection);
}

void CMeetingManager::holdLayoutForEntry() {
    if (m_pendingEntries++ > 0 || !m_pMainVideoUi) return;
    m_entryHoldArea = m_pMainVideoUi;
    m_pMainVideoUi->holdRelayout();
}

void CMeetingManager::entryContinued(quint64 meeting) {
    // A new or ended meeting has dropped the hold already.
    if (meeting != m_meetingSerial || m_pendingEntries == 0) return;
    if (--m_pendingEntries == 0) dropEntryLayoutHold();
}

void CMeetingManager::dropEntryLayoutHold() {
    m_pendingEntries = 0;
    QPointer<CMultiVideoUI> area = m_entryHoldArea;
    m_entryHoldArea = nullptr;
    if (area) area->releaseRelayout();
}

void CMeetingManager::continueUserEnter(DWORD userId, quint64 meeting) {
    if (meeting != m_meetingSerial) return;
    IUserManager* users = userManager();
    if (!users) return;
    RoomUserInfo info;
    if (!users->GetUser(userId, info)) return;
    if (info.VNCState == 2) emit userVNCState(userId, 2);
    std::vector<BYTE> open;
    for (const auto& entry : info.VideoChannels.GetChannelMap())
        if (entry.second.State == 2) open.push_back(entry.second.MediaID);
    for (BYTE channel : open) {
        // A slot may have ended the meeting or removed the participant.
        if (meeting != m_meetingSerial || !users->GetUser(userId, info)) return;
        if (isVideoAdded(userId, channel)) continue;
        RelayoutHold hold(m_pMainVideoUi);
        if (addUserVideoToAll(userId, channel) == 0) continue;
        m_addedVideo.insert({userId, channel});
        users->ModifyUser(userId, info);
        emit userVideoState(userId, 2, channel);
    }
    if (meeting != m_meetingSerial) return;
    RoomUserInfo local;
    IConfMsgWriter* writer = m_pContainer ? m_pContainer->GetMsgWriter() : nullptr;
    if (writer && m_allowAllWBMark == 2 && users->GetLocalUser(local) && local.Right == kRightHost)
        writer->WriteUserWBMarkState(userId, 2);
}

void CMeetingManager::OnUserLeave(const RoomUserInfo& info) {
    VL_ASSERT_UI_THREAD();
    IUserManager* users = userManager();
    RoomUserInfo local;
    if (users) users->GetLocalUser(local);
    if (users && info.TerminalType == kTerminalBound && info.BindAccessID == local.AccessID &&
        info.UserID != local.UserID) {
        if (VlMeetingStatus* status = VlMeetingStatus::getInstance())
            status->setIsBindTerminal(local.BindTerminal != 0);
        refreshLocalAudioButton();
        const bool bound = local.BindTerminal != 0;
        QPushButton* arrows[] = {m_pMeetingUi ? m_pMeetingUi->getAudioArrowBtn() : nullptr,
                                 m_pFloatingWindow ? m_pFloatingWindow->getAudioMoreBtn() : nullptr};
        if (const uint64_t device = meetingDevice()) {
            const R7::R7DeviceInfoList lists = MeetingStator::getInstance()->r7DeviceInfoList();
            const bool choice = lists.mics.size() > 1 || lists.speakers.size() > 1;
            for (QPushButton* arrow : arrows)
                if (arrow) arrow->setVisible(choice);
            R7::R7BizService* service = R7::R7BizService::getInstance();
            service->setVolumn(device, bound ? 0 : MeetingStator::getInstance()->currentR7DeviceInfo().volume);
            if (local.Audio.State == 2 && !bound) service->openR7Microphone(device, true);
        } else {
            IAudioDevice* audio = m_pContainer ? m_pContainer->GetAudioDevice() : nullptr;
            const int captures = audio ? audio->GetCaptureDeviceCount() : 0;
            const int players = audio ? audio->GetPlayDeviceCount() : 0;
            VLPushButton* buttons[] = {m_pMeetingUi ? m_pMeetingUi->getAudioBtn() : nullptr,
                                       m_pFloatingWindow ? m_pFloatingWindow->getAudioBtn() : nullptr};
            for (VLPushButton* button : buttons)
                if (button && captures <= 0 && button->isEnabled()) button->setEnabled(false);
            for (QPushButton* arrow : arrows)
                if (arrow) arrow->setVisible(captures > 0 || players > 0);
        }
    }
    for (auto it = m_addedVideo.begin(); it != m_addedVideo.end();) {
        if (it->first == info.UserID)
            it = m_addedVideo.erase(it);
        else
            ++it;
    }
    for (CMultiVideoUI* area : m_vecExtraVideo) area->OnUserLeave(info.UserID);
    RoomUserInfo copy = info;
    emit userLeave(copy);
    // The core has forgotten the participant already; its tiles go now, not
    // at whatever lays the area out next.
    if (m_pMainVideoUi) m_pMainVideoUi->removeUserVideos(info.UserID);
    if (m_pMeetingUi) {
        m_pMeetingUi->placeShareView();
        m_pMeetingUi->placeWhiteboardPage();
    }
}

void CMeetingManager::OnUserAVInfoState(DWORD userId) {
    VL_ASSERT_UI_THREAD();
    RoomUserInfo info;
    if (IUserManager* users = userManager()) users->GetUser(userId, info);
    if (info.TerminalType == kTerminalBound) return;
    BYTE state = 0;
    BYTE id = 0;
    for (const auto& entry : info.VideoChannels.GetChannelMap()) {
        if (entry.second.State == 2) {
            state = 2;
            id = entry.second.MediaID;
            break;
        }
        if (entry.second.State == 1) {
            state = 1;
            id = entry.second.MediaID;
        }
    }
    emit userVideoState(userId, state, id);
    emit userAudioState(userId, info.Audio.State);
}

void CMeetingManager::OnUserAudioState(DWORD userId, BYTE, BYTE state) {
    VL_ASSERT_UI_THREAD();
    IUserManager* users = userManager();
    if (!users) return;
    const uint64_t device = meetingDevice();
    if (device != 0 && isLocalUser(userId)) {
        RoomUserInfo local;
        users->GetLocalUser(local);
        R7::R7BizService::getInstance()->openR7Microphone(device, state == 2 && local.BindTerminal == 0);
    }
    if (!isLocalUser(userId) && state == 1 && m_pMeetingUi) {
        RoomUserInfo info;
        VlMeetingStatus* status = VlMeetingStatus::getInstance();
        if (users->GetUser(userId, info) && status && status->isHost()) {
            // Another participant's name in an in-meeting text: cut to 100 px.
            const QString name = QFontMetrics(m_pMeetingUi->font())
                                     .elidedText(GuiCommon::wstringToQString(info.DisplayName), Qt::ElideRight, 100);
            VLToast::getInstance()->showToastOnWidget(
                m_pMeetingUi, text("VL00961", QStringLiteral("XXX apply to talk")).replace(QStringLiteral("XXX"), name),
                kToastMs);
        }
    }
    emit userAudioState(userId, state);
}

void CMeetingManager::OnUserDataState(DWORD userId, BYTE state) {
    VL_ASSERT_UI_THREAD();
    IUserManager* users = userManager();
    RoomUserInfo local;
    if (users) users->GetLocalUser(local);
    const bool isLocal = users != nullptr && userId == local.UserID;
    if (isLocal) {
        if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setIsPresenter(state == 2);
        if (local.Right != kRightHost && m_pMeetingUi) m_pMeetingUi->switchUserToolBar();
    }
    emit userDataState(userId, state);
    emit hostNotifySignal(userId);
    if (state == 2 && isLocal) {
        RoomWndState layout = m_pFloatingWindow ? m_pFloatingWindow->wndState() : RoomWndState();
        VideoItemPosList none;
        emit wndState(layout, none, 1);
        // A new presenter's screens show video again, not someone else's share.
        for (CMultiVideoUI* area : m_vecExtraVideo) {
            if (area->displayMode() != 2) continue;
            area->setDisplayMode(0);
            area->relayout();
        }
        if (m_pMeetingUi) {
            m_pMeetingUi->setPreferredShareScreen(kNoScreen);
            if (m_pMeetingUi->shareScreenIndex() != kNoScreen) m_pMeetingUi->setShareScreenIndex(kNoScreen);
        }
    }
}

void CMeetingManager::OnUserVideoState(DWORD userId, BYTE state, BYTE mediaId) {
    VL_ASSERT_UI_THREAD();
    RelayoutHold hold(m_pMainVideoUi);
    IUserManager* users = userManager();
    RoomUserInfo info;
    if (users && users->GetUser(userId, info)) {
        VideoChannel channel;
        if (info.VideoChannels.GetChannel(mediaId, channel)) {
            const bool added = isVideoAdded(userId, mediaId);
            if (state == 2 && !added) {
                if (addUserVideoToAll(userId, mediaId) != 0) {
                    m_addedVideo.insert({userId, mediaId});
                    users->ModifyUser(userId, info);
                }
            } else if (state == 0 && added) {
                m_addedVideo.erase({userId, mediaId});
                // Removing the tile also stops receiving its stream.
                if (m_pMainVideoUi) m_pMainVideoUi->removeUserVideo(userId, mediaId);
                for (CMultiVideoUI* area : m_vecExtraVideo) area->removeUserVideo(userId, mediaId);
                users->ModifyUser(userId, info);
            }
        }
    }
    emit userVideoState(userId, state, mediaId);
}

void CMeetingManager::OnUserVNCState(DWORD userId, BYTE state) {
    VL_ASSERT_UI_THREAD();
    emit userVNCState(userId, state);
}
void CMeetingManager::OnUserMediaShare(DWORD, BYTE, BYTE) {}
void CMeetingManager::OnUserAudioOutMute(DWORD, BYTE) {}
void CMeetingManager::OnUserPrivateTalkState2(DWORD, DWORD, DWORD, BYTE, BYTE) {}
void CMeetingManager::OnUserPrivateTalkState(DWORD, DWORD, DWORD, BYTE) {}
void CMeetingManager::OnUserUpdateInfo(const RoomUserInfo&) {}

void CMeetingManager::OnUserWBMarkState(DWORD userId, BYTE state) {
    VL_ASSERT_UI_THREAD();
    emit userWBMarkState(userId, state);
    if (m_pMeetingUi && isLocalUser(userId)) m_pMeetingUi->OnUserWBMarkState(userId, state);
}

void CMeetingManager::OnOpenVideoResult(DWORD userId, BYTE result) {
    VL_ASSERT_UI_THREAD();
    if (!m_pContainer || !m_pContainer->IsInMeeting() || !m_pMeetingUi) return;
    if (result != kOpenVideoOverMaxCount || !isLocalUser(userId)) return;
    VLToast::getInstance()->enqueueToast(m_pMeetingUi, text("VL10032", QStringLiteral("视频路数已达上限")),
                                         QStringLiteral("OverVideoMaxCount"), kOverMaxVideoToastMs);
}

void CMeetingManager::OnAllowAllWBMarkState(int allow) {
    VL_ASSERT_UI_THREAD();
    m_allowAllWBMark = allow;
    emit allowAllWBMarkState(allow);
}
void CMeetingManager::OnCloseShareMediaPage() {}
void CMeetingManager::OnSyncShareMediaPlayInfo(const char16_t*, const char16_t*, int) {}
void CMeetingManager::OnSetRoomMode(BYTE) {}
void CMeetingManager::OnSetRoomLock(BYTE lock) {
    VL_ASSERT_UI_THREAD();
    emit setRoomLock(lock);
}
void CMeetingManager::OnSetRoomRecord(BYTE) {}

void CMeetingManager::OnChatMsg(DWORD srcUserId, DWORD dstUserId, COLORREF color, const char16_t* chatText,
                                const LOGFONTW* font, int pointSize, DWORD liveUserId, const char* liveUserName) {
    VL_ASSERT_UI_THREAD();
    QFont qfont;
    if (font) {
        qfont.setFamily(boundedText(font->lfFaceName, LF_FACESIZE));
        qfont.setItalic(font->lfItalic != 0);
        qfont.setUnderline(font->lfUnderline != 0);
        qfont.setStrikeOut(font->lfStrikeOut != 0);
        qfont.setWeight(GuiCommon::weightFromInteger(font->lfWeight));
        qfont.setOverline(false);
    }
    if (pointSize > 0) qfont.setPointSize(pointSize);
    const QColor qcolor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, 255);
    const QString message = chatText ? QString::fromUtf16(chatText) : QString();
    const QString liveName = liveUserName ? QString::fromUtf8(liveUserName) : QString();
    emit chatMsg(static_cast<int>(srcUserId), static_cast<int>(dstUserId), qcolor, message,
                 static_cast<long>(liveUserId), liveName, 0, QString(), qfont);
}

void CMeetingManager::OnMeetingCharNotify(std::u16string, int, DWORD) {}

void CMeetingManager::OnWndState(const RoomWndState& state, const std::list<RECORD_VIDEOITEMPOS>& positions,
                                 int validFullMode) {
    VL_ASSERT_UI_THREAD();
    RoomWndState copy = state;
    emit wndState(copy, positions, validFullMode);
}

void CMeetingManager::OnVNCControlState(DWORD src, DWORD dst, BYTE state) {
    VL_ASSERT_UI_THREAD();
    emit VNCControlState(src, dst, state);
}
void CMeetingManager::OnAudioParamRep(DWORD, DWORD, const RemoteAudioParam&) {}
void CMeetingManager::OnVideoParamRep(DWORD, DWORD, const RemoteVideoParam&) {}
void CMeetingManager::OnCameraParamRep(DWORD, DWORD, const std::list<RemoteCameraParam>&) {}

void CMeetingManager::OnKnockUserNotify(DWORD userId, const char16_t* displayName, int online) {
    VL_ASSERT_UI_THREAD();
    // Handled directly by the join-request panel; the knock signal is not
    // emitted.
    if (!m_pJoinRequestUi) return;
    if (online)
        m_pJoinRequestUi->addKnockUser(userId, displayName);
    else
        m_pJoinRequestUi->removeKnockUser(userId);
}

void CMeetingManager::OnSendFileNotify(DWORD, const GUID&, const std::u16string&, DWORD, DWORD, WORD,
                                       const std::string&) {}
void CMeetingManager::OnTransDataFileStatus(DWORD, DWORD, const GUID&, BYTE) {}
void CMeetingManager::OnAVMixParamRep(const AudioMixParam&, const VideoMixParam&) {}
void CMeetingManager::OnSysMsg(int, const char16_t*) {}
void CMeetingManager::OnCloseRoomNotify(int, const char16_t*) {}
void CMeetingManager::OnStartQuickRollCall(DWORD, const GUID&, DWORD) {}
void CMeetingManager::OnStopQuickRollCall(DWORD, const GUID&) {}
void CMeetingManager::OnAckQuickRollCall(DWORD, DWORD, const GUID&) {}

void CMeetingManager::OnUserRight(DWORD userId, BYTE right) {
    VL_ASSERT_UI_THREAD();
    if (!isLocalUser(userId)) return;
    if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setIsHost(right == kRightHost);
}

void CMeetingManager::OnReqChairRightRet(BYTE, int) {}
void CMeetingManager::OnRoomEnableChat(int) {}
void CMeetingManager::OnRoomEnableP2PChat(int) {}
void CMeetingManager::OnRoomEnablePubChat(int) {}
void CMeetingManager::OnRoomEnableSendFile(int) {}
void CMeetingManager::OnUserEnableChat(DWORD, int) {}
void CMeetingManager::OnVideoPollPreNotify(DWORD, DWORD, BYTE, DWORD) {}
void CMeetingManager::OnOSDParamNoitfy(const VideoOSDParam&) {}
void CMeetingManager::OnSilentNotify() {}
void CMeetingManager::OnUserKicked(DWORD kickUserId) {
    VL_ASSERT_UI_THREAD();
    // Told first: the box names the remover from the room's list, which is
    // gone once the meeting closes. The core has already closed the
    // sessions, so the meeting closes here, without the leave prompt.
    emit userKicked(kickUserId);
    m_closeRequested = true;
    emit VLSignaler::getInstance()->sig_meeting_closeRequest();
}

void CMeetingManager::OnCloseRoom(int) {
    VL_ASSERT_UI_THREAD();
    // Set before the close request so the close handlers skip the prompt.
    m_roomClosed = true;
    emit VLSignaler::getInstance()->sig_meeting_closeRequest();
    MessageBoxInfo info;
    info.title = text("VL10522", QStringLiteral("Velmora"));
    info.text = text("VL10093", QStringLiteral("会议已结束!"));
    MessageboxManage::getInstance()->showInformation(info);
}

void CMeetingManager::OnPreCloseRoom(int) {
    VL_ASSERT_UI_THREAD();
    IUserManager* users = userManager();
    if (!users) return;
    std::vector<RoomUserInfo> list;
    users->GetUserList(list, kUserListWithLocal);
    for (const RoomUserInfo& user : list)
        for (const auto& entry : user.VideoChannels.GetChannelMap())
            if (entry.second.State == 2) OnUserVideoState(user.UserID, 0, entry.second.MediaID);
}

void CMeetingManager::OnStartVote(DWORD, const CVoteInfo&) {}
void CMeetingManager::OnStopVote(DWORD, DWORD) {}
void CMeetingManager::OnCloseVote(DWORD, DWORD) {}
void CMeetingManager::OnBrdVoteResult(DWORD, const CVoteInfo&) {}
void CMeetingManager::OnVoteResult(DWORD, DWORD, int, const std::list<VoteItemResult>&) {}
void CMeetingManager::OnAddFile(const WFILELISTITEM*) {}
void CMeetingManager::OnDelFile(const GUID*) {}
void CMeetingManager::OnAddDir(const WFILELISTITEM*) {}
void CMeetingManager::OnDelDir(const GUID*) {}
void CMeetingManager::OnRenameRep(const GUID&, const char16_t*, WORD) {}
void CMeetingManager::OnMoveFileRep(const GUID&, const GUID&, WORD) {}
void CMeetingManager::OnCreateGroupRoomMsg(const std::list<GroupRoomInfo>&) {}
void CMeetingManager::OnUserGroupStateMsg(DWORD, BYTE) {}
void CMeetingManager::OnUserEnterGroupRoomRep(DWORD, const GroupRoomInfo&, BYTE) {}
void CMeetingManager::OnUserEnterMainRoomRep(DWORD) {}
void CMeetingManager::OnCloseGroupRoomMsg(const std::list<DWORD>&) {}

void CMeetingManager::OnSessionReconnecting(WORD) {
    VL_ASSERT_UI_THREAD();
    qDebug() << "CMeetingManager::OnSessionReconnecting";
    if (m_pMeetingUi) m_pMeetingUi->closeQuickWindows();
    emit VLSignaler::getInstance()->sig_meeting_reconnectRequest();
}

void CMeetingManager::OnSessionReconnected(WORD) {
    VL_ASSERT_UI_THREAD();
    qDebug() << "CMeetingManager::OnSessionReconnected";
    MeetingResponse response(true, QString());
    response.flag1 = false;
    response.flag2 = true;
    emit VLSignaler::getInstance()->sig_meeting_reconnectResponse(response);
}

void CMeetingManager::OnSessionClosed(WORD) {
    VL_ASSERT_UI_THREAD();
    qDebug() << "CMeetingManager::OnSessionClosed";
    MeetingResponse response(false, QString());
    response.flag1 = true;
    emit VLSignaler::getInstance()->sig_meeting_reconnectResponse(response);
}

void CMeetingManager::OnMainRoomUserChanged(const RoomUserInfo&) {}
void CMeetingManager::OnMainRoomUserEnter(const RoomUserInfo&) {}

void CMeetingManager::OnMainRoomUserLeave(const RoomUserInfo& user) {
    VL_ASSERT_UI_THREAD();
    RoomUserInfo copy = user;
    emit userLeave(copy);
}

void CMeetingManager::OnMainRoomUserAVInfoState(DWORD) {}
void CMeetingManager::OnMainRoomUserAudioState(DWORD, BYTE, BYTE) {}
void CMeetingManager::OnMainRoomUserDataState(DWORD, BYTE) {}
void CMeetingManager::OnMainRoomUserVideoState(DWORD, BYTE, BYTE) {}
void CMeetingManager::OnMainRoomUserAudioOutMute(DWORD, BYTE) {}
void CMeetingManager::OnMainRoomUserPrivateTalkState(DWORD, DWORD, DWORD, BYTE, BYTE) {}
void CMeetingManager::OnMainRoomUserRight(DWORD, BYTE) {}
void CMeetingManager::OnMainRoomUserEnableChat(DWORD, int) {}
void CMeetingManager::OnMainRoomUserGroupStateMsg(DWORD, BYTE) {}
void CMeetingManager::OnMainRoomUserUpdateInfo(const RoomUserInfo&) {}
void CMeetingManager::OnMainRoomUserKicked(DWORD) {}
void CMeetingManager::OnMainRoomCloseRoom(int) {}
void CMeetingManager::OnMainRoomChatMsg(DWORD, DWORD, COLORREF, const char16_t*, const LOGFONTW*, int) {}
void CMeetingManager::OnMainRoomSysMsg(int, const char16_t*) {}

void CMeetingManager::OnModifyMeetingName(const char* name) {
    VL_ASSERT_UI_THREAD();
    const RoomInfo* room = m_pContainer ? m_pContainer->GetCurrentRoomInfo() : nullptr;
    if (!name || !room || !m_pContainer->IsInMeeting() || !m_pMeetingUi) return;
    QString title = QString::fromUtf8(name);
    title.remove(QLatin1Char('\\'));
    m_pMeetingUi->setMeetingTitle(title);
    m_pMeetingUi->update();
    // The information window and the schedule details show the new name too.
    if (VlMeetingInfoMgr* info = VlMeetingInfoMgr::getInstance())
        if (MeetingInfoImpl* impl = info->getImpl()) impl->setTitle(QString::fromUtf8(name));
    if (VlScheduleMeetingDetailMgr* details = VlScheduleMeetingDetailMgr::getInstance())
        details->refreshIfShowing(static_cast<uint>(room->RoomID));
    emit VLSignaler::getInstance()->sig_meeting_listRefreshRequest();
}

void CMeetingManager::OnModifyMeetingDesc(const char* description) {
    VL_ASSERT_UI_THREAD();
    const RoomInfo* room = m_pContainer ? m_pContainer->GetCurrentRoomInfo() : nullptr;
    if (!description || !room || !m_pContainer->IsInMeeting() || !m_pMeetingUi) return;
    if (VlMeetingInfoMgr* info = VlMeetingInfoMgr::getInstance())
        if (MeetingInfoImpl* impl = info->getImpl()) impl->setDesc(QString::fromUtf8(description));
    if (VlScheduleMeetingDetailMgr* details = VlScheduleMeetingDetailMgr::getInstance())
        details->refreshIfShowing(static_cast<uint>(room->RoomID));
    emit VLSignaler::getInstance()->sig_meeting_listRefreshRequest();
}

void CMeetingManager::OnLiveUser(DWORD srcUserId, DWORD liveUserId, const char* liveUserName) {
    VL_ASSERT_UI_THREAD();
    emit liveUser(srcUserId, liveUserId, liveUserName ? QString::fromUtf8(liveUserName) : QString());
}

void CMeetingManager::OnMediaConnection(int result) {
    VL_ASSERT_UI_THREAD();
    if (!m_pMeetingUi) return;
    // One key for both notices: "back" replaces "interrupted" at once, and
    // "interrupted" stays while there is no media (a frozen picture alone
    // says nothing).
    const QString key = QStringLiteral("media-connection");
    // Every join connects once: "back" only after "interrupted".
    const bool wasLost = m_mediaLost;
    m_mediaLost = result != 0;
    if (result == 0) {
        resetPictureWatch();
        m_picturesStalled = false;
        m_pictureWatch.start();
    } else {
        m_pictureWatch.stop();
    }
    if (result == 0 && !wasLost) return;
    if (result == 0)
        VLToast::getInstance()->enqueueToast(m_pMeetingUi, text("VL90006", QStringLiteral("音视频已恢复。")), key,
                                             kOverMaxVideoToastMs);
    else
        VLToast::getInstance()->enqueueToast(m_pMeetingUi,
                                             text("VL90005", QStringLiteral("音视频已中断：正在重新连接媒体服务器…")),
                                             key, kMediaLostToastMs);
}

void CMeetingManager::watchSoundDevices(bool on) {
    VL_ASSERT_UI_THREAD();
    if (m_soundState) {
        // No call comes once this returns; one under way was queued to us.
        m_soundState->SetSoundStateHandler(nullptr);
        m_soundState->Release();
        m_soundState = nullptr;
    }
    IAudioDevice* audio = on && m_pContainer ? m_pContainer->GetAudioDevice() : nullptr;
    if (!audio || FAILED(audio->QueryInterface(IID_IMedleySoundState, reinterpret_cast<void**>(&m_soundState))) ||
        !m_soundState) {
        m_soundState = nullptr;
        return;
    }
    const quint64 meeting = m_meetingSerial;
    m_soundState->SetSoundStateHandler([this, meeting](int stream, bool working) {
        // From a sound thread: to the user's thread, for this meeting only.
        QMetaObject::invokeMethod(
            this,
            [this, meeting, stream, working] {
                if (meeting == m_meetingSerial) OnSoundDevice(stream, working);
            },
            Qt::QueuedConnection);
    });
}

void CMeetingManager::OnSoundDevice(int stream, bool working) {
    VL_ASSERT_UI_THREAD();
    if (!m_pMeetingUi) return;
    // One key per device: "works again" replaces "stopped" at once, and
    // "stopped" stays while the device is silent.
    const bool microphone = stream == MEDLEY_SOUND_MICROPHONE;
    const QString key = microphone ? QStringLiteral("sound-microphone") : QStringLiteral("sound-speaker");
    QString message;
    if (microphone)
        message = working ? text("VL90874", QStringLiteral("麦克风已恢复。"))
                          : text("VL90872", QStringLiteral("麦克风已停止工作：正在重新打开…"));
    else
        message = working ? text("VL90875", QStringLiteral("扬声器已恢复。"))
                          : text("VL90873", QStringLiteral("扬声器已停止工作：正在重新打开…"));
    VLToast::getInstance()->enqueueToast(m_pMeetingUi, message, key,
                                         working ? kOverMaxVideoToastMs : kMediaLostToastMs);
}

void CMeetingManager::resetPictureWatch() {
    IVideoRenderManager* remote = m_pContainer ? m_pContainer->GetRemoteRenderManager() : nullptr;
    m_pictureCount = remote ? remote->GetRenderedCount() : 0;
    m_picturesAt.start();
    m_picturesFlowing = false;
}

void CMeetingManager::watchPictures() {
    VL_ASSERT_UI_THREAD();
    IVideoRenderManager* remote = m_pContainer ? m_pContainer->GetRemoteRenderManager() : nullptr;
    if (!remote || !m_pMeetingUi) return;
    size_t cameras = 0;
    for (const auto& video : m_addedVideo) cameras += isLocalUser(video.first) ? 0 : 1;
    // Another set of cameras to show, or a window nobody looks at: start over.
    if (cameras != m_remoteCameras || m_pMeetingUi->isMinimized()) {
        m_remoteCameras = cameras;
        resetPictureWatch();
        return;
    }
    const quint32 count = remote->GetRenderedCount();
    const QString key = QStringLiteral("media-connection");
    if (count != m_pictureCount) {
        m_pictureCount = count;
        m_picturesAt.start();
        m_picturesFlowing = true;
        if (m_picturesStalled) {
            m_picturesStalled = false;
            VLToast::getInstance()->enqueueToast(m_pMeetingUi, text("VL90006", QStringLiteral("音视频已恢复。")), key,
                                                 kOverMaxVideoToastMs);
        }
        return;
    }
    // Pictures that were arriving from cameras still on have stopped, all at
    // once, while the connection stays: the media server no longer sends.
    if (cameras == 0 || !m_picturesFlowing || m_picturesStalled || m_picturesAt.elapsed() < kPictureStallMs) return;
    m_picturesStalled = true;
    VLToast::getInstance()->enqueueToast(
        m_pMeetingUi, text("VL90871", QStringLiteral("画面已停止接收：媒体服务器可能没有响应，正在等待…")), key,
        kMediaLostToastMs);
}

void CMeetingManager::OnMeetingVoting(DWORD voteId, DWORD userId) {
    VL_ASSERT_UI_THREAD();
    IUserManager* users = userManager();
    if (!users || userId == static_cast<DWORD>(users->GetLocalUserID())) return;
    RoomUserInfo launcher;
    if (!users->GetUser(userId, launcher)) return;
    if (PollsImpl* polls = PollsImpl::getInstance()) polls->loadPollsList();
    if (PollsTipsWinMgr* tips = PollsTipsWinMgr::getInstance()) {
        tips->setPollId(static_cast<int>(voteId));
        tips->setContent(GuiCommon::wstringToQString(launcher.DisplayName));
        tips->show();
    }
}

void CMeetingManager::OnReconnect() {}
