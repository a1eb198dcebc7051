// peer_http: a local HTTP server for downloads, plain and over TLS.
//
//   peer_http [--port N] [--root DIR] [--config FILE]
//             [--tls-port N --tls-key PEM]
//             [--drop-after BYTES] [--ignore-range] [--status CODE]
//             [--announce BYTES] [--chunk-delay MS]
//
// Serves the files of DIR as "/<name>" (Range "bytes=N-" gives 206 with
// Content-Range, past the end 416). Prints "PORT <n>" once the plain
// listener listens and, with --tls-key, "TLSPORT <n>" for the TLS listener
// (key and certificate chain from one PEM file, as the build's test
// material); runs until SIGINT or SIGTERM. The modes apply to every file:
//   --drop-after BYTES   close each answer after that many body bytes
//   --ignore-range       answer every request with 200 and the whole file
//   --status CODE        answer with that status and an HTML error page
//   --announce BYTES     claim that size (Content-Length, Content-Range total)
//   --chunk-delay MS     pause between 64 KiB chunks (a slow server)
// --config is accepted for the common command line and not read.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "httppeer.h"
#include "peermain.h"

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: peer_http [--port N] [--root DIR] [--config FILE] [--tls-port N --tls-key PEM]\n"
                 "                 [--drop-after BYTES] [--ignore-range] [--status CODE] [--announce BYTES]\n"
                 "                 [--chunk-delay MS]\n"
                 "  prints PORT <n> (plain) and, with --tls-key, TLSPORT <n>\n"
                 "  --drop-after BYTES  close each answer after that many body bytes\n"
                 "  --ignore-range      answer with 200 and the whole file whatever Range asks\n"
                 "  --status CODE       answer with that status and an HTML error page\n"
                 "  --announce BYTES    claim that file size in Content-Length / Content-Range\n"
                 "  --chunk-delay MS    pause between 64 KiB chunks\n");
}

bool ParseCount(const char* text, long long* out) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != 0 || value < 0) return false;
    *out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned short port = 0;
    unsigned short tlsPort = 0;
    std::string root = ".";
    std::string tlsKey;
    httppeer::Route mode;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long long count = 0;
        if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (arg == "--ignore-range") {
            mode.ignoreRange = true;
        } else if (arg == "--port" && hasValue) {
            if (!peermain::ParsePort(argv[++i], &port)) return Usage(), 2;
        } else if (arg == "--tls-port" && hasValue) {
            if (!peermain::ParsePort(argv[++i], &tlsPort)) return Usage(), 2;
        } else if (arg == "--tls-key" && hasValue) {
            tlsKey = argv[++i];
        } else if (arg == "--root" && hasValue) {
            root = argv[++i];
        } else if (arg == "--config" && hasValue) {
            ++i;
        } else if (arg == "--drop-after" && hasValue && ParseCount(argv[i + 1], &count)) {
            mode.sendBytes = count;
            ++i;
        } else if (arg == "--announce" && hasValue && ParseCount(argv[i + 1], &count)) {
            mode.announcedSize = count;
            ++i;
        } else if (arg == "--chunk-delay" && hasValue && ParseCount(argv[i + 1], &count) && count < 60000) {
            mode.chunkDelayMs = static_cast<int>(count);
            ++i;
        } else if (arg == "--status" && hasValue && ParseCount(argv[i + 1], &count) && count >= 100 && count < 600) {
            mode.status = static_cast<int>(count);
            ++i;
        } else {
            Usage();
            return 2;
        }
    }
    httppeer::HttpPeer peer;
    peer.SetRootFolder(root);
    peer.SetDefaultMode(mode);
    if (!peer.Start(port)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    std::signal(SIGINT, peermain::OnStopSignal);
    std::signal(SIGTERM, peermain::OnStopSignal);
    if (!tlsKey.empty()) {
        std::string error;
        if (!peer.StartTls(tlsKey, tlsPort, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    peermain::AnnouncePort(peer.Port());
    if (!tlsKey.empty()) {
        std::printf("TLSPORT %u\n", static_cast<unsigned>(peer.TlsPort()));
        std::fflush(stdout);
    }
    while (!peermain::g_stopSignal) pause();
    peer.Stop();
    return 0;
}
