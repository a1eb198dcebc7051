// The local conference server as a program, for `make run` and for tests that
// want it in a process of its own:
//   peer_conference [--port N] [--config FILE] [--seconds N]
// Without --config it reads the shared demo configuration. Prints "PORT n"
// once it listens, then its records on standard error; ends on end of input
// (or after the given number of seconds). A stand-in media server runs
// beside it and is named in the room log-in replies ("MEDIAPORT n"); so does
// the whiteboard server ("WBPORT n"), with each user's check code.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "conferencepeer.h"
#include "mediapeer.h"
#include "nexel32/host.h"
#include "peermain.h"
#include "whiteboardpeer.h"

#ifndef CONFERENCEPEER_DEMO_CONFIG
#define CONFERENCEPEER_DEMO_CONFIG ""
#endif

int main(int argc, char** argv) {
    conferencepeer::Options options;
    std::string configPath = CONFERENCEPEER_DEMO_CONFIG;
    long seconds = 0;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--port") && hasValue) {
            const long port = std::strtol(argv[++i], nullptr, 10);
            if (port < 0 || port > 65535) {
                std::fprintf(stderr, "--port takes 0 to 65535\n");
                return 2;
            }
            options.port = static_cast<WORD>(port);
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
    options.log = [](const std::string& line) { std::fprintf(stderr, "peer_conference: %s\n", line.c_str()); };

    nexel32::HostOptions hostOptions;
    IComponentFactory* host = nullptr;
    if (FAILED(nexel32::CreateComponentFactory(hostOptions, &host))) return 1;
    int rc = 0;
    mediapeer::MediaPeer media;
    // Which participant asked for whose picture, for tests that read the log.
    media.SetRequestLog([](const std::string& line) { std::fprintf(stderr, "peer_media: %s\n", line.c_str()); });
    if (media.Start(0)) options.mediaAddr = "MEDIA:127.0.0.1:" + std::to_string(media.Port());
    whiteboardpeer::WhiteboardPeer whiteboard(host, config);
    whiteboardpeer::Options wbOptions;
    wbOptions.log = [](const std::string& line) { std::fprintf(stderr, "peer_whiteboard: %s\n", line.c_str()); };
    if (whiteboard.Start(wbOptions)) options.whiteboardAddr = whiteboard.AddrLink();
    {
        conferencepeer::ConferencePeer peer(host, config);
        if (peer.Start(options)) {
            peermain::AnnouncePort(peer.Port());
            if (media.Port()) std::printf("MEDIAPORT %u\n", static_cast<unsigned>(media.Port()));
            if (whiteboard.Port()) std::printf("WBPORT %u\n", static_cast<unsigned>(whiteboard.Port()));
            std::fflush(stdout);
            peermain::WaitForEndOfInput(seconds);
        } else {
            std::fprintf(stderr, "cannot listen\n");
            rc = 1;
        }
        peer.Stop();
    }
    whiteboard.Stop();
    media.Stop();
    host->Release();
    return rc;
}
