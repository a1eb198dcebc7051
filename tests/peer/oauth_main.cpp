// The local OAuth provider as a program, for `make run`:
//   peer_oauth [--port N] [--redirect URL] [--config FILE]
// FILE is the demo configuration; its "oauth" object gives the address books.
// Prints "PORT n" once it listens and writes each calendar event it receives
// to standard error. Ends on end of input.
#include <cstdio>
#include <cstring>
#include <string>

#include "oauthpeer.h"
#include "peermain.h"

int main(int argc, char** argv) {
    unsigned short port = 0;
    oauthpeer::OAuthPeerOptions options;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc && peermain::ParsePort(argv[i + 1], &port)) {
            ++i;
        } else if (!std::strcmp(argv[i], "--redirect") && i + 1 < argc) {
            options.redirectUri = argv[++i];
        } else if (!std::strcmp(argv[i], "--config") && i + 1 < argc) {
            std::string error;
            if (!oauthpeer::LoadConfig(argv[++i], &options, &error)) {
                std::fprintf(stderr, "peer_oauth: %s\n", error.c_str());
                return 1;
            }
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--redirect URL] [--config FILE]\n", argv[0]);
            return 2;
        }
    }
    // The calendar events it receives go to its log (standard error).
    options.onEvent = [](const std::string& provider, const std::string& body) {
        std::fprintf(stderr, "peer_oauth: %s event %s\n", provider.c_str(), body.c_str());
        std::fflush(stderr);
    };
    oauthpeer::OAuthPeer peer(options);
    std::string error;
    if (!peer.Start(&error, port)) {
        std::fprintf(stderr, "peer_oauth: %s\n", error.c_str());
        return 1;
    }
    peermain::AnnouncePort(static_cast<unsigned short>(peer.Port()));
    peermain::WaitForEndOfInput(0);
    peer.Stop();
    return 0;
}
