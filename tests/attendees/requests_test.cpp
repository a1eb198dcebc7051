// The host's request windows: presenter requests (radio rows, Agree/Refuse
// for the checked one) and knocks on the locked room (check rows, answered
// in ascending user id), as the room receives the answers.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "attendeefixture.h"
#include "attendees/attendeenames.h"
#include "attendees/joinrequestui.h"
#include "attendees/presentrequestui.h"
#include "widgets/meessageboxcell.h"

namespace {

// Every test starts as the host already in the room, because the knock window turns its rows away
// for anyone else. The tests then drive the windows as a user would, by checking rows and clicking
// buttons, and compare the lines from Sent(), which hands each sent line over once.
class RequestsTest : public AttendeeTest {
protected:
    void SetUp() override {
        AttendeeTest::SetUp();
        SetLocal(kHost);
        Add({kHost, u"Host", 3}, false);
    }
    // Picks the first visible box among the application's top-level widgets; a hidden one that
    // still exists is passed over. Returns null when no question is open, so callers assert on the
    // result before using it.
    static MeessageBoxCell* QuestionBox() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<MeessageBoxCell*>(w))
                if (box->isVisible()) return box;
        return nullptr;
    }
    // The text has to match exactly, and the first match is clicked. Without a match the failure
    // is recorded but the test goes on, so the checks after the call still run.
    static void Answer(MeessageBoxCell* box, const QString& text) {
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->text() == text) return b->click();
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    // The count is checked first because itemAt(-1) gives null, which would equal a null spacer
    // and let an empty layout pass.
    template <class Layout>
    static bool EndsWithSpacer(Layout* layout, QSpacerItem* spacer) {
        return layout->count() > 0 && layout->itemAt(layout->count() - 1) == spacer;
    }
};

TEST_F(RequestsTest, PresenterRequestsAreAnsweredForTheCheckedRowOnly) {
    Add({30, u"Cleo", 2, 1}, false);
    Add({20, u"Ann & Bo", 2, 1}, false);
    PresentRequestUI window;
    // State 1 opens a request. Users 30 and 20 each get a row, and the repeat for 20 must not add
    // a third.
    window.setUserDataState(30, 1);
    window.setUserDataState(20, 1);
    window.setUserDataState(20, 1);  // again: nothing new
    ASSERT_EQ(2, window.rows().size());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(EndsWithSpacer(window.listLayout(), window.spacer()));
    EXPECT_EQ(QStringLiteral("Ann && Bo"), window.rows().value(20)->text());  // no shortcut
    // 30 came first and is therefore already checked. Checking 20 has to take the mark away from
    // it, or the answer would go to the wrong user.
    window.rows().value(20)->setChecked(true);
    window.agreeButton()->click();
    EXPECT_EQ((std::vector<std::string>{"6509 UserID=20 DataState=2"}), Sent());
    // Only the answered row goes. The window stays up for 30, and agreeing is sent as DataState=2,
    // refusing as DataState=0.
    EXPECT_EQ((QList<DWORD>{30}), window.rows().keys());
    window.rows().value(30)->setChecked(true);
    window.refuseButton()->click();
    EXPECT_EQ((std::vector<std::string>{"6509 UserID=30 DataState=0"}), Sent());
    EXPECT_TRUE(window.rows().isEmpty());
    EXPECT_FALSE(window.isVisible());
}

// One click answers a lone request: a request arriving with no row checked
// comes checked, and when the checked row goes the first one left is.
TEST_F(RequestsTest, PresenterRequestsWaitWithOneRowChecked) {
    Add({30, u"Cleo", 2, 1}, false);
    Add({20, u"Ann", 2, 1}, false);
    Add({40, u"Dan", 2, 1}, false);
    PresentRequestUI window;
    window.setUserDataState(30, 1);
    EXPECT_TRUE(window.rows().value(30)->isChecked());
    window.agreeButton()->click();
    EXPECT_EQ((std::vector<std::string>{"6509 UserID=30 DataState=2"}), Sent());
    // 40 is added before the lower id 20, so the check below shows that arrival order, not id
    // order, decides who keeps the mark.
    window.setUserDataState(40, 1);
    window.setUserDataState(20, 1);
    EXPECT_TRUE(window.rows().value(40)->isChecked());  // the first to wait keeps it
    EXPECT_FALSE(window.rows().value(20)->isChecked());
    // State 0 from outside takes the row away without an answer: the next Sent() holds the refusal
    // of 20 and nothing for 40.
    window.setUserDataState(40, 0);  // withdrawn
    EXPECT_TRUE(window.rows().value(20)->isChecked());
    window.refuseButton()->click();
    EXPECT_EQ((std::vector<std::string>{"6509 UserID=20 DataState=0"}), Sent());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(RequestsTest, PresenterRequestsHideBehindTheAttendeePanelAndGoWithLeavers) {
    // Declared before the window, so it is destroyed after it and the pointer handed over below
    // stays valid for the window's whole life.
    QWidget panel;
    PresentRequestUI window;
    window.setAttendeePanel(&panel);
    panel.show();
    // While the panel shows, the request still gets its row but the window stays hidden.
    window.setUserDataState(20, 1);  // unknown user: a row with an empty name
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(QString(), window.rows().value(20)->text());
    panel.hide();
    // With the panel hidden the next request brings the window up, and it lists both 21 and the
    // earlier 20.
    window.setUserDataState(21, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(2, window.rows().size());
    RoomUserInfo leaver;
    leaver.UserID = 20;
    // Row 20 goes through the meeting's signal, with no state change for that user.
    emit meeting.userLeave(leaver);
    // State 2 ends the wait just as 0 does. It takes the last row, and the emptied window hides.
    window.setUserDataState(21, 2);
    EXPECT_TRUE(window.rows().isEmpty());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(RequestsTest, LongPresenterRequestNamesAreCutNotEmptied) {
    // 700 wide letters are more than a row shows, so the text must be shortened.
    const std::u16string name(700, u'W');
    Add({20, name, 2, 1}, false);
    PresentRequestUI window;
    window.setUserDataState(20, 1);
    const QString shown = window.rows().value(20)->text();
    // The expected text comes from the same helper and font, so the check doesn't depend on the
    // fonts of the test machine. Equality alone would also hold for two empty texts, hence the
    // check for the dots below; the tooltip keeps the full name.
    EXPECT_EQ(AttendeeNames::requestText(QString::fromStdU16String(name), AttendeeNames::rowFont()), shown);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("...")));
    EXPECT_EQ(QString::fromStdU16String(name), window.rows().value(20)->toolTip());
}

TEST_F(RequestsTest, KnocksAreAnsweredAscendingForCheckedRows) {
    JoinRequestUI window;
    // The ids arrive as 300, 100, 200, so the answers to 100 and 300 below can only be in
    // ascending order if the window orders them itself.
    EXPECT_TRUE(window.addKnockUser(300, u"Zed"));
    EXPECT_TRUE(window.addKnockUser(100, u"Amy"));
    EXPECT_TRUE(window.addKnockUser(200, u"Bo"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(EndsWithSpacer(window.listLayout(), window.spacer()));
    window.rows().value(300)->setChecked(true);
    window.rows().value(100)->setChecked(true);
    window.agreeButton()->click();
    EXPECT_EQ((std::vector<std::string>{"6504 UserID=100 Allow=1", "6504 UserID=300 Allow=1"}), Sent());
    EXPECT_EQ((QList<DWORD>{200}), window.rows().keys());
    // Refusing with no row checked sends nothing and leaves 200 listed, ready for the next step.
    window.refuseButton()->click();  // nothing checked
    EXPECT_TRUE(Sent().empty());
    window.rows().value(200)->setChecked(true);
    window.refuseButton()->click();
    EXPECT_EQ((std::vector<std::string>{"6504 UserID=200 Allow=0"}), Sent());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(RequestsTest, SelectAllFollowsTheRows) {
    JoinRequestUI window;
    window.addKnockUser(1, u"A");
    window.addKnockUser(2, u"B");
    window.selectAllBox()->click();
    EXPECT_TRUE(window.rows().value(1)->isChecked());
    EXPECT_TRUE(window.rows().value(2)->isChecked());
    EXPECT_TRUE(window.selectAllBox()->isChecked());
    window.addKnockUser(3, u"C");  // arrives unchecked, select-all stays
    EXPECT_TRUE(window.selectAllBox()->isChecked());
    // One unchecked row is enough to clear select-all, and clearing it this way leaves the other
    // rows as they are.
    window.rows().value(1)->setChecked(false);
    EXPECT_FALSE(window.selectAllBox()->isChecked());
    window.rows().value(1)->setChecked(true);
    // 3 has been unchecked since it arrived. With it all three rows are checked, and select-all
    // turns on without being clicked.
    window.rows().value(3)->setChecked(true);
    EXPECT_TRUE(window.selectAllBox()->isChecked());
    window.selectAllBox()->click();
    for (QCheckBox* box : window.rows()) EXPECT_FALSE(box->isChecked());
}

TEST_F(RequestsTest, RepeatedKnockUpdatesItsRowAndEndedKnocksGo) {
    JoinRequestUI window;
    window.addKnockUser(7, u"Old name");
    window.rows().value(7)->setChecked(true);
    // The same id again renames the existing row instead of adding another.
    window.addKnockUser(7, u"N & m");
    ASSERT_EQ(1, window.rows().size());
    // The two texts are escaped differently: the label doubles the ampersand so that Qt doesn't
    // make a shortcut of it, while the tooltip uses the HTML form.
    EXPECT_EQ(QStringLiteral("N && m"), window.rows().value(7)->text());
    EXPECT_EQ(QStringLiteral("N &amp; m"), window.rows().value(7)->toolTip());
    EXPECT_EQ(2, window.listLayout()->count());  // one box and the spacer
    window.removeKnockUser(8);                   // never listed
    EXPECT_TRUE(window.isVisible());
    window.removeKnockUser(7);
    EXPECT_TRUE(window.rows().isEmpty());
    EXPECT_FALSE(window.isVisible());
    // The only row was checked before it went. An empty list must not leave select-all set for the
    // next knock.
    EXPECT_FALSE(window.selectAllBox()->isChecked());
}

TEST_F(RequestsTest, KnocksReachTheHostOnly) {
    Add({20, u"Ann", 2}, false);
    // Makes a participant the local user; the false result then tells the caller that the knock
    // was not listed.
    SetLocal(20);
    JoinRequestUI window;
    EXPECT_FALSE(window.addKnockUser(7, u"Knocker"));
    EXPECT_TRUE(window.rows().isEmpty());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(RequestsTest, ClosingAsksAndYesRefusesEveryListedKnock) {
    JoinRequestUI window;
    window.addKnockUser(9, u"B");
    window.addKnockUser(4, u"A");
    // CloseWidget returns while the question is still open, which is what lets the test find the
    // box and answer it.
    window.CloseWidget();
    MeessageBoxCell* box = QuestionBox();
    ASSERT_NE(nullptr, box);
    // This button is "No": the rows stay, the window stays and nothing is sent.
    Answer(box, QStringLiteral("否"));
    EXPECT_EQ(2, window.rows().size());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(Sent().empty());
    window.CloseWidget();
    // Looked up again, since the first box has been answered and its pointer may no longer be
    // good.
    box = QuestionBox();
    ASSERT_NE(nullptr, box);
    Answer(box, QStringLiteral("是"));
    // "Yes" refuses both knocks though neither row was checked, again in ascending order: 4 before
    // 9.
    EXPECT_EQ((std::vector<std::string>{"6504 UserID=4 Allow=0", "6504 UserID=9 Allow=0"}), Sent());
    EXPECT_TRUE(window.rows().isEmpty());
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
