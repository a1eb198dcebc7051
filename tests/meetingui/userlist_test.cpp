// The sharer's remote-control list: the other online participants, the
// holder checked and the release button shown; a new holder takes control
// from the old one first (0, then 2), the screen host's remote input is
// switched on when nobody had control, the holder's own button changes
// nothing, the release button gives it back; long names are cut at 100 px.
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include "meetinguifixture.h"
#include "panels/floatingwindow.h"
#include "shell/vlsignaler.h"
#include "tools/marktoolbar.h"
#include "tools/userlistui.h"
#include "widgets/vlsnapframe.h"

namespace {

constexpr DWORD kMe = 7;

// (receiver, state) of every control request sent, oldest first.
std::vector<std::pair<int, int>> controlRequests(const std::vector<std::string>& texts) {
    std::vector<std::pair<int, int>> out;
    const QRegularExpression dst(QStringLiteral("DstUserID val=\"(\\d+)\""));
    const QRegularExpression state(QStringLiteral("<state val=\"(\\d+)\""));
    for (const std::string& t : texts) {
        const QString s = QString::fromStdString(t);
        if (!s.contains(QLatin1String("6701"))) continue;
        out.emplace_back(dst.match(s).captured(1).toInt(), state.match(s).captured(1).toInt());
    }
    return out;
}

class UserListTest : public ::testing::Test {
protected:
    void SetUp() override {
        MeetingScreens::setScreensOverride({QRect(0, 0, 1920, 1080)}, 0);
        container.addUser(kMe, 3, 2, true);
        bar = std::make_unique<FloatingWindow>();
        bar->setDataContainer(&container);
        bar->setMarkToolBar(&marks);
        bar->initChildWidget(nullptr);
        list = bar->userList();
    }
    void TearDown() override {
        bar.reset();
        MeetingScreens::setScreensOverride({}, 0);
    }
    QRadioButton* button(DWORD id) const { return list->findChild<QRadioButton*>(QString::number(id)); }
    std::vector<std::pair<int, int>> sent() const { return controlRequests(container.sentTexts()); }

    MeetingContainer container;
    MarkToolBar marks;
    std::unique_ptr<FloatingWindow> bar;
    UserListUi* list = nullptr;
};

using Requests = std::vector<std::pair<int, int>>;

}  // namespace

// Alone, nothing opens; with others, one button each (offline ones left out).
TEST_F(UserListTest, ListsTheOtherOnlineParticipants) {
    list->showUserList();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(list->radioButtons().isEmpty());
    container.addUser(3, 2);
    container.addUser(4, 2);
    RoomUserInfo away = container.user(4);
    away.Offline = 1;
    container.modify(away);
    container.addUser(5, 2);
    list->showUserList();
    EXPECT_TRUE(list->isVisible());
    QStringList names;
    for (QRadioButton* b : list->radioButtons()) names << b->objectName();
    EXPECT_EQ(names, QStringList({"3", "5"}));
    EXPECT_TRUE(list->releaseBtn()->isHidden());
    // Opened again: the list is made anew, not added to.
    list->showUserList();
    EXPECT_EQ(list->radioButtons().size(), 2);
    EXPECT_EQ(list->findChildren<QRadioButton*>().size(), 2);
}

TEST_F(UserListTest, LongNamesAreCutAndShownWholeInTheTip) {
    RoomUserInfo u;
    u.UserID = 3;
    u.DisplayName = u"A participant whose display name is far too long for the list";
    container.users.AddUser(u);
    list->showUserList();
    QRadioButton* b = button(3);
    ASSERT_NE(b, nullptr);
    const QString full = QString::fromStdU16String(u.DisplayName);
    EXPECT_EQ(b->toolTip(), full);
    EXPECT_EQ(b->text(), b->fontMetrics().elidedText(full, Qt::ElideRight, 100));
    EXPECT_NE(b->text(), full);
    EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), 100);
}

// Giving control: EnableControl first when nobody had it and the screen host
// runs; to another holder: 0 to the old, then 2 to the new; the holder's own
// button changes nothing; release: 0 to the holder.
TEST_F(UserListTest, ControlPassesFromHolderToHolderAndBack) {
    container.addUser(3, 2);
    container.addUser(5, 2);
    bar->getSnapframe()->setScreenIndex(0);
    bar->enterShare(false);
    ASSERT_TRUE(bar->isScreenHostRunning());
    // (holder, state) of each announcement; the middle id is always 0.
    std::vector<std::pair<int, int>> released;
    QObject guard;
    QObject::connect(VLSignaler::getInstance(), &VLSignaler::sig_hostReleaseControl, &guard,
                     [&](DWORD holder, DWORD other, BYTE state) {
                         EXPECT_EQ(other, 0u);
                         released.emplace_back(int(holder), int(state));
                     });

    list->showUserList();
    button(3)->click();
    EXPECT_EQ(container.vncHost.control, std::vector<bool>({true}));
    EXPECT_EQ(sent(), Requests({{3, 2}}));
    EXPECT_EQ(list->controlUserId(), 3u);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(released, Requests({{3, 2}}));

    list->showUserList();
    EXPECT_TRUE(button(3)->isChecked());
    EXPECT_FALSE(list->releaseBtn()->isHidden());
    button(3)->click();  // the holder: nothing
    EXPECT_EQ(sent(), Requests({{3, 2}}));
    EXPECT_TRUE(list->isVisible());

    button(5)->click();
    EXPECT_EQ(sent(), Requests({{3, 2}, {3, 0}, {5, 2}}));
    EXPECT_EQ(container.vncHost.control.size(), 1u);  // not again
    EXPECT_EQ(list->controlUserId(), 5u);

    list->showUserList();
    list->releaseBtn()->click();
    EXPECT_EQ(sent(), Requests({{3, 2}, {3, 0}, {5, 2}, {5, 0}}));
    EXPECT_EQ(list->controlUserId(), 0u);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(released, Requests({{3, 2}, {5, 2}, {5, 0}}));
}

// The meeting window's reports: 2 sets the holder, 0 clears it, others
// change nothing.
TEST_F(UserListTest, StateReportsSetAndClearTheHolder) {
    const struct {
        BYTE state;
        DWORD holder;
        bool releaseShown;
    } steps[] = {{2, 9, true}, {1, 9, true}, {3, 9, true}, {0, 0, false}};
    for (const auto& s : steps) {
        emit VLSignaler::getInstance()->sig_shareContrl_state_change(9, s.state);
        EXPECT_EQ(list->controlUserId(), s.holder) << int(s.state);
        EXPECT_EQ(!list->releaseBtn()->isHidden(), s.releaseShown) << int(s.state);
    }
    emit VLSignaler::getInstance()->sig_shareContrl_state_change(9, 2);
    list->clearControlUser();
    EXPECT_EQ(list->controlUserId(), 0u);
    EXPECT_TRUE(sent().empty());
}

// The control button opens the list under itself and closes it again.
TEST_F(UserListTest, TheControlButtonTogglesTheList) {
    container.addUser(3, 2);
    bar->controlBtnClicked();
    EXPECT_TRUE(list->isVisible());
    bar->controlBtnClicked();
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(list->windowFlags().testFlag(Qt::BypassWindowManagerHint));
}
