// peer_http: a local HTTP server for downloads. --port N (0: a free port),
// --root DIR serves the folder's files as "/<name>"; prints "PORT <n>" once
// it listens and runs until stopped.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "httppeer.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    unsigned long port = 0;
    std::string root = ".";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            char* end = nullptr;
            port = std::strtoul(argv[i + 1], &end, 10);
            if (!end || *end || port > 65535) {
                std::fprintf(stderr, "bad port %s\n", argv[i + 1]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--root") == 0) {
            root = argv[i + 1];
        } else if (std::strcmp(argv[i], "--config") != 0) {
            std::fprintf(stderr, "usage: peer_http [--port N] [--root DIR] [--config FILE]\n");
            return 2;
        }
    }
    httppeer::HttpPeer peer;
    peer.SetRootFolder(root);
    if (!peer.Start(static_cast<unsigned short>(port))) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("PORT %u\n", static_cast<unsigned>(peer.Port()));
    std::fflush(stdout);
    while (!g_stop) pause();
    peer.Stop();
    return 0;
}
