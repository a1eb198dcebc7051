// The address editor and the completion input, driven by typed keys, pastes
// and clicks (offscreen): the chips, the document and the list stay in step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QStandardItemModel>
#include <QTest>
#include <QTextCursor>

#include "database/meetingeetable.h"
#include "invite/emailinputter.h"
#include "invite/emailinputtextedit.h"
#include "invite/vlmeetingee.h"
#include "widgets/vltoast.h"

namespace {

// Every chip's text stands at its place in the document, in order.
void expectChipsMatchDocument(const EMailInputTextEdit& edit) {
    const QString doc = edit.toPlainText();
    int previousNext = 0;
    for (const auto& chip : edit.chips()) {
        EXPECT_GE(chip.start, previousNext);
        EXPECT_EQ(chip.end, chip.next - 1);
        EXPECT_EQ(doc.mid(chip.start, chip.next - chip.start), chip.text) << chip.address.toStdString();
        previousNext = chip.next;
    }
}

// One step: "t:" types the text, "k:" presses a named key, "p:" pastes.
void run(EMailInputTextEdit& edit, const QStringList& steps) {
    // The two-character prefix is cut off before the step is read. The prefixes for typing and
    // pasting are tested before the key names, so "t:Left" would type the word and not press the
    // key. A key name missing from the chain is passed over silently, so a new one needs its own
    // branch here.
    for (const QString& step : steps) {
        const QString arg = step.mid(2);
        if (step.startsWith("t:")) {
            QTest::keyClicks(&edit, arg);
        } else if (step.startsWith("p:")) {
            // The paste goes through the application's clipboard and the platform's paste
            // shortcut, as a user's would. The clipboard keeps the text afterwards.
            QApplication::clipboard()->setText(arg);
            QTest::keySequence(&edit, QKeySequence::Paste);
        } else if (arg == "Left") {
            QTest::keyClick(&edit, Qt::Key_Left);
        } else if (arg == "Right") {
            QTest::keyClick(&edit, Qt::Key_Right);
        } else if (arg == "Backspace") {
            QTest::keyClick(&edit, Qt::Key_Backspace);
        } else if (arg == "Return") {
            QTest::keyClick(&edit, Qt::Key_Return);
        } else if (arg == "Delete") {
            QTest::keyClick(&edit, Qt::Key_Delete);
        }
    }
}

// Each case starts from an empty editor, runs its steps and then compares the document, the
// addresses, the selection and the notices. In the arrow cases the first Left after three chips
// selects cid and the second selects bob, so Backspace then removes bob, while Right goes back to
// cid.
TEST(EmailChipEditorTest, KeysPastesAndChips) {
    const struct {
        const char* name;
        QStringList steps;
        QString document;
        QStringList addresses;
        // The text under the selection after the last step; empty when only a caret is left. A
        // selected chip includes its closing ";".
        QString selected;
        // How many notices this case adds, whether already visible or still waiting behind
        // another.
        int toasts;
    } cases[] = {
        {"a valid address and ;", {"t:ann@x.org;"}, "ann<ann@x.org>;", {"ann@x.org"}, "", 0},
        {"Return ends it too", {"t:ann@x.org", "k:Return"}, "ann<ann@x.org>;", {"ann@x.org"}, "", 0},
        {"upper case", {"t:ANN@X.ORG;"}, "ANN<ANN@X.ORG>;", {"ANN@X.ORG"}, "", 0},
        {"invalid text stays, no ;", {"t:ann@x;"}, "ann@x", {}, "", 0},
        {"one-letter domain end", {"t:ann@x.o;"}, "ann@x.o", {}, "", 0},
        {"a duplicate is dropped with a notice",
         {"t:ann@x.org;", "t:ann@x.org;"},
         "ann<ann@x.org>;",
         {"ann@x.org"},
         "",
         1},
        {"paste of a list",
         {"p:ann@x.org, bob@y.org\ncid@z.org  dan@w.org;"},
         "ann<ann@x.org>;bob<bob@y.org>;cid<cid@z.org>;dan<dan@w.org>;",
         {"ann@x.org", "bob@y.org", "cid@z.org", "dan@w.org"},
         "",
         0},
        {"paste with one invalid adds none", {"p:ann@x.org,bad,bob@y.org"}, "", {}, "", 0},
        {"backspace after a chip deletes it",
         {"t:ann@x.org;", "t:bob@y.org;", "k:Backspace"},
         "ann<ann@x.org>;",
         {"ann@x.org"},
         "",
         0},
        {"a middle chip deleted, the later one moves back",
         {"t:ann@x.org;", "t:bob@y.org;", "t:cid@z.org;", "k:Left", "k:Left", "k:Backspace"},
         "ann<ann@x.org>;cid<cid@z.org>;",
         {"ann@x.org", "cid@z.org"},
         "",
         0},
        {"Left, Left, Right walk the chips",
         {"t:ann@x.org;", "t:bob@y.org;", "t:cid@z.org;", "k:Left", "k:Left", "k:Right"},
         "ann<ann@x.org>;bob<bob@y.org>;cid<cid@z.org>;",
         {"ann@x.org", "bob@y.org", "cid@z.org"},
         "cid<cid@z.org>;",
         0},
        {"the first chip stays selected",
         {"t:ann@x.org;", "t:bob@y.org;", "k:Left", "k:Left", "k:Left"},
         "ann<ann@x.org>;bob<bob@y.org>;",
         {"ann@x.org", "bob@y.org"},
         "ann<ann@x.org>;",
         0},
        {"typing over a selected chip does nothing",
         {"t:ann@x.org;", "k:Left", "t:zz", "k:Delete"},
         "ann<ann@x.org>;",
         {"ann@x.org"},
         "ann<ann@x.org>;",
         0},
        {"pending text then a paste",
         {"t:ann@x.org;", "t:bo", "p:cid@z.org"},
         "ann<ann@x.org>;bocid<cid@z.org>;",
         {"ann@x.org", "cid@z.org"},
         "",
         0},
        {"backspace edits pending text",
         {"t:ann@x.orgg", "k:Backspace", "k:Return"},
         "ann<ann@x.org>;",
         {"ann@x.org"},
         "",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor for each case, so no chip or pending text carries over.
        EMailInputTextEdit edit;
        edit.resize(400, 80);
        edit.show();
        // A notice of an earlier editor at the same address may still stand.
        const int before = VLToast::getInstance()->visibleCount(&edit) + VLToast::getInstance()->waitingCount(&edit);
        run(edit, c.steps);
        EXPECT_EQ(edit.toPlainText(), c.document);
        EXPECT_EQ(edit.addresses(), c.addresses);
        EXPECT_EQ(edit.textCursor().selectedText(), c.selected);
        // The toast object is shared by the whole process, so only the difference from the count
        // taken before the steps belongs to this case.
        EXPECT_EQ(VLToast::getInstance()->visibleCount(&edit) + VLToast::getInstance()->waitingCount(&edit) - before,
                  c.toasts);
        expectChipsMatchDocument(edit);
    }
}

// Pending text is what follows the last chip and has not become a chip yet. A mouse click may
// select a chip, but it must not move the caret into the pending text.
TEST(EmailChipEditorTest, PendingTextIsReportedAndAClickInItKeepsTheCaret) {
    EMailInputTextEdit edit;
    edit.resize(400, 80);
    edit.show();
    QStringList reported;
    // Collects each report in order, so that the last one can be compared with the text pending at
    // that moment.
    QObject::connect(&edit, &EMailInputTextEdit::startTyping, [&](const QString& text) { reported << text; });
    QTest::keyClicks(&edit, "ann@x.org;");
    QTest::keyClicks(&edit, "bob");
    // The report carries the whole pending text, not just the last key, and leaves the finished
    // chip out.
    EXPECT_EQ(reported.last(), "bob");
    EXPECT_EQ(edit.pendingText(), "bob");
    // The chip takes 15 characters and "bob" three more, so the caret stands at 18.
    const int end = edit.textCursor().position();

    // A click on the "o" of the pending text.
    QTextCursor at = edit.textCursor();
    // Position 16 lies between "b" and "o". The cursor here is a copy, so moving it leaves the
    // editor's own caret where it was.
    at.setPosition(end - 2);
    const QRect rect = edit.cursorRect(at);
    // The caret rectangle sits on the border of two letters; one pixel to the right puts the click
    // on the "o". A plain text edit would now place its caret near 16, but this one must stay at
    // 18.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center() + QPoint(1, 0));
    EXPECT_EQ(edit.textCursor().position(), end);
    EXPECT_FALSE(edit.textCursor().hasSelection());

    // A click on the chip selects it whole.
    at.setPosition(3);
    // Position 3 is inside the chip, just before the "<", far from both of its ends.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, edit.cursorRect(at).center());
    EXPECT_EQ(edit.textCursor().selectedText(), "ann<ann@x.org>;");

    // Clearing the document keeps the chips listed until they are cleared.
    edit.clearText();
    EXPECT_EQ(edit.addresses(), QStringList({"ann@x.org"}));
    edit.clearAddresses();
    EXPECT_TRUE(edit.addresses().isEmpty());
}

// The completion input on a window of its own, with five known addresses to offer. The window is
// the input's parent and deletes it, so the pointer here owns nothing.
class EmailInputterTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window.resize(500, 300);
        m_inputter = new EmailInputter(&m_window);
        m_inputter->setGeometry(10, 10, 400, 60);
        // The names are picked for the filter: "ann" and "anna" share a beginning, while "b.c" and
        // "bxc" differ only in the dot, which shows whether a typed dot is taken literally.
        for (const char* a : {"ann@x.org", "anna@y.org", "bob@z.org", "b.c@w.org", "bxc@w.org"})
            m_model.appendRow(new QStandardItem(QString::fromLatin1(a)));
        m_inputter->setCompletionModel(&m_model);
        m_window.show();
        // Set only after the window is shown, since a widget can't take the keyboard focus while
        // it is hidden.
        m_inputter->editor()->setFocus();
    }
    EMailInputTextEdit* edit() { return m_inputter->editor(); }

    QWidget m_window;
    QStandardItemModel m_model;
    EmailInputter* m_inputter = nullptr;
};

// The height doesn't grow by a fixed step from the first row on, and it stops at 220, so 9 and 20
// rows give the same value.
TEST_F(EmailInputterTest, PopupHeightsFollowTheMatches) {
    EXPECT_EQ(EmailInputter::popupHeight(1), 27);
    EXPECT_EQ(EmailInputter::popupHeight(2), 66);
    EXPECT_EQ(EmailInputter::popupHeight(9), 220);
    EXPECT_EQ(EmailInputter::popupHeight(20), 220);

    const struct {
        // "AN" finds the same two rows as "an", so case is ignored. "b." finds only "b.c" and "("
        // finds nothing, so the text is matched as plain characters and not as a pattern.
        const char* typed;
        int rows;  // 0: hidden
    } cases[] = {
        {"bo", 1}, {"an", 2}, {"AN", 2}, {"b.", 1}, {"(", 0}, {"zz", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Without this the texts would run together, "bo" and then "boan", and match nothing.
        edit()->clear();
        QTest::keyClicks(edit(), c.typed);
        EXPECT_EQ(m_inputter->popup()->isVisible(), c.rows > 0);
        if (c.rows > 0) {
            // The list's own model holds just the matches; the model given to the input keeps all
            // five addresses.
            EXPECT_EQ(m_inputter->popup()->model()->rowCount(), c.rows);
            EXPECT_EQ(m_inputter->popup()->height(), EmailInputter::popupHeight(c.rows));
        }
    }
}

// The match for "an" gives two rows, ann and then anna. Down from no current row lands on anna,
// and Return turns that row into a chip in place of the typed letters.
TEST_F(EmailInputterTest, SpaceIgnoredAndReturnTakesTheCurrentRow) {
    QTest::keyClicks(edit(), "an");
    QTest::keyClick(edit(), Qt::Key_Space);
    EXPECT_EQ(m_inputter->text(), "an");
    QTest::keyClick(edit(), Qt::Key_Down);  // no current row: the second
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(m_inputter->addresses(), QStringList({"anna@y.org"}));
    EXPECT_EQ(m_inputter->text(), "anna<anna@y.org>;");
    // True although a chip is there: isEmpty() is about typed text that is not a chip yet.
    EXPECT_TRUE(m_inputter->isEmpty());

    // Up from no current row goes to the last; typed valid text gives way.
    QTest::keyClicks(edit(), "ann@x.org");
    QTest::keyClick(edit(), Qt::Key_Up);
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(m_inputter->addresses(), QStringList({"anna@y.org", "ann@x.org"}));
}

TEST_F(EmailInputterTest, AClickInTheWatchedWindowCommits) {
    QTest::keyClicks(edit(), "dan@v.org");
    EXPECT_FALSE(m_inputter->isEmpty());
    // The point lies to the right of and below the input, which covers 10 to 410 across and 10 to
    // 70 down, so the click reaches the window itself.
    QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, QPoint(450, 250));
    EXPECT_EQ(m_inputter->addresses(), QStringList({"dan@v.org"}));
    EXPECT_TRUE(m_inputter->isEmpty());
    QTest::keyClicks(edit(), "oops");
    // A commit can't make a chip of "oops", so the text stays and still counts as not yet taken.
    m_inputter->commitInput();
    EXPECT_FALSE(m_inputter->isEmpty());
}

TEST_F(EmailInputterTest, IsEmptyOnlyWhenEveryTypedTextIsAChip) {
    EXPECT_FALSE(m_inputter->isEmpty());  // nothing typed
    QTest::keyClicks(edit(), "ann@x.org;");
    EXPECT_TRUE(m_inputter->isEmpty());
    QTest::keyClicks(edit(), "x");
    EXPECT_FALSE(m_inputter->isEmpty());
}

// Reads the table anew on each call and compares exactly, so a difference in case would count as
// another address.
bool stored(const QString& address) {
    QList<MeetingeeInfo> known;
    MeetingeeTable::getInstance()->load(QString(), known, false);
    for (const MeetingeeInfo& info : known)
        if (info.meetingee == address) return true;
    return false;
}

// Nobody signed in: the addresses go under the empty account.
TEST(MeetingeeTest, SavedOnDemandOrWhenDestroyed) {
    {
        // Each input lives in a block of its own, so its destructor has run before the table is
        // read. The three addresses differ, so no block can be satisfied by another one's entry.
        VLMeetingee input;
        input.setSaveInvitees(true);
        QTest::keyClicks(input.editor(), "ondemand@x.org;");
        EXPECT_EQ(input.styleSheet().contains("email_listview"), true);
    }
    // With saving switched on and never off again, destroying the input writes nothing.
    EXPECT_FALSE(stored("ondemand@x.org"));
    {
        VLMeetingee input;
        input.setSaveInvitees(true);
        QTest::keyClicks(input.editor(), "sent@x.org;");
        EXPECT_TRUE(input.saveInvitees());
        input.reloadInvitees();  // nobody signed in: nothing to offer
        EXPECT_EQ(input.knownAddresses()->rowCount(), 0);
        // Switching off and on again between typing and destruction is what separates this block
        // from the first one, and here the address does end up in the table.
        input.setSaveInvitees(false);
        EXPECT_FALSE(input.saveInvitees());
        input.setSaveInvitees(true);
    }
    EXPECT_TRUE(stored("sent@x.org"));
    {
        // The switch is left at its default, and then the destructor stores the chip.
        VLMeetingee input;
        QTest::keyClicks(input.editor(), "kept@x.org;");
    }
    EXPECT_TRUE(stored("kept@x.org"));
}

}  // namespace
