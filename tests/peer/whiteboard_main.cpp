// The local whiteboard server as a program:
//   peer_whiteboard [--port N] [--config FILE] [--seconds N]
// Without --config it reads the shared demo configuration. Prints "PORT n"
// once it listens, then its records on standard error; ends on end of input
// (or after the given number of seconds).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nexel32/host.h"
#include "peermain.h"
#include "whiteboardpeer.h"

#ifndef WHITEBOARDPEER_DEMO_CONFIG
#define WHITEBOARDPEER_DEMO_CONFIG ""
#endif

int main(int argc, char** argv) {
    whiteboardpeer::Options options;
    std::string configPath = WHITEBOARDPEER_DEMO_CONFIG;
    long seconds = 0;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--port") && hasValue) {
            if (!peermain::ParsePort(argv[++i], &options.port)) {
                std::fprintf(stderr, "--port takes 0 to 65535\n");
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--config") && hasValue) {
            configPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--seconds") && hasValue) {
            seconds = std::strtol(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--config FILE] [--seconds N]\n", argv[0]);
            return 2;
        }
    }
    conferencepeer::ConferencePeerConfig config;
    std::string error;
    if (configPath.empty() || !config.Load(configPath, &error)) {
        std::fprintf(stderr, "configuration: %s\n", configPath.empty() ? "no file given" : error.c_str());
        return 1;
    }
    options.log = [](const std::string& line) { std::fprintf(stderr, "peer_whiteboard: %s\n", line.c_str()); };
    nexel32::HostOptions hostOptions;
    IComponentFactory* host = nullptr;
    if (FAILED(nexel32::CreateComponentFactory(hostOptions, &host))) return 1;
    int rc = 0;
    {
        whiteboardpeer::WhiteboardPeer peer(host, config);
        if (peer.Start(options)) {
            peermain::AnnouncePort(peer.Port());
            peermain::WaitForEndOfInput(seconds);
        } else {
            std::fprintf(stderr, "cannot listen\n");
            rc = 1;
        }
        peer.Stop();
    }
    host->Release();
    return rc;
}
