// The start step's branches over its hooks: when staged updates run, what
// becomes the start argument, hand-over or start of the main program beside
// the launcher.
#include "launcherstart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QStringList>

namespace {

// Runs LauncherStart against recording hooks and compares the exact order of the calls it makes.
// hooksOf turns a Log into hooks: the guard's answers and the trailers come from the Log, and the
// other hooks append a line of text to calls. A test fills the Log first, runs the start step,
// then reads calls and asked.
struct Log {
    std::vector<bool> running;  // answers of the guard, in order
    int asked = 0;
    QStringList calls;
    QMap<QString, QByteArray> trailers;
};

// The hooks hold the Log by reference, so it must outlive the LauncherStart that uses them.
LauncherStart::Hooks hooksOf(Log& log) {
    LauncherStart::Hooks h;
    h.isAnotherRunning = [&log] {
        // The last answer repeats once the list runs out: {false} answers false both times, while
        // {false, true} changes at the second question. The list needs at least one entry, or at()
        // throws.
        const bool r = log.running.at(static_cast<std::size_t>(std::min<int>(log.asked, log.running.size() - 1)));
        ++log.asked;
        return r;
    };
    h.completeUpdates = [&log](const QString& folder) { log.calls << "update " + folder; };
    h.readTrailer = [&log](const QString& path, QByteArray& value) {
        // Logged before the lookup, so a failed read shows up in calls too.
        log.calls << "trailer " + path;
        if (!log.trailers.contains(path)) return false;
        value = log.trailers.value(path);
        return true;
    };
    h.handOver = [&log](const QByteArray& a) { log.calls << "handOver " + QString::fromUtf8(a); };
    h.startClient = [&log](const QString& p, const QByteArray& a) {
        log.calls << "start " + p + " [" + QString::fromUtf8(a) + "]";
    };
    return h;
}

TEST(LauncherStartTest, BranchesByArgumentAndGuard) {
    // The first guard answer decides whether staged updates run, and the second decides between
    // hand-over and start. With {true, false} there is no update but the main program starts; with
    // {false, true} the update runs and the link is handed over. An argument that ends up empty is
    // not handed over, yet the main program still starts with it when nothing is running.
    const struct {
        const char* name;
        std::vector<bool> running;
        QByteArray argument;
        QStringList calls;
    } cases[] = {
        {"no argument, not running", {false}, "", {"update /opt/v", "start /opt/v/Velmora []"}},
        {"no argument, running: nothing is sent", {true}, "", {}},
        {"a link, running", {true}, "velmora://abc", {"handOver velmora://abc"}},
        {"a link, not running", {false}, "velmora://abc", {"update /opt/v", "start /opt/v/Velmora [velmora://abc]"}},
        {"installed run, running",
         {true},
         "InstalledRun /tmp/setup.exe",
         {"trailer /tmp/setup.exe", "handOver velmora://t"}},
        {"installed run after other text",
         {false},
         "\"C:\\x\" InstalledRun /tmp/setup.exe",
         {"update /opt/v", "trailer /tmp/setup.exe", "start /opt/v/Velmora [velmora://t]"}},
        {"installed run without a trailer, running", {true}, "InstalledRun /tmp/none", {"trailer /tmp/none"}},
        {"installed run without a trailer",
         {false},
         "InstalledRun /tmp/none",
         {"update /opt/v", "trailer /tmp/none", "start /opt/v/Velmora []"}},
        {"running at first, quit meanwhile: staged files stay, the main program starts",
         {true, false},
         "velmora://abc",
         {"start /opt/v/Velmora [velmora://abc]"}},
        {"started meanwhile: handed over", {false, true}, "velmora://abc", {"update /opt/v", "handOver velmora://abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        log.running = c.running;
        log.trailers.insert("/tmp/setup.exe", "velmora://t");
        LauncherStart("/opt/v", hooksOf(log)).run(c.argument);
        EXPECT_EQ(c.calls, log.calls);
        // Two questions are expected in all cases, even where nothing is handed over or started.
        EXPECT_EQ(2, log.asked);
    }
}

// A relative installer path is made absolute against the current folder.
TEST(LauncherStartTest, ARelativeInstallerPathIsMadeAbsolute) {
    Log log;
    log.running = {true};
    LauncherStart start("/opt/v", hooksOf(log));
    // No trailer is stored for this path, so the result is empty; the logged call shows which path
    // was tried.
    EXPECT_EQ(QByteArray(), start.startArgumentOf("InstalledRun setup.exe"));
    ASSERT_EQ(1, log.calls.size());
    EXPECT_EQ("trailer " + QDir::current().absoluteFilePath("setup.exe"), log.calls[0]);
    // The marker counts with its trailing space: with no path after it the argument is empty,
    // while the bare word without the space comes back unchanged as an ordinary argument.
    EXPECT_EQ(QByteArray(), start.startArgumentOf("InstalledRun "));
    EXPECT_EQ(QByteArray("InstalledRun"), start.startArgumentOf("InstalledRun"));
}

}  // namespace
