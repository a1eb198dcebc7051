// The host's attendee menu: items by press height, texts per target, the
// requests each item sends, and the confirmation that keeps its target.
#include "attendees/presentcellmenu.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "attendeefixture.h"
#include "widgets/meessageboxcell.h"

namespace {

// The menu comes from instance() and is not deleted here, so TearDown closes it to keep an open
// popup from reaching into the next test.
class PresentCellMenuTest : public AttendeeTest {
protected:
    void SetUp() override {
        AttendeeTest::SetUp();
        SetLocal(kHost);
        Add({kHost, u"Host", 3}, false);
        menu = presentCellMenu::instance();
    }
    void TearDown() override {
        menu->hidePopup();
        AttendeeTest::TearDown();
    }
    void Open(DWORD target) {
        // The target goes in first, because it decides whether the popup opens at all and which
        // items and texts it has.
        menu->setTargetUser(target);
        menu->showPopup();
    }
    void PressAt(int y) {
        // Only the height varies, since the items are stacked and x plays no part in the choice.
        // The event is delivered at once, so callers can check the result on the next line.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, y), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
    }
    // The open question box, if any.
    static MeessageBoxCell* QuestionBox() {
        // The box is a window of its own, so it is looked up among the top-level widgets. A closed
        // box may still be listed there, which is why visibility counts too.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<MeessageBoxCell*>(w))
                if (box->isVisible()) return box;
        return nullptr;
    }
    presentCellMenu* menu = nullptr;
};

TEST(PresentCellMenuItems, ItemByPressHeight) {
    using M = presentCellMenu;
    // The two flags tell whether the optional presenter and refuse items are shown. Microphone and
    // kick are there in every case, so the height is split into two, three or four parts. A
    // boundary belongs to the upper item: with neither option 62 is the microphone and 63 the
    // kick. Past the height there is no item.
    struct Case {
        int y;
        bool presenter;
        bool refuse;
        M::Item item;
    };
    // Height 125: quarters end at 31, 62, 93, 125; thirds at 41, 83, 125.
    const Case cases[] = {
        {0, true, true, M::kPresenter},    {31, true, true, M::kPresenter},    {32, true, true, M::kMicrophone},
        {62, true, true, M::kMicrophone},  {63, true, true, M::kKick},         {93, true, true, M::kKick},
        {94, true, true, M::kRefuse},      {125, true, true, M::kRefuse},      {41, true, false, M::kPresenter},
        {42, true, false, M::kMicrophone}, {83, true, false, M::kMicrophone},  {84, true, false, M::kKick},
        {125, true, false, M::kKick},      {41, false, true, M::kMicrophone},  {42, false, true, M::kKick},
        {84, false, true, M::kRefuse},     {62, false, false, M::kMicrophone}, {63, false, false, M::kKick},
        {126, true, false, M::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.item, M::itemAt(c.y, 125, c.presenter, c.refuse))
            << "y " << c.y << " presenter " << c.presenter << " refuse " << c.refuse;
}

TEST_F(PresentCellMenuTest, OwnRowAndUnknownUsersShowNothing) {
    Open(kHost);
    EXPECT_FALSE(menu->isVisible());
    // No user with this id was added, so there is no record to build the items from.
    Open(4242);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(PresentCellMenuTest, TextsAndItemsPerTarget) {
    struct Case {
        Person p;
        const char* presenter;  // null: hidden
        const char* microphone;
        bool refuse;
    };
    // The phone has a presenter request pending and terminal type 4, which hides the presenter
    // item but leaves the refuse item in place.
    Person phone{24, u"Phone", 2, 1, 0};
    phone.terminalType = 4;
    const Case cases[] = {
        {{21, u"A", 2, 0, 0}, "设为主讲", "取消静音", false},
        {{22, u"B", 2, 1, 1}, "设为主讲", "Permit Speak", true},
        {{23, u"C", 2, 2, 2}, "取消主讲", "静音", false},
        {phone, nullptr, "取消静音", true},
    };
    for (const Case& c : cases) {
        Add(c.p, false);
        Open(c.p.id);
        ASSERT_TRUE(menu->isVisible());
        EXPECT_EQ(c.presenter == nullptr, menu->presenterItem()->isHidden());
        if (c.presenter) {
            EXPECT_EQ(QString::fromUtf8(c.presenter), menu->presenterItem()->text());
        }
        // The text names the action, not the state: audio 2 offers muting, 1 the permission to
        // speak and 0 unmuting.
        EXPECT_EQ(QString::fromUtf8(c.microphone), menu->microphoneItem()->text());
        EXPECT_EQ(c.refuse, !menu->refuseItem()->isHidden());
        menu->hidePopup();
    }
}

TEST_F(PresentCellMenuTest, ItemsSendTheirRequests) {
    Add({21, u"Open mic", 2, 0, 2}, false);
    Add({22, u"Asking", 2, 1, 1}, false);
    Add({23, u"Closed", 2, 0, 0}, false);
    struct Case {
        DWORD target;
        int y;
        std::vector<std::string> sent;
    };
    // The heights follow the visible items. Users 21 and 23 have no request pending, so their menu
    // is split in thirds and 60 is the microphone. User 22 has the refuse item as well, so
    // quarters apply: 50 is the microphone and 110 the refusal.
    const Case cases[] = {
        // Microphone: 2 -> 0, 1 -> 2 ("Permit Speak"), 0 -> 2.
        {21, 60, {"6509 UserID=21 Audio{ID=1 State=0}"}},
        {22, 50, {"6509 UserID=22 Audio{ID=1 State=2}"}},
        {23, 60, {"6509 UserID=23 Audio{ID=1 State=2}"}},
        // Kick, then the refuse item with both requests pending.
        {23, 100, {"6506 UserID=23"}},
        {22, 110, {"6509 UserID=22 Audio{ID=1 State=0}", "6509 UserID=22 DataState=0"}},
        // Presenter with nobody presenting: at once.
        {23, 10, {"6509 UserID=23 DataState=2"}},
    };
    for (const Case& c : cases) {
        // Sent() hands over the recorded requests and empties the record, so this call discards
        // whatever earlier steps left. The requests do not change the users' states, which is why
        // user 22 still has both pending when the refusal is tried.
        Sent();
        Open(c.target);
        PressAt(c.y);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(c.sent, Sent()) << "target " << c.target << " y " << c.y;
    }
    // A press outside the menu only closes it.
    Open(23);
    PressAt(500);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PresentCellMenuTest, GrantWhileAnotherPresentsAsksAndKeepsTheTargetAskedAbout) {
    Add({21, u"Presenter", 2, 2}, false);
    Add({22, u"First", 2}, false);
    Add({23, u"Second", 2}, false);
    Sent();
    Open(22);
    PressAt(10);
    // User 21 is presenting, so the grant waits for the answer and nothing may go out yet.
    EXPECT_TRUE(Sent().empty());
    MeessageBoxCell* box = QuestionBox();
    ASSERT_NE(nullptr, box);
    // The host opens the menu on another row meanwhile.
    Open(23);
    menu->hidePopup();
    // The buttons are told apart by their text alone, so this search depends on the box being in
    // Chinese.
    QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
    QPushButton* yes = nullptr;
    for (QPushButton* b : buttons)
        if (b->text() == QStringLiteral("是")) yes = b;
    ASSERT_NE(nullptr, yes);
    yes->click();
    // The menu now points at user 23, but the question was about 22. The box must use the target
    // it was opened with, or the wrong person would become presenter.
    EXPECT_EQ((std::vector<std::string>{"6509 UserID=22 DataState=2"}), Sent());
}

TEST_F(PresentCellMenuTest, GrantWhileTheHostPresentsDoesNotAsk) {
    // The host is the one presenting here, so no other participant loses the role and the grant
    // goes out without a question.
    Change(kHost, [](RoomUserInfo& r) { r.DataState = 2; });
    Add({22, u"First", 2}, false);
    Sent();
    Open(22);
    PressAt(10);
    EXPECT_EQ(nullptr, QuestionBox());
    EXPECT_EQ((std::vector<std::string>{"6509 UserID=22 DataState=2"}), Sent());
}

}  // namespace
