// The local conference server as a program, for `make run` and for tests that
// want it in a process of its own:
//   peer_conference [--port N] [--config FILE] [--seconds N]
// Without --config it reads the shared demo configuration. Prints "PORT n"
// once it listens, then its records on standard error; ends on end of input
// (or after the given number of seconds), or on SIGTERM or SIGINT, removing
// the folder of uploaded files either way. A stand-in media server runs
// beside it and is named in the room log-in replies ("MEDIAPORT n"); so does
// the whiteboard server ("WBPORT n"), with each user's check code, and the
// file-list server ("FILEPORT n") with its transfer server ("TRANSFERPORT n").
// The media server's datagram port follows last ("MEDIAUDPPORT n").
// SIGUSR1 stops the media server, and the next one starts it again on its
// port: a way to try how clients live through losing their media.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "conferencepeer.h"
#include "filepeer.h"
#include "mediapeer.h"
#include "nexel32/host.h"
#include "peermain.h"
#include "transferpeer.h"
#include "whiteboardpeer.h"

#ifndef CONFERENCEPEER_DEMO_CONFIG
#define CONFERENCEPEER_DEMO_CONFIG ""
#endif

namespace {
// Stops and starts the media server on each SIGUSR1 until `done`; blocked
// in every other thread, so that only this one takes it.
void ToggleMediaOnSignal(mediapeer::MediaPeer* media, const std::atomic<bool>* done) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    const unsigned short port = media->Port();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0 || *done) return;
        if (media->Running()) {
            media->Stop();
            std::fprintf(stderr, "peer_media: stopped (SIGUSR1 starts it again)\n");
        } else if (media->Start(port)) {
            std::fprintf(stderr, "peer_media: listening again on %u\n", static_cast<unsigned>(port));
        } else {
            std::fprintf(stderr, "peer_media: cannot listen on %u again\n", static_cast<unsigned>(port));
        }
    }
}
}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: the toggling thread alone takes SIGUSR1.
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
    conferencepeer::Options options;
    peermain::ConfigArgs args;
    args.config = CONFERENCEPEER_DEMO_CONFIG;
    if (!peermain::ParseConfigArgs(argc, argv, &args)) return 2;
    peermain::CatchStopSignals();
    options.port = args.port;
    const std::string& configPath = args.config;
    const long seconds = args.seconds;
    conferencepeer::ConferencePeerConfig config;
    std::string error;
    if (configPath.empty() || !config.Load(configPath, &error)) {
        std::fprintf(stderr, "configuration: %s\n", configPath.empty() ? "no file given" : error.c_str());
        return 1;
    }
    options.log = [](const std::string& line) { std::fprintf(stderr, "peer_conference: %s\n", line.c_str()); };

    nexel32::HostOptions hostOptions;
    IComponentFactory* host = nullptr;
    if (FAILED(nexel32::CreateComponentFactory(hostOptions, &host))) return 1;
    int rc = 0;
    mediapeer::MediaPeer media;
    // Which participant asked for whose picture, for tests that read the log.
    media.SetRequestLog([](const std::string& line) { std::fprintf(stderr, "peer_media: %s\n", line.c_str()); });
    if (media.Start(0)) options.mediaAddr = "MEDIA:127.0.0.1:" + std::to_string(media.Port());
    std::atomic<bool> toggleDone{false};
    std::thread toggle(ToggleMediaOnSignal, &media, &toggleDone);
    whiteboardpeer::WhiteboardPeer whiteboard(host, config);
    whiteboardpeer::Options wbOptions;
    wbOptions.log = [](const std::string& line) { std::fprintf(stderr, "peer_whiteboard: %s\n", line.c_str()); };
    if (whiteboard.Start(wbOptions)) options.whiteboardAddr = whiteboard.AddrLink();
    // Uploaded files are kept under a new folder of the temporary path.
    const char* tmp = std::getenv("TMPDIR");
    std::string store = std::string(tmp && *tmp ? tmp : "/tmp") + "/peer-conference-files-XXXXXX";
    if (!::mkdtemp(store.data())) store.clear();
    transferpeer::TransferPeer transfer(host);
    transferpeer::Options transferOptions;
    transferOptions.appId = config.files.appId;
    transferOptions.securityType = config.files.securityType;
    transferOptions.storeFolder = store;
    transferOptions.log = [](const std::string& line) { std::fprintf(stderr, "peer_transfer: %s\n", line.c_str()); };
    filepeer::FilePeer files(host, config);
    filepeer::Options fileOptions;
    fileOptions.transferAppId = config.files.appId;
    fileOptions.log = [](const std::string& line) { std::fprintf(stderr, "peer_file: %s\n", line.c_str()); };
    if (!store.empty() && transfer.Start(transferOptions)) fileOptions.transferAddr = transfer.AddrLink();
    if (files.Start(fileOptions)) {
        options.filesAddr = files.AddrLink();
        options.filesAppId = files.AppId();
    }
    {
        conferencepeer::ConferencePeer peer(host, config);
        if (peer.Start(options)) {
            peermain::AnnouncePort(peer.Port());
            if (media.Port()) std::printf("MEDIAPORT %u\n", static_cast<unsigned>(media.Port()));
            if (whiteboard.Port()) std::printf("WBPORT %u\n", static_cast<unsigned>(whiteboard.Port()));
            if (files.Port()) std::printf("FILEPORT %u\n", static_cast<unsigned>(files.Port()));
            if (transfer.Port()) std::printf("TRANSFERPORT %u\n", static_cast<unsigned>(transfer.Port()));
            // Last, so that readers of the lines above keep their order.
            if (media.DatagramPort()) std::printf("MEDIAUDPPORT %u\n", static_cast<unsigned>(media.DatagramPort()));
            std::fflush(stdout);
            peermain::WaitForEndOfInput(seconds);
        } else {
            std::fprintf(stderr, "cannot listen\n");
            rc = 1;
        }
        peer.Stop();
    }
    files.Stop();
    transfer.Stop();
    whiteboard.Stop();
    toggleDone = true;
    pthread_kill(toggle.native_handle(), SIGUSR1);
    toggle.join();
    media.Stop();
    host->Release();
    // The uploads lived only as long as this server.
    if (!store.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(store, ignored);
    }
    return rc;
}
