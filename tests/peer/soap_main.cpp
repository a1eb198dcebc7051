// peer_soap: the local account web service for `make run` and manual tests.
//   peer_soap --port 0 --config FILE [--tls-port 0 --tls-key PEM]
//             [--offer-build N --offer-version V --offer-address URL
//              --offer-upgrade 0|1 --offer-notes TEXT]
// The --offer options replace the configuration's version offer (a client
// of an older build is offered that version). Prints "PORT n" (and
// "TLSPORT n") once listening; runs until killed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "soappeer.h"

int main(int argc, char** argv) {
    int port = 0;
    int tlsPort = 0;
    std::string configPath;
    std::string tlsKey;
    // The offer options, applied once the configuration is read.
    std::vector<std::pair<std::string, std::string>> offer;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            port = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--config") == 0) {
            configPath = argv[i + 1];
        } else if (std::strcmp(argv[i], "--tls-port") == 0) {
            tlsPort = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--tls-key") == 0) {
            tlsKey = argv[i + 1];
        } else if (std::strncmp(argv[i], "--offer-", 8) == 0) {
            offer.emplace_back(argv[i] + 8, argv[i + 1]);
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
    for (const auto& [name, value] : offer) {
        if (name == "build") {
            config.offeredBuild = std::atoi(value.c_str());
        } else if (name == "version") {
            config.versionNum = value;
        } else if (name == "address") {
            config.adress = value;
        } else if (name == "upgrade") {
            config.upgrade = value;
        } else if (name == "notes") {
            config.explains = value;
        } else {
            std::fprintf(stderr, "peer_soap: unknown option --offer-%s\n", name.c_str());
            return 2;
        }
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
