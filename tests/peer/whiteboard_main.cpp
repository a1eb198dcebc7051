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
    peermain::ConfigArgs args;
    args.config = WHITEBOARDPEER_DEMO_CONFIG;
    if (!peermain::ParseConfigArgs(argc, argv, &args)) return 2;
    options.port = args.port;
    const std::string& configPath = args.config;
    const long seconds = args.seconds;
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
