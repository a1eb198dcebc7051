// peer_updt: a front server's client-version service. --port N (0: a free
// port), --new VERSION, --min VERSION; answers every request with reply 10010
// and prints "PORT <n>" once it listens.
#include <cstring>
#include <string>

#include "peermain.h"
#include "updtpeer.h"

int main(int argc, char** argv) {
    unsigned short port = 0;
    std::string newVersion = "03.08.03.05", minVersion = "01.00.00.00";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            if (!peermain::ParsePort(argv[i + 1], &port)) return 2;
        } else if (std::strcmp(argv[i], "--new") == 0) {
            newVersion = argv[i + 1];
        } else if (std::strcmp(argv[i], "--min") == 0) {
            minVersion = argv[i + 1];
        }
    }
    updtpeer::UpdtPeer peer;
    peer.SetReply({updtpeer::Frame(updtpeer::ReplyXml(newVersion, minVersion, {}, {}))});
    if (!peer.Start(port)) return 1;
    peermain::AnnounceAndWaitForStopSignal(peer.Port());
    peer.Stop();
    return 0;
}
