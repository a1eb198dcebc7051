// The split-screen dialog (offscreen, displays from MeetingScreens): its rows
// per display, a row's enabling rules and identify number, the participant
// video chooser and its list cells; the meeting controller with the real
// participant manager.
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "devices/meetingstator.h"
#include "devices/r7appcontext.h"
#include "devices/screens/extrascreensettingdialog.h"
#include "devices/screens/r7screensetting.h"
#include "devices/screens/r7screensettingcell.h"
#include "devices/screens/r7sscreenbaselistcell.h"
#include "devices/screens/r7sscreenlistcelldata.h"
#include "devices/screens/r7sscreenlistdelegate.h"
#include "devices/screens/r7sscreenlistleftcell.h"
#include "devices/screens/r7sscreenlistrightcell.h"
#include "devices/screens/r7sscreenselect.h"
#include "meetingfixture.h"
#include "shell/meetingscreens.h"
#include "vlclock/vlmanualclock.h"
#include "widgets/vllabel.h"
#include "widgets/vllistview.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

using namespace meetingtest;

namespace {

// Exercises the split-screen settings without a server, from the dialog's rows through a single
// row, the chooser and its cells to the controller's list for a display. The fixture puts
// participants straight into its container and emits the controller's signals by hand, so a join,
// a leave or a presenter change takes effect inside the test's own call. Tests that depend on time
// create a VLManualClock and advance it instead of waiting. The last test drops the made-up
// displays and uses the real screens of an X server.
const QRect kScreens[] = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1000), QRect(3200, 0, 1024, 768)};

class SplitScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        MeetingStator::getInstance()->reset();
        manager.SetContainer(&container);
        R7AppContext::setDataContainer(&container);
        R7AppContext::setMeetingManager(&manager);
        // User 1 is the local one, so a userDataState signal for id 1 is about this client and one
        // for id 2 about somebody else.
        container.users.SetLocalUserID(1);
        for (DWORD id : {1u, 2u, 3u}) {
            RoomUserInfo u = User(id);
            container.users.AddUser(u);
        }
        // The middle display is the primary, so the rows are expected for 0 and 2; a row numbered
        // by its position instead of its display would show up as 0 and 1.
        MeetingScreens::setScreensOverride(QVector<QRect>(kScreens, kScreens + 3), 1);
    }
    void TearDown() override {
        // A test that called initMeeting has to be released while the container and the
        // R7AppContext pointers are still in place; the tests that never started a meeting skip
        // this.
        if (manager.isMeetingInited()) manager.releaseMeeting();
        R7AppContext::setDataContainer(nullptr);
        R7AppContext::setMeetingManager(nullptr);
        MeetingScreens::setScreensOverride({}, 0);
        MeetingStator::getInstance()->reset();
        VlMeetingStatus::destroyInstance();
    }
    // A participant joins / leaves as the controller reports it.
    void join(RoomUserInfo u) {
        // The record goes in before the signal, so a slot that looks the participant up finds it.
        container.users.AddUser(u);
        emit manager.userEnter(u);
    }
    void leave(DWORD id) {
        RoomUserInfo u;
        // The record is copied out first because the signal carries it, and by the time the slots
        // run the participant is already gone from the manager.
        container.users.GetUser(id, u);
        container.users.RemoveUser(id);
        emit manager.userLeave(u);
    }
    static QStringList leftIds(R7SScreenSelect& chooser) {
        QStringList out;
        for (VLListViewData* d : chooser.delegate()->viewDataList()) out << d->key();
        return out;
    }
    // Reads the ids stored on the list items themselves, so it checks what the right list shows
    // and not just what selectedUserIds() returns.
    static QStringList rightIds(R7SScreenSelect& chooser) {
        QStringList out;
        for (int i = 0; i < chooser.rightList()->count(); ++i)
            out << chooser.rightList()->item(i)->data(Qt::UserRole).toString();
        return out;
    }

public:
    // Public because the step functions in the row table reach the container through a
    // SplitScreenTest reference, which a protected member would not allow. The container is
    // declared before the manager that is given its address, so it is destroyed after it.
    MeetingContainer container;
    CMeetingManager manager;
};

TEST_F(SplitScreenTest, RowsForEveryDisplayButThePrimaryTitledWithTheirIndex) {
    ExtraScreenSettingDialog dialog;
    R7ScreenSetting* page = dialog.page();
    EXPECT_EQ(page->rowIndices(), QList<int>({0, 2}));
    EXPECT_EQ(page->row(0)->switchBox()->text(), QStringLiteral("扩展显示器0"));
    EXPECT_EQ(page->row(2)->switchBox()->text(), QStringLiteral("扩展显示器2"));
    EXPECT_EQ(page->row(2)->videoRadio()->text(), QStringLiteral("视频(0)"));
    EXPECT_EQ(page->list()->count(), 2);
    EXPECT_FALSE(dialog.isScreenEnabled(0));

    // A switch survives the rebuilding; clearing one never switched on makes
    // no entry.
    page->row(2)->switchBox()->setChecked(true);
    EXPECT_TRUE(dialog.isScreenEnabled(2));
    dialog.clearScreenEnabled(0);
    dialog.refresh();
    EXPECT_TRUE(page->row(2)->switchBox()->isChecked());
    EXPECT_FALSE(page->row(0)->switchBox()->isChecked());
    dialog.clearScreenEnabled(2);
    EXPECT_FALSE(dialog.isScreenEnabled(2));

    // One display, which is also the primary, leaves nothing to extend to, so the page must end up
    // without rows.
    MeetingScreens::setScreensOverride(QVector<QRect>(kScreens, kScreens + 1), 0);
    dialog.refresh();
    EXPECT_TRUE(page->rowIndices().isEmpty());
}

// A row's controls after each step: video radio, desktop radio, select-video
// button enabled.
TEST_F(SplitScreenTest, RowEnablingRulesTable) {
    // The steps run in order on one row and each starts from the state the previous one left, so
    // the table's order matters: "video again" means something only after "desktop chosen".
    struct Case {
        const char* name;
        std::function<void(R7ScreenSettingCell&, SplitScreenTest&)> step;
        bool video, desk, select;
    };
    const Case cases[] = {
        {"switch off", [](R7ScreenSettingCell&, SplitScreenTest&) {}, false, false, false},
        {"switch on", [](R7ScreenSettingCell& r, SplitScreenTest&) { r.switchBox()->setChecked(true); }, true, true,
         true},
        {"desktop chosen", [](R7ScreenSettingCell& r, SplitScreenTest&) { r.deskRadio()->click(); }, true, true, false},
        {"video again", [](R7ScreenSettingCell& r, SplitScreenTest&) { r.videoRadio()->click(); }, true, true, true},
        {"the local user presents",
         [](R7ScreenSettingCell& r, SplitScreenTest& t) {
             // The stored record changes without a signal, so the row is asked to set its controls
             // again. With the local user's DataState at 2 the desktop radio is disabled, while
             // the video radio and the button stay enabled.
             RoomUserInfo local = User(1);
             local.DataState = 2;
             t.container.users.AddUser(local);
             r.setControlsEnabled(true);
         },
         true, false, true},
        {"switch off again", [](R7ScreenSettingCell& r, SplitScreenTest&) { r.switchBox()->setChecked(false); }, false,
         false, false},
    };
    R7ScreenSettingCell row;
    row.setScreen(2, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.step(row, *this);
        EXPECT_EQ(row.videoRadio()->isEnabled(), c.video);
        EXPECT_EQ(row.deskRadio()->isEnabled(), c.desk);
        EXPECT_EQ(row.selectVideoButton()->isEnabled(), c.select);
        EXPECT_TRUE(row.switchBox()->isEnabled());
        EXPECT_TRUE(row.identifyButton()->isEnabled());
    }
}

TEST_F(SplitScreenTest, PresenterStartHidesDesktopAndResendsVideo) {
    ExtraScreenSettingDialog dialog;
    R7ScreenSettingCell* row = dialog.page()->row(2);
    row->switchBox()->setChecked(true);
    row->deskRadio()->click();
    EXPECT_EQ(dialog.page()->deskScreenIndex(), 2);
    // The spy is attached after the desktop click, so the one signal counted below comes from the
    // presenter change and not from the setup.
    QSignalSpy video(row, &R7ScreenSettingCell::signal_selectDeskOrVideo);
    emit manager.userDataState(1, 2);
    EXPECT_EQ(video.count(), 1);
    EXPECT_TRUE(row->deskRadio()->isHidden());
    EXPECT_TRUE(row->videoRadio()->isChecked());
    // With the row moved back to video no display shows the desktop, which the page reports as -1.
    EXPECT_EQ(dialog.page()->deskScreenIndex(), -1);
    // Another participant's state changes nothing; the role's end shows the
    // button again, enabled with the switch.
    emit manager.userDataState(2, 2);
    EXPECT_EQ(video.count(), 1);
    emit manager.userDataState(1, 0);
    EXPECT_FALSE(row->deskRadio()->isHidden());
    EXPECT_TRUE(row->deskRadio()->isEnabled());
}

TEST_F(SplitScreenTest, IdentifyShowsTheNumberOnItsDisplayForThreeSecondsOnly) {
    VLManualClock clock;
    R7ScreenSettingCell row;
    row.setScreen(2, false);  // 1024 x 768 at 3200, 0
    row.identifyButton()->click();
    ASSERT_TRUE(row.identifyShown());
    QWidget* window = row.identifyWindow();
    ASSERT_NE(window, nullptr);
    // The number's window is 74 percent of the display's height, in a 3 to 4 shape. Here h is
    // 568.32, so the size is 426 by 568; centred on a display whose middle is at 3712, 384, its
    // corner is at 3499, 100.
    const double h = 768 * 0.74;
    EXPECT_EQ(window->size(), QSize(int(h * 3 / 4), int(h)));
    EXPECT_EQ(window->pos(), QPoint(3200 + 512 - int(h * 3 / 4) / 2, 384 - int(h) / 2));
    auto* label = window->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("2"));
    // The font size is made from the untruncated h, unlike the window's size, so the style sheet
    // has to contain 568.32.
    EXPECT_TRUE(label->styleSheet().contains(QStringLiteral("font: 75 %1pt Arial").arg(h)))
        << label->styleSheet().toStdString();
    EXPECT_FALSE(window->windowFlags() & Qt::BypassWindowManagerHint);

    // A second click does not lengthen the three seconds.
    clock.advance(2000);
    row.identifyButton()->click();
    EXPECT_EQ(row.identifyWindow(), window);
    clock.advance(999);
    EXPECT_TRUE(row.identifyShown());
    clock.advance(1);
    EXPECT_FALSE(row.identifyShown());
    EXPECT_EQ(row.identifyWindow(), nullptr);
}

TEST_F(SplitScreenTest, ChooserCountsSkipsDepartedAndFollowsTheMeeting) {
    VLManualClock clock;
    R7SScreenSelect chooser;
    // Participant 9 has left already.
    chooser.init(2, {3, 9, 2});
    EXPECT_EQ(leftIds(chooser), QStringList({"1", "2", "3"}));
    EXPECT_EQ(rightIds(chooser), QStringList({"3", "2"}));
    EXPECT_EQ(chooser.countLabel()->text(), QStringLiteral("2/3"));
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("选择视频(显示器2)"));

    // A click chooses once.
    RoomUserInfo one = User(1);
    emit chooser.delegate()->sig_clickRoomUser(one);
    // The second signal for the same participant must not add a second entry; a new choice goes to
    // the end, after 3 and 2.
    emit chooser.delegate()->sig_clickRoomUser(one);
    EXPECT_EQ(chooser.selectedUserIds(), QVector<long>({3, 2, 1}));

    // A burst of joins shows together 500 ms after the last; a telephone
    // participant never.
    for (DWORD id : {4u, 5u, 6u}) {
        join(User(id));
        clock.advance(100);
    }
    RoomUserInfo phone = User(7);
    phone.TerminalType = 8;
    // The telephone participant joins at 300 ms and must not restart the wait: 399 ms later, at
    // 699, the list is still the old one, and at 700 it has the three new ones without 7.
    join(phone);
    clock.advance(399);
    EXPECT_EQ(leftIds(chooser).size(), 3);
    clock.advance(1);
    EXPECT_EQ(leftIds(chooser), QStringList({"1", "2", "3", "4", "5", "6"}));

    // A chosen participant who leaves goes from both lists.
    leave(2);
    EXPECT_EQ(rightIds(chooser), QStringList({"3", "1"}));
    EXPECT_FALSE(leftIds(chooser).contains(QStringLiteral("2")));
    EXPECT_EQ(chooser.countLabel()->text(), QStringLiteral("2/5"));

    // One who leaves and joins again is listed once.
    leave(4);
    // Two join signals fall inside one waiting period, so the 500 ms step adds both together and a
    // missing duplicate check would list 4 twice.
    join(User(4));
    join(User(4));
    clock.advance(500);
    EXPECT_EQ(leftIds(chooser).count(QStringLiteral("4")), 1);

    // The remove icon drops a chosen one from the right list only.
    auto* cell = qobject_cast<R7SScreenListRightCell*>(chooser.rightList()->itemWidget(chooser.rightList()->item(0)));
    ASSERT_NE(cell, nullptr);
    emit cell->cellDeleted(QStringLiteral("3"));
    EXPECT_EQ(chooser.selectedUserIds(), QVector<long>({1}));
    EXPECT_TRUE(leftIds(chooser).contains(QStringLiteral("3")));
}

TEST_F(SplitScreenTest, ChooserClosingsOtherThanOkAreNotAccepted) {
    R7SScreenSelect chooser;
    struct Case {
        const char* name;
        std::function<void()> close;
        bool accepted;
    };
    // One chooser is used throughout, and each way of refusing follows an ok. The accepted flag is
    // then true from the round before, so a closing that forgot to reset it would be caught.
    const Case cases[] = {
        {"ok", [&] { chooser.okButton()->click(); }, true},
        {"Escape after an earlier ok", [&] { QTest::keyClick(&chooser, Qt::Key_Escape); }, false},
        {"ok again", [&] { chooser.okButton()->click(); }, true},
        {"cancel", [&] { chooser.cancelButton()->click(); }, false},
        {"ok once more", [&] { chooser.okButton()->click(); }, true},
        {"the title bar's exit", [&] { chooser.titleBar()->exitButton()->click(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooser.init(0, {});
        chooser.show();
        c.close();
        EXPECT_FALSE(chooser.isVisible());
        EXPECT_EQ(chooser.isAccepted(), c.accepted);
    }
}

TEST_F(SplitScreenTest, CellsShowAvatarLetterElidedPlainNameAndVideoState) {
    struct Case {
        std::u16string name;
        QString letter;
    };
    const Case cases[] = {
        {u"bob", "B"}, {u"Zed", "Z"}, {u"7up", "7"}, {u"\u674e\u96f7", QString::fromUtf8("李")}, {u"", ""}};
    for (const Case& c : cases) {
        R7SScreenBaseListcell cell;
        cell.setName(QString::fromStdU16String(c.name));
        EXPECT_EQ(cell.logoLabel()->text(), c.letter);
    }
    R7SScreenBaseListcell cell;
    const QString longName = QStringLiteral("<b>a very long participant name indeed</b>");
    cell.setName(longName);
    // A name may contain markup: as plain text the label shows the tags literally, and the tool
    // tip, which Qt would otherwise render as rich text, holds the name escaped.
    EXPECT_EQ(cell.nameLabel()->textFormat(), Qt::PlainText);
    // 0x2026 is the single ellipsis character that ends a shortened name; the shortened text has
    // to fit in 100 pixels.
    EXPECT_TRUE(cell.nameLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(cell.nameLabel()->font()).horizontalAdvance(cell.nameLabel()->text()), 100);
    EXPECT_TRUE(cell.nameLabel()->toolTip().contains(longName.toHtmlEscaped()));

    struct Video {
        std::vector<BYTE> states;
        int icon;
    };
    // The icon turns to 1 as soon as one camera is in state 2. No cameras, or states 0 and 1,
    // leave it at 0, while states 1 and 2 together give 1.
    const Video videos[] = {{{}, 0}, {{0, 1}, 0}, {{1, 2}, 1}, {{2}, 1}};
    for (const Video& v : videos) {
        RoomUserInfo u = User(5);
        BYTE id = 1;
        // Cameras are numbered from 1 in the order of the states, so {1, 2} makes camera 1 in
        // state 1 and camera 2 in state 2.
        for (BYTE s : v.states) AddCamera(u, id++, s);
        R7SScreenListLeftCell left;
        left.setRoomUser(u);
        EXPECT_EQ(left.icon()->qssState(), v.icon);
    }
}

TEST_F(SplitScreenTest, TheChosenParticipantsGoToTheDisplay) {
    // The container is marked as in a meeting before initMeeting, and the dialog is asked for only
    // after it.
    container.inMeeting = true;
    manager.initMeeting();
    ASSERT_NE(manager.getExtraScreenDialog(), nullptr);
    R7ScreenSetting* page = manager.getExtraScreenDialog()->page();
    page->row(2)->switchBox()->setChecked(true);
    // The controller laid the displays out again and the rows were rebuilt,
    // the switch kept.
    R7ScreenSettingCell* row = page->row(2);
    ASSERT_TRUE(row->switchBox()->isChecked());
    ASSERT_TRUE(row->selectVideoButton()->isEnabled());
    // The chooser runs modally: the test picks and confirms from inside.
    QTimer::singleShot(0, [&] {
        RoomUserInfo two = User(2), three = User(3);
        emit page->chooser()->delegate()->sig_clickRoomUser(two);
        emit page->chooser()->delegate()->sig_clickRoomUser(three);
        page->chooser()->okButton()->click();
    });
    // This call returns once the chooser has closed, so the row and the controller can be compared
    // right after it, and the timer's reference captures are still valid when it fires.
    row->selectVideoButton()->click();
    EXPECT_EQ(row->users(), QVector<long>({2, 3}));
    EXPECT_EQ(row->videoRadio()->text(), QStringLiteral("视频(2)"));
    EXPECT_EQ(manager.getUserByScreenID(2), QVector<long>({2, 3}));
    // A cancelled chooser changes nothing.
    QTimer::singleShot(0, [&] {
        // Participant 1 really is picked before the cancel, so the unchanged result shows that the
        // pick was thrown away, not that none was made.
        RoomUserInfo one = User(1);
        emit page->chooser()->delegate()->sig_clickRoomUser(one);
        page->chooser()->cancelButton()->click();
    });
    row->selectVideoButton()->click();
    EXPECT_EQ(row->users(), QVector<long>({2, 3}));
    // One leaving drops from the row's count.
    leave(3);
    EXPECT_EQ(row->users(), QVector<long>({2}));
    EXPECT_EQ(row->videoRadio()->text(), QStringLiteral("视频(1)"));
}

}  // namespace

namespace {

// Under xvfb-run with two Xinerama screens: the dialog has a row for the
// second screen only, and its identify number is a top-level window on
// that screen, centred on it.
TEST_F(SplitScreenTest, RealScreensIdentifyOnTheOtherScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display (xvfb-run)";
    if (QGuiApplication::screens().size() < 2) GTEST_SKIP() << "Qt sees one screen: no Xinerama screens here";
    // SetUp's three made-up displays are dropped so that MeetingScreens reports the real ones.
    MeetingScreens::setScreensOverride({}, 0);
    VLManualClock clock;
    ExtraScreenSettingDialog dialog;
    const int primary = MeetingScreens::primaryIndex();
    // The first screen that is not the primary: 1 when the primary is 0, otherwise 0.
    const int other = primary == 0 ? 1 : 0;
    ASSERT_EQ(dialog.page()->rowIndices().size(), QGuiApplication::screens().size() - 1);
    R7ScreenSettingCell* row = dialog.page()->row(other);
    ASSERT_NE(row, nullptr);
    row->identifyButton()->click();
    QWidget* window = row->identifyWindow();
    ASSERT_NE(window, nullptr);
    QScreen* screen = QGuiApplication::screens()[other];
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowHandle()->screen(), screen);
    // Dividing by 4 allows for small rounding differences in the centring: 2556 and 2559 both give
    // 639.
    EXPECT_EQ(window->geometry().center().x() / 4, screen->geometry().center().x() / 4);
    clock.advance(3000);
    EXPECT_FALSE(row->identifyShown());
}

}  // namespace
