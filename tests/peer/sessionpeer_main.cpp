// The session test server as a program: accepts sessions of one application
// on a loopback port and echoes (or drops, holds, ...) their data as the
// clients command in-band. Prints "port N" once it listens; ends on end of
// input or after the given number of seconds.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nexel32/host.h"
#include "peermain.h"
#include "sessionpeer.h"

int main(int argc, char** argv) {
    sessionpeer::Options options;
    int seconds = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--port")) options.port = static_cast<WORD>(std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--app")) options.appId = static_cast<WORD>(std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--security")) options.securityType = static_cast<BYTE>(std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atoi(argv[i + 1]);
    }
    nexel32::HostOptions hostOptions;
    IComponentFactory* host = nullptr;
    if (FAILED(nexel32::CreateComponentFactory(hostOptions, &host))) return 1;
    {
        sessionpeer::SessionPeer peer(host);
        if (!peer.Start(options)) {
            std::fprintf(stderr, "cannot listen\n");
            host->Release();
            return 1;
        }
        std::printf("port %u\n", static_cast<unsigned>(peer.Port()));
        std::fflush(stdout);
        peermain::WaitForEndOfInput(seconds);
        peer.Stop();
    }
    host->Release();
    return 0;
}
