// Under xvfb-run, with no window manager and with openbox: a message box
// asked for while another window of the program stays on top over the
// screen's middle (the meeting's audio window, which bypasses the window
// manager) comes above that window, so the X server hands the box the
// pointer and the keys meant for it.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "msgboxtestkit.h"
#include "support/eventwait.h"
#include "support/xtoplevel.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vlpushbutton.h"

namespace {

using msgboxtest::Shown;

using testsupport::TopLevelOf;
using testsupport::XServer;

// Drives real message boxes on a live X display and checks stacking, pointer and focus by asking
// the server over xcb, not Qt. The query helpers at the top turn server replies into plain
// answers, and a null reply becomes an empty or false result, so waiting callers simply poll
// again. The fixture puts up a cover widget and a raw X window, with or without a window manager,
// and takes them down afterwards. AnswersOverTheCover then opens a box three times, sends input
// through xdotool, and expects a Yes reply each time. Windows are compared by top-level window.
xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(XServer())).data->root; }

// The root's children, lowest first.
std::vector<xcb_window_t> Stack() {
    // Reply children are copied out before the free, because the pointer points into the reply's
    // own memory. A failed query yields an empty stack, which StacksAbove reads as "not above".
    std::vector<xcb_window_t> out;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(XServer(), xcb_query_tree(XServer(), Root()), nullptr);
    if (tree == nullptr) return out;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    out.assign(children, children + xcb_query_tree_children_length(tree));
    free(tree);
    return out;
}

// Both windows are first mapped to their top-level window, because a window manager may reparent a
// client into a frame and only the frame is then a child of the root. With a stack of {cover,
// other, box}, box over cover gives ia = 2 and ib = 0, so true. A window missing from the stack
// keeps -1 and makes the answer false, as does comparing a window with itself.
bool StacksAbove(xcb_window_t upper, xcb_window_t lower) {
    const std::vector<xcb_window_t> stack = Stack();
    const xcb_window_t a = TopLevelOf(upper);
    const xcb_window_t b = TopLevelOf(lower);
    int ia = -1, ib = -1;
    for (int i = 0; i < int(stack.size()); ++i) {
        if (stack[i] == a) ia = i;
        if (stack[i] == b) ib = i;
    }
    return ia >= 0 && ib >= 0 && ia > ib;
}

// The top-level window the pointer is over once moved to a point.
xcb_window_t TopLevelUnderPointerAt(const QPoint& at) {
    // With no source window and the root as destination, the coordinates are absolute screen
    // positions. The query that follows on the same connection is handled after the warp, so it
    // reports the new position.
    xcb_warp_pointer(XServer(), XCB_NONE, Root(), 0, 0, 0, 0, int16_t(at.x()), int16_t(at.y()));
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(XServer(), xcb_query_pointer(XServer(), Root()), nullptr);
    if (pointer == nullptr) return XCB_NONE;
    // The child is the root's direct child under the pointer, a frame where the window manager
    // reparents, so callers compare it with a TopLevelOf result and not with a winId. It is
    // XCB_NONE over the bare root.
    const xcb_window_t child = pointer->child;
    free(pointer);
    return child;
}

xcb_window_t FocusTopLevel() {
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(XServer(), xcb_get_input_focus(XServer()), nullptr);
    if (focus == nullptr) return XCB_NONE;
    const xcb_window_t window = focus->focus;
    free(focus);
    // The focus can be None or PointerRoot, which are special values and not windows, so they must
    // not be passed on to TopLevelOf.
    return window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT ? XCB_NONE : TopLevelOf(window);
}

// The 0 for only_if_exists makes the server create a missing atom, so XCB_NONE comes back only
// when the request itself fails.
xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(XServer(), xcb_intern_atom(XServer(), 0, uint16_t(strlen(name)), name), nullptr);
    if (atom == nullptr) return XCB_NONE;
    const xcb_atom_t out = atom->atom;
    free(atom);
    return out;
}

bool HasProperty(xcb_window_t window, const char* name) {
    xcb_get_property_reply_t* prop = xcb_get_property_reply(
        XServer(), xcb_get_property(XServer(), 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
    // The server answers a request for an absent property with type None, not with an error, so a
    // non-null reply alone proves nothing. One 32-bit unit is requested because only the presence
    // matters, not the value.
    const bool has = prop != nullptr && prop->type != XCB_NONE;
    free(prop);
    return has;
}

bool Viewable(xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(XServer(), xcb_get_window_attributes(XServer(), window), nullptr);
    // Viewable is stricter than mapped: each ancestor must be mapped too, so a client inside a
    // frame that is not yet mapped does not count.
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return viewable;
}

// EWMH window managers set this property on the root window. It is asked for afresh on each call,
// so the answer changes once one has started.
bool WindowManagerRuns() { return HasProperty(Root(), "_NET_SUPPORTING_WM_CHECK"); }

// Where the window manager has put a window for good: it has taken it over
// (WM_STATE), or it never will (no window manager, or a window that
// bypasses it).
bool Settled(xcb_window_t window) {
    if (!WindowManagerRuns()) return true;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(XServer(), xcb_get_window_attributes(XServer(), window), nullptr);
    const bool bypasses = attributes != nullptr && attributes->override_redirect;
    free(attributes);
    return bypasses || HasProperty(window, "WM_STATE");
}

void Xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    // A fatal assertion leaves only this helper, not its caller. That is why calls to it are
    // wrapped in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(p.waitForFinished(10000)) << args.join(QLatin1Char(' ')).toStdString();
}

class MessageBoxRealX : public ::testing::Test {
protected:
    void SetUp() override {
        // The platform is checked first, so XServer is not asked for a connection when Qt runs on
        // another platform such as offscreen.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a real X display";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
        ASSERT_EQ(0, xcb_connection_has_error(XServer()));
    }
    void TearDown() override {
        // Boxes are closed and their deferred deletions run while the cover and the window manager
        // still exist. GoogleTest also calls TearDown after a skipped SetUp, so each later step
        // copes with a window or process that was never created.
        MessageboxManage::getInstance()->closeAll();
        msgboxtest::Flush();
        m_cover.reset();
        if (m_other != XCB_NONE) {
            xcb_destroy_window(XServer(), m_other);
            // xcb buffers requests, and the flush sends the destroy now. The window is a bare X
            // resource that no Qt object owns.
            xcb_flush(XServer());
        }
        // The process must not outlive the test, or it would manage windows in a test that expects
        // none. It gets ten seconds to end by itself before it is killed.
        if (m_wm.state() != QProcess::NotRunning) {
            m_wm.terminate();
            if (!m_wm.waitForFinished(10000)) {
                m_wm.kill();
                m_wm.waitForFinished();
            }
        }
    }

    // A window like the meeting's audio window: on top, out of the window
    // manager's hands, over the middle of the screen, shown and raised; and
    // another program's window in a corner.
    void ShowWindows() {
        m_cover = std::make_unique<QWidget>(
            nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
        m_cover->setStyleSheet(QStringLiteral("background: #336699"));
        m_cover->resize(503, 524);
        // Subtracting the widget's own centre puts the two centres together. On a 1280x1024 screen
        // at the origin, (639, 511) minus (251, 261) places the cover at (388, 250).
        m_cover->move(QGuiApplication::primaryScreen()->geometry().center() - m_cover->rect().center());
        m_cover->show();
        m_cover->raise();
        m_cover->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_cover.get()));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(XServer())).data;
        m_other = xcb_generate_id(XServer());
        const uint32_t background = screen->white_pixel;
        xcb_create_window(XServer(), XCB_COPY_FROM_PARENT, m_other, screen->root, 20, 20, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
        // Placed where the user put it (USPosition), as a window manager keeps.
        const uint32_t hints[18] = {1 | 2, 20, 20, 200, 150};
        // WM_SIZE_HINTS is 18 fields of 32 bits; the flags 1 | 2 mark position and size as chosen
        // by the user, and the unset fields stay zero.
        xcb_change_property(XServer(), XCB_PROP_MODE_REPLACE, m_other, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                            32, 18, hints);
        xcb_map_window(XServer(), m_other);
        xcb_flush(XServer());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Settled(m_other) && Viewable(m_other); }, 10000));
        // The corner window must stay clear of the cover, because a later click at (120, 95), its
        // centre, has to land on it. A screen too small to keep them apart fails here.
        ASSERT_FALSE(QRect(20, 20, 200, 150).intersects(m_cover->geometry()));
    }

    void StartWindowManager(const QString& program) {
        if (QStandardPaths::findExecutable(program).isEmpty()) GTEST_SKIP() << "needs " << program.toStdString();
        m_wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_wm.start(program, QStringList());
        ASSERT_TRUE(m_wm.waitForStarted());
        // A started process may not manage windows yet. Waiting for the root property ensures that
        // Settled takes the window manager into account for windows shown afterwards.
        ASSERT_TRUE(testsupport::WaitUntil(WindowManagerRuns, 20000)) << "the window manager did not start";
    }

    std::unique_ptr<QWidget> m_cover;
    xcb_window_t m_other = XCB_NONE;
    QProcess m_wm;
};

// The box comes above the audio window and answers a click on its OK and
// Return, also after the user went to another program's window (which a
// window manager then gives the keys) and clicked the box again.
void AnswersOverTheCover(QWidget* cover, xcb_window_t other) {
    std::vector<int> replies;
    // Each round opens a fresh box, so an answer given by one kind of input cannot count for the
    // next.
    for (const char* how : {"click", "Return", "Return after a click elsewhere"}) {
        SCOPED_TRACE(how);
        MessageBoxInfo info;
        info.id = 2;
        info.title = QStringLiteral("Velmora");
        info.text = QStringLiteral("Bob declined your meeting invitation.");
        info.focusButton = 0;
        info.callback = [&replies](MessageBoxReply r) { replies.push_back(r); };
        // Remembers how many replies came earlier, so the wait below needs a new one: in the third
        // round before is 2 and the wait ends at 3.
        const size_t before = replies.size();
        MessageboxManage::getInstance()->showInformation(info);
        MeessageBoxCell* box = nullptr;
        ASSERT_TRUE(testsupport::WaitUntil([&] { return (box = Shown()) != nullptr && box->isVisible(); }, 10000));
        // Without full overlap the stacking and pointer checks would prove nothing, since a box
        // beside the cover could be clicked even when stacked below it.
        ASSERT_TRUE(cover->geometry().contains(box->geometry())) << "the box is meant to open over the cover";
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Settled(box->winId()); }, 10000));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return StacksAbove(box->winId(), cover->winId()); }, 10000))
            << "the box stays under the window on top";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        // Taken only after the box has settled, because being put into a frame changes its
        // top-level window and would leave an earlier value stale.
        const xcb_window_t boxTop = TopLevelOf(box->winId());
        if (QLatin1String(how) == QLatin1String("Return after a click elsewhere")) {
            ASSERT_EQ(TopLevelOf(other), TopLevelUnderPointerAt(QPoint(120, 95)));
            ASSERT_NO_FATAL_FAILURE(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
            // Only a window manager is expected to move the focus on this click; without one, this
            // raw window does not take the focus itself.
            if (WindowManagerRuns()) {
                ASSERT_TRUE(testsupport::WaitUntil([&] { return FocusTopLevel() == TopLevelOf(other); }, 10000))
                    << "the other program never had the keys";
            }
            ASSERT_TRUE(testsupport::WaitUntil([&] {
                return StacksAbove(box->winId(), other) && StacksAbove(box->winId(), cover->winId());
            })) << "the box went under a window clicked";
            // The click goes to the text label and not to a button, so it returns the user to the
            // box without answering it.
            const QPoint text = box->textLabel()->mapToGlobal(box->textLabel()->rect().center());
            ASSERT_EQ(boxTop, TopLevelUnderPointerAt(text));
            ASSERT_NO_FATAL_FAILURE(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        }
        if (QLatin1String(how) == QLatin1String("click")) {
            const QPoint ok = box->yesButton()->mapToGlobal(box->yesButton()->rect().center());
            ASSERT_EQ(boxTop, TopLevelUnderPointerAt(ok)) << "the pointer over OK is not on the box";
            ASSERT_NO_FATAL_FAILURE(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        } else {
            // Key events go to the focused window, so Return is sent only once the box's top-level
            // window holds the focus.
            ASSERT_TRUE(testsupport::WaitUntil([&] { return FocusTopLevel() == boxTop; }, 10000))
                << "the keys would not go to the box";
            ASSERT_NO_FATAL_FAILURE(Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        }
        ASSERT_TRUE(testsupport::WaitUntil([&] { return replies.size() > before; }, 10000)) << "the box had no answer";
        EXPECT_EQ(MessageBoxReplyYes, replies.back());
        // Deletes the answered box before the next round, so the following Shown call does not
        // have to tell it from the new one.
        msgboxtest::Flush();
    }
}

}  // namespace

TEST_F(MessageBoxRealX, BoxComesAboveAWindowOnTopWithoutAWindowManager) {
    ASSERT_NO_FATAL_FAILURE(ShowWindows());
    AnswersOverTheCover(m_cover.get(), m_other);
}

TEST_F(MessageBoxRealX, BoxComesAboveAWindowOnTopUnderOpenbox) {
    ASSERT_NO_FATAL_FAILURE(StartWindowManager(QStringLiteral("openbox")));
    // The window manager must already be running here, so that the corner window is mapped under
    // its control while the cover bypasses it.
    ASSERT_NO_FATAL_FAILURE(ShowWindows());
    AnswersOverTheCover(m_cover.get(), m_other);
}
