// peer_media: the stand-in media server on its own. --port N (0: a free
// port) for the stream connections; --udp-port N for datagrams (0, the
// default: the same number; "off": none); --ipv6 on listens on ::1 instead
// of 127.0.0.1. Prints "UDPPORT <n>" (when on),
// then "PORT <n>" once it listens, and runs until SIGINT or SIGTERM.
#include <cstdio>
#include <cstring>

#include "mediapeer.h"
#include "peermain.h"

int main(int argc, char** argv) {
    unsigned short port = 0;
    int udpPort = 0;
    bool ipv6 = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0 && !peermain::ParsePort(argv[i + 1], &port)) return 2;
        if (std::strcmp(argv[i], "--ipv6") == 0) ipv6 = std::strcmp(argv[i + 1], "on") == 0;
        if (std::strcmp(argv[i], "--udp-port") == 0) {
            unsigned short value = 0;
            if (std::strcmp(argv[i + 1], "off") == 0)
                udpPort = -1;
            else if (peermain::ParsePort(argv[i + 1], &value))
                udpPort = value;
            else
                return 2;
        }
    }
    mediapeer::MediaPeer peer;
    peer.SetDatagramPort(udpPort);
    peer.SetIpv6(ipv6);
    if (!peer.Start(port)) return 1;
    if (peer.DatagramPort()) std::printf("UDPPORT %u\n", static_cast<unsigned>(peer.DatagramPort()));
    peermain::AnnounceAndWaitForStopSignal(peer.Port());
    peer.Stop();
    return 0;
}
