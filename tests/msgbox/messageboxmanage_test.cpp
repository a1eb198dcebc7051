// The message-box queue offscreen: which box shows, how each answers, where
// it stands, and that every box answers at most once.
#include "widgets/messageboxmanage.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <memory>
#include <vector>

#include "msgboxtestkit.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

using namespace msgboxtest;

namespace {

// Drives the process-wide message-box queue through its public requests and real clicks and keys,
// and checks which box is on screen and what reply its callback got. A test builds a request,
// shows it, finds the box by its text, answers it, and compares the recorded answers. Replies
// arrive during the click itself, while an answered box is destroyed later, so tests read a box's
// state before calling Flush and count the remaining boxes after it. The parameterised table
// covers the ways of answering; the tests after it cover layout, wrapping, placement and language.
struct Answer {
    QString text;
    int reply;
    bool operator==(const Answer& o) const { return text == o.text && reply == o.reply; }
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints "five=0"
// rather than raw bytes. It has to stay in the same namespace as Answer.
void PrintTo(const Answer& a, std::ostream* os) { *os << a.text.toStdString() << "=" << a.reply; }

class MessageBoxTest : public ::testing::Test {
protected:
    // The manager is a singleton, so a box left open here would still be queued in the next test.
    // Closing runs no callback, which matters because the callbacks point to this fixture, soon to
    // be destroyed. Flush then lets the closed boxes be deleted before the count.
    void TearDown() override {
        MessageboxManage::getInstance()->closeAll();
        Flush();
        EXPECT_TRUE(Boxes().isEmpty());
    }

    // A request whose callback records the answer under the box's text.
    MessageBoxInfo request(int id, const QString& text, int focus = 1) {
        MessageBoxInfo info;
        info.id = id;
        info.text = text;
        info.title = QStringLiteral("Velmora");
        info.focusButton = focus;
        // The text is captured by value, since the callback runs long after the caller's string
        // may be gone. The reply is stored as an int: 0 for yes, 1 for no, exit or Escape.
        info.callback = [this, text](MessageBoxReply r) { answers.push_back({text, r}); };
        return info;
    }

    // Gives null both when no box shows and when another box shows, so one null check proves that
    // the expected box has the screen.
    static MeessageBoxCell* ShownWith(const QString& text) {
        MeessageBoxCell* box = Shown();
        return box && box->text() == text ? box : nullptr;
    }

    MessageboxManage* manager = MessageboxManage::getInstance();
    std::vector<Answer> answers;
};

// A request with a lower id hides the box on screen instead of replacing it. With 5 shown, 1 takes
// over; once 1 is answered, 5 returns and can still be answered.
TEST_F(MessageBoxTest, ALowerIdTakesThePlaceAndTheHiddenBoxComesBack) {
    manager->showInformation(request(5, "five"));
    ASSERT_NE(nullptr, ShownWith("five"));
    MeessageBoxCell* five = Shown();
    manager->showInformation(request(1, "one"));
    MeessageBoxCell* one = ShownWith("one");
    ASSERT_NE(nullptr, one);
    EXPECT_FALSE(five->isVisible());
    EXPECT_TRUE(one->isModal());

    one->yesButton()->click();
    EXPECT_EQ((std::vector<Answer>{{"one", 0}}), answers);
    Flush();
    // The same pointer comes back: the waiting box was kept alive and hidden, not built again.
    EXPECT_EQ(five, ShownWith("five"));
    five->yesButton()->click();
    Flush();
    EXPECT_EQ((std::vector<Answer>{{"one", 0}, {"five", 0}}), answers);
    EXPECT_TRUE(Boxes().isEmpty());
}

// The id alone decides precedence, so an equal id must not displace the box already shown. Three
// requests with id 2 are answered as first, second, third.
TEST_F(MessageBoxTest, EqualIdsKeepTheirOrderOfArrival) {
    manager->showQuestion(request(2, "first"));
    manager->showQuestion(request(2, "second"));
    manager->showQuestion(request(2, "third"));
    for (const char* text : {"first", "second", "third"}) {
        MeessageBoxCell* box = ShownWith(text);
        ASSERT_NE(nullptr, box) << text;
        box->noButton()->click();
        Flush();
    }
    EXPECT_EQ((std::vector<Answer>{{"first", 1}, {"second", 1}, {"third", 1}}), answers);
}

TEST_F(MessageBoxTest, CloseAllRunsNoCallbackAndEmptiesTheQueue) {
    manager->showQuestion(request(4, "a"));
    manager->showInformation(request(1, "b"));
    manager->showQuestion(request(5, "c"));
    // Waiting requests already own a box, so three exist although only "b", with the lowest id, is
    // visible.
    ASSERT_EQ(3, Boxes().size());
    manager->closeAll();
    // The boxes leave the screen within closeAll, but they are gone from the box list only after
    // the flush.
    EXPECT_TRUE(VisibleBoxes().isEmpty());
    Flush();
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_TRUE(answers.empty());
    // The queue is empty: a new request shows at once.
    manager->showInformation(request(9, "after"));
    EXPECT_NE(nullptr, ShownWith("after"));
}

// The reply handlers of the kick notices close every other box from inside
// the answer: nothing else answers and no box comes back on screen.
TEST_F(MessageBoxTest, CloseAllFromAReplyLeavesNothingShown) {
    MessageBoxInfo kick = request(1, "kicked");
    // Replaces the recording callback from request with one that re-enters the manager while it is
    // still handling the click, so the queue has to tolerate being emptied in the middle of an
    // answer.
    kick.callback = [this](MessageBoxReply r) {
        answers.push_back({"kicked", r});
        MessageboxManage::getInstance()->closeAll();
    };
    manager->showInformation(kick);
    manager->showQuestion(request(2, "upload failed"));
    manager->showQuestion(request(5, "save?"));
    ShownWith("kicked")->yesButton()->click();
    EXPECT_TRUE(VisibleBoxes().isEmpty());
    Flush();
    // Checked again after the flush, because a waiting box could also be brought back by a pending
    // event and not just during the click.
    EXPECT_TRUE(VisibleBoxes().isEmpty());
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_EQ((std::vector<Answer>{{"kicked", 0}}), answers);
}

// A box that asks the next question from its reply: the answered box stays
// off screen, the new one shows.
TEST_F(MessageBoxTest, ARequestFromAReplyShowsWithoutTheAnsweredBox) {
    MessageBoxInfo first = request(1, "first");
    first.callback = [this](MessageBoxReply r) {
        answers.push_back({"first", r});
        // The new id 4 ranks behind the answered box's id 1. If the answered box still counted as
        // queued at this point, it would win and the second question would stay hidden.
        manager->showQuestion(request(4, "second"));
    };
    manager->showQuestion(first);
    MeessageBoxCell* box = ShownWith("first");
    box->noButton()->click();
    // Must come before Flush, which may delete the box this pointer refers to.
    EXPECT_FALSE(box->isVisible());
    EXPECT_NE(nullptr, ShownWith("second"));
    Flush();
    EXPECT_NE(nullptr, ShownWith("second"));
}

enum class Kind { Information, Question };
// Enter and Return are separate Qt keys (keypad and main), so each has its own entry. The last
// entry answers yes and then tries the other ways on the same box.
enum class Act { Yes, No, Exit, Escape, Enter, Return, YesThenEverything };

struct AnswerCase {
    const char* name;
    Kind kind;
    // Which button Enter and Return stand for: 0 is yes, 1 is no, and with 2 neither key answers.
    int focus;
    Act act;
    int reply;  // -1: no answer
};

class Answers : public MessageBoxTest, public ::testing::WithParamInterface<AnswerCase> {};

// Runs once per table row: shows one box, performs the act, then expects either a single reply and
// a closed box or, for -1, no reply and a box still open.
TEST_P(Answers, EachWayOfAnsweringGivesOneReply) {
    const AnswerCase c = GetParam();
    MessageBoxInfo info = request(3, "box", c.focus);
    if (c.kind == Kind::Information) {
        manager->showInformation(info);
    } else {
        manager->showQuestion(info);
    }
    MeessageBoxCell* box = ShownWith("box");
    ASSERT_NE(nullptr, box);
    switch (c.act) {
        case Act::Yes:
            QTest::mouseClick(box->yesButton(), Qt::LeftButton);
            break;
        case Act::No:
            QTest::mouseClick(box->noButton(), Qt::LeftButton);
            break;
        case Act::Exit:
            QTest::mouseClick(box->titleBar()->exitButton(), Qt::LeftButton);
            break;
        case Act::Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        // With focus 0 or 1 the first key already answers, so the second one checks that no
        // further reply is added. With focus 2 the box is still open, and the second key shows
        // that the yes button does not click itself.
        case Act::Enter:
            QTest::keyClick(box, Qt::Key_Enter);
            // Also when a button holds the focus: the box decides, not the button.
            QTest::keyClick(box->yesButton(), Qt::Key_Enter);
            break;
        case Act::Return:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case Act::YesThenEverything:
            box->yesButton()->click();
            box->noButton()->click();
            box->titleBar()->exitButton()->click();
            QTest::keyClick(box, Qt::Key_Escape);
            // click() does nothing on a disabled button, so the signal is also emitted directly.
            // That way a second answer has to be stopped by the box itself and not by the button's
            // state.
            emit box->yesButton()->clicked(false);
            break;
    }
    // Returning here leaves the box open on purpose; TearDown closes it without a reply.
    if (c.reply < 0) {
        EXPECT_TRUE(answers.empty());
        EXPECT_TRUE(box->isVisible());
        return;
    }
    EXPECT_EQ((std::vector<Answer>{{"box", c.reply}}), answers);
    EXPECT_FALSE(box->isVisible());
    Flush();
    EXPECT_TRUE(Boxes().isEmpty());
    // Counted again after the flush, since destroying the box must not produce a late second
    // reply.
    EXPECT_EQ(1u, answers.size());
}

// Each row's name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores. Escape and exit give 1 even on an information box, which shows no second button.
INSTANTIATE_TEST_SUITE_P(Table, Answers,
                         ::testing::Values(AnswerCase{"InfoYes", Kind::Information, 0, Act::Yes, 0},
                                           AnswerCase{"InfoEscape", Kind::Information, 0, Act::Escape, 1},
                                           AnswerCase{"InfoExit", Kind::Information, 0, Act::Exit, 1},
                                           AnswerCase{"InfoEnterFocusYes", Kind::Information, 0, Act::Enter, 0},
                                           AnswerCase{"QuestionYes", Kind::Question, 1, Act::Yes, 0},
                                           AnswerCase{"QuestionNo", Kind::Question, 0, Act::No, 1},
                                           AnswerCase{"QuestionExit", Kind::Question, 0, Act::Exit, 1},
                                           AnswerCase{"QuestionEscape", Kind::Question, 0, Act::Escape, 1},
                                           AnswerCase{"QuestionEnterFocusYes", Kind::Question, 0, Act::Enter, 0},
                                           AnswerCase{"QuestionEnterFocusNo", Kind::Question, 1, Act::Enter, 1},
                                           AnswerCase{"QuestionReturnFocusNo", Kind::Question, 1, Act::Return, 1},
                                           AnswerCase{"QuestionEnterFocusTwo", Kind::Question, 2, Act::Enter, -1},
                                           AnswerCase{"QuestionReturnFocusTwo", Kind::Question, 2, Act::Return, -1},
                                           AnswerCase{"InfoEnterFocusTwo", Kind::Information, 2, Act::Enter, -1},
                                           AnswerCase{"OnlyTheFirstAnswerCounts", Kind::Question, 1,
                                                      Act::YesThenEverything, 0}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// A request may carry a null callback. The answer then only closes the box, and nothing is
// invoked.
TEST_F(MessageBoxTest, ARequestWithoutCallbackClosesWhenAnswered) {
    MessageBoxInfo info = request(1, "silent");
    info.callback = nullptr;
    manager->showQuestion(info);
    ShownWith("silent")->yesButton()->click();
    Flush();
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(MessageBoxTest, FormNamesSizesAndOneButtonLayout) {
    MessageBoxInfo info = request(1, "info");
    info.iconType = 2;
    manager->showInformation(info);
    MeessageBoxCell* box = ShownWith("info");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(QStringLiteral("MessageBox"), box->objectName());
    EXPECT_EQ(QSize(360, 200), box->size());
    EXPECT_EQ(QSize(358, 40), box->titleBar()->size());
    EXPECT_EQ(QStringLiteral("titleWidget"), box->titleBar()->objectName());
    EXPECT_EQ(QSize(46, 46), box->iconLabel()->size());
    // The request's iconType is handed to the label as its style state, so 2 goes in and 2 comes
    // out.
    EXPECT_EQ(2, box->iconLabel()->qssState());
    EXPECT_EQ(QStringLiteral("MessageBox_tipsTextLabel"), box->textLabel()->objectName());
    EXPECT_EQ(QStringLiteral("left"), box->yesButton()->property("type").toString());
    EXPECT_EQ(QStringLiteral("right"), box->noButton()->property("type").toString());
    EXPECT_EQ(QStringLiteral("Velmora"), box->windowTitle());
    // This attribute is what makes a closed box delete itself; the checks for an empty box list
    // after Flush depend on it.
    EXPECT_TRUE(box->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    // One button, half as wide again, saying OK; only the logo and exit show.
    EXPECT_EQ(120, box->yesButton()->width());
    EXPECT_EQ(30, box->yesButton()->height());
    EXPECT_FALSE(box->noButton()->isVisible());
    // Compared through the language manager rather than with a fixed word, so the check holds
    // whichever language an earlier test left active.
    EXPECT_EQ(CVLLanguageManager::getInstance()->text("VL10372", QStringLiteral("确定")), box->yesButton()->text());
    EXPECT_TRUE(box->titleBar()->exitButton()->isVisible());
    // The request's title goes to the window title only; the label in the title bar stays hidden.
    EXPECT_FALSE(box->titleBar()->titleLabel()->isVisible());
    EXPECT_FALSE(box->titleBar()->minButton()->isVisible());
}

TEST_F(MessageBoxTest, CustomQuestionShowsTheCallersButtonTexts) {
    MessageBoxCustomInfo info;
    info.id = 2;
    info.text = QStringLiteral("Leave the meeting?");
    info.okText = QStringLiteral("Leave");
    info.cancelText = QStringLiteral("Stay");
    info.callback = [this](MessageBoxReply r) { answers.push_back({"custom", r}); };
    manager->showCustomQuestion(info);
    MeessageBoxCell* box = Shown();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(QStringLiteral("Leave"), box->yesButton()->text());
    EXPECT_EQ(QStringLiteral("Stay"), box->noButton()->text());
    EXPECT_TRUE(box->noButton()->isVisible());
    // The caller's texts change the labels, not the replies: exit still answers 1, the same as
    // "Stay".
    QTest::mouseClick(box->titleBar()->exitButton(), Qt::LeftButton);
    EXPECT_EQ((std::vector<Answer>{{"custom", 1}}), answers);
}

// A path wider than the box breaks inside itself instead of running off the
// box's edge, and the box grows to the lines it then needs; the user reads
// the text as it was given, and the words around it still break only
// between words.
TEST_F(MessageBoxTest, AWordWiderThanTheBoxWrapsInsideIt) {
    const QString text = QStringLiteral(
        "The calendar file was saved to "
        "/home/someone/Documents/Velmora/calendar/88000001-20261217T090000Z.ics, but no program could open it.");
    manager->showInformation(request(1, text));
    MeessageBoxCell* box = Shown();
    ASSERT_NE(nullptr, box);
    QLabel* label = box->textLabel();
    const QRect room = label->contentsRect();
    const QFontMetrics metrics = label->fontMetrics();
    // Guards the test itself: if this part of the path fitted into the label, the checks below
    // would pass without any wrapping inside a word.
    ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("/home/someone/Documents/Velmora/calendar/")), room.width());
    // Measures the label's text wrapped at the label's width, with 1000 as ample height. A piece
    // that cannot break would make the result wider than the room.
    const QRect used = metrics.boundingRect(QRect(0, 0, room.width(), 1000), Qt::TextWordWrap, label->text());
    EXPECT_LE(used.width(), room.width());
    EXPECT_LE(used.height(), room.height());
    // The extra break points are zero-width spaces (U+200B). Removing them must give back exactly
    // the caller's text, so nothing else was added or lost.
    EXPECT_EQ(text, QString(label->text()).remove(QChar(0x200B)));
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("The calendar file was saved to /")));
    EXPECT_TRUE(label->text().endsWith(QStringLiteral(", but no program could open it.")));
    // Grown to the text where needed, the box stays as wide as ever.
    EXPECT_EQ(360, box->width());
    // Only a lower bound, because the number of lines depends on the font in use.
    EXPECT_GE(box->height(), 200);
}

// Texts that can break where they are (words of a line, a Chinese sentence)
// are shown as they were given.
TEST_F(MessageBoxTest, TextsThatBreakByThemselvesAreShownAsGiven) {
    for (const QString& text :
         {QStringLiteral("The meeting has ended. Thank you for taking part, see you next time."),
          QString::fromUtf8("会议已经结束，感谢您的参与，欢迎下次再来参加我们的会议，祝您工作顺利，生活愉快。")}) {
        manager->showInformation(request(1, text));
        MeessageBoxCell* box = Shown();
        ASSERT_NE(nullptr, box);
        // Exact equality, so no zero-width space was inserted. Chinese text can break between
        // characters and needs none, although it contains no spaces.
        EXPECT_EQ(text, box->textLabel()->text());
        box->yesButton()->click();
        Flush();
    }
}

// A button's text longer than the form's button keeps a margin on both sides;
// a short one leaves the form's width.
TEST_F(MessageBoxTest, ButtonsGrowToTheirTexts) {
    MessageBoxCustomInfo info;
    info.id = 2;
    info.text = QStringLiteral("You were signed out.");
    info.okText = QStringLiteral("Sign in again");
    info.cancelText = QStringLiteral("Exit");
    manager->showCustomQuestion(info);
    MeessageBoxCell* box = Shown();
    ASSERT_NE(nullptr, box);
    VLPushButton* yes = box->yesButton();
    // The text's width plus 12 pixels on each side. The short "Exit" keeps the form's 80 pixels.
    EXPECT_GE(yes->width(), yes->fontMetrics().horizontalAdvance(yes->text()) + 2 * 12);
    EXPECT_EQ(80, box->noButton()->width());
    // The wider yes button must not push the no button over the box's right edge.
    EXPECT_LE(box->noButton()->geometry().right(), box->width());
}

// Server and dialog texts are shown as they are, never read as markup.
TEST_F(MessageBoxTest, TheTextIsPlainText) {
    const QString text = QStringLiteral("<b>Wrong</b> password &amp; <img src=x>");
    manager->showInformation(request(1, text));
    MeessageBoxCell* box = Shown();
    ASSERT_NE(nullptr, box);
    // With QLabel's default automatic format, text like this would be taken for rich text and lose
    // its tags.
    EXPECT_EQ(Qt::PlainText, box->textLabel()->textFormat());
    EXPECT_EQ(text, box->textLabel()->text());
    EXPECT_TRUE(box->textLabel()->wordWrap());
}

TEST_F(MessageBoxTest, CentredOverTheParent) {
    QWidget parent;
    parent.setWindowFlags(Qt::FramelessWindowHint);
    parent.setGeometry(100, 100, 800, 600);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // A window manager may place the window elsewhere, which would make the fixed coordinates
    // below meaningless, so the test stops here if the parent is not at its requested place.
    ASSERT_EQ(QPoint(100, 100), parent.mapToGlobal(QPoint(0, 0)));
    MessageBoxInfo info = request(1, "over parent");
    info.parent = &parent;
    manager->showQuestion(info);
    MeessageBoxCell* box = ShownWith("over parent");
    ASSERT_NE(nullptr, box);
    // QRect::center() halves in integers: (100 + 899) / 2 = 499 and (100 + 699) / 2 = 399. Less
    // half the box, 180 and 100, that gives 319 and 299.
    EXPECT_EQ(QPoint(319, 299), box->pos());
    EXPECT_EQ(nullptr, box->parentWidget()) << "the parent does not own the box";
}

TEST_F(MessageBoxTest, CentredOnThePositionOrTheScreen) {
    MessageBoxInfo at = request(1, "at");
    at.position = QPoint(500, 400);
    manager->showQuestion(at);
    MeessageBoxCell* box = ShownWith("at");
    ASSERT_NE(nullptr, box);
    // The position is where the box's centre goes, not its corner. For a 360 x 200 box the integer
    // centre is 359 / 2 = 179 and 199 / 2 = 99, so the corner lands at 321, 301.
    EXPECT_EQ(QPoint(500 - 179, 400 - 99), box->pos());
    box->yesButton()->click();
    Flush();

    manager->showQuestion(request(1, "screen"));
    box = ShownWith("screen");
    ASSERT_NE(nullptr, box);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // With neither parent nor position the box is centred on the primary screen. Only the screen's
    // size enters the sum, so the expectation assumes that the screen starts at 0, 0.
    EXPECT_EQ(QPoint(screen.width() / 2 - 180, screen.height() / 2 - 100), box->pos());
}

// The parent dies while its box waits behind another one: the box comes
// back in the middle of the screen.
TEST_F(MessageBoxTest, AParentGoneMeanwhileLeavesTheBoxOnTheScreen) {
    auto parent = std::make_unique<QWidget>();
    parent->setGeometry(0, 0, 300, 200);
    MessageBoxInfo waiting = request(5, "waiting");
    waiting.parent = parent.get();
    // Not a fallback for the lost parent: centred on 30, 30 the box would start at -149, -69,
    // whereas the test expects the middle of the screen.
    waiting.position = QPoint(30, 30);
    manager->showQuestion(waiting);
    manager->showQuestion(request(1, "first"));
    // Destroys the parent while its box is hidden behind "first", so placing the box again must
    // not use the old pointer.
    parent.reset();
    ShownWith("first")->yesButton()->click();
    Flush();
    MeessageBoxCell* box = ShownWith("waiting");
    ASSERT_NE(nullptr, box);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(QPoint(screen.width() / 2 - 180, screen.height() / 2 - 100), box->pos());
}

TEST_F(MessageBoxTest, ALanguageSwitchRelabelsAnOpenBox) {
    // Starts from the other language so that the switch to 1 below is a real change.
    SwitchLanguage(2);
    MessageBoxCustomInfo info;
    info.id = 1;
    info.text = QStringLiteral("kept");
    info.okText = QStringLiteral("Send");
    info.cancelText = QStringLiteral("Discard");
    manager->showCustomQuestion(info);
    MeessageBoxCell* box = Shown();
    ASSERT_NE(nullptr, box);
    SwitchLanguage(1);
    // A switch replaces even the caller's own "Send" and "Discard" with the language's standard
    // yes and no. The message text has no translation to look up and stays as given.
    EXPECT_EQ(QStringLiteral("Yes"), box->yesButton()->text());
    EXPECT_EQ(QStringLiteral("No"), box->noButton()->text());
    EXPECT_EQ(QStringLiteral("kept"), box->textLabel()->text());
    SwitchLanguage(2);
    EXPECT_EQ(QStringLiteral("是"), box->yesButton()->text());
    EXPECT_EQ(QStringLiteral("否"), box->noButton()->text());
}

}  // namespace
