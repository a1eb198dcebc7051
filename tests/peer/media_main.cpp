// peer_media: the stand-in media server on its own. --port N (0: a free
// port); prints "PORT <n>" once it listens and runs until SIGINT or SIGTERM.
#include <cstring>

#include "mediapeer.h"
#include "peermain.h"

int main(int argc, char** argv) {
    unsigned short port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0 && !peermain::ParsePort(argv[i + 1], &port)) return 2;
    }
    mediapeer::MediaPeer peer;
    if (!peer.Start(port)) return 1;
    peermain::AnnounceAndWaitForStopSignal(peer.Port());
    peer.Stop();
    return 0;
}
