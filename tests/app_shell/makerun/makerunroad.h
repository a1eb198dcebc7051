// The client as `make run` starts it (scripts/run-client.sh with its local
// servers and the scripted participant) on this X display, driven with real
// X input (xdotool): sign-in, joining the demo meeting by its number,
// leaving. Each step may keep a screenshot (VELMORA_MAKERUN_SHOTS). The
// conference server's log tells what the screen cannot: who entered and left
// the room, and whose picture each participant asked for.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/eventwait.h"
#include "support/xtoplevel.h"
#include "velmora_test_paths.h"

namespace makerun {

constexpr int kWaitMs = 40000 * testsupport::kWaitScale;
const char* const kEmail = "alice@demo.velmora.test";
const char* const kPassword = "alice-demo";
const char* const kDemoNumber = "88000001";
constexpr int kDemoRoomId = 5001;

inline QString g_shots;  // where the screenshots go (none when empty)
inline QString g_home;   // the run home the script uses

struct XWindow {
    QString id;
    QString name;
    QRect rect;
};

inline QString Xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A window's title and place, by id.
inline XWindow WindowById(const QString& id) {
    XWindow w;
    w.id = id;
    w.name = Xdotool({QStringLiteral("getwindowname"), id}).trimmed();
    const QString shell = Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
    QRegularExpression field(QStringLiteral("^(X|Y|WIDTH|HEIGHT)=(-?\\d+)$"), QRegularExpression::MultilineOption);
    int x = 0, y = 0, width = 0, height = 0;
    for (auto it = field.globalMatch(shell); it.hasNext();) {
        const auto m = it.next();
        const int v = m.captured(2).toInt();
        if (m.captured(1) == QLatin1String("X")) x = v;
        if (m.captured(1) == QLatin1String("Y")) y = v;
        if (m.captured(1) == QLatin1String("WIDTH")) width = v;
        if (m.captured(1) == QLatin1String("HEIGHT")) height = v;
    }
    w.rect = QRect(x, y, width, height);
    return w;
}

// The visible top-level windows of a process, with their titles and places.
inline std::vector<XWindow> WindowsOf(qint64 pid) {
    std::vector<XWindow> out;
    const QStringList ids = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                     QString::number(pid)})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        const XWindow w = WindowById(id.trimmed());
        if (w.rect.width() > 1 && w.rect.height() > 1) out.push_back(w);
    }
    return out;
}

inline QString Describe(const std::vector<XWindow>& windows) {
    QStringList parts;
    for (const XWindow& w : windows)
        parts << QStringLiteral("\"%1\" %2x%3+%4+%5")
                     .arg(w.name)
                     .arg(w.rect.width())
                     .arg(w.rect.height())
                     .arg(w.rect.x())
                     .arg(w.rect.y());
    return parts.join(QStringLiteral(", "));
}

// A check of outside state, at most every 150 ms (each one runs programs).
inline bool WaitFor(const std::function<bool()>& pred, int ms = kWaitMs) {
    QElapsedTimer last;
    bool first = true;
    return testsupport::WaitUntil(
        [&] {
            if (!first && last.elapsed() < 150) return false;
            first = false;
            last.restart();
            return pred();
        },
        ms);
}

inline void Shot(const QString& name) {
    if (g_shots.isEmpty()) return;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(nullptr, screen);
    const QPixmap shot = screen->grabWindow(0);
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(g_shots + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Real X input that lands only where the test means it. A click first moves
// the pointer and asks the X server which top-level window is under it (as
// the pointer sees it: a window that lets input through does not count); it
// clicks only when that is the window meant (with a window manager, its
// frame), so a window that opened over the target fails the step instead of
// taking the click. Keys go to the focus: they are sent once the window meant
// holds it (a click gives it a moment later, as the client takes it).
using testsupport::TopLevelOf;
using testsupport::XServer;

inline xcb_window_t TopLevelUnderPointerAt(const QPoint& at) {
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(XServer())).data->root;
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(XServer(), xcb_query_pointer(XServer(), root), nullptr);
    if (pointer == nullptr) return XCB_NONE;
    const xcb_window_t child = pointer->child;
    free(pointer);
    return child;
}

inline std::string Named(xcb_window_t window) {
    return Describe({WindowById(QString::number(window))}).toStdString() + " (window " + std::to_string(window) + ")";
}

inline ::testing::AssertionResult PointerOn(const XWindow& target, const QPoint& at) {
    const xcb_window_t under = TopLevelUnderPointerAt(at);
    if (under != XCB_NONE && under == TopLevelOf(target.id.toUInt())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the pointer at " << at.x() << "," << at.y() << " is meant for "
                                         << Named(target.id.toUInt()) << " but is over " << Named(under);
}

inline ::testing::AssertionResult ClickIn(const XWindow& target, const QPoint& at) {
    ::testing::AssertionResult on = PointerOn(target, at);
    if (on) Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    return on;
}

inline xcb_window_t Focus() {
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(XServer(), xcb_get_input_focus(XServer()), nullptr);
    if (focus == nullptr) return XCB_NONE;
    const xcb_window_t window = focus->focus;
    free(focus);
    return window;
}

inline ::testing::AssertionResult FocusIn(const XWindow& target) {
    const xcb_window_t top = TopLevelOf(target.id.toUInt());
    xcb_window_t focus = XCB_NONE;
    if (WaitFor([&] { return top != XCB_NONE && TopLevelOf(focus = Focus()) == top; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "keys meant for " << Named(target.id.toUInt()) << " would go to "
                                         << Named(focus);
}

inline ::testing::AssertionResult TypeIn(const XWindow& target, const QString& text) {
    ::testing::AssertionResult focused = FocusIn(target);
    if (focused) Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    return focused;
}

inline ::testing::AssertionResult KeyIn(const XWindow& target, const QString& key) {
    ::testing::AssertionResult focused = FocusIn(target);
    if (focused) Xdotool({QStringLiteral("key"), key});
    return focused;
}

inline QString ServerLog() {
    QFile f(g_home + QStringLiteral("/peer_conference.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The users the server let into the demo room, in order.
inline QStringList EnteredUsers() {
    QStringList users;
    QRegularExpression entered(QStringLiteral("user (\\d+) entered room %1").arg(kDemoRoomId));
    for (auto it = entered.globalMatch(ServerLog()); it.hasNext();) users << it.next().captured(1);
    return users;
}

inline bool ServerSaid(const QString& line) { return ServerLog().contains(line); }

// What a user last told the demo room it shows (DataActive: 0 nothing, 1 a
// screen, 10 the whiteboard); empty before anything.
inline QString LastShown(const QString& user) {
    QString last;
    QRegularExpression shows(QStringLiteral("user %1 shows data (\\d+) in room %2").arg(user).arg(kDemoRoomId));
    for (auto it = shows.globalMatch(ServerLog()); it.hasNext();) last = it.next().captured(1);
    return last;
}

inline qint64 ChildNamed(qint64 parent, const QString& name) {
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    if (!children.open(QIODevice::ReadOnly)) return 0;
    for (const QString& pid : QString::fromLatin1(children.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && QString::fromLatin1(comm.readAll()).trimmed() == name)
            return pid.toLongLong();
    }
    return 0;
}

// The windows of the client, told apart by title and size.
inline const XWindow* Find(const std::vector<XWindow>& windows, const std::function<bool(const XWindow&)>& is) {
    for (const XWindow& w : windows)
        if (is(w)) return &w;
    return nullptr;
}
// The welcome window and the join dialog: the welcome frame of 462 x 282.
inline bool IsWelcomeFrame(const XWindow& w) { return w.rect.width() == 462 && w.rect.height() == 282; }
inline bool IsMeeting(const XWindow& w) { return w.name == QLatin1String("Meeting"); }
inline bool IsHome(const XWindow& w) { return w.name == QLatin1String("Velmora") && w.rect.height() >= 500; }
// The audio test: "Audio", 491 x 512 and the drop shadow on each side.
inline bool IsAudioTest(const XWindow& w) {
    return w.name == QLatin1String("Audio") && w.rect.size() == QSize(491 + 12, 512 + 12);
}
// A message box: a small window of its own (the meeting's toolbars are thin
// strips).
inline bool IsBox(const XWindow& w) {
    return !IsWelcomeFrame(w) && w.rect.width() >= 200 && w.rect.width() <= 700 && w.rect.height() >= 120 &&
           w.rect.height() <= 400;
}

// A point of a page of the welcome frame (pages sit below its 30-pixel
// title bar, one pixel in).
inline QPoint PagePoint(const XWindow& frame, int x, int y) { return frame.rect.topLeft() + QPoint(1 + x, 31 + y); }

class MakeRunRoad : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef VELMORA_MAKERUN_SHOTS
        // A folder per road: the roads may run side by side.
        g_shots = QStringLiteral(VELMORA_MAKERUN_SHOTS "/") +
                  QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(g_shots).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(g_shots));
#endif
        g_home = QString::fromLocal8Bit(qgetenv("VELMORA_TEST_HOME")) + QStringLiteral("/run-home");
        QDir(g_home).removeRecursively();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_RUN_HOME"), g_home);
        // A runtime folder of its own: the single-instance lock lives there,
        // so a client the developer runs beside the test does not stop ours.
        const QString runtime = g_home + QStringLiteral("-runtime");
        QDir(runtime).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Under the sanitizers: the display libraries' own leaks are not the
        // client's (as for the other road tests), unless the test's own
        // settings say how to tell them apart.
        if (!env.contains(QStringLiteral("LSAN_OPTIONS")))
            env.insert(QStringLiteral("LSAN_OPTIONS"),
                       QString::fromStdString("fast_unwind_on_malloc=0:suppressions=" + testpaths::QtLsanSupp()));
        m_script.setProcessEnvironment(env);
        m_script.setProcessChannelMode(QProcess::MergedChannels);
        m_script.setStandardOutputFile(g_shots.isEmpty() ? g_home + QStringLiteral(".out")
                                                         : g_shots + QStringLiteral("/run-client.out"));
        m_script.start(QStringLiteral("bash"), {QString::fromStdString(testpaths::SourceDir("/scripts/run-client.sh")),
                                                QString::fromStdString(testpaths::BinDir())});
        ASSERT_TRUE(m_script.waitForStarted());
    }
    void TearDown() override {
        if (m_client > 0 && ::kill(static_cast<pid_t>(m_client), 0) == 0) ::kill(static_cast<pid_t>(m_client), SIGKILL);
        if (m_script.state() != QProcess::NotRunning) {
            m_script.terminate();
            if (!m_script.waitForFinished(10000)) {
                m_script.kill();
                m_script.waitForFinished();
            }
        }
    }

    std::vector<XWindow> Windows() const { return WindowsOf(m_client); }

    // The client comes up with its welcome window alone, no error box; the
    // demo user signs in (the welcome page's Sign in, the e-mail, Tab, the
    // password and Enter) and the home window replaces the welcome window.
    void SignIn() {
        ASSERT_TRUE(WaitFor([&] {
            return (m_client = ChildNamed(m_script.processId(), QStringLiteral("Velmora"))) > 0;
        })) << "the script started no client";
        std::vector<XWindow> windows;
        ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), IsWelcomeFrame) != nullptr; }))
            << "no welcome window; windows: " << Describe(windows).toStdString();
        windows = Windows();
        ASSERT_NO_FATAL_FAILURE(Shot(QStringLiteral("01-welcome")));
        ASSERT_EQ(1u, windows.size()) << "more than the welcome window: " << Describe(windows).toStdString();
        const XWindow welcome = windows.front();

        ASSERT_TRUE(ClickIn(welcome, PagePoint(welcome, 340, 133)));
        ASSERT_NO_FATAL_FAILURE(Shot(QStringLiteral("02-sign-in-page")));
        ASSERT_TRUE(ClickIn(welcome, PagePoint(welcome, 340, 85)));
        ASSERT_TRUE(KeyIn(welcome, QStringLiteral("ctrl+a")));
        ASSERT_TRUE(TypeIn(welcome, QString::fromLatin1(kEmail)));
        ASSERT_TRUE(KeyIn(welcome, QStringLiteral("Tab")));
        ASSERT_TRUE(TypeIn(welcome, QString::fromLatin1(kPassword)));
        ASSERT_NO_FATAL_FAILURE(Shot(QStringLiteral("03-sign-in-typed")));
        ASSERT_TRUE(KeyIn(welcome, QStringLiteral("Return")));

        ASSERT_TRUE(WaitFor([&] {
            windows = Windows();
            return Find(windows, IsHome) != nullptr && Find(windows, IsWelcomeFrame) == nullptr;
        })) << "no home window; windows: "
            << Describe(windows).toStdString();
        ASSERT_NO_FATAL_FAILURE(Shot(QStringLiteral("04-home")));
        EXPECT_EQ(nullptr, Find(windows, IsBox)) << Describe(windows).toStdString();
    }

    // Joins the demo meeting from the home window by typing its number, and
    // checks that the participant's picture is asked for; returns the
    // client's user id in the room.
    void JoinByNumber(const QString& round, QString* me) {
        std::vector<XWindow> windows = Windows();
        const XWindow* home = Find(windows, IsHome);
        ASSERT_NE(nullptr, home) << Describe(windows).toStdString();
        // The home page's Join entry (left column, second of the four).
        ASSERT_TRUE(ClickIn(*home, home->rect.topLeft() + m_joinAt));
        ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), IsWelcomeFrame) != nullptr; }))
            << "no join dialog; windows: " << Describe(windows).toStdString();
        const XWindow dialog = *Find(windows, IsWelcomeFrame);
        ASSERT_NO_FATAL_FAILURE(Shot(round + QStringLiteral("-a-join-dialog")));
        ASSERT_TRUE(ClickIn(dialog, PagePoint(dialog, 340, 85)));  // the meeting number field
        ASSERT_TRUE(KeyIn(dialog, QStringLiteral("ctrl+a")));
        ASSERT_TRUE(TypeIn(dialog, QString::fromLatin1(kDemoNumber)));
        ASSERT_NO_FATAL_FAILURE(Shot(round + QStringLiteral("-b-number-typed")));
        const int before = EnteredUsers().size();
        ASSERT_TRUE(KeyIn(dialog, QStringLiteral("Return")));
        ASSERT_TRUE(WaitFor([&] { return EnteredUsers().size() > before; })) << "the server let nobody in";
        *me = EnteredUsers().last();
        ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), IsMeeting) != nullptr; }))
            << "no meeting window; windows: " << Describe(windows).toStdString();
        // The participant's tile asks for its picture.
        const QString participant = EnteredUsers().first();
        ASSERT_TRUE(WaitFor([&] { return ServerSaid(QStringLiteral("RECV %1:%2/").arg(*me, participant)); }))
            << "round " << round.toStdString() << ": the participant's picture was never asked for";
        ASSERT_NO_FATAL_FAILURE(SettleMeeting(round + QStringLiteral("-c-audio-test")));
        ASSERT_NO_FATAL_FAILURE(Shot(round + QStringLiteral("-c-meeting")));
        // No box and no empty window over the meeting.
        windows = Windows();
        EXPECT_EQ(nullptr, Find(windows, IsBox)) << Describe(windows).toStdString();
    }

    // The meeting settles: the audio test, which a fresh profile's settings
    // open half a second after the meeting window shows, opens centred on the
    // screen and the user closes it with its close button (right end of its
    // 40-pixel title bar, inside the shadow). Nothing else opens by itself
    // after it, so what the test clicks next stays uncovered.
    void SettleMeeting(const QString& shot) {
        std::vector<XWindow> windows;
        ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), IsAudioTest) != nullptr; }))
            << "the audio test never opened; windows: " << Describe(windows).toStdString();
        const XWindow audio = *Find(windows, IsAudioTest);
        EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().center(), audio.rect.center())
            << Describe({audio}).toStdString();
        ASSERT_NO_FATAL_FAILURE(Shot(shot));
        ASSERT_TRUE(ClickIn(audio, audio.rect.topLeft() + QPoint(audio.rect.width() - 24, 26)));
        ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), IsAudioTest) == nullptr; }))
            << "the audio test's close button did not close it; windows: " << Describe(windows).toStdString();
    }

    // Leaves with the meeting window's End button and the box's Yes.
    void Leave(const QString& round, const QString& me) {
        std::vector<XWindow> windows = Windows();
        const XWindow* meeting = Find(windows, IsMeeting);
        ASSERT_NE(nullptr, meeting);
        ASSERT_TRUE(ClickIn(*meeting, meeting->rect.topLeft() + m_endAt(meeting->rect.size())));
        ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), IsBox) != nullptr; }))
            << "no question; windows: " << Describe(windows).toStdString();
        ASSERT_NO_FATAL_FAILURE(Shot(round + QStringLiteral("-d-leave-question")));
        const XWindow box = *Find(windows, IsBox);
        ASSERT_TRUE(ClickIn(box, box.rect.topLeft() + m_yesAt(box.rect.size())));
        ASSERT_TRUE(WaitFor([&] {
            return ServerSaid(QStringLiteral("user %1 left room %2").arg(me).arg(kDemoRoomId));
        })) << "the server saw no leave";
        ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), IsMeeting) == nullptr; }));
        ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), IsHome) != nullptr; }))
            << "not home again; windows: " << Describe(windows).toStdString();
        ASSERT_NO_FATAL_FAILURE(Shot(round + QStringLiteral("-e-home-again")));
    }

    QProcess m_script;
    qint64 m_client = 0;
    // Where the buttons are, in their windows (measured on the windows'
    // forms).
    QPoint m_joinAt{118, 444};
    QPoint m_startAt{100, 330};  // the home page's Start meeting (left column, first)
    std::function<QPoint(QSize)> m_endAt = [](QSize s) { return QPoint(s.width() - 60, s.height() - 35); };
    std::function<QPoint(QSize)> m_yesAt = [](QSize s) { return QPoint(s.width() - 151, s.height() - 36); };
};

}  // namespace makerun
