// The local IM server as a program, for `make run`:
//   peer_im [--port N] [--config FILE]
// Prints "PORT n" once it listens; ends on end of input.
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstring>

#include "impeer.h"

#ifndef IMPEER_DEMO_CONFIG
#define IMPEER_DEMO_CONFIG ""
#endif

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString configPath = IMPEER_DEMO_CONFIG;
    long port = 0;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--port") && hasValue) {
            port = std::strtol(argv[++i], nullptr, 10);
            if (port < 0 || port > 65535) {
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
    ImPeerConfig config;
    QString error;
    if (configPath.isEmpty() || !config.Load(configPath, &error)) {
        std::fprintf(stderr, "configuration: %s\n", qPrintable(configPath.isEmpty() ? "no file given" : error));
        return 1;
    }
    ImPeer peer(std::move(config));
    peer.setLog([](const QString& line) { std::fprintf(stderr, "peer_im: %s\n", qPrintable(line)); });
    if (!peer.start(static_cast<quint16>(port))) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    std::printf("PORT %u\n", static_cast<unsigned>(peer.port()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    return app.exec();
}
