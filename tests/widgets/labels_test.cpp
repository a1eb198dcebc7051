// VLLabel and CClickLabel: clicks and the style state.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "widgets/cclicklabel.h"
#include "widgets/vllabel.h"
#include "widgetstyleprobe.h"

namespace {

enum class Step { Press, Release };
struct MouseStep {
    Step step;
    Qt::MouseButton button;
    QPoint pos;
};

void run(QWidget* w, const MouseStep& s) {
    if (s.step == Step::Press) {
        QTest::mousePress(w, s.button, Qt::NoModifier, s.pos);
    } else {
        QTest::mouseRelease(w, s.button, Qt::NoModifier, s.pos);
    }
}

}  // namespace

TEST(VLLabel, StartsCentredWithStateMinusOne) {
    VLLabel label;
    EXPECT_EQ(label.qssState(), -1);
    EXPECT_EQ(label.alignment(), Qt::AlignCenter);
    EXPECT_TRUE(label.testAttribute(Qt::WA_AlwaysShowToolTips));
}

// Clicks counted after each step: a left press and a release anywhere is one
// click; right-button clicks before and after it count nothing.
TEST(VLLabel, ClickedOnlyForACompletedLeftClick) {
    VLLabel label;
    label.resize(100, 30);
    label.show();
    QSignalSpy clicked(&label, &VLLabel::clicked);
    const struct {
        MouseStep step;
        int clicksAfter;
    } steps[] = {
        {{Step::Press, Qt::RightButton, {10, 10}}, 0},  {{Step::Release, Qt::RightButton, {10, 10}}, 0},
        {{Step::Press, Qt::LeftButton, {10, 10}}, 0},   {{Step::Release, Qt::LeftButton, {500, 500}}, 1},
        {{Step::Press, Qt::RightButton, {10, 10}}, 1},  {{Step::Release, Qt::RightButton, {10, 10}}, 1},
        {{Step::Release, Qt::LeftButton, {10, 10}}, 1},
    };
    int i = 0;
    for (const auto& s : steps) {
        run(&label, s.step);
        EXPECT_EQ(clicked.count(), s.clicksAfter) << "step " << i;
        ++i;
    }
}

TEST(VLLabel, SetQssStateRepolishesOnlyOnAChange) {
    PolishCountingStyle style;
    VLLabel label;
    label.setStyle(&style);
    QSignalSpy announced(&label, &VLLabel::qssStateChanged);
    style.reset();

    label.setQssState(2);
    EXPECT_EQ(label.qssState(), 2);
    EXPECT_EQ(style.unpolished, 1);
    EXPECT_EQ(style.polished, 1);

    label.setQssState(2);  // checked, unchanged
    EXPECT_TRUE(label.setProperty("qssState", 2));
    EXPECT_EQ(style.polished, 1);

    label.setQssState(2, false);  // unchecked: applied again
    EXPECT_EQ(style.polished, 2);
    EXPECT_EQ(announced.count(), 0);  // owners announce changes
}

// The reason for the state: a [qssState] selector takes effect at once.
TEST(VLLabel, StyleSheetSelectorFollowsTheState) {
    VLLabel label;
    label.setStyleSheet(QStringLiteral("VLLabel[qssState=\"1\"] { color: #ff0000; }"));
    label.ensurePolished();
    EXPECT_NE(label.palette().color(QPalette::WindowText), QColor(Qt::red));
    label.setQssState(1);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::red));
    label.setQssState(0);
    EXPECT_NE(label.palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST(CClickLabel, ClicksOnTheLeftPressBeforeRelease) {
    CClickLabel label;
    label.resize(100, 30);
    label.show();
    EXPECT_EQ(label.alignment(), Qt::AlignCenter);
    QSignalSpy clicked(&label, &CClickLabel::clicked);

    QTest::mousePress(&label, Qt::RightButton, Qt::NoModifier, {5, 5});
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseRelease(&label, Qt::RightButton, Qt::NoModifier, {5, 5});

    QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, {5, 5});
    EXPECT_EQ(clicked.count(), 1);  // before the release
    // Leaving before the release takes nothing back.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, {500, 5});
    EXPECT_EQ(clicked.count(), 1);
}

// Presses never reach QLabel: a selectable text is not selected by a drag.
TEST(CClickLabel, PressDoesNotSelectText) {
    CClickLabel label;
    label.setText(QStringLiteral("selectable text"));
    label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    label.resize(200, 30);
    label.show();
    QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, {2, 15});
    QTest::mouseMove(&label, {190, 15});
    QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, {190, 15});
    EXPECT_FALSE(label.hasSelectedText());
}
