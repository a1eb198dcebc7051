// Shared pieces of the peer programs' mains: reading --port, telling the
// test which port was taken ("PORT n" on standard output), and running until
// told to end. Header-only so that every peer program can use it, whatever
// library it links. Used from the main thread only.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace peermain {

// A --port value: decimal, 0 to 65535 (0: a free port), nothing after it.
inline bool ParsePort(const char* text, unsigned short* port) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (!end || *end || value > 65535) return false;
    *port = static_cast<unsigned short>(value);
    return true;
}

// The arguments of the servers that read the demo configuration:
//   [--port N] [--config FILE] [--seconds N]
// `args` comes in with the defaults. False, after the usage on standard
// error, when an argument is off.
struct ConfigArgs {
    unsigned short port = 0;
    std::string config;
    long seconds = 0;
};
inline bool ParseConfigArgs(int argc, char** argv, ConfigArgs* args) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--port") && hasValue) {
            if (!ParsePort(argv[++i], &args->port)) {
                std::fprintf(stderr, "--port takes 0 to 65535\n");
                return false;
            }
        } else if (!std::strcmp(argv[i], "--config") && hasValue) {
            args->config = argv[++i];
        } else if (!std::strcmp(argv[i], "--seconds") && hasValue) {
            args->seconds = std::strtol(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--config FILE] [--seconds N]\n", argv[0]);
            return false;
        }
    }
    return true;
}

// Prints "PORT n" at once, so that the test starting the program may read it.
inline void AnnouncePort(unsigned short port) {
    std::printf("PORT %u\n", static_cast<unsigned>(port));
    std::fflush(stdout);
}

inline volatile std::sig_atomic_t g_stopSignal = 0;
// Written to by the handler, so that a wait with poll() wakes however late
// in it the signal arrives.
inline int g_stopPipe[2] = {-1, -1};
inline void OnStopSignal(int) {
    g_stopSignal = 1;
    if (g_stopPipe[1] >= 0) {
        const ssize_t ignored = write(g_stopPipe[1], "x", 1);
        (void)ignored;
    }
}

// SIGINT and SIGTERM end WaitForEndOfInput as the end of input does, so that
// a program stopped either way tidies up after itself. Call before the port
// is announced: a test may stop the program right away.
inline void CatchStopSignals() {
    if (g_stopPipe[0] < 0 && pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) g_stopPipe[0] = g_stopPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Announces the port, then waits for SIGINT or SIGTERM. The handlers are in
// place before the port is printed: a test may stop the program right away.
inline void AnnounceAndWaitForStopSignal(unsigned short port) {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    AnnouncePort(port);
    while (!g_stopSignal) pause();
}

// Waits the given number of seconds, or (0) until standard input ends; after
// CatchStopSignals also until SIGINT or SIGTERM.
inline void WaitForEndOfInput(long seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (g_stopSignal) return;
        pollfd fds[2] = {{seconds > 0 ? -1 : 0, POLLIN, 0}, {g_stopPipe[0], POLLIN, 0}};
        int timeout = -1;
        if (seconds > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return;
            timeout = static_cast<int>(left.count());
        }
        const int ready = poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0 || fds[1].revents) continue;
        char buffer[512];
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return;
    }
}

}  // namespace peermain
