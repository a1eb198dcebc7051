// The local REST server as a program, for `make run`:
//   peer_rest [--port N] [--tls-port N] [--config FILE] [--cert-dir DIR] [--oauth URL] [--im-events PORT]
// (--oauth: the local OAuth provider that vouches for external sign-ins;
// --im-events: the local IM server's events port, told of changed meetings)
// Prints "PORT n", "TLSPORT n" and "CAFILE path" once it listens; the client
// trusts the CA only through its CA-file setting. Ends on end of input, on
// SIGTERM or on SIGINT, and then removes the folder it made for the CA.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "restpeer.h"

#ifndef RESTPEER_DEMO_CONFIG
#define RESTPEER_DEMO_CONFIG ""
#endif

int main(int argc, char** argv) {
    // Every thread started from here on leaves the two signals to sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::string configPath = RESTPEER_DEMO_CONFIG;
    std::string certDir;
    std::string providerCheckUrl;
    long port = 0;
    long tlsPort = 0;
    long imEventsPort = 0;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if ((!std::strcmp(argv[i], "--port") || !std::strcmp(argv[i], "--tls-port") ||
             !std::strcmp(argv[i], "--im-events")) &&
            hasValue) {
            const long value = std::strtol(argv[i + 1], nullptr, 10);
            if (value < 0 || value > 65535) {
                std::fprintf(stderr, "%s takes 0 to 65535\n", argv[i]);
                return 2;
            }
            (!std::strcmp(argv[i], "--port")       ? port
             : !std::strcmp(argv[i], "--tls-port") ? tlsPort
                                                   : imEventsPort) = value;
            ++i;
        } else if (!std::strcmp(argv[i], "--config") && hasValue) {
            configPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--cert-dir") && hasValue) {
            certDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--oauth") && hasValue) {
            providerCheckUrl = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--port N] [--tls-port N] [--config FILE] [--cert-dir DIR] [--oauth URL] "
                         "[--im-events PORT]\n",
                         argv[0]);
            return 2;
        }
    }
    std::ifstream in(configPath);
    std::stringstream text;
    text << in.rdbuf();
    conferencepeer::ConferencePeerConfig config;
    restpeer::RestPeerOptions options;
    std::string error;
    if (configPath.empty() || !in || !config.Parse(text.str(), &error) || !options.Parse(text.str(), &error)) {
        std::fprintf(stderr, "configuration %s: %s\n", configPath.c_str(), error.c_str());
        return 1;
    }
    options.certDir = certDir;
    options.providerCheckUrl = providerCheckUrl;
    options.imEventsPort = static_cast<int>(imEventsPort);
    restpeer::RestPeer peer(config, options);
    // The home window's lists show a few meetings of the first demo account.
    if (!config.accounts.empty())
        peer.SetSeededMeetings(
            restpeer::DemoSeedMeetings(config.accounts.front().id, config.accounts.front().displayName));
    if (!peer.Start(&error, static_cast<int>(port), static_cast<int>(tlsPort))) {
        std::fprintf(stderr, "peer_rest: %s\n", error.c_str());
        return 1;
    }
    std::printf("PORT %d\nTLSPORT %d\nCAFILE %s\n", peer.Port(), peer.TlsPort(), peer.CaFile().c_str());
    std::fflush(stdout);
    // End of input ends the server like a signal does.
    std::thread([] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        ::kill(::getpid(), SIGTERM);
    }).detach();
    int signal = 0;
    sigwait(&stopSignals, &signal);
    peer.Stop();
    return 0;
}
