// The local file-list server as a program:
//   peer_file [--port N] [--config FILE] [--seconds N]
// Without --config it reads the shared demo configuration (its "files"
// section, accounts and rooms). A file-transfer server runs beside it and is
// named in upload and download answers. Prints "PORT n" (and "TRANSFERPORT
// n") once it listens; ends on end of input (or after the given seconds).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "conferencepeerconfig.h"
#include "filepeer.h"
#include "nexel32/host.h"
#include "peermain.h"
#include "transferpeer.h"

#ifndef FILEPEER_DEMO_CONFIG
#define FILEPEER_DEMO_CONFIG ""
#endif

int main(int argc, char** argv) {
    peermain::ConfigArgs args;
    args.config = FILEPEER_DEMO_CONFIG;
    if (!peermain::ParseConfigArgs(argc, argv, &args)) return 2;
    conferencepeer::ConferencePeerConfig config;
    std::string error;
    if (args.config.empty() || !config.Load(args.config, &error)) {
        std::fprintf(stderr, "configuration: %s\n", args.config.empty() ? "no file given" : error.c_str());
        return 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/peer-file-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return 1;
    nexel32::HostOptions hostOptions;
    IComponentFactory* host = nullptr;
    if (FAILED(nexel32::CreateComponentFactory(hostOptions, &host))) return 1;
    int rc = 0;
    {
        transferpeer::TransferPeer transfer(host);
        transferpeer::Options to;
        to.appId = config.files.appId;
        to.securityType = config.files.securityType;
        to.storeFolder = buffer.data();
        to.log = [](const std::string& line) { std::fprintf(stderr, "peer_transfer: %s\n", line.c_str()); };
        filepeer::FilePeer peer(host, config);
        filepeer::Options options;
        options.port = args.port;
        options.transferAppId = config.files.appId;
        options.log = [](const std::string& line) { std::fprintf(stderr, "peer_file: %s\n", line.c_str()); };
        if (transfer.Start(to)) options.transferAddr = transfer.AddrLink();
        if (peer.Start(options)) {
            peermain::AnnouncePort(peer.Port());
            if (transfer.Port()) std::printf("TRANSFERPORT %u\n", static_cast<unsigned>(transfer.Port()));
            std::fflush(stdout);
            peermain::WaitForEndOfInput(args.seconds);
        } else {
            std::fprintf(stderr, "cannot listen\n");
            rc = 1;
        }
        peer.Stop();
        transfer.Stop();
    }
    host->Release();
    return rc;
}
