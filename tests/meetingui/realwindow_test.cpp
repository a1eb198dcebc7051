// The meeting window and the message box in a real X window (run under
// xvfb-run): the window manager gives them the keyboard, and typed keys
// reach them. Skipped offscreen.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "meeting/meetingwindowflags.h"
#include "meeting/vlmessagebox.h"
#include "meetinguifixture.h"
#include "widgets/vlmessageboxform.h"
#include "widgets/vlpushbutton.h"

namespace {

bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

// No Windows-only flag keeps keys from the window or its detached pages.
TEST(MeetingWindowFlags, NoWindowsOnlyFlagsOffWindows) {
#ifndef Q_OS_WIN
    for (Qt::WindowFlags flags : {MeetingWindowFlags::detachedPage(), MeetingWindowFlags::floatingPanel()}) {
        EXPECT_NE(flags & Qt::WindowType_Mask, Qt::SubWindow);
        EXPECT_FALSE(flags.testFlag(Qt::BypassWindowManagerHint));
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    }
    VLMessageBox box;
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::BypassWindowManagerHint));
#endif
}

TEST_F(MeetingUiTest, RealWindowTakesTheKeyboard) {
    if (!onX()) GTEST_SKIP() << "needs an X display (xvfb-run)";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_NE(window->windowFlags() & Qt::WindowType_Mask, Qt::SubWindow);
}

// Enter typed into the shown box answers with its default button.
TEST(RealWindowMessageBox, EnterReachesTheBox) {
    if (!onX()) GTEST_SKIP() << "needs an X display (xvfb-run)";
    for (int defaultButton : {0, 1}) {
        SCOPED_TRACE(defaultButton);
        bool active = false;
        // A functor that posts a copy of itself: no self-owning pointer left behind.
        struct Look {
            bool* active;
            void operator()() const {
                auto* box = qobject_cast<VLMessageBox*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible()) {
                    QTimer::singleShot(5, *this);
                    return;
                }
                *active = QTest::qWaitForWindowActive(box);
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
                if (box->isVisible()) box->form()->noBtn->click();
            }
        };
        QTimer::singleShot(0, Look{&active});
        EXPECT_EQ(VLMessageBox::question(QStringLiteral("t"), QStringLiteral("sure?"), defaultButton), defaultButton);
        EXPECT_TRUE(active);
    }
}
