// The process-wide crash handler. On SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT it appends a text report (UTF-16LE: time, signal, faulting module
// and offset, registers, call stack with function names) to
// <per-user data folder>/log/YYYY-MM-DD/<program>-HH-MM-SS.RPT, then lets the
// signal take its default action. The program's own folder is read-only at
// run time, so the log folder lives with the user's data.
//
// Installs are counted: the last uninstall puts the previous handlers back.
// The handler itself only makes async-signal-safe calls; everything it needs
// is prepared at install time. It runs on an alternate stack (so a stack
// overflow is reported) set up for the installing thread.
//
// Thread: install and uninstall on the main thread.
#pragma once

// logFolder: the folder that receives the day folders; empty for the default
// (the "log" folder of the per-user data folder).
void installCrashHandler(const char* logFolder = nullptr);
void uninstallCrashHandler();
int crashHandlerInstallCount();
