#include "meeting/cmeetingmanager.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>

#include "attendees/inviteui.h"
#include "attendees/joinrequestui.h"
#include "attendees/presentlistui.h"
#include "attendees/presentpushbutton.h"
#include "attendees/presentrequestui.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "database/imdatabase.h"
#include "database/timezonetables.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "devices/screens/extrascreensettingdialog.h"
#include "entry/weburlmeet.h"
#include "im/vlmeetingstatus.h"
#include "invite/meetinginviteuserimpl.h"
#include "meeting/camerachooseui.h"
#include "meeting/meetingui.h"
#include "meeting/meetingwindowflags.h"
#include "meeting/microphonechooseui.h"
#include "meeting/r7zoomsettings.h"
#include "panels/chatui.h"
#include "panels/floatingwindow.h"
#include "panels/qml/meetingfunction.h"
#include "panels/sharechooseui.h"
#include "shell/coreservices.h"
#include "shell/freedmemory.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/meetingscreens.h"
#include "shell/vlsignaler.h"
#include "tools/chatpushbutton.h"
#include "tools/marktoolbar.h"
#include "tools/meetingtoolbar.h"
#include "tools/recordui.h"
#include "video/cmultivideoui.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vlsnapframe.h"

// The controller's construction, the meeting window's life, the panels, the
// share mode and the invitations of a launch link. The video and devices, the
// extra screens and the core's notifications have sources of their own
// (cmeetingmanagerdevices.cpp, cmeetingmanagerscreens.cpp,
// cmeetingmanagernotify.cpp).

namespace {
// After a meeting ends: its windows' deferred deletions have run by then.
constexpr int kGiveBackFreedMemoryMs = 1000;
}  // namespace

CMeetingManager::CMeetingManager(QObject* parent)
    : MeetingController(parent), m_pMeetingFunction(new MeetingFunction(this)) {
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

IMeetingWindow* CMeetingManager::meetingWindow() const { return m_pMeetingUi; }

bool CMeetingManager::isScreenHostRunning() const {
    return m_pFloatingWindow && m_pFloatingWindow->isScreenHostRunning();
}

int CMeetingManager::shareFrameScreen() const {
    return m_pFloatingWindow ? m_pFloatingWindow->getSnapframe()->screenIndex() : -1;
}

void CMeetingManager::showFromTray() {
    if (m_pMeetingUi) m_pMeetingUi->activiceShow();
}

void CMeetingManager::createMeetingUi() {
    qCDebug(lcMeeting) << "CMeetingManager::createMeetingUi";
    if (m_pMeetingUi) return;
    m_pMeetingUi = new MeetingUI;
    m_mediaLost = false;
    m_pictureWatch.stop();
    m_skipR7Resync = true;
    R7ZoomSettings::reset();
}

void CMeetingManager::releaseMeetingUi() {
    qCDebug(lcMeeting) << "CMeetingManager::releaseMeetingUi";
    if (!m_pMeetingUi) return;
    m_pictureWatch.stop();
    delete m_pMeetingUi;
    m_pMeetingUi = nullptr;
}

void CMeetingManager::initMeeting() {
    qCDebug(lcMeeting) << "CMeetingManager::initMeeting";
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
    qCDebug(lcMeeting) << "void CMeetingManager::releaseMeeting() begin";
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
    qCDebug(lcMeeting) << "void CMeetingManager::releaseMeeting() end";
}
// ------------------------------------------------------------ sharing, video

void CMeetingManager::switchToShareMode(bool bSwitch, bool bWBstate) {
    qCDebug(lcMeeting) << "CMeetingManager::switchToShareMode " << bSwitch << bWBstate;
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

void CMeetingManager::setWebUrlMeet(WebUrlMeet* webUrlMeet) { m_pWebUrlMeet = webUrlMeet; }

void CMeetingManager::slotUpdateContacts() {
    // A launch link may name people to invite to the meeting it opens; they
    // are invited once the contacts are known, and only once.
    WebUrlMeet* link = m_pWebUrlMeet ? m_pWebUrlMeet.data() : CoreServices::webUrlMeet();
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
