// Which content page shows for the room's window state and the local role,
// the tiled-view button's rule, and the corner button row.
#include <QFontMetrics>
#include <QSignalSpy>

#include "attendees/presentrequestui.h"
#include "fakewhiteboard.h"
#include "meetinguifixture.h"
#include "tools/marktoolbar.h"
#include "tools/meetingtoolbar.h"
#include "tools/sharecontroltoolui.h"
#include "video/cmultivideoui.h"
#include "widgets/vlpushbutton.h"

namespace {

// The tests turn a role into user data: `Host` has right 3 and the others right 2, `Presenter`
// also has data state 2, and `Marker` gets `WBMarkState` 2 through a later `modify()`.
enum Role { Host, Participant, Marker, Presenter };

// Gives the area `count` remote camera tiles of participants of their own.
void addTiles(MeetingContainer& container, CMultiVideoUI& area, int count) {
    area.SetContainer(&container);
    for (int i = 0; i < count; ++i) {
        const DWORD id = 9000 + static_cast<DWORD>(i);
        RoomUserInfo user;
        // Adds the participant when the id isn't known yet, so the helper can run again on the
        // same container without adding a user twice.
        if (!container.users.GetUser(id, user)) container.addUser(id, 2);
        // A fatal assertion in a helper returns from the helper alone; the calling test carries
        // on.
        ASSERT_TRUE(area.addUserVideo(id, 0));
    }
    // Also fails if the area held tiles before the call, so callers pass a new one.
    ASSERT_EQ(area.tileCount(), count);
}

}  // namespace

// DataActive 0, 1, 2-9 and 10+ against the roles: the page shown, the
// save-whiteboard button and the video area's layout mode.
TEST_F(MeetingUiTest, LayoutRuleShowsThePageForTheStateAndRole) {
    // The last four fields are expectations. Role matters at 1 and at 10 and above: a presenter
    // sees neither the share view nor the whiteboard, since the content is their own.
    struct Case {
        int dataActive;
        Role role;
        bool wb, shareView;
        int layout;
    } cases[] = {
        {0, Participant, false, false, 1}, {0, Host, false, false, 1},        {1, Participant, false, true, 1},
        {1, Host, false, true, 1},         {1, Presenter, false, false, 1},   {5, Participant, false, false, 1},
        {9, Host, false, false, 1},        {10, Participant, true, false, 1}, {12, Marker, true, false, 1},
        {10, Host, true, false, 1},        {10, Presenter, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dataActive) + " role " + std::to_string(c.role));
        container.users.Clear();
        // Keeps one host in the room: the other user takes right 3 unless the local user has it.
        container.addUser(kOther, c.role == Host ? 2 : 3);
        container.addUser(kLocal, c.role == Host ? 3 : 2, c.role == Presenter ? 2 : 0, true);
        if (c.role == Marker) {
            RoomUserInfo u = container.user(kLocal);
            u.WBMarkState = 2;
            container.modify(u);
        }
        makeWindow();
        CMultiVideoUI area;
        window->setMultiVideo(&area);
        host.state = RoomWndState();
        // The state is set twice, once in the host object and once in the message below, so the
        // window finds the same value wherever it looks.
        host.state.DataActive = static_cast<BYTE>(c.dataActive);
        RoomWndState state;
        state.DataActive = static_cast<BYTE>(c.dataActive);
        window->OnWndState(state, VideoItemPosList(), 1);
        EXPECT_EQ(!window->whiteboardPage()->isHidden(), c.wb);
        EXPECT_EQ(!window->shareView()->isHidden(), c.shareView);
        EXPECT_TRUE(window->r7Page()->isHidden());
        EXPECT_EQ(!window->clientSaveWBBtn()->isHidden(), c.wb);
        EXPECT_EQ(area.layoutMode(), c.layout);
        // Data counts as shown for the whiteboard alone. DataActive 1 opens the share view and
        // still gives false here.
        EXPECT_EQ(window->isDataShown(), c.dataActive >= 10 && c.role != Presenter);
        // The area is a local of this pass while the fixture's window lives on, so it is taken out
        // of the layout and unparented before it is destroyed.
        window->removeLayout(&area);
        area.setParent(nullptr);
    }
}

TEST_F(MeetingUiTest, DeviceMeetingKeepsTheDevicePageUnlessMarkingOrControlling) {
    // Entered once before the loop: the device meeting belongs to shared state and not to the
    // window, so it holds for each window made below.
    enterDeviceMeeting();
    struct Case {
        int dataActive;
        Role role;
        // Exactly one of the two pages shows in each row. At DataActive 10 a marker and a host get
        // the whiteboard, while a plain participant and the presenter stay on the device page.
        bool r7, wb;
    } cases[] = {
        {0, Participant, true, false}, {10, Participant, true, false}, {10, Marker, false, true},
        {10, Host, false, true},       {1, Participant, true, false},  {10, Presenter, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dataActive) + " role " + std::to_string(c.role));
        container.users.Clear();
        container.addUser(kLocal, c.role == Host ? 3 : 2, c.role == Presenter ? 2 : 0, true);
        if (c.role == Marker) {
            RoomUserInfo u = container.user(kLocal);
            u.WBMarkState = 2;
            container.modify(u);
        }
        makeWindow();
        host.state.DataActive = static_cast<BYTE>(c.dataActive);
        RoomWndState state;
        state.DataActive = static_cast<BYTE>(c.dataActive);
        window->OnWndState(state, VideoItemPosList(), 1);
        // An unchanged state (DataActive 0) lays nothing out by itself.
        window->setMeetingLayout();
        EXPECT_EQ(!window->r7Page()->isHidden(), c.r7);
        EXPECT_EQ(!window->whiteboardPage()->isHidden(), c.wb);
        // Holds for DataActive 1 as well, where the same participant outside a device meeting
        // would get the share view.
        EXPECT_TRUE(window->shareView()->isHidden());
    }
}

TEST_F(MeetingUiTest, TiledChoiceSetsTheVideoLayoutOutsideSharing) {
    container.addUser(kLocal, 2, 0, true);
    CMultiVideoUI area;
    addTiles(container, area, 3);
    window->setMultiVideo(&area);
    window->onTiledBtnClicked();
    EXPECT_EQ(window->tiledBtn()->qssState(), 1);
    // The tooltip names the view the next click leads to, not the current one.
    EXPECT_EQ(window->tiledBtn()->toolTip(), QStringLiteral("主讲视图"));
    EXPECT_EQ(area.layoutMode(), 2);
    // The choice is kept apart from the area's mode, so a later room state can lay out again
    // without losing it.
    EXPECT_EQ(window->videoLayoutChoice(), 2);
    RoomWndState state;
    state.DataActive = 5;  // no shared page: the tiled choice holds
    window->OnWndState(state, VideoItemPosList(), 1);
    EXPECT_EQ(area.layoutMode(), 2);
    window->onTiledBtnClicked();
    // The second click goes back to mode 1 at once, with DataActive still 5.
    EXPECT_EQ(area.layoutMode(), 1);
    window->removeLayout(&area);
    area.setParent(nullptr);
}

// The tiled-view button: tiles, sharing, presenting, device meeting and
// the shared content on an extra screen.
TEST_F(MeetingUiTest, TiledButtonVisibilityRule) {
    // How the rows combine: viewing counts only while the local user isn't presenting. Without it,
    // three tiles show the button and one doesn't, on a device or not. With it, three tiles are
    // not enough, but a device meeting or an extra screen brings the button back, in a device
    // meeting even with a single tile.
    struct Case {
        int tiles;
        bool viewing, presenting, onDevice, extraScreen;
        bool visible;
    } cases[] = {
        {0, false, false, false, false, false}, {1, false, false, false, false, false},
        {3, false, false, false, false, true},  {3, true, false, false, false, false},
        {3, true, true, false, false, true},    {3, true, false, true, false, true},
        {3, true, false, false, true, true},    {1, true, false, true, false, true},
        {1, false, false, true, false, false},  {1, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        // Packs the row into one number for the failure message: three tiles, viewing, on a device
        // reads 31010.
        SCOPED_TRACE(c.tiles * 10000 + c.viewing * 1000 + c.presenting * 100 + c.onDevice * 10 + c.extraScreen);
        container.users.Clear();
        container.addUser(kOther, 3);
        container.addUser(kLocal, 2, c.presenting ? 2 : 0, true);
        // The meeting state is a singleton and outlives the window, so a device meeting from an
        // earlier row would leak into this one. The reset has to come before
        // `enterDeviceMeeting()`.
        MeetingStator::getInstance()->reset();
        if (c.onDevice) enterDeviceMeeting();
        host.extraScreens = c.extraScreen ? 1 : 0;
        makeWindow();
        CMultiVideoUI area;
        addTiles(container, area, c.tiles);
        // The row without tiles runs with no video area handed in at all, so the rule must cope
        // with that too.
        if (c.tiles) window->setMultiVideo(&area);
        // The fields are written directly to test the rule by itself, without room messages that
        // would change other state. 0xFFFF stands for no screen index, as after construction.
        d()->m_dataShared = c.viewing;
        d()->m_shareScreenId = c.extraScreen ? 1 : 0xFFFF;
        d()->updateTileBtnVisible();
        EXPECT_EQ(!window->tiledBtn()->isHidden(), c.visible);
        window->removeLayout(&area);
        area.setParent(nullptr);
    }
}

// Three 44-pixel corner buttons in a 1000-pixel content area end 10
// pixels from the right edge.
TEST_F(MeetingUiTest, CornerRowSitsAtTheRightEdge) {
    struct Case {
        bool tiled, save;
        QRect expected;
    } cases[] = {{true, true, QRect(848, 5, 142, 29)},
                 {true, false, QRect(897, 5, 93, 29)},
                 {false, false, QRect(946, 5, 44, 29)}};
    for (const Case& c : cases) {
        // The full-screen button is left shown throughout, so the row is never empty. Buttons are
        // 44 wide with 5 between them: three take 3 * 44 + 2 * 5 = 142 and start at 1000 - 10 -
        // 142 = 848; two take 93 and start at 897; one starts at 946.
        window->tiledBtn()->setVisible(c.tiled);
        window->clientSaveWBBtn()->setVisible(c.save);
        form()->stackedWidget->setGeometry(0, 35, 1000, 500);
        // The row is placed by an explicit call after the visibility changes, since its left edge
        // depends on how many buttons remain.
        window->placeToolBtnBar();
        EXPECT_EQ(window->toolBtnBar()->geometry(), c.expected);
    }
}

// Another participant becoming presenter clears this client's viewing
// and control state; the host's request list drops that participant.
TEST_F(MeetingUiTest, NewPresenterClearsRemoteViewState) {
    container.addUser(kLocal, 3, 0, true);
    container.addUser(kOther, 2);
    window->initChildWidget(nullptr);
    // Data state 1 is a request to present and adds a row to the host's list; state 2 below means
    // the participant now presents, so the request is settled.
    window->OnUserDataState(kOther, 1);
    EXPECT_EQ(d()->m_presentRequestUi->rows().keys(), QList<DWORD>({kOther}));
    // Sets up a client in the middle of viewing and controlling, with nonzero values throughout,
    // so that each reset below is a visible change.
    d()->m_vncState = 2;
    d()->m_controlling = true;
    d()->m_vncUserId = 9;
    d()->m_controllerUserId = 9;
    d()->m_shareControlBar->updateControlBtn(2);
    window->OnUserDataState(kOther, 2);
    EXPECT_TRUE(d()->m_presentRequestUi->rows().keys().isEmpty());
    EXPECT_EQ(window->vncState(), 0);
    EXPECT_FALSE(window->isControlling());
    EXPECT_EQ(window->vncUserId(), 0u);
    EXPECT_EQ(d()->m_controllerUserId, 0u);
    EXPECT_EQ(d()->m_shareControlBar->controlBtnState(), 0);
}

// The local user becoming presenter closes the shared area locally and
// tells the room.
TEST_F(MeetingUiTest, LocalPresenterClosesTheSharedAreaAndTellsTheRoom) {
    container.addUser(kLocal, 2, 0, true);
    RoomWndState wb;
    wb.DataActive = 10;
    window->OnWndState(wb, VideoItemPosList(), 1);
    // Without a whiteboard on show the checks below would pass with nothing closed.
    ASSERT_TRUE(window->isDataShown());
    RoomUserInfo u = container.user(kLocal);
    u.DataState = 2;
    // The container must hold the new role before the notice arrives, as the window can look the
    // user up there while handling it.
    container.modify(u);
    // Taken after the whiteboard was shown, so calls made by that step don't count towards the
    // check at the end.
    const int before = host.floatingCalls;
    window->OnUserDataState(kLocal, 2);
    EXPECT_FALSE(window->isDataShown());
    // The stored state is closed along with the view, so it agrees with the `DataActive` 0 sent to
    // the room below.
    EXPECT_EQ(window->lastWndState().DataActive, 0);
    EXPECT_EQ(container.lastSent(),
              "<cmd id=\"6513\"><Mode val=\"1\" /><Full val=\"0\" /><DataActive val=\"0\" /><VideoRelayID val=\"0\" />"
              "<FullVideoID val=\"0\" /><FullVideoMediaID val=\"0\" /><ValidFullMode val=\"1\" /></cmd>");
    EXPECT_GT(host.floatingCalls, before);
}

TEST_F(MeetingUiTest, RoleSwitchPicksTheToolbarMode) {
    // A host gets mode 0 whether presenting or not. With right 2 the data state decides: 1 while
    // presenting, 2 otherwise. Right 1 gets no tools.
    struct Case {
        BYTE right, dataState;
        int mode;
    } cases[] = {{3, 0, 0}, {3, 2, 0}, {2, 2, 1}, {2, 0, 2}, {1, 0, MeetingToolbar::kModeNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        container.users.Clear();
        container.addUser(kLocal, c.right, c.dataState, true);
        makeWindow();
        MeetingToolbar toolbar;
        window->setMeetingToolbar(&toolbar);
        window->switchUserToolBar();
        EXPECT_EQ(toolbar.mode(), c.mode);
        // Handed back before the local toolbar is destroyed at the end of the pass.
        window->setMeetingToolbar(nullptr);
    }
}

// The annotation right matters only to a plain participant while a
// whiteboard is shown.
TEST_F(MeetingUiTest, AnnotationRightTogglesTheMarkToolsForParticipantsOnly) {
    container.addUser(kLocal, 2, 0, true);
    MarkToolBar marks;
    window->setMarkToolBar(&marks);
    QSignalSpy pencil(window.get(), &MeetingUI::sgl_resetMarkTool2Pencil);
    window->OnUserWBMarkState(kLocal, 2);  // no whiteboard shown: nothing
    EXPECT_EQ(pencil.count(), 0);
    RoomWndState wb;
    wb.DataActive = 10;
    window->OnWndState(wb, VideoItemPosList(), 1);
    window->OnUserWBMarkState(kLocal, 2);
    // The same notice that did nothing before now resets the tool to the pencil, which shows that
    // the whiteboard was the missing condition.
    EXPECT_EQ(pencil.count(), 1);
    EXPECT_TRUE(marks.dragBtnEnabled());
    EXPECT_EQ(marks.pos(), QPoint(960, 216));
    RoomUserInfo u = container.user(kLocal);
    // Turns the local user into a host with the whiteboard still shown, so the role is the one
    // thing that differs. The count staying at 1 proves the notice was ignored.
    u.Right = 3;
    container.modify(u);
    window->OnUserWBMarkState(kLocal, 2);
    EXPECT_EQ(pencil.count(), 1);
}

// The remover's name is cut at the right to 100 px in the window's font, as
// every other participant's name in the window's texts; markup in it stays
// text; an unknown remover leaves the name out.
TEST_F(MeetingUiTest, KickedBoxNamesWhoRemovedUsCutTo100Px) {
    container.addUser(kLocal, 2, 0, true);
    container.addUser(kOther, 3);
    // Long enough to pass 100 pixels in any usual font, with the markup at the far end where the
    // cut removes it.
    const QString longName = QString(2000, QLatin1Char('a')) + "<i>";
    // Measured in the window's own font, because the same name would be cut at another letter in a
    // different one.
    const QFontMetrics metrics(window->font());
    const struct {
        const char* what;
        QString name;
        QString shown;
    } cases[] = {
        {"short with markup", QStringLiteral("Bo <i>"), QStringLiteral("Bo <i>")},
        {"long", longName, metrics.elidedText(longName, Qt::ElideRight, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list collects over the rows; clearing it lets the size check mean one box per kick.
        informations.clear();
        RoomUserInfo kicker = container.user(kOther);
        kicker.DisplayName = c.name.toStdU16String();
        container.modify(kicker);
        window->OnUserKicked(kOther);
        // Fatal, because the lines below read element 0.
        ASSERT_EQ(informations.size(), 1u);
        EXPECT_EQ(informations[0].id, 4);
        EXPECT_EQ(informations[0].title, QStringLiteral("Velmora"));
        EXPECT_EQ(informations[0].text, QStringLiteral("你已被%1请出会议室").arg(c.shown));
        // Also guards the short row: its name is expected uncut, which holds only if it fits.
        EXPECT_LE(metrics.horizontalAdvance(c.shown), 100);
    }
    informations.clear();
    // User 99 was never added, so there is no name to look up and the sentence without a
    // placeholder is used.
    window->OnUserKicked(99);
    ASSERT_EQ(informations.size(), 1u);
    EXPECT_EQ(informations[0].text, QStringLiteral("你已被请出会议室"));
}

// A whiteboard share that starts while the board is still being fetched
// (its last network event neither 0 nor 5) says whose board loads: the data
// user's, else the host's; nothing once the board is in, and nothing for a
// participant the room does not know.
TEST_F(MeetingUiTest, WhiteboardLoadingToastNamesTheBoardsOwner) {
    BoardContainer boards;
    boards.addUser(kLocal, 2, 0, true);
    // Right 3 makes user 3 the fallback owner when no one holds the data role.
    boards.addUser(3, 3);  // the host
    window->setDataContainer(&boards);
    const struct {
        int event;
        DWORD dataUser;  // 0: none
        QStringList toasts;
    } cases[] = {
        {WB_STATE_LOGGED_IN, 4, {}},
        {WB_STATE_NONE, 4, {}},
        {WB_STATE_OPEN_FAILED, 0, {QStringLiteral("正在加载User 3的电子白板")}},
        {WB_STATE_LOST, 4, {QStringLiteral("正在加载User 4的电子白板")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // A new window per row starts without an earlier whiteboard state, so `DataActive` 10
        // counts as a share that begins. It knows no container yet, hence the call that follows.
        renewWindow();
        window->setDataContainer(&boards);
        boards.board.state = c.event;
        // Removes the data user of the row before; otherwise the third row would still find user 4
        // and never fall back to the host.
        boards.users.RemoveUser(4);
        if (c.dataUser) boards.addUser(c.dataUser, 2, 2);
        RoomWndState state;
        state.DataActive = 10;
        window->OnWndState(state, VideoItemPosList(), 1);
        // Compares the whole list, so an extra toast fails as well as a missing one, and an empty
        // list demands silence. In the last row both user 4 and the host are present, and the data
        // user wins.
        EXPECT_EQ(toastTexts(), c.toasts);
    }
}
