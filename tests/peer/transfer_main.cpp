// The local file-transfer server as a program:
//   peer_transfer [--port N] [--config FILE] [--seconds N] [--store FOLDER]
// Without --config it reads the shared demo configuration (its "files"
// section); without --store it keeps the sets in a new folder under the
// temporary path. Prints "PORT n" once it listens; ends on end of input (or
// after the given number of seconds).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "conferencepeerconfig.h"
#include "nexel32/host.h"
#include "peermain.h"
#include "transferpeer.h"

#ifndef TRANSFERPEER_DEMO_CONFIG
#define TRANSFERPEER_DEMO_CONFIG ""
#endif

int main(int argc, char** argv) {
    transferpeer::Options options;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--store") == 0 && i + 1 < argc) {
            options.storeFolder = argv[++i];
            continue;
        }
        rest.push_back(argv[i]);
    }
    peermain::ConfigArgs args;
    args.config = TRANSFERPEER_DEMO_CONFIG;
    if (!peermain::ParseConfigArgs(static_cast<int>(rest.size()), rest.data(), &args)) return 2;
    options.port = args.port;
    conferencepeer::ConferencePeerConfig config;
    std::string error;
    if (args.config.empty() || !config.Load(args.config, &error)) {
        std::fprintf(stderr, "configuration: %s\n", args.config.empty() ? "no file given" : error.c_str());
        return 1;
    }
    options.appId = config.files.appId;
    options.securityType = config.files.securityType;
    if (options.storeFolder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/peer-transfer-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) return 1;
        options.storeFolder = buffer.data();
    }
    options.log = [](const std::string& line) { std::fprintf(stderr, "peer_transfer: %s\n", line.c_str()); };
    nexel32::HostOptions hostOptions;
    IComponentFactory* host = nullptr;
    if (FAILED(nexel32::CreateComponentFactory(hostOptions, &host))) return 1;
    int rc = 0;
    {
        transferpeer::TransferPeer peer(host);
        if (peer.Start(options)) {
            peermain::AnnouncePort(peer.Port());
            peermain::WaitForEndOfInput(args.seconds);
        } else {
            std::fprintf(stderr, "cannot listen\n");
            rc = 1;
        }
        peer.Stop();
    }
    host->Release();
    return rc;
}
