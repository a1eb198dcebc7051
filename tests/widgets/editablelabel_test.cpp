// EditableLabel and EditableLabelWithButton: length limits, elision, when an
// edit is reported, refused texts.
#include "widgets/editablelabel.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "widgets/editablelabelwithbutton.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"

namespace {

// An active window holding an editable label set up as the device list does
// (display width 240, 24 bytes, blank refused) and a button to take the focus.
class EditableLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QHBoxLayout(&window);
        label = new EditableLabel(&window, true);
        label->resize(240, 30);
        label->setEditable(true, false);
        label->createLayout(true, true, true);
        label->setMaxDisplayWidth(240);
        label->setMaxLength(24, false);
        label->allowEmpty(false, QStringLiteral("Name required"));
        label->setLengthTips(QStringLiteral("Too long"));
        other = new QPushButton(QStringLiteral("other"), &window);
        layout->addWidget(label);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Opens the box and checks that it has the focus.
    QLineEdit* openEditor() {
        label->handSwitch(false);
        QLineEdit* edit = label->getLineEdit();
        EXPECT_TRUE(edit && edit->hasFocus());
        return edit;
    }

    QWidget window;
    EditableLabel* label = nullptr;
    QPushButton* other = nullptr;
};

QString repeat(const char* utf8, int n) { return QString::fromUtf8(utf8).repeated(n); }

}  // namespace

// Typing one character at a time, or pasting, past the limit.
TEST_F(EditableLabelTest, LengthLimitCutsAtTheCursor) {
    const struct {
        const char* name;
        bool countChars;
        int max;
        QString before;
        QString typed;  // inserted in one go (a paste) when `paste`
        bool paste;
        QString expected;
    } cases[] = {
        {"8 Chinese fit 24 bytes", false, 24, QString(), repeat("中", 8), false, repeat("中", 8)},
        {"a ninth is removed", false, 24, QString(), repeat("中", 9), false, repeat("中", 8)},
        {"24 characters when counting characters", true, 24, QString(), repeat("中", 25), false, repeat("中", 24)},
        {"paste at the end cut from its end", false, 24, QStringLiteral("ab"), repeat("x", 30), true,
         QStringLiteral("ab") + repeat("x", 22)},
        {"huge paste", false, 24, QString(), repeat("y", 200000), true, repeat("y", 24)},
        {"no half of a surrogate pair", false, 5, QStringLiteral("a"), repeat("😀", 2), true,
         QStringLiteral("a") + repeat("😀", 1)},
        {"no limit", false, -1, QString(), repeat("z", 100), true, repeat("z", 100)},
    };
    for (const auto& c : cases) {
        label->setMaxLength(c.max, c.countChars);
        label->setText(c.before);
        QLineEdit* edit = openEditor();
        ASSERT_NE(edit, nullptr);
        edit->end(false);
        if (c.paste) {
            edit->insert(c.typed);
        } else {
            for (const QChar ch : c.typed) edit->insert(QString(ch));
        }
        EXPECT_EQ(edit->text(), c.expected) << c.name;
        label->handSwitch(true);
    }
}

TEST_F(EditableLabelTest, CutShowsTheLengthTip) {
    QLineEdit* edit = openEditor();
    edit->insert(repeat("中", 9));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Too long"));
}

// Typed in the middle: the typed character goes, not the end.
TEST_F(EditableLabelTest, InsertInTheMiddleRemovesTheInsertedCharacter) {
    label->setMaxLength(3, true);
    label->setText(QStringLiteral("abc"));
    QLineEdit* edit = openEditor();
    edit->setCursorPosition(1);
    edit->insert(QStringLiteral("X"));
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
}

TEST_F(EditableLabelTest, LongTextShownElidedFullTextKept) {
    label->setMaxLength(-1, false);
    label->setMaxDisplayWidth(60);
    const QString full = QStringLiteral("Conference room on the fourth floor");
    label->setText(full);
    const QString shown = label->getLabelWidget()->text();
    EXPECT_NE(shown, full);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(label->text(), full);
    EXPECT_EQ(label->getLabelWidget()->toolTip(), full);
    EXPECT_EQ(label->editText(), full);
}

// An unchanged text is not reported, however it is shown; a changed one is
// reported once, with the full text, and the label returns.
TEST_F(EditableLabelTest, FocusOutReportsOnlyAChange) {
    label->setMaxLength(-1, false);
    label->setMaxDisplayWidth(60);
    const QString full = QStringLiteral("Conference room on the fourth floor");
    label->setText(full);
    QSignalSpy changed(label, &EditableLabel::textChanged);

    openEditor();
    other->setFocus();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(label->isEditing());

    QLineEdit* edit = openEditor();
    EXPECT_EQ(edit->text(), full);
    edit->setText(full + QStringLiteral(" east"));
    other->setFocus();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), full + QStringLiteral(" east"));
    EXPECT_FALSE(label->isEditing());
    EXPECT_FALSE(label->getLabelWidget()->isHidden());
    EXPECT_EQ(label->text(), full + QStringLiteral(" east"));
}

// A text cut back to the limit is still a change to report.
TEST_F(EditableLabelTest, TextCutToTheLimitIsReported) {
    label->setText(QStringLiteral("Room"));
    QSignalSpy changed(label, &EditableLabel::textChanged);
    QLineEdit* edit = openEditor();
    edit->end(false);
    edit->insert(repeat("x", 40));
    other->setFocus();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("Room") + repeat("x", 20));
}

// A blank name is refused: nothing reported (a device would be renamed ""),
// the previous text comes back and the empty tip shows.
TEST_F(EditableLabelTest, BlankTextRefusedAndRestored) {
    label->setText(QStringLiteral("Room A"));
    QSignalSpy changed(label, &EditableLabel::textChanged);
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        QLineEdit* edit = openEditor();
        edit->setText(blank);
        other->setFocus();
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(label->text(), QStringLiteral("Room A"));
        EXPECT_EQ(label->getLabelWidget()->text(), QStringLiteral("Room A"));
        EXPECT_FALSE(label->isEditing());
        // Shown once the focus has settled (a focus change hides tool tips).
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
        EXPECT_EQ(QToolTip::text(), QStringLiteral("Name required"));
        QToolTip::hideText();
    }
}

TEST_F(EditableLabelTest, BlankAllowedIsReported) {
    label->allowEmpty(true, QString());
    label->setText(QStringLiteral("Room A"));
    QSignalSpy changed(label, &EditableLabel::textChanged);
    openEditor()->clear();
    other->setFocus();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QString());
}

// Enter ends the edit: the change is reported before enterKeyPressed.
TEST_F(EditableLabelTest, EnterReportsThenAnnounces) {
    label->setText(QStringLiteral("Room A"));
    QStringList order;
    QObject::connect(label, &EditableLabel::textChanged, [&](const QString& t) { order << "changed:" + t; });
    QObject::connect(label, &EditableLabel::enterKeyPressed, [&] { order << QStringLiteral("enter"); });
    QLineEdit* edit = openEditor();
    edit->setText(QStringLiteral("Room B"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(order, QStringList({QStringLiteral("changed:Room B"), QStringLiteral("enter")}));
    EXPECT_FALSE(label->isEditing());
    EXPECT_EQ(label->text(), QStringLiteral("Room B"));

    order.clear();
    label->setEnterToFinish(false);
    edit = openEditor();
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_TRUE(order.isEmpty());
    EXPECT_TRUE(label->isEditing());
}

// A text the pattern refuses keeps the box open, at a focus out and at Enter.
TEST_F(EditableLabelTest, PatternMismatchKeepsTheBox) {
    label->setText(QStringLiteral("abc"));
    label->setTextRegex(QRegExp(QStringLiteral("[a-z]+")));
    QSignalSpy changed(label, &EditableLabel::textChanged);
    QSignalSpy entered(label, &EditableLabel::enterKeyPressed);
    QLineEdit* edit = openEditor();
    edit->setText(QStringLiteral("abc1"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(label->isEditing());
    EXPECT_EQ(entered.count(), 0);
    other->setFocus();
    EXPECT_TRUE(label->isEditing());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(label->text(), QStringLiteral("abc"));

    edit->setFocus();
    edit->setText(QStringLiteral("abcd"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(label->isEditing());
    EXPECT_EQ(entered.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("abcd"));
}

TEST_F(EditableLabelTest, SpacesOnlyOpenAnEmptyBox) {
    label->setText(QStringLiteral("   "));
    EXPECT_EQ(openEditor()->text(), QString());
}

TEST_F(EditableLabelTest, ClickOnTheLabelOpensTheBox) {
    label->setText(QStringLiteral("Room A"));
    EXPECT_FALSE(label->isEditing());
    QTest::mouseClick(label->getLabelWidget(), Qt::LeftButton);
    EXPECT_TRUE(label->isEditing());
    EXPECT_TRUE(label->getLabelWidget()->isHidden());
}

TEST(EditableLabel, ClickToEditOffIgnoresClicks) {
    QWidget window;
    auto* label = new EditableLabel(&window, true);
    label->resize(200, 30);
    label->createLayout(true, false, false);
    label->setText(QStringLiteral("Room A"));
    window.show();
    QTest::mouseClick(label->getLabelWidget(), Qt::LeftButton);
    EXPECT_FALSE(label->isEditing());
    EXPECT_EQ(label->getLabelWidget()->cursor().shape(), Qt::PointingHandCursor);
}

TEST(EditableLabel, NotEditableHasNoBox) {
    QWidget window;
    auto* label = new EditableLabel(&window, false);
    label->resize(200, 30);
    label->createLayout(true, true, true);
    label->setMaxDisplayWidth(40);
    label->setText(QStringLiteral("A long read-only device name"));
    window.show();
    EXPECT_EQ(label->getLineEdit(), nullptr);
    QTest::mouseClick(label->getLabelWidget(), Qt::LeftButton);
    label->handSwitch(false);
    EXPECT_FALSE(label->isEditing());
    EXPECT_EQ(label->editText(), label->getLabelWidget()->text());
    EXPECT_EQ(label->getLabelWidget()->cursor().shape(), Qt::ArrowCursor);
}

TEST(EditableLabel, MultiLineCountsToo) {
    QWidget window;
    auto* label = new EditableLabel(&window, true);
    label->resize(200, 60);
    label->createLayout(false, true, true);
    label->setMaxLength(6, false);
    label->handSwitch(false);
    EXPECT_TRUE(label->isEditing());
    EXPECT_EQ(label->getLineEdit(), nullptr);
    label->setText(QString::fromUtf8("中文字"));  // 9 bytes
    EXPECT_EQ(label->editText(), QString::fromUtf8("中文"));
}

// The button toggles between label and box; returning reports the text.
TEST(EditableLabelWithButton, ToggleReportsTheText) {
    EditableLabelWithButton w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* label = w.findChild<EditableLabel*>();
    auto* button = w.findChild<VLPushButton*>();
    ASSERT_TRUE(label && button);
    QSignalSpy modified(&w, &EditableLabelWithButton::sig_modify);

    button->click();
    EXPECT_TRUE(label->isEditing());
    EXPECT_EQ(button->qssState(), 1);
    label->getLineEdit()->setText(QStringLiteral("New title"));
    button->click();
    EXPECT_FALSE(label->isEditing());
    EXPECT_EQ(button->qssState(), 0);
    ASSERT_EQ(modified.count(), 1);
    EXPECT_EQ(modified.at(0).at(0).toString(), QStringLiteral("New title"));
}
