/*
 * Turns SIGTERM and SIGINT into a call on the UI thread by way of a pipe: the handler writes one
 * byte, and a socket notifier in Qt's event loop drains the pipe and asks the application to quit.
 */
#include "top/quitsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>

#include "top/velmoraapp.h"

namespace QuitSignals {
namespace {

int g_quitPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls and allocation are not allowed but write() is. A write
// that fails because the pipe is full loses nothing: the unread bytes already wake the notifier.
void onQuitSignal(int) {
    const char byte = 1;
    const ssize_t ignored = write(g_quitPipe[1], &byte, 1);
    (void)ignored;
}

}  // namespace

void watch(VelmoraApp* app) {
    if (g_quitPipe[0] < 0 && pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, app);
    QPointer<VelmoraApp> target(app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [target] {
        char buf[16];
        // The non-blocking read ends the loop once the pipe is empty, so several signals in a row
        // become one quit request.
        while (read(g_quitPipe[0], buf, sizeof buf) > 0) {
        }
        if (target) target->quitWithoutAsking();
    });
    struct sigaction action {};
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace QuitSignals
