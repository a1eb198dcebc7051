// Both device dialogs in a real X window (run under xvfb-run): typed digits
// reach the check-code field without a click and Escape closes each dialog. Skipped offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "entry/r7checkui.h"
#include "entry/r7startmeetingui.h"
#include "r7testsupport.h"

using namespace r7test;

namespace {

class RealWindow : public R7Fixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
        R7Fixture::SetUp();
    }
};

TEST_F(RealWindow, CheckCodeDialogTakesDigitsAndEscape) {
    R7CheckUI ui;
    ui.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui));
    ui.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ui));
    // The field has the focus from the start: no click first.
    auto* edit = ui.findChild<QLineEdit*>("lineEdit");
    // Through the window, as the platform delivers keys to the active window.
    QWindow* window = ui.windowHandle();
    for (Qt::Key k : {Qt::Key_1, Qt::Key_2, Qt::Key_X, Qt::Key_3, Qt::Key_4}) QTest::keyClick(window, k);
    EXPECT_EQ(QStringLiteral("1234"), edit->text());
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(ui.isVisible());
}

TEST_F(RealWindow, ChooserTakesEscape) {
    R7StartMeetingUI ui;
    QSignalSpy cancelled(&ui, &R7StartMeetingUI::cancelMeeting);
    ui.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ui));
    QTest::keyClick(ui.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(ui.isVisible());
    EXPECT_EQ(1, cancelled.count());
}

}  // namespace
