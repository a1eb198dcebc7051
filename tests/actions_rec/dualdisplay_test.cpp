// Dual-display control over the display stand-in: the Qt screens by default,
// or a table of devices that a test sets.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "actions/dualdisplayctl.h"

namespace {

// Builds one row of the display table. The size is passed apart from the rectangle because a
// detached display has an empty rectangle yet still reports a size, as DISPLAY2 does with
// 1280x1024.
DisplayDeviceEntry Device(const char16_t* name, DWORD flags, RECT rect, LONG w, LONG h) {
    DisplayDeviceEntry e;
    e.name = name;
    e.description = u"Test display";
    e.stateFlags = flags;
    e.rect = rect;
    e.width = w;
    e.height = h;
    return e;
}

const DWORD kAttached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
// Holds the attached bit as well as the primary bit, so a check for either one matches the primary
// display.
const DWORD kPrimary = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;

class DualDisplayTest : public ::testing::Test {
protected:
    // The device list and count are static and the table is shared, so both would leak into the
    // next test. Emptying the table brings back the Qt screens, which the first test counts on.
    void TearDown() override {
        CDualDisplayCtl::Release();
        display::SetDisplayTable({});
    }
    // Primary 1920x1080, a mirroring driver, and a 1280x1024 second display.
    void TwoDisplays(bool secondAttached) {
        display::SetDisplayTable({
            Device(u"\\\\.\\DISPLAY1", kPrimary, {0, 0, 1920, 1080}, 1920, 1080),
            Device(u"\\\\.\\MIRROR", DISPLAY_DEVICE_MIRRORING_DRIVER, {0, 0, 0, 0}, 0, 0),
            Device(u"\\\\.\\DISPLAY2", secondAttached ? kAttached : 0,
                   secondAttached ? RECT{1920, 0, 3200, 1024} : RECT{0, 0, 0, 0}, 1280, 1024),
        });
        // Init appends to the list, so it is emptied first. The table has to be in place before
        // Init, which reads the devices from it.
        CDualDisplayCtl::Release();
        CDualDisplayCtl::Init();
    }
};

}  // namespace

TEST_F(DualDisplayTest, TheOffscreenScreensAreListed) {
    CDualDisplayCtl::Init();
    ASSERT_EQ(static_cast<size_t>(QGuiApplication::screens().size()), CDualDisplayCtl::m_lsDisplayDev.size());
    EXPECT_TRUE(CDualDisplayCtl::m_lsDisplayDev[0].StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE);
    // A second Init without Release lists the devices twice.
    CDualDisplayCtl::Init();
    EXPECT_EQ(2u * QGuiApplication::screens().size(), CDualDisplayCtl::m_lsDisplayDev.size());
    // The count of real devices grows with the list: one screen gives 2 after the second Init.
    EXPECT_EQ(2u * QGuiApplication::screens().size(), CDualDisplayCtl::m_dwRealDevCount);

    // A window on the primary screen lies on its monitor.
    QWindow window;
    window.setGeometry(QRect(10, 10, 100, 100));
    RECT rect{};
    ASSERT_EQ(1, CDualDisplayCtl::GetDisplayRect(&window, &rect));
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(g.left(), rect.left);
    // QRect::right() is the last pixel inside, while a RECT ends one past it. A screen 800 wide at
    // 0 has right() 799 and rect.right 800.
    EXPECT_EQ(g.right() + 1, rect.right);
    EXPECT_EQ(0, CDualDisplayCtl::GetDisplayRect(&window, nullptr));
}

TEST_F(DualDisplayTest, OneDisplayAndAMirrorDriverCannotGoDual) {
    display::SetDisplayTable({
        Device(u"\\\\.\\DISPLAY1", kPrimary, {0, 0, 1920, 1080}, 1920, 1080),
        Device(u"\\\\.\\MIRROR", DISPLAY_DEVICE_MIRRORING_DRIVER, {0, 0, 0, 0}, 0, 0),
    });
    CDualDisplayCtl::Init();
    // The mirroring driver goes into the list but not into this count, so two rows give 1.
    EXPECT_EQ(1u, CDualDisplayCtl::m_dwRealDevCount);
    EXPECT_EQ(0, CDualDisplayCtl::IsSupportDualMode());
    EXPECT_EQ(0, CDualDisplayCtl::SetDualMode(1));
    // The refusal comes before any change is applied to the displays.
    EXPECT_EQ(0, display::AppliedChangeCount());
    // Nothing right of the primary screen: 0 and the rectangle untouched.
    RECT rect{1, 2, 3, 4};
    EXPECT_EQ(0, CDualDisplayCtl::GetDualDisplayRect(&rect));
    EXPECT_EQ(1, rect.left);
    EXPECT_EQ(4, rect.bottom);
}

TEST_F(DualDisplayTest, AttachAndDetachTheSecondDisplay) {
    TwoDisplays(false);
    // DISPLAY2 has no flags set here and still counts: a display need not be attached to make dual
    // mode possible.
    ASSERT_EQ(1, CDualDisplayCtl::IsSupportDualMode());
    ASSERT_EQ(1, CDualDisplayCtl::SetDualMode(1));
    EXPECT_EQ(1, display::AppliedChangeCount());
    RECT rect{};
    ASSERT_EQ(1, CDualDisplayCtl::GetDualDisplayRect(&rect));
    EXPECT_EQ(1920, rect.left);
    EXPECT_EQ(0, rect.top);
    // The attached display is placed at the primary's right edge with its own size: 1920 + 1280 =
    // 3200.
    EXPECT_EQ(3200, rect.right);
    EXPECT_EQ(1024, rect.bottom);

    // Attaching what is attached changes nothing.
    ASSERT_EQ(1, CDualDisplayCtl::SetDualMode(1));
    EXPECT_EQ(1, display::AppliedChangeCount());

    ASSERT_EQ(1, CDualDisplayCtl::SetDualMode(0));
    EXPECT_EQ(2, display::AppliedChangeCount());
    // Once detached, the display no longer lies right of the primary, so there is no rectangle to
    // give.
    EXPECT_EQ(0, CDualDisplayCtl::GetDualDisplayRect(&rect));
    EXPECT_EQ(0, CDualDisplayCtl::GetDualDisplayRect(nullptr));
}

TEST_F(DualDisplayTest, ReleaseForgetsTheDevices) {
    TwoDisplays(true);
    EXPECT_EQ(3u, CDualDisplayCtl::m_lsDisplayDev.size());
    CDualDisplayCtl::Release();
    EXPECT_TRUE(CDualDisplayCtl::m_lsDisplayDev.empty());
    // The answer comes from the collected list, not from the table, which still holds both
    // displays at this point.
    EXPECT_EQ(0, CDualDisplayCtl::IsSupportDualMode());
    EXPECT_EQ(0, CDualDisplayCtl::SetDualMode(0));
}
