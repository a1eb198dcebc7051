// peer_updt: a front server's client-version service. --port N (0: a free
// port), --new VERSION, --min VERSION; answers every request with reply 10010
// and prints "PORT <n>" once it listens.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "updtpeer.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    unsigned long port = 0;
    std::string newVersion = "03.08.03.05", minVersion = "01.00.00.00";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            char* end = nullptr;
            port = std::strtoul(argv[i + 1], &end, 10);
            if (!end || *end || port > 65535) return 2;
        } else if (std::strcmp(argv[i], "--new") == 0) {
            newVersion = argv[i + 1];
        } else if (std::strcmp(argv[i], "--min") == 0) {
            minVersion = argv[i + 1];
        }
    }
    updtpeer::UpdtPeer peer;
    peer.SetReply({updtpeer::Frame(updtpeer::ReplyXml(newVersion, minVersion, {}, {}))});
    if (!peer.Start(static_cast<unsigned short>(port))) return 1;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("PORT %u\n", static_cast<unsigned>(peer.Port()));
    std::fflush(stdout);
    while (!g_stop) pause();
    peer.Stop();
    return 0;
}
