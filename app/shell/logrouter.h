// Where the program's Qt messages go: debug and info lines only to the log
// file (through the trace logger), warnings and worse also to the terminal.
// The real client installs it in main(); tests keep Qt's default output.
// Debug lines also reach the terminal while VELMORA_DEBUG_OUTPUT is set.
//
// Thread: any; the sinks are called on the thread that wrote the message.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace LogRouter {

using Sink = std::function<void(const QString& line)>;

// Installs the router as the Qt message handler. `file` receives every line
// (for the log file), `terminal` only warnings, criticals and fatal lines,
// unless `debugToTerminal` sends it every line too (VELMORA_DEBUG_OUTPUT set,
// the switch of the debug output). Empty sinks drop their share. Calling it
// again replaces the sinks.
void install(Sink file, Sink terminal, bool debugToTerminal = false);
// Puts Qt's own handler back.
void uninstall();

// Turns on the debug lines of every library's category (velmora.<library>,
// shell/logcategories.h) but not the hot paths' velmora.trace: what the debug
// switch asks for. Rules in QT_LOGGING_RULES still win over these.
void enableDebugLines();

// The log-file sink of the client: the trace logger, silent before it is
// bound. The terminal sink writes to stderr.
Sink traceLogSink();
Sink stderrSink();

}  // namespace LogRouter
