// PushButtonWithTips, RegExpValidatorWithTips, VLElidedLineText, VLSlider and
// VLComboBox.
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <climits>

#include "widgets/pushbuttonwithtips.h"
#include "widgets/regexpvalidatorwithtips.h"
#include "widgets/vlcombobox.h"
#include "widgets/vlelidedlinetext.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vlslider.h"

TEST(PushButtonWithTips, FixedSize49By40WithBothChildren) {
    PushButtonWithTips w;
    EXPECT_EQ(w.size(), QSize(49, 40));
    EXPECT_EQ(w.minimumSize(), QSize(49, 40));
    EXPECT_EQ(w.maximumSize(), QSize(49, 40));
    // A layout reads the policy apart from the size limits, and equal limits do not set it, so
    // both are checked.
    EXPECT_EQ(w.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(w.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // Both children are asserted, not merely expected, because the lines below dereference them.
    ASSERT_NE(w.button(), nullptr);
    ASSERT_NE(w.tipsLabel(), nullptr);
    EXPECT_EQ(w.button()->parentWidget(), &w);
    EXPECT_EQ(w.tipsLabel()->parentWidget(), &w);
    EXPECT_EQ(w.button()->pos(), QPoint(0, 0));
    EXPECT_EQ(w.tipsLabel()->alignment(), Qt::AlignCenter);
    // With this attribute Qt shows the tooltip even while the window is inactive.
    EXPECT_TRUE(w.testAttribute(Qt::WA_AlwaysShowToolTips));
}

// The badge sits at the button's upper right, wholly inside the widget, and
// is wide enough for a three-digit count in the toolbar's 10 px badge font.
TEST(PushButtonWithTips, BadgeAtTheUpperRightInsideTheWidget) {
    PushButtonWithTips w;
    // The font is changed on a copy and set back on the label, before the geometry is read, so
    // that the width check further down measures the same 10 px font the badge uses.
    QFont badgeFont = w.tipsLabel()->font();
    badgeFont.setPixelSize(10);
    w.tipsLabel()->setFont(badgeFont);
    w.tipsLabel()->setText(QStringLiteral("128"));
    // Showing the widget comes before reading the geometry, and the last check needs it too:
    // isVisible() on a child stays false until its parent is shown.
    w.show();
    const QRect badge = w.tipsLabel()->geometry();
    EXPECT_TRUE(w.rect().contains(badge))
        << badge.x() << "," << badge.y() << " " << badge.width() << "x" << badge.height();
    // Badge and button are children of the same widget, so their geometries share one coordinate
    // system. Since y grows downwards, upper right means a larger centre x and a smaller centre y.
    EXPECT_GT(badge.center().x(), w.button()->geometry().center().x());
    EXPECT_LT(badge.center().y(), w.button()->geometry().center().y());
    EXPECT_GE(badge.width(), w.tipsLabel()->fontMetrics().horizontalAdvance(QStringLiteral("128")));
    EXPECT_TRUE(w.tipsLabel()->isVisible());
}

TEST(RegExpValidatorWithTips, RejectedInputShowsTheTipAcceptedHidesIt) {
    QLineEdit edit;
    // The line edit is the validator's parent: it owns and deletes the validator, and the tip
    // depends on it, as the test without a parent shows.
    auto* validator = new RegExpValidatorWithTips(QRegExp(QStringLiteral("[0-9]{0,4}")), &edit);
    validator->setTips(QStringLiteral("digits only"));
    edit.setValidator(validator);
    edit.show();

    // No further typing can turn "12a" into a match, so the result is Invalid and not
    // Intermediate. validate() takes text and cursor position by non-const reference, hence the
    // named variables; 3 is the position after the last character.
    QString input = QStringLiteral("12a");
    int pos = 3;
    EXPECT_EQ(validator->validate(input, pos), QValidator::Invalid);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("digits only"));

    input = QStringLiteral("12");
    pos = 2;
    EXPECT_EQ(validator->validate(input, pos), QValidator::Acceptable);
    // A tooltip may go away with a short delay after it is told to hide, so the test polls for up
    // to five seconds instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
}

TEST(RegExpValidatorWithTips, TypedRejectedCharacterIsRefused) {
    QLineEdit edit;
    auto* validator = new RegExpValidatorWithTips(QRegExp(QStringLiteral("[0-9]*")), &edit);
    validator->setTips(QStringLiteral("digits only"));
    edit.setValidator(validator);
    edit.show();
    // The keys go through the line edit, which asks the validator about each one: the text becomes
    // "1", stays "1" when x is refused, then becomes "12".
    QTest::keyClicks(&edit, QStringLiteral("1x2"));
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
}

// Without a line edit as parent a rejection shows nothing and still rejects.
TEST(RegExpValidatorWithTips, NoLineEditNoTip) {
    // The tooltip is shared by the whole application, so one left over from an earlier test would
    // spoil the final check. It is hidden and waited for first.
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
    RegExpValidatorWithTips validator(QRegExp(QStringLiteral("[0-9]*")));
    validator.setTips(QStringLiteral("digits only"));
    QString input = QStringLiteral("x");
    int pos = 1;
    EXPECT_EQ(validator.validate(input, pos), QValidator::Invalid);
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST(VLElidedLineText, ElidedUnlessFocused) {
    VLElidedLineText edit;
    const QString full = QStringLiteral("a conference room name far wider than one hundred and twenty pixels");
    // Precondition: the text must be wider than the default limit of 120 pixels, or nothing would
    // be elided and the checks below would mean nothing.
    ASSERT_GT(edit.fontMetrics().horizontalAdvance(full), 120);
    edit.setFullText(full);
    const QString elided = edit.text();
    EXPECT_NE(elided, full);
    // U+2026 is the single ellipsis character; finding it at the end shows that the text is cut on
    // the right.
    EXPECT_TRUE(elided.endsWith(QChar(0x2026)));
    EXPECT_LE(edit.fontMetrics().horizontalAdvance(elided), 120);

    // The focus events are sent by hand, so the outcome does not depend on the window system
    // giving focus to a widget that is never shown.
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&edit, &in);
    EXPECT_EQ(edit.text(), full);
    edit.setText(QStringLiteral("typed"));  // not kept
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(&edit, &out);
    // Focus-out rebuilds the display from the stored full text, so "typed" is lost. The next
    // focus-in shows the full text again, which proves the stored text was not overwritten.
    EXPECT_EQ(edit.text(), elided);
    QApplication::sendEvent(&edit, &in);
    EXPECT_EQ(edit.text(), full);
}

TEST(VLElidedLineText, MaxWidthAppliesToLaterTexts) {
    VLElidedLineText edit;
    const QString full = QStringLiteral("a conference room name far wider than one hundred and twenty pixels");
    // The limit is set before the text, because the test covers texts set afterwards. At 10000
    // pixels the text fits and stays whole even without focus.
    edit.setMaxWidth(10000);
    edit.setFullText(full);
    EXPECT_EQ(edit.text(), full);
}

// Press position to value, along the slider's orientation and sense.
TEST(VLSlider, ClickJumpsToThePosition) {
    // With the formula noted at the last row, x = 99 on 200 pixels gives (99 + 1) * 100 / 200 =
    // 50, and x = 0 gives 100 / 200, cut to 0. A vertical slider counts from the bottom, so y =
    // 100 is also 99 pixels from its start. For the full range the product over 200 is cut to
    // 2147483647, and adding INT_MIN gives -1.
    const struct {
        const char* name;
        Qt::Orientation orientation;
        bool inverted;
        QSize size;
        QPoint press;
        int minimum, maximum, expected;
    } cases[] = {
        {"middle", Qt::Horizontal, false, {200, 20}, {99, 10}, 0, 100, 50},
        {"left edge", Qt::Horizontal, false, {200, 20}, {0, 10}, 0, 100, 0},
        {"right edge", Qt::Horizontal, false, {200, 20}, {199, 10}, 0, 100, 100},
        {"offset range", Qt::Horizontal, false, {200, 20}, {99, 10}, -50, 50, 0},
        {"inverted", Qt::Horizontal, true, {200, 20}, {0, 10}, 0, 100, 100},
        {"vertical bottom", Qt::Vertical, false, {20, 200}, {10, 199}, 0, 100, 0},
        {"vertical top", Qt::Vertical, false, {20, 200}, {10, 0}, 0, 100, 100},
        {"vertical middle", Qt::Vertical, false, {20, 200}, {10, 100}, 0, 100, 50},
        // (99 + 1) * (2^32 - 1) / 200 overflows 32 bits.
        {"full int range", Qt::Horizontal, false, {200, 20}, {99, 10}, INT_MIN, INT_MAX, -1},
    };
    for (const auto& c : cases) {
        VLSlider slider;
        slider.setOrientation(c.orientation);
        slider.setInvertedAppearance(c.inverted);
        slider.setRange(c.minimum, c.maximum);
        // Starting at the minimum means that the rows expecting the minimum click without changing
        // the value. The click must still be reported there.
        slider.setValue(c.minimum);
        slider.resize(c.size);
        slider.show();
        QSignalSpy moved(&slider, &QSlider::sliderMoved);
        QSignalSpy byClick(&slider, &VLSlider::sliderMovedByClicked);
        QSignalSpy byWheel(&slider, &VLSlider::sliderMovedByWheel);
        // The spies are attached after the setup above, so they record what this press and release
        // cause and nothing earlier.
        QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, c.press);
        EXPECT_EQ(slider.value(), c.expected) << c.name;
        ASSERT_EQ(byClick.count(), 1) << c.name;
        EXPECT_EQ(byClick.at(0).at(0).toInt(), c.expected) << c.name;
        // sliderMoved may come more than once during a click, so the last report is the one
        // compared. sliderMovedByClicked must come exactly once.
        ASSERT_GE(moved.count(), 1) << c.name;
        EXPECT_EQ(moved.last().at(0).toInt(), c.expected) << c.name;
        EXPECT_EQ(byWheel.count(), 0) << c.name;
    }
}

TEST(VLSlider, NoLengthNoJump) {
    VLSlider slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(30);
    // The minimum is cleared so that the width can really become 0, which the assertion confirms.
    // The length divides in the position formula, so a slider without length has no value to jump
    // to and must not report a click.
    slider.setMinimumSize(0, 0);
    slider.resize(0, 20);
    ASSERT_EQ(slider.width(), 0);
    QSignalSpy byClick(&slider, &VLSlider::sliderMovedByClicked);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &release);
    EXPECT_EQ(byClick.count(), 0);
}

TEST(VLSlider, WheelAndKeysReportTheCurrentValue) {
    VLSlider slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.resize(200, 20);
    slider.show();
    QSignalSpy moved(&slider, &QSlider::sliderMoved);
    QSignalSpy byClick(&slider, &VLSlider::sliderMovedByClicked);
    QSignalSpy byWheel(&slider, &VLSlider::sliderMovedByWheel);

    // An angle delta of 120 is one notch of a common mouse wheel.
    QWheelEvent wheel(QPointF(100, 10), QPointF(100, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&slider, &wheel);
    ASSERT_EQ(byWheel.count(), 1);
    // How far one notch moves depends on settings outside the test, so it checks that the value
    // changed and that both signals carry the new value.
    EXPECT_NE(slider.value(), 50);
    EXPECT_EQ(byWheel.at(0).at(0).toInt(), slider.value());
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), slider.value());

    const int before = slider.value();
    // Left lowers the value by the default single step of 1. The key is reported through
    // sliderMoved alone; the click and wheel counts stay as they were.
    QTest::keyClick(&slider, Qt::Key_Left);
    EXPECT_EQ(slider.value(), before - 1);
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.at(1).at(0).toInt(), before - 1);
    EXPECT_EQ(byWheel.count(), 1);
    EXPECT_EQ(byClick.count(), 0);
}

namespace {
// A wheel turn delivered as from the window system (notify keeps the
// spontaneous mark that sendEvent clears), so an ignored event goes on to the
// parents.
void turnWheel(QWidget* w) {
    const QPoint local = w->rect().center();
    // The negative delta turns the wheel towards the user: a scroll area moves down and a combo
    // box goes to the next entry.
    QWheelEvent wheel(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(w, &wheel);
}
}  // namespace

TEST(VLComboBox, WheelOffNeitherSelectsNorScrolls) {
    QScrollArea area;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* combo = new VLComboBox;
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The middle entry is chosen so that a step in either direction would show.
    combo->setCurrentIndex(1);
    layout->addWidget(combo);
    layout->addStretch(1);
    content->setMinimumHeight(2000);
    area.setWidget(content);
    area.resize(200, 100);
    area.show();
    // Without a scroll range the bar would stay at 0 whatever happened to the wheel event, and the
    // check after the first turn would prove nothing.
    ASSERT_GT(area.verticalScrollBar()->maximum(), 0);

    // A disabled wheel must be swallowed, not ignored: an ignored event would travel on to the
    // scroll area and move the page under the combo box.
    combo->setWheelEnabled(false);
    turnWheel(combo);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);

    // A plain label passes the same wheel on: the area does scroll.
    auto* label = new QLabel(QStringLiteral("x"), content);
    // The label joins a parent that is already shown, so it has to be shown explicitly.
    label->show();
    turnWheel(label);
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
    area.verticalScrollBar()->setValue(0);

    combo->setWheelEnabled(true);
    turnWheel(combo);
    // With the wheel on again, the same downward turn selects the next entry, 1 to 2.
    EXPECT_EQ(combo->currentIndex(), 2);
}
