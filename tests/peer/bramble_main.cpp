// The local Bramble device server as a program, for `make run`:
//   peer_bramble [--port N] [--config FILE]
// Prints "PORT n" once it listens; ends on end of input.
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstring>

#include "bramblepeer.h"
#include "peermain.h"

#ifndef BRAMBLEPEER_DEMO_CONFIG
#define BRAMBLEPEER_DEMO_CONFIG ""
#endif

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString configPath = BRAMBLEPEER_DEMO_CONFIG;
    unsigned short port = 0;
    for (int i = 1; i < argc; ++i) {
        // An option given last, with no value after it, matches neither test below and ends in the
        // usage message with status 2.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--port") && hasValue) {
            if (!peermain::ParsePort(argv[++i], &port)) {
                std::fprintf(stderr, "--port takes 0 to 65535\n");
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--config") && hasValue) {
            configPath = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--config FILE]\n", argv[0]);
            return 2;
        }
    }
    BramblePeerConfig config;
    QString error;
    if (configPath.isEmpty() || !config.Load(configPath, &error)) {
        std::fprintf(stderr, "configuration: %s\n", qPrintable(configPath.isEmpty() ? "no file given" : error));
        return 1;
    }
    // The peer takes the configuration over by move, so config must not be read after this line.
    BramblePeer peer(std::move(config));
    peer.setLog([](const QString& line) { std::fprintf(stderr, "peer_bramble: %s\n", qPrintable(line)); });
    if (!peer.start(port)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    // Port 0 lets the system pick a port, so the number is asked of the listening peer, not taken
    // from the option.
    peermain::AnnouncePort(peer.port());
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
        char buffer[256];
        // What comes in is thrown away, but it must be read, or the notifier would fire again at
        // once; 0 is end of input and a negative result an error, and both end the program.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    return app.exec();
}
