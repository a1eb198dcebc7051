// peer_http: a local HTTP server for downloads. --port N (0: a free port),
// --root DIR serves the folder's files as "/<name>"; prints "PORT <n>" once
// it listens and runs until stopped.
#include <cstdio>
#include <cstring>
#include <string>

#include "httppeer.h"
#include "peermain.h"

int main(int argc, char** argv) {
    unsigned short port = 0;
    std::string root = ".";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            if (!peermain::ParsePort(argv[i + 1], &port)) {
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
    if (!peer.Start(port)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    peermain::AnnounceAndWaitForStopSignal(peer.Port());
    peer.Stop();
    return 0;
}
