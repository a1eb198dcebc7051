// peer_soap: the local account web service for `make run` and manual tests.
//   peer_soap --port 0 --config FILE [--tls-port 0 --tls-key PEM]
// Prints "PORT n" (and "TLSPORT n") once listening; runs until killed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "soappeer.h"

int main(int argc, char** argv) {
    int port = 0;
    int tlsPort = 0;
    std::string configPath;
    std::string tlsKey;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            port = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--config") == 0) {
            configPath = argv[i + 1];
        } else if (std::strcmp(argv[i], "--tls-port") == 0) {
            tlsPort = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--tls-key") == 0) {
            tlsKey = argv[i + 1];
        } else {
            std::fprintf(stderr, "peer_soap: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (port < 0 || port > 65535 || tlsPort < 0 || tlsPort > 65535 || configPath.empty()) {
        std::fprintf(stderr, "usage: peer_soap --port N --config FILE [--tls-port N --tls-key PEM]\n");
        return 2;
    }
    soappeer::SoapPeerConfig config;
    std::string error;
    if (!config.Load(configPath, &error)) {
        std::fprintf(stderr, "peer_soap: %s\n", error.c_str());
        return 1;
    }
    config.tlsKeyFile = tlsKey;
    soappeer::SoapPeer peer;
    if (!peer.Start(config, port, tlsPort, &error)) {
        std::fprintf(stderr, "peer_soap: %s\n", error.c_str());
        return 1;
    }
    std::printf("PORT %d\n", peer.Port());
    if (!tlsKey.empty()) std::printf("TLSPORT %d\n", peer.TlsPort());
    std::fflush(stdout);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    int signal = 0;
    sigwait(&set, &signal);
    peer.Stop();
    return 0;
}
