// The controller's life cycle, share mode, where the participants' video goes
// while someone shares, a launch link's invitees and the camera check.
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "../entry/launchlink.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "entry/weburlmeet.h"
#include "meeting/meetingui.h"
#include "meetingfixture.h"
#include "panels/floatingwindow.h"
#include "panels/sharelistform.h"
#include "panels/tabwhiteboardform.h"
#include "shell/cvllanguagemanager.h"
#include "support/qtmessagecapture.h"
#include "video/cmultivideoui.h"
#include "video/cvideoui.h"
#include "video/videofakes.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltoast.h"

using namespace meetingtest;

namespace {

// The meeting status and the local user 1 in the controller's container.
void SetUpLocalUser(MeetingContainer& container, CMeetingManager& manager) {
    if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
    manager.SetContainer(&container);
    container.users.SetLocalUserID(1);
    RoomUserInfo local = User(1);
    container.users.AddUser(local);
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpLocalUser(container, manager); }
    void TearDown() override { VlMeetingStatus::destroyInstance(); }

    MeetingContainer container;
    Log log;
    TestManager manager{log};
};

TEST_F(ControllerTest, ThreeMeetingsInARowLeaveNothingBehind) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        manager.createMeetingUi();
        MeetingUI* ui = manager.getMeetingUi();
        ASSERT_NE(nullptr, ui);
        EXPECT_EQ(ui, MeetingUI::share());
        manager.createMeetingUi();  // a second call keeps the window
        EXPECT_EQ(ui, manager.getMeetingUi());
        manager.initMeeting();
        EXPECT_TRUE(container.inMeeting);
        EXPECT_TRUE(VlMeetingStatus::getInstance()->isInMeeting());
        EXPECT_EQ(0, manager.getShareMode());
        EXPECT_EQ(0, VlMeetingStatus::getInstance()->meetingType());
        EXPECT_TRUE(ui->isVisible());
        // The window shows the controller's main video area.
        CMultiVideoUI* area = manager.getMainVideoUi();
        ASSERT_NE(nullptr, area);
        EXPECT_TRUE(ui->isAncestorOf(area));
        EXPECT_TRUE(area->isVisibleTo(ui));
        manager.OnCloseRoom(0);
        EXPECT_TRUE(manager.isRoomClosed());
        manager.releaseMeeting();
        EXPECT_EQ(nullptr, manager.getMeetingUi());
        EXPECT_EQ(nullptr, MeetingUI::share());
        container.inMeeting = false;
    }
    // A new meeting starts with the flags cleared.
    manager.initMeeting();
    EXPECT_FALSE(manager.isRoomClosed());
    EXPECT_FALSE(manager.isCloseRequested());
    manager.releaseMeeting();
}

TEST_F(ControllerTest, InitMeetingCreatesTheWindowWhenMissing) {
    ASSERT_EQ(nullptr, manager.getMeetingUi());
    manager.initMeeting();
    EXPECT_NE(nullptr, manager.getMeetingUi());
    manager.releaseMeeting();
    EXPECT_EQ(nullptr, manager.getMeetingUi());
}

TEST_F(ControllerTest, ShareModeStoresTheDataActiveByte) {
    manager.initMeeting();
    struct Row {
        bool on;
        bool whiteboard;
        int mode;
        int dataActive;
    };
    const Row rows[] = {{true, true, 1, 10}, {false, false, 0, 0}, {true, false, 2, 1}, {false, true, 0, 0}};
    for (const Row& r : rows) {
        manager.switchToShareMode(r.on, r.whiteboard);
        EXPECT_EQ(r.mode, manager.getShareMode());
        EXPECT_EQ(r.dataActive, manager.wndState().DataActive);
        EXPECT_EQ(r.mode, VlMeetingStatus::getInstance()->meetingType());
        EXPECT_EQ(r.mode == 0, manager.getMeetingUi()->isVisible());
    }
    manager.releaseMeeting();
}

TEST_F(ControllerTest, CloseRequestedFlags) {
    manager.setCloseRequested(true);
    manager.toggleCloseRequested();
    EXPECT_FALSE(manager.isCloseRequested());
    manager.toggleCloseRequested();
    EXPECT_TRUE(manager.isCloseRequested());
    manager.initMeeting();
    EXPECT_FALSE(manager.isCloseRequested());
    manager.releaseMeeting();
}

// The participants' video while someone else shares: the room's window
// state gives the main area to the floating toolbar's share list, which is
// shown, and maximises the viewer's window; nothing shared gives it back and
// closes the list. The presenter who does not share keeps its video.
TEST_F(ControllerTest, ViewersVideoGoesToTheShareListWhileSomeoneShares) {
    const struct {
        const char* name;
        BYTE localDataState;
        BYTE dataActive;
        bool inList;
        bool listShown;
        bool maximised;
    } cases[] = {
        {"a screen", 0, 1, true, true, true},
        {"a whiteboard", 0, 10, true, true, true},
        {"nothing", 0, 0, false, false, false},
        {"the presenter, not sharing", 2, 1, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RoomUserInfo local = User(1);
        local.DataState = c.localDataState;
        container.users.ModifyUser(1, local);
        manager.initMeeting();
        MeetingUI* ui = manager.getMeetingUi();
        ShareListForm* list = manager.getFloatingWindow()->shareList();
        RoomWndState state;
        state.DataActive = c.dataActive;
        manager.OnWndState(state, {}, 1);
        EXPECT_EQ(list->videoUi() == manager.getMainVideoUi(), c.inList);
        EXPECT_EQ(list->isVisible(), c.listShown);
        EXPECT_EQ(ui->isMaximized(), c.maximised);
        if (c.listShown) {
            // The list's one-video view takes the area; the window lays it
            // out in the list's mode.
            list->SlotClickBtnOne();
            EXPECT_TRUE(list->isAncestorOf(manager.getMainVideoUi()));
            EXPECT_EQ(manager.floatingVideoLayout(), 3);
            ui->setMeetingLayout();
            EXPECT_EQ(manager.getMainVideoUi()->layoutMode(), 3);
            // The share ends: the area is back in the window, the list closed.
            state.DataActive = 0;
            manager.OnWndState(state, {}, 1);
            EXPECT_TRUE(ui->isAncestorOf(manager.getMainVideoUi()));
            EXPECT_EQ(list->videoUi(), nullptr);
            EXPECT_FALSE(list->isVisible());
        }
        manager.releaseMeeting();
    }
}

// The floating toolbar's camera button, used while sharing, leaves the
// meeting window's button and camera state the same once sharing ends.
TEST_F(ControllerTest, FloatingCameraButtonReachesTheMeetingWindow) {
    manager.initMeeting();
    MeetingUI* ui = manager.getMeetingUi();
    FloatingWindow* floating = manager.getFloatingWindow();
    manager.switchToShareMode(true, true);
    for (int state : {2, 0}) {
        SCOPED_TRACE(state);
        floating->cameraBtnClicked();
        EXPECT_EQ(floating->getCameraBtn()->qssState(), state);
        EXPECT_EQ(ui->getCameraBtn()->qssState(), state);
        EXPECT_EQ(ui->cameraState(), state);
    }
    manager.switchToShareMode(false, false);
    manager.releaseMeeting();
}

// Bringing the meeting forward during a whiteboard share raises the
// whiteboard's window, hidden or minimised; outside a meeting nothing moves.
TEST_F(ControllerTest, ActivatingDuringAWhiteboardShareRaisesTheBoard) {
    manager.initMeeting();
    manager.switchToShareMode(true, true);
    QWidget* board = manager.getFloatingWindow()->whiteBoardTabs();
    ASSERT_TRUE(board->isVisible());
    board->hide();
    manager.activateMeetingWindow();
    EXPECT_TRUE(board->isVisible());
    board->showMinimized();
    manager.activateMeetingWindow();
    EXPECT_FALSE(board->isMinimized());
    board->hide();
    container.inMeeting = false;
    manager.activateMeetingWindow();
    EXPECT_FALSE(board->isVisible());
    container.inMeeting = true;
    manager.switchToShareMode(false, false);
    manager.releaseMeeting();
}

// A launch link's invitees wait for the contacts: a meeting that begins
// before they are known invites nobody, their arrival invites the link's
// people once, and after the meeting nobody is invited any more.
TEST_F(ControllerTest, LaunchLinkInviteesWaitForTheContacts) {
    WebUrlMeet link;
    link.setHost(std::make_unique<SignedInLinkHost>());
    link.webUrlProcess(linkOf(QStringLiteral("cmd=7;inviteEmail=p1@demo.test,p2@demo.test")));
    ASSERT_TRUE(link.isWebUrlMeeting());
    ImContactsMgr* contacts = ImContactsMgr::createInstance();
    manager.setWebUrlMeet(&link);
    manager.initMeeting();
    EXPECT_TRUE(link.isWebUrlMeeting());
    EXPECT_EQ(manager.meetingInviteUserImpl(), nullptr);

    ImContactsModelData row;
    row.setUserId(41);
    row.setEmail(QStringLiteral("p1@demo.test"));
    contacts->allContactsModel()->appendContact(&row);
    emit contacts->sigContactsUpdated();
    EXPECT_FALSE(link.isWebUrlMeeting());
    EXPECT_NE(manager.meetingInviteUserImpl(), nullptr);

    manager.releaseMeeting();
    EXPECT_EQ(manager.meetingInviteUserImpl(), nullptr);
    link.webUrlProcess(linkOf(QStringLiteral("cmd=7;inviteEmail=p1@demo.test")));
    emit contacts->sigContactsUpdated();
    EXPECT_TRUE(link.isWebUrlMeeting());
    EXPECT_EQ(manager.meetingInviteUserImpl(), nullptr);
    ImContactsMgr::destroyInstance();
}

// ---- camera check ----

struct CameraCase {
    const char* name;
    DWORD frameRate, maxFrameRate, keyInterval, bitrate, maxBitrate, encoderMode;
    DWORD wantFrameRate, wantKeyInterval, wantBitrate, wantEncoderMode;
};

class CameraParamTable : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraParamTable, KnownAnswers) {
    const CameraCase& c = GetParam();
    VideoParam video;
    video.VideoCapture = 1;
    video.VideoWidth = 640;
    video.VideoHeight = 480;
    video.FrameRate = c.frameRate;
    video.VideoInput = 2;
    video.VideoStandand = 3;
    video.Denoise = 1;
    video.VSlip = 1;
    video.VideoEncoder = 7;
    video.EncoderMode = c.encoderMode;
    video.VBRQuality = 5;
    video.Bitrate = c.bitrate;
    video.KeyFrameInterval = c.keyInterval;
    OldClientConfig client;
    client.MaxVideoBitrate = c.maxBitrate;
    client.MaxFrameRate = c.maxFrameRate;
    const Video_CapEnc_Param p = CMeetingManager::cameraParam(video, client);
    EXPECT_EQ(1u, p.CaptureIndex);
    EXPECT_EQ(640u, p.Width);
    EXPECT_EQ(480u, p.Height);
    EXPECT_EQ(2u, p.VideoInput);
    EXPECT_EQ(3u, p.VideoStandard);
    EXPECT_EQ(1u, p.Denoise);
    EXPECT_EQ(1u, p.VFlip);
    EXPECT_EQ(7u, p.Encoder);
    EXPECT_EQ(5u, p.Quality);
    EXPECT_EQ(80u, p.Word80);
    EXPECT_EQ(0u, p.Reserved[0]);
    EXPECT_EQ(0u, p.Reserved[1]);
    EXPECT_EQ(c.wantFrameRate, p.CaptureFrameRate);
    EXPECT_EQ(c.wantFrameRate, p.EncodeFrameRate);
    EXPECT_EQ(c.wantKeyInterval, p.KeyFrameInterval);
    EXPECT_EQ(c.wantBitrate, p.Bitrate);
    EXPECT_EQ(c.wantEncoderMode, p.EncoderMode);
}

const CameraCase kCameraCases[] = {
    {"FrameRateCappedScalesKeyInterval", 30, 15, 90, 512000, 1000, 1, 15, 45, 512000, 1},
    {"UnevenScaleTruncates", 25, 10, 50, 100000, 1000, 2, 10, 20, 100000, 2},
    {"NoCapBelowMaximum", 15, 30, 90, 100000, 1000, 3, 15, 90, 100000, 2},
    {"BitRateCappedAtMaximumTimesThousand", 15, 15, 30, 9000000, 768, 0, 15, 30, 768000, 2},
    {"ZeroMaximumsLimitToZero", 30, 0, 90, 1000, 0, 1, 0, 0, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Camera, CameraParamTable, ::testing::ValuesIn(kCameraCases),
                         [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, CheckCameraOpensAndClosesTheDevice) {
    VideoParam video;
    container.config.ReadVideoParam(video, 0);
    EXPECT_TRUE(manager.checkCamera(0));
    ASSERT_EQ(1u, container.camera.opened.size());
    EXPECT_EQ(1, container.camera.closes);
    EXPECT_EQ(80u, container.camera.opened[0].Word80);

    container.camera.openResult = E_FAIL;
    EXPECT_FALSE(manager.checkCamera(0));
    EXPECT_EQ(2, container.camera.closes);

    container.withCamera = false;
    EXPECT_FALSE(manager.checkCamera(0));
    CMeetingManager bare;
    EXPECT_FALSE(bare.checkCamera(0));
}

// Cameras of entering participants get real tiles in the main area.
class EntryLayoutTest : public ::testing::Test {
protected:
    struct CountingRender : FakeRender {
        HRESULT SetRenderRect(int, int, int, int, int) override {
            ++rects;
            return S_OK;
        }
        DWORD GetRenderedCount() override { return rendered; }
        int rects = 0;
        DWORD rendered = 0;
    };
    struct TileContainer : MeetingContainer {
        IVideoRenderManager* GetLocalRenderManager(int) override { return &render; }
        IVideoRenderManager* GetRemoteRenderManager() override { return &render; }
        IMultiAVMP* GetMultiAVMP() override { return &media; }
        CountingRender render;
        FakeMedia media;
    };

    void SetUp() override { SetUpLocalUser(container, manager); }
    void TearDown() override {
        if (manager.isMeetingInited()) manager.releaseMeeting();
        VlMeetingStatus::destroyInstance();
    }
    void Enter(DWORD id) {
        RoomUserInfo u = User(id);
        VideoChannel camera;
        camera.State = 2;
        u.VideoChannels.AddChannel(camera);
        container.users.AddUser(u);
        manager.OnUserEnter(u);
    }
    static void ExpectAllPlaced(CMultiVideoUI* area, size_t tiles) {
        ASSERT_EQ(tiles, area->tiles().size());
        for (CVideoUI* tile : area->tiles()) EXPECT_GE(area->grid()->indexOf(tile), 0) << tile->GetUserID();
    }

    TileContainer container;
    CMeetingManager manager;
};

// A media server that hangs keeps its connection: the pictures of the
// cameras shown stop all at once and the meeting window says so, and says
// when they are back.
TEST_F(EntryLayoutTest, PicturesThatStopWithTheConnectionUpAreTold) {
    manager.initMeeting();
    manager.createMeetingUi();
    MeetingUI* ui = manager.getMeetingUi();
    ASSERT_NE(nullptr, ui);
    VLToast* toasts = VLToast::getInstance();
    const auto shown = [&] {
        const QList<QLabel*> labels = toasts->visibleLabels(ui);
        return labels.isEmpty() ? QString() : labels.back()->text();
    };
    const QString stalled = CVLLanguageManager::getInstance()->text(
        QStringLiteral("VL90871"), QStringLiteral("画面已停止接收：媒体服务器可能没有响应，正在等待…"));
    const QString back =
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL90006"), QStringLiteral("音视频已恢复。"));
    manager.OnMediaConnection(0);
    Enter(7);
    Drain();
    ASSERT_TRUE(manager.isVideoAdded(7, 0));
    // A camera's pictures arrive, as the remote renders count them, while
    // `flowing`; then they stop, then they come again.
    bool flowing = true;
    QTimer camera;
    QObject::connect(&camera, &QTimer::timeout, [&] { container.render.rendered += flowing ? 1 : 0; });
    camera.start(50);
    const DWORD before = container.render.rendered;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return container.render.rendered > before + 20; }));
    EXPECT_TRUE(shown().isEmpty()) << "pictures that arrive say nothing: " << shown().toStdString();
    flowing = false;
    const QString start = stalled.left(20).toHtmlEscaped();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return shown().contains(start); }, 10000)) << shown().toStdString();
    flowing = true;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return shown().contains(back.toHtmlEscaped()); }, 10000))
        << shown().toStdString();
}

// A burst of entries is laid out once, after the last of them is finished.
TEST_F(EntryLayoutTest, BurstOfCamerasIsLaidOutOnceTheLoopTurns) {
    manager.initMeeting();
    CMultiVideoUI* area = manager.getMainVideoUi();
    for (DWORD id : {7, 8, 9}) Enter(id);
    EXPECT_TRUE(area->tiles().empty());
    Drain();
    ExpectAllPlaced(area, 3);
    EXPECT_EQ(3, container.render.rects);  // one pass over the three tiles
    Enter(10);
    Drain();
    ExpectAllPlaced(area, 4);
}

// A participant who leaves takes his tiles along at once; the others stay.
TEST_F(EntryLayoutTest, LeavingTakesTheParticipantsTilesAlong) {
    manager.initMeeting();
    CMultiVideoUI* area = manager.getMainVideoUi();
    for (DWORD id : {7, 8}) Enter(id);
    Drain();
    ASSERT_EQ(2u, area->tiles().size());
    RoomUserInfo gone;
    ASSERT_TRUE(container.users.GetUser(7, gone));
    container.users.RemoveUser(7);  // the core forgets the record first
    manager.OnUserLeave(gone);
    ExpectAllPlaced(area, 1);
    EXPECT_EQ(8u, area->tiles().front()->GetUserID());
}

// Entries still waiting when a meeting ends count for nothing in the next
// one: its own burst is held and laid out once.
TEST_F(EntryLayoutTest, MeetingEndedDuringABurstLeavesTheNextAreaItsOwn) {
    manager.initMeeting();
    Enter(7);
    Enter(8);
    manager.releaseMeeting();
    manager.initMeeting();
    Enter(9);
    Enter(10);
    Drain();
    CMultiVideoUI* area = manager.getMainVideoUi();
    ExpectAllPlaced(area, 2);
    EXPECT_EQ(2, container.render.rects);
}

// What a user sees of a tile does not depend on when it was styled: a tile
// shown at once and one first shown on the next page are both black with the
// name in 16 px #00A0E9 straight on the tile's black, and no style still
// reaches for the background picture the window gave up at the start.
TEST_F(EntryLayoutTest, TilesLookTheSameOnEveryPage) {
    manager.initMeeting();
    const testsupport::QtMessageCapture messages;
    CMultiVideoUI* area = manager.getMainVideoUi();
    for (DWORD id = 7; id < 17; ++id) Enter(id);
    Drain();
    ASSERT_EQ(10u, area->tiles().size());
    auto firstShown = [area](bool shown) -> CVideoUI* {
        for (CVideoUI* tile : area->tiles())
            if (tile->isVisible() == shown) return tile;
        return nullptr;
    };
    CVideoUI* early = firstShown(true);
    CVideoUI* late = firstShown(false);
    ASSERT_NE(nullptr, early);
    ASSERT_NE(nullptr, late);
    area->nextButton()->click();
    Drain();
    ASSERT_TRUE(late->isVisible());

    const QColor black(0, 0, 0);
    const QColor nameColour("#00A0E9");
    for (CVideoUI* tile : {early, late}) {
        SCOPED_TRACE(tile->GetUserID());
        // Grabbed first: what the tile shows, before anything asks for its label.
        const QImage shown = tile->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QLabel* label = tile->nameLabel();
        ASSERT_TRUE(label->isVisible());
        EXPECT_EQ(16, label->font().pixelSize());
        EXPECT_EQ(black, shown.pixelColor(0, 0));
        EXPECT_EQ(black, shown.pixelColor(shown.width() / 2, shown.height() / 3));
        // Inside the label only the name's colour over black: no background.
        bool nameDrawn = false;
        int stray = 0;
        const QRect box = label->geometry() & shown.rect();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                nameDrawn = nameDrawn || c == nameColour;
                if (c.red() != 0) ++stray;
            }
        EXPECT_TRUE(nameDrawn);
        EXPECT_EQ(0, stray);
    }
    const QStringList background = messages.lines("VideoDefaultBackground");
    EXPECT_TRUE(background.isEmpty()) << background.join('\n').toStdString();
}

}  // namespace
