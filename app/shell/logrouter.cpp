/*
 * Puts one message handler in front of Qt's and passes each formatted line to up to two
 * replaceable sinks. The sinks and flags sit in one shared struct behind a mutex, because messages
 * can arrive on any thread while install() or uninstall() changes them.
 */
#include "shell/logrouter.h"

#include <QLoggingCategory>
#include <cstdio>
#include <mutex>

#include "shell/frameworkhostloader.h"

namespace LogRouter {
namespace {

struct Sinks {
    std::mutex mutex;
    Sink file;
    Sink terminal;
    QtMessageHandler previous = nullptr;
    bool installed = false;
    bool debugToTerminal = false;
};

Sinks& sinks() {
    static Sinks s;
    return s;
}

const char* levelName(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return "debug";
        case QtInfoMsg:
            return "info";
        case QtWarningMsg:
            return "warning";
        case QtCriticalMsg:
            return "critical";
        case QtFatalMsg:
            return "fatal";
    }
    // Reached only by a value outside the enumerators above.
    return "debug";
}

void route(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Sink file;
    Sink terminal;
    bool everything = false;
    {
        // The sinks are copied under the lock and called after it is released. A sink that itself
        // writes a Qt message would otherwise lock this non-recursive mutex twice, and a sink
        // replaced meanwhile stays alive through its copy.
        std::lock_guard<std::mutex> lock(sinks().mutex);
        file = sinks().file;
        terminal = sinks().terminal;
        everything = sinks().debugToTerminal;
    }
    const QString line = qFormatLogMessage(type, context, message);
    if (file) file(QStringLiteral("[%1] %2").arg(QLatin1String(levelName(type)), line));
    const bool quiet = type == QtDebugMsg || type == QtInfoMsg;
    if (terminal && (!quiet || everything)) terminal(line);
    // Both sinks have had their line by now, so a fatal message is written before the process
    // ends.
    if (type == QtFatalMsg) abort();
}

}  // namespace

void install(Sink file, Sink terminal, bool debugToTerminal) {
    std::lock_guard<std::mutex> lock(sinks().mutex);
    sinks().file = std::move(file);
    sinks().terminal = std::move(terminal);
    sinks().debugToTerminal = debugToTerminal;
    // Only the first install() swaps the handler. A second swap would hand back route() itself as
    // the previous one, and uninstall() would then restore the router.
    if (!sinks().installed) {
        sinks().previous = qInstallMessageHandler(&route);
        sinks().installed = true;
    }
}

void uninstall() {
    std::lock_guard<std::mutex> lock(sinks().mutex);
    if (!sinks().installed) return;
    qInstallMessageHandler(sinks().previous);
    sinks().previous = nullptr;
    sinks().installed = false;
    sinks().file = nullptr;
    sinks().terminal = nullptr;
    sinks().debugToTerminal = false;
}

void enableDebugLines() {
    // Where several rules match a category the last one wins, so the trace rule must follow the
    // wildcard.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.*.debug=true\nvelmora.trace.debug=false"));
}

Sink traceLogSink() {
    // The line goes in as an argument and not as the format, so a percent sign in a message is
    // printed as it stands.
    return [](const QString& line) { traceLog("%s\n", line.toUtf8().constData()); };
}

Sink stderrSink() {
    return [](const QString& line) {
        const QByteArray bytes = line.toLocal8Bit() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    };
}

}  // namespace LogRouter
