// The local IM server as a program, for `make run`:
//   peer_im [--port N] [--config FILE] [--tls-port N --tls-key PEM] [--events-port N]
// Prints "PORT n" (and "TLSPORT n", "EVENTPORT n") once it listens; ends on
// end of input. The events port takes the REST server's meeting news.
// The PEM file holds the TLS key and certificate (build/testtls/server.pem).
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
    QString tlsKey;
    long port = 0;
    // -1 means the listener was not asked for; 0 is a real request, for a port the system picks,
    // so the tests further down use >= 0.
    long tlsPort = -1;
    long eventsPort = -1;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        // The three port options share one range check, and the value goes to the variable that
        // the option's name selects.
        if ((!std::strcmp(argv[i], "--port") || !std::strcmp(argv[i], "--tls-port") ||
             !std::strcmp(argv[i], "--events-port")) &&
            hasValue) {
            char* end = nullptr;
            const long value = std::strtol(argv[i + 1], &end, 10);
            // Text after the digits fails on *end, so "80x" is refused; a number too large for
            // long is clamped by strtol and still fails the upper bound. The casts to quint16
            // further down therefore lose nothing.
            if (*end != 0 || value < 0 || value > 65535) {
                std::fprintf(stderr, "%s takes 0 to 65535\n", argv[i]);
                return 2;
            }
            (!std::strcmp(argv[i], "--port")       ? port
             : !std::strcmp(argv[i], "--tls-port") ? tlsPort
                                                   : eventsPort) = value;
            ++i;
        } else if (!std::strcmp(argv[i], "--config") && hasValue) {
            configPath = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(argv[i], "--tls-key") && hasValue) {
            tlsKey = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--port N] [--config FILE] [--tls-port N --tls-key PEM] [--events-port N]\n",
                         argv[0]);
            return 2;
        }
    }
    // Both sides are booleans, so this is true when just one of the two options was given;
    // --tls-port 0 with a key passes.
    if ((tlsPort >= 0) != !tlsKey.isEmpty()) {
        std::fprintf(stderr, "--tls-port and --tls-key go together\n");
        return 2;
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
    if (tlsPort >= 0 && !peer.startTls(static_cast<quint16>(tlsPort), tlsKey, &error)) {
        std::fprintf(stderr, "TLS: %s\n", qPrintable(error));
        return 1;
    }
    if (eventsPort >= 0 && !peer.startEvents(static_cast<quint16>(eventsPort))) {
        std::fprintf(stderr, "cannot listen for events\n");
        return 1;
    }
    // The lines are printed after the requested listeners are up, so a reader that sees PORT can
    // connect to them at once.
    std::printf("PORT %u\n", static_cast<unsigned>(peer.port()));
    if (tlsPort >= 0) std::printf("TLSPORT %u\n", static_cast<unsigned>(peer.tlsPort()));
    if (eventsPort >= 0) std::printf("EVENTPORT %u\n", static_cast<unsigned>(peer.eventsPort()));
    // Output to a pipe is held in a buffer; without the flush a waiting parent would see no port
    // while the loop runs.
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            // Standard input stays readable once it has ended; left enabled, the notifier would
            // keep firing until the loop stops.
            input.setEnabled(false);
            app.quit();
        }
    });
    return app.exec();
}
