// The blocking message box: how each way of closing it answers, Enter
// following the default button, and its texts after a language switch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "../support/languagetext.h"
#include "meeting/vlmessagebox.h"
#include "widgets/vllabel.h"
#include "widgets/vlmessageboxform.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

namespace {

using testsupport::text;

using Answer = std::function<void(VLMessageBox*)>;

// Runs `answer` on the box once its modal loop runs; a box that is still
// open afterwards is closed with its yes button, so a wrong answer fails
// the test instead of hanging it.
// A plain functor that posts a copy of itself: no self-owning pointer, so
// nothing is left behind once it has answered.
struct AnswerLook {
    Answer answer;
    bool* stillOpen;
    void operator()() const {
        auto* box = qobject_cast<VLMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(1, *this);
            return;
        }
        answer(box);
        QApplication::processEvents();
        if (box->isVisible()) {
            if (stillOpen) *stillOpen = true;
            box->form()->yesBtn->click();
        }
    }
};

void answerNextBox(Answer answer, bool* stillOpen = nullptr) { QTimer::singleShot(0, AnswerLook{answer, stillOpen}); }

void key(VLMessageBox* box, Qt::Key k) { QTest::keyClick(box, k); }

}  // namespace

// A notice answers 0 whichever way it is closed, Enter with the no button
// as default included (it clicks the hidden no button).
TEST(MessageBox, NoticeAnswersZeroEveryWay) {
    struct Case {
        const char* name;
        int defaultButton;
        Answer answer;
    } cases[] = {
        {"yes button", 0, [](VLMessageBox* b) { b->form()->yesBtn->click(); }},
        {"exit button", 0, [](VLMessageBox* b) { b->form()->titleWidget->exitButton()->click(); }},
        {"escape", 0, [](VLMessageBox* b) { key(b, Qt::Key_Escape); }},
        {"enter on yes", 0, [](VLMessageBox* b) { key(b, Qt::Key_Return); }},
        {"enter on hidden no", 1, [](VLMessageBox* b) { key(b, Qt::Key_Enter); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool stillOpen = false;
        answerNextBox(c.answer, &stillOpen);
        EXPECT_EQ(VLMessageBox::exec(QStringLiteral("t"), QStringLiteral("message"), c.defaultButton), 0);
        EXPECT_FALSE(stillOpen);
    }
}

// The notice's look: one wide button with the caller's text or "OK", the
// message word-wrapped, the icon as the label's state, centred on the
// primary screen.
TEST(MessageBox, NoticeShowsOneWideButton) {
    for (const QString& buttonText : {QString(), QStringLiteral("Got it")}) {
        answerNextBox([buttonText](VLMessageBox* b) {
            EXPECT_TRUE(b->form()->noBtn->isHidden());
            EXPECT_EQ(b->form()->yesBtn->width(), 120);
            EXPECT_EQ(b->form()->yesBtn->text(), buttonText.isEmpty() ? text("VL10372", "确定") : buttonText);
            EXPECT_EQ(b->form()->tipsTextLabel->text(), QStringLiteral("long message"));
            EXPECT_TRUE(b->form()->tipsTextLabel->wordWrap());
            EXPECT_EQ(b->form()->tipsPictureLabel->qssState(), int(VLMessageBox::WORONG));
            EXPECT_EQ(b->form()->titleWidget->titleLabel()->text(), text("VL10522", "Velmora"));
            EXPECT_EQ(b->windowTitle(), QStringLiteral("the title"));
            const QRect screen = QApplication::primaryScreen()->geometry();
            EXPECT_EQ(b->pos(), QPoint(screen.width() / 2 - 180, screen.height() / 2 - 100));
            b->form()->yesBtn->click();
        });
        VLMessageBox::exec(QStringLiteral("the title"), QStringLiteral("long message"), 0, nullptr,
                           VLMessageBox::WORONG, buttonText);
    }
}

// A question answers 0 only for yes; no, Escape and the exit button answer 1;
// Enter takes the default button.
TEST(MessageBox, QuestionAnswersYesOnlyForYes) {
    struct Case {
        const char* name;
        int defaultButton;
        Answer answer;
        int expected;
    } cases[] = {
        {"yes button", 1, [](VLMessageBox* b) { b->form()->yesBtn->click(); }, 0},
        {"no button", 0, [](VLMessageBox* b) { b->form()->noBtn->click(); }, 1},
        {"exit button", 0, [](VLMessageBox* b) { b->form()->titleWidget->exitButton()->click(); }, 1},
        {"escape", 0, [](VLMessageBox* b) { key(b, Qt::Key_Escape); }, 1},
        {"enter on yes", 0, [](VLMessageBox* b) { key(b, Qt::Key_Return); }, 0},
        {"enter on no", 1, [](VLMessageBox* b) { key(b, Qt::Key_Enter); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool stillOpen = false;
        answerNextBox(
            [&c](VLMessageBox* b) {
                EXPECT_FALSE(b->form()->noBtn->isHidden());
                EXPECT_EQ(b->form()->yesBtn->text(), text("VL10286", "是"));
                EXPECT_EQ(b->form()->noBtn->text(), text("VL10178", "否"));
                c.answer(b);
            },
            &stillOpen);
        EXPECT_EQ(VLMessageBox::question(QStringLiteral("t"), QStringLiteral("sure?"), c.defaultButton), c.expected);
        EXPECT_FALSE(stillOpen);
    }
}

// With a default button other than 0 or 1, Enter is swallowed and the box
// stays open.
TEST(MessageBox, EnterWithoutDefaultDoesNothing) {
    bool stillOpen = false;
    answerNextBox([](VLMessageBox* b) { key(b, Qt::Key_Return); }, &stillOpen);
    EXPECT_EQ(VLMessageBox::question(QStringLiteral("t"), QStringLiteral("sure?"), 5), 0);
    EXPECT_TRUE(stillOpen);
}

// The default button takes the focus; a language switch sets the texts
// again, the yes button's back to "Yes" in a notice.
TEST(MessageBox, FocusAndLanguageSwitch) {
    VLMessageBox box;
    box.show();
    box.activateWindow();
    box.setDefaultButton(0);
    EXPECT_TRUE(box.form()->yesBtn->hasFocus() || QApplication::focusWidget() == nullptr);
    box.setDefaultButton(1);
    EXPECT_EQ(box.defaultButton(), 1);
    box.setText(QStringLiteral("kept"));
    box.form()->yesBtn->setText(QStringLiteral("Got it"));
    box.form()->tipsTextLabel->clear();
    box.onLanguageChanged();
    EXPECT_EQ(box.form()->yesBtn->text(), text("VL10286", "是"));
    EXPECT_EQ(box.form()->tipsTextLabel->text(), QStringLiteral("kept"));
    EXPECT_EQ(box.reply(), 1);
}
