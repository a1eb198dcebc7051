// The whiteboard share's window: the first show makes one board, five are the
// most the add button offers, a local close selects the highest board left
// and the last one ends the sharing, a board closed by another participant
// only loses its tab, a tool given twice is applied once, saves are named
// after the tab and never share a file, a failed save says so, and the
// window's buttons maximise, restore and end the sharing.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "fakewhiteboard.h"
#include "meetinguifixture.h"
#include "panels/floatingwindow.h"
#include "panels/tabcellform.h"
#include "panels/tabwhiteboardform.h"
#include "shell/cvllanguagemanager.h"
#include "sketchpad/iwsketchpad.h"
#include "support/eventwait.h"
#include "tools/marktoolbar.h"
#include "tools/whiteboardsave.h"
#include "vlclock/vlmanualclock.h"
#include "widgets/vlmovable.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

namespace {

std::vector<int> dataActives(const std::vector<std::string>& texts) {
    std::vector<int> out;
    const QRegularExpression re(QStringLiteral("<DataActive val=\"(\\d+)\""));
    for (const std::string& t : texts) {
        const QRegularExpressionMatch m = re.match(QString::fromStdString(t));
        if (m.hasMatch()) out.push_back(m.captured(1).toInt());
    }
    return out;
}

QString title(int n) {
    return CVLLanguageManager::getInstance()->text(QStringLiteral("VL10371"), QStringLiteral("白板%1")).arg(n);
}

// A floating toolbar with its whiteboard window over a test container.
struct Rig {
    Rig() {
        container.addUser(kLocal, 3, 2, true);
        container.users.SetLocalHostID(kLocal);
        bar = std::make_unique<FloatingWindow>();
        bar->setDataContainer(&container);
        bar->setMarkToolBar(&marks);
        bar->initChildWidget(nullptr);
        tabs = bar->whiteBoardTabs();
        tabs->setDataFolder(dir.path());
        tabs->setClock([this] { return now; });
    }
    QList<DWORD> ids() const { return tabs->tabs().keys(); }
    // The ids whose tab shows the selected look.
    QList<DWORD> selected() const {
        QList<DWORD> out;
        for (auto it = tabs->tabs().cbegin(); it != tabs->tabs().cend(); ++it)
            if (it.value()->isSelectedStyle()) out << it.key();
        return out;
    }
    // Starts a whiteboard share with `count` boards, ids 1 to count.
    void shareWith(int count) {
        bar->enterShare(true);
        for (int i = 1; i < count; ++i) tabs->addBtn()->click();
        EXPECT_EQ(tabs->tabs().size(), count);
    }
    void closeLocally(DWORD id) { tabs->tabs().value(id)->closeBtn()->click(); }
    void closeRemotely(DWORD id) {
        ASSERT_NE(container.board.callback, nullptr);
        container.board.callback(WB_EVENT_BOARD_CLOSED, id);
        QCoreApplication::processEvents();
    }
    std::vector<int> sent() const { return dataActives(container.sentTexts()); }

    QTemporaryDir dir;
    QDateTime now{QDate(2026, 12, 15), QTime(10, 30, 5)};
    BoardContainer container;
    MarkToolBar marks;
    std::unique_ptr<FloatingWindow> bar;
    TabWhiteBoardForm* tabs = nullptr;
};

class WhiteboardTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MeetingStator::getInstance()->reset();
        MeetingScreens::setScreensOverride({QRect(0, 0, 1920, 1080)}, 0);
        MeetingScreens::setOverride(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040));
        rig = std::make_unique<Rig>();
        tabs = rig->tabs;
    }
    void TearDown() override {
        rig.reset();
        MeetingScreens::setScreensOverride({}, 0);
        MeetingScreens::setOverride(QRect(), QRect());
        MeetingStator::getInstance()->reset();
    }

    VLManualClock clock;
    std::unique_ptr<Rig> rig;
    TabWhiteBoardForm* tabs = nullptr;
};

}  // namespace

// The first show makes one board titled with number 1 and maximises; a
// later share makes no board but brings the current one back.
TEST_F(WhiteboardTabsTest, TheFirstShowMakesOneBoardAndLaterSharesKeepIt) {
    rig->bar->enterShare(true);
    EXPECT_TRUE(tabs->isVisible());
    ASSERT_EQ(rig->ids(), QList<DWORD>({1}));
    EXPECT_EQ(tabs->tabs().value(1)->title(), title(1));
    EXPECT_EQ(tabs->tabs().value(1)->titleText(), title(1));
    EXPECT_EQ(tabs->tabs().value(1)->index(), 1);
    EXPECT_EQ(rig->selected(), QList<DWORD>({1}));
    EXPECT_EQ(tabs->geometry(), QRect(0, 0, 1920, 1040));
    EXPECT_TRUE(tabs->winTitleWidget()->maxButton()->isHidden());
    EXPECT_FALSE(tabs->winTitleWidget()->restoreButton()->isHidden());
    EXPECT_EQ(rig->container.board.callback, &TabWhiteBoardForm::onWhiteBoardEvent);

    rig->bar->hideAll();
    EXPECT_FALSE(tabs->isVisible());
    rig->container.board.log.clear();
    rig->bar->enterShare(true);
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_EQ(rig->ids(), QList<DWORD>({1}));
    EXPECT_EQ(rig->container.board.log, QStringList({"SetCurBoard 1"}));
}

// Which boards are left, which is current, whether the sharing ended and
// whether the add button shows, after local and remote closes.
TEST_F(WhiteboardTabsTest, ClosesLocalAndRemote) {
    struct Close {
        bool local;
        DWORD id;
    };
    struct Case {
        const char* name;
        int boards;
        DWORD select;  // 0: leave the newest selected
        std::vector<Close> closes;
        QList<DWORD> left;
        DWORD current;
        bool ended;
        bool addShown;
    };
    const Case cases[] = {
        {"closing the selected board selects the highest left", 3, 1, {{true, 1}}, {2, 3}, 3, false, true},
        {"closing another board selects the highest left too", 3, 1, {{true, 2}}, {1, 3}, 3, false, true},
        {"closing the last board ends the sharing", 1, 0, {{true, 1}}, {}, 1, true, true},
        {"another participant closing the last board does not", 1, 0, {{false, 1}}, {}, 1, false, true},
        {"five boards hide the add button", 5, 0, {}, {1, 2, 3, 4, 5}, 5, false, false},
        {"a remote close leaves it hidden", 5, 0, {{false, 3}}, {1, 2, 4, 5}, 5, false, false},
        {"a local close shows it again", 5, 0, {{false, 3}, {true, 1}}, {2, 4, 5}, 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.shareWith(c.boards);
        if (c.select) r.tabs->tabs().value(c.select)->titleBtn()->click();
        r.container.board.log.clear();
        for (const Close& close : c.closes) {
            if (close.local)
                r.closeLocally(close.id);
            else
                r.closeRemotely(close.id);
        }
        testsupport::FlushDeferredDeletes();
        EXPECT_EQ(r.ids(), c.left);
        EXPECT_EQ(r.tabs->currentBoardId(), c.current);
        EXPECT_EQ(r.tabs->findChildren<TabCellForm*>().size(), c.left.size());
        if (!c.left.isEmpty()) {
            EXPECT_EQ(r.selected(), QList<DWORD>({c.current}));
        }
        EXPECT_EQ(r.sent(), c.ended ? std::vector<int>({10, 0}) : std::vector<int>({10}));
        EXPECT_EQ(!r.tabs->addBtn()->isHidden(), c.addShown);
        // Only local closes reach the whiteboard.
        for (const Close& close : c.closes)
            EXPECT_EQ(r.container.board.log.contains(QStringLiteral("CloseBoard %1").arg(close.id)), close.local);
    }
}

// A board the whiteboard will not make yet adds no tab and uses no number.
TEST_F(WhiteboardTabsTest, ARefusedBoardAddsNothing) {
    rig->container.board.refuse = true;
    rig->bar->enterShare(true);
    tabs->addBtn()->click();
    EXPECT_TRUE(tabs->tabs().isEmpty());
    rig->container.board.refuse = false;
    tabs->addBtn()->click();
    ASSERT_EQ(rig->ids(), QList<DWORD>({1}));
    EXPECT_EQ(tabs->tabs().value(1)->title(), title(1));
    // No whiteboard at all: nothing either.
    rig->container.withBoard = false;
    tabs->addBtn()->click();
    EXPECT_EQ(rig->ids(), QList<DWORD>({1}));
}

// Numbers only grow: after 1 and 2, with 2 closed, the next is 3.
TEST_F(WhiteboardTabsTest, TabNumbersOnlyGrow) {
    rig->shareWith(2);
    rig->closeLocally(2);
    tabs->addBtn()->click();
    ASSERT_EQ(rig->ids(), QList<DWORD>({1, 3}));
    EXPECT_EQ(tabs->tabs().value(3)->title(), title(3));
}

TEST_F(WhiteboardTabsTest, AToolGivenTwiceIsAppliedOnce) {
    tabs->markTool_changed(WB_TOOL_PEN);  // no tab: only recorded
    EXPECT_EQ(tabs->currentTool(), WB_TOOL_PEN);
    EXPECT_TRUE(rig->container.board.log.filter(QStringLiteral("SetTool")).isEmpty());
    rig->shareWith(2);
    rig->container.board.log.clear();
    tabs->markTool_changed(WB_TOOL_HIGHLIGHTER);
    tabs->markTool_changed(WB_TOOL_HIGHLIGHTER);
    tabs->markTool_changed(WB_TOOL_PEN);
    EXPECT_EQ(rig->container.board.log, QStringList({"SetTool 1 8", "SetTool 2 8", "SetTool 1 7", "SetTool 2 7"}));
}

// Saves go to <data>/WB named after the tab's title; two in one second get
// two files; the tip says so and hides after two seconds; a failed save
// says it failed and keeps the last path.
TEST_F(WhiteboardTabsTest, SavesAreNamedAfterTheTabAndNeverShareAFile) {
    rig->shareWith(2);
    tabs->tabs().value(1)->titleBtn()->click();
    tabs->saveBtn()->click();
    const QString wb = QDir(rig->dir.path()).filePath(QStringLiteral("WB"));
    const QString first = QDir(wb).filePath(title(1) + QStringLiteral("_20261215103005.tiff"));
    EXPECT_EQ(tabs->savedPath(), first);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(rig->container.board.log.contains(QStringLiteral("SaveBoard 1 3")));
    QLabel* tip = tabs->tipLabel();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->text().contains(QStringLiteral("20261215103005")));
    EXPECT_TRUE(tip->text().contains(QStringLiteral("<a ")));

    tabs->saveBtn()->click();
    const QString second = QDir(wb).filePath(title(1) + QStringLiteral("_20261215103005_2.tiff"));
    EXPECT_EQ(tabs->savedPath(), second);
    EXPECT_TRUE(QFile::exists(second));
    clock.advance(TabWhiteBoardForm::kTipMs - 1);
    EXPECT_TRUE(tip->isVisible());
    clock.advance(1);
    EXPECT_FALSE(tip->isVisible());

    rig->container.board.saveWorks = false;
    tabs->saveBtn()->click();
    EXPECT_EQ(tabs->savedPath(), second);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(),
              CVLLanguageManager::getInstance()->text(QStringLiteral("VL90047"), QStringLiteral("白板保存失败。")));
    EXPECT_EQ(QDir(wb).entryList(QDir::Files).size(), 2);
}

// A current board without a tab (not opened here) is not saved.
TEST_F(WhiteboardTabsTest, ABoardWithoutATabIsNotSaved) {
    rig->shareWith(1);
    rig->container.board.current = 42;
    rig->container.board.log.clear();
    tabs->saveBtn()->click();
    EXPECT_TRUE(rig->container.board.log.isEmpty());
    EXPECT_FALSE(tabs->tipLabel()->isVisible());
}

TEST(WhiteboardSaveName, SeparatorsAndControlCharactersBecomeUnderscores) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Whiteboard1", "Whiteboard1"}, {"a/b", "a_b"},     {"a\\b", "a_b"}, {"../up", ".._up"},
        {"tab\tx\n", "tab_x_"},         {"白板2", "白板2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WhiteboardSave::fileNamePart(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Maximised the window cannot be dragged; restored it is 960 x 640 in the
// middle of the primary screen and can.
TEST_F(WhiteboardTabsTest, MaximiseAndRestore) {
    rig->shareWith(1);
    tabs->restoreBtnClicked();
    EXPECT_EQ(tabs->geometry(), QRect(480, 220, 960, 640));
    EXPECT_FALSE(tabs->winTitleWidget()->maxButton()->isHidden());
    EXPECT_TRUE(tabs->winTitleWidget()->restoreButton()->isHidden());
    tabs->maxBtnClicked();
    EXPECT_EQ(tabs->geometry(), QRect(0, 0, 1920, 1040));
}

// The window manager's close, and the exit button, end the sharing.
TEST_F(WhiteboardTabsTest, ClosingTheWindowEndsTheSharing) {
    rig->shareWith(2);
    tabs->close();
    EXPECT_EQ(rig->sent(), std::vector<int>({10, 0}));
    EXPECT_EQ(tabs->tabs().size(), 2);
}

// A press on a tab outside its buttons stays with the tab, so it never
// reaches the title row behind it, which would drag the window.
TEST_F(WhiteboardTabsTest, APressOnATabIsKeptFromTheTitleRow) {
    rig->shareWith(1);
    TabCellForm* tab = tabs->tabs().value(1);
    struct Seen : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress) ++presses;
            return false;
        }
    } seen;
    tabs->titleWidget()->installEventFilter(&seen);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tab, &press);
    EXPECT_EQ(seen.presses, 0);
    // An ordinary child of the row passes an unhandled press on to it.
    QWidget plain(tabs->titleWidget());
    QMouseEvent again(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&plain, &again);
    EXPECT_EQ(seen.presses, 1);
}

// On a real X display: the whiteboard window with three boards and the
// annotation toolbar over it, kept as a picture beside the test for a look.
TEST_F(WhiteboardTabsTest, RealWindowShowsTheBoardsAndTools) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a real X display";
    rig->shareWith(3);
    tabs->restoreBtnClicked();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tabs, 5000));
    rig->marks.move(tabs->x() + 300, tabs->y() + 60);
    rig->marks.showForTarget(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig->marks, 5000));
    QCoreApplication::processEvents();
    QImage picture = tabs->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    {
        QPainter painter(&picture);
        painter.drawImage(rig->marks.pos() - tabs->pos(), rig->marks.grab().toImage());
    }
    picture.save(QStringLiteral("wbtabs-xvfb.png"));
    // The selected tab is white, the others dark.
    const QImage row = tabs->grab(QRect(0, 0, tabs->width(), 30)).toImage();
    TabCellForm* newest = tabs->tabs().value(3);
    TabCellForm* older = tabs->tabs().value(1);
    EXPECT_EQ(QColor(row.pixel(newest->mapTo(tabs, QPoint(60, 25)))), QColor(Qt::white));
    EXPECT_EQ(QColor(row.pixel(older->mapTo(tabs, QPoint(60, 25)))), QColor(0x3F, 0x43, 0x4D));
}
