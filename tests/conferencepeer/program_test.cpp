// peer_conference as a process: prints its port and its media and whiteboard
// servers', serves, names them in the room log-in reply, ends cleanly on end
// of input. peer_participant, the scripted participant of `make run`,
// joins its demo meeting with the test-pattern camera open.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "conferencepeerconfig.h"
#include "medley/mediaframe.h"
#include "medley/opusvoice.h"
#include "medley/testpattern.h"
#include "medley/videocodec.h"
#include "participant.h"
#include "soundserver.h"
#include "support/scratchpath.h"
#include "velmora_test_paths.h"

namespace {

// A program of the build folder with its standard input and output on pipes.
struct Program {
    pid_t pid = -1;
    int input = -1;
    FILE* output = nullptr;

    bool Start(const std::vector<std::string>& args) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return false;
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = fdopen(out[0], "r");
        return true;
    }
    // The next line of output, without its end; empty at the end.
    std::string Line() {
        char line[128] = {};
        if (!output || !fgets(line, sizeof line, output)) return std::string();
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    // The next line if one comes within `ms`; empty otherwise.
    std::string LineWithin(int ms) {
        pollfd p = {output ? fileno(output) : -1, POLLIN, 0};
        return output && poll(&p, 1, ms) > 0 ? Line() : std::string();
    }
    // Ends it (end of input, then SIGTERM) and gives its exit status.
    int Stop(bool signal) {
        if (input >= 0) close(input);
        input = -1;
        if (signal && pid > 0) kill(pid, SIGTERM);
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        pid = -1;
        if (output) fclose(output);
        output = nullptr;
        return status;
    }
    // Sends `sig` with its input still open and gives its exit status.
    int Signal(int sig) {
        if (pid > 0) kill(pid, sig);
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
    ~Program() {
        if (pid > 0) Stop(true);
    }
};

// The names in `folder`.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

// Stopped by the end of its input or by SIGTERM (as `make run` and the tests
// stop it), the server removes the folder it made for uploaded files.
TEST(PeerConferenceProgram, StoppedEitherWayItRemovesItsUploadFolder) {
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "end of input");
        const std::string tmp = testsupport::MakeScratchDir("peer-conference-stop");
        ASSERT_FALSE(tmp.empty());
        const std::string before = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        setenv("TMPDIR", tmp.c_str(), 1);
        Program server;
        const bool started =
            server.Start({testpaths::BinDir("/peer_conference"), "--port", "0", "--config", testpaths::DemoConfig()});
        setenv("TMPDIR", before.c_str(), 1);
        ASSERT_TRUE(started);
        // Every port is printed once the servers are up, the folder made.
        for (const char* word : {"PORT", "MEDIAPORT", "WBPORT", "FILEPORT", "TRANSFERPORT"})
            ASSERT_EQ(0u, server.Line().find(word)) << word;
        const std::vector<std::string> made = Entries(tmp);
        ASSERT_EQ(1u, made.size());
        EXPECT_EQ(0u, made[0].find("peer-conference-files-"));
        const int status = bySignal ? server.Signal(SIGTERM) : server.Stop(false);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(Entries(tmp).empty());
        std::filesystem::remove_all(tmp);
    }
}

// A TCP relay on loopback that passes bytes both ways and keeps what the
// client sent, so that a test can see what crosses the wire.
class Relay {
public:
    explicit Relay(unsigned target) : m_target(target) {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = Loopback(0);
        socklen_t len = sizeof addr;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(m_listen, 4) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
        if (pipe(m_stop) != 0) return;
        m_thread = std::thread([this] { Run(); });
    }
    ~Relay() {
        if (m_thread.joinable()) {
            const ssize_t ignored = write(m_stop[1], "x", 1);
            (void)ignored;
            m_thread.join();
        }
        for (int fd : {m_listen, m_stop[0], m_stop[1]})
            if (fd >= 0) close(fd);
    }
    unsigned Port() const { return m_port; }
    std::string Sent() {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_sent;
    }

private:
    static sockaddr_in Loopback(unsigned port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return addr;
    }
    void Run() {
        std::vector<std::pair<int, int>> pairs;  // client, server
        for (;;) {
            std::vector<pollfd> fds = {{m_stop[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
            for (const auto& p : pairs) {
                fds.push_back({p.first, POLLIN, 0});
                fds.push_back({p.second, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[0].revents) break;
            if (fds[1].revents) {
                const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in addr = Loopback(m_target);
                if (client >= 0 && server >= 0 &&
                    connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                    pairs.emplace_back(client, server);
                } else {
                    if (client >= 0) close(client);
                    if (server >= 0) close(server);
                }
                continue;
            }
            for (size_t i = 0; i < pairs.size(); ++i) {
                for (const bool fromClient : {true, false}) {
                    if (!fds[2 + 2 * i + (fromClient ? 0 : 1)].revents) continue;
                    const int from = fromClient ? pairs[i].first : pairs[i].second;
                    const int to = fromClient ? pairs[i].second : pairs[i].first;
                    char buffer[4096];
                    const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
                    if (n <= 0) {
                        shutdown(to, SHUT_WR);
                        continue;
                    }
                    if (fromClient) {
                        std::lock_guard<std::mutex> lock(m_mu);
                        m_sent.append(buffer, static_cast<size_t>(n));
                    }
                    send(to, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
                }
            }
        }
        for (const auto& p : pairs) {
            close(p.first);
            close(p.second);
        }
    }

    unsigned m_target;
    unsigned m_port = 0;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
    std::mutex m_mu;
    std::string m_sent;
};

// The demo rooms run their sessions with the AES kind: a signed-in join's
// grant request (30014), which carries the account password, never crosses
// the wire in clear.
TEST(PeerConferenceProgram, TheDemoSignInCrossesTheWireEnciphered) {
    Program server;
    ASSERT_TRUE(
        server.Start({testpaths::BinDir("/peer_conference"), "--port", "0", "--config", testpaths::DemoConfig()}));
    unsigned port = 0;
    ASSERT_EQ(1, std::sscanf(server.Line().c_str(), "PORT %u", &port));
    Relay relay(port);
    ASSERT_NE(0u, relay.Port());
    IComponentFactory* host = MakeHost();
    {
        Participant alice(host);
        ASSERT_TRUE(alice.Connect("TCP:127.0.0.1:" + std::to_string(relay.Port()), 20));
        const RoomInfo room = alice.Grant("alice", "alice-demo", false, 88000001);
        EXPECT_EQ(1001u, room.RoomUserID);
    }
    host->Release();
    const std::string sent = relay.Sent();
    EXPECT_FALSE(sent.empty());
    EXPECT_EQ(std::string::npos, sent.find("alice-demo"));
    EXPECT_EQ(std::string::npos, sent.find("UserPassword"));
    EXPECT_EQ(0, server.Stop(false));
}

TEST(PeerConferenceProgram, PrintsItsPortAndServesTheDemoConfiguration) {
    Program server;
    ASSERT_TRUE(
        server.Start({testpaths::BinDir("/peer_conference"), "--port", "0", "--config", testpaths::DemoConfig()}));
    const std::string line = server.Line();
    unsigned port = 0;
    const bool printed = std::sscanf(line.c_str(), "PORT %u", &port) == 1;
    const std::string mediaLine = printed ? server.Line() : std::string();
    unsigned mediaPort = 0;
    const bool mediaPrinted = std::sscanf(mediaLine.c_str(), "MEDIAPORT %u", &mediaPort) == 1;
    EXPECT_TRUE(mediaPrinted) << mediaLine;
    const std::string wbLine = mediaPrinted ? server.Line() : std::string();
    unsigned wbPort = 0;
    EXPECT_EQ(1, std::sscanf(wbLine.c_str(), "WBPORT %u", &wbPort)) << wbLine;
    // The file-list server and its transfer server beside it.
    const std::string fileLine = wbPort ? server.Line() : std::string();
    unsigned filePort = 0;
    EXPECT_EQ(1, std::sscanf(fileLine.c_str(), "FILEPORT %u", &filePort)) << fileLine;
    const std::string transferLine = filePort ? server.Line() : std::string();
    unsigned transferPort = 0;
    EXPECT_EQ(1, std::sscanf(transferLine.c_str(), "TRANSFERPORT %u", &transferPort)) << transferLine;
    conferencepeer::ConferencePeerConfig config;
    ASSERT_TRUE(config.Load(testpaths::DemoConfig(), nullptr));

    if (printed) {
        IComponentFactory* host = MakeHost();
        {
            Participant p(host);
            ASSERT_TRUE(p.Connect("TCP:127.0.0.1:" + std::to_string(port), 20));
            const RoomInfo room = p.Grant("alice", "alice-demo", false, 88000001);
            EXPECT_EQ(1001u, room.RoomUserID);
            ASSERT_EQ(1u, room.Servers.size());
            p.Take();
            p.EnterRoom(room, "");
            ASSERT_TRUE(p.WaitCalls(1));
            const std::string reply = p.Take().front();
            EXPECT_EQ(0u, reply.find("OnEnterRoomRep(0,"));
            EXPECT_NE(std::string::npos, reply.find("/'MEDIA:127.0.0.1:" + std::to_string(mediaPort) + "'/")) << reply;
            // The whiteboard with Alice's own check code in the room.
            const std::string wb = " wb=" + std::to_string(config.whiteboard.appId) + "/" +
                                   std::to_string(static_cast<int>(config.WhiteboardCheckCode(5001, 1001))) +
                                   "/'TCP:127.0.0.1:" + std::to_string(wbPort) + "'/";
            EXPECT_NE(std::string::npos, reply.find(wb)) << reply;
            const std::string files = " file=" + std::to_string(config.files.serverAppId) +
                                      "/'TCP:127.0.0.1:" + std::to_string(filePort) + "'}";
            EXPECT_NE(std::string::npos, reply.find(files)) << reply;
        }
        host->Release();
    }
    // End of input ends the server.
    const int status = server.Stop(!printed);
    EXPECT_TRUE(!printed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    EXPECT_TRUE(printed) << line;
    EXPECT_NE(0u, port);
}

// A demo user in the demo meeting on the conference server at `port`, ready
// for the room's messages; false when it could not enter.
bool EnterDemoMeeting(Participant& p, unsigned port, const std::string& name) {
    if (!p.Connect("TCP:127.0.0.1:" + std::to_string(port), 20)) return false;
    const RoomInfo room = p.Grant(name, name + "-demo", false, 88000001);
    p.Take();
    p.EnterRoom(room, "");
    if (!p.WaitCalls(1) || p.TakeOne().rfind("OnEnterRoomRep(0,", 0) != 0) return false;
    p.Writer().WriteInitComplete();
    return true;
}

// A media connection that has said who it is; -1 when none.
int ConnectMedia(unsigned port, uint32_t self) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    medley::MediaFrameHead hello;
    hello.user = self;
    hello.fourcc = medley::kFourCCHello;
    const std::string said = medley::EncodeMediaFrame(hello, nullptr, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, said.data(), said.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(said.size()))
        return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// Asks the media server at `port` for `user`'s stream of `kind` and hands
// each whole message to `take` until it says it has enough (true) or `ms`
// have passed.
void ReadStream(unsigned port, uint32_t self, uint32_t user, uint8_t kind, int ms,
                const std::function<bool(const medley::MediaFrameHead&, const uint8_t*)>& take) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0) close(fd);
        return;
    }
    medley::MediaFrameHead hello;
    hello.user = self;
    hello.fourcc = medley::kFourCCHello;
    medley::MediaFrameHead recv;
    recv.user = user;
    recv.kind = kind;
    recv.fourcc = medley::kFourCCRecv;
    const std::string ask = medley::EncodeMediaFrame(hello, nullptr, 0) + medley::EncodeMediaFrame(recv, nullptr, 0);
    bool enough = false;
    if (send(fd, ask.data(), ask.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(ask.size())) {
        std::string in;
        std::vector<char> buffer(1 << 16);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!enough && std::chrono::steady_clock::now() < deadline) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            in.append(buffer.data(), static_cast<size_t>(n));
            medley::MediaFrameHead head;
            size_t used = 0;
            while (!enough && medley::ParseMediaFrame(reinterpret_cast<const uint8_t*>(in.data()), in.size(), &head,
                                                      &used) == medley::MediaFrameParse::Ok) {
                enough = take(head, reinterpret_cast<const uint8_t*>(in.data()) + medley::kMediaFrameHeadSize);
                in.erase(0, used);
            }
        }
    }
    close(fd);
}

// The sender read from the first whole frame of `user`'s camera (decoded
// when it comes coded); 0 when none comes within `ms`.
uint32_t FirstFrameSender(unsigned port, uint32_t self, uint32_t user, int ms) {
    uint32_t sender = 0;
    std::unique_ptr<medley::VideoDecoder> decoder;
    std::vector<uint8_t> picture;
    ReadStream(port, self, user, medley::kMediaKindVideo, ms,
               [&](const medley::MediaFrameHead& head, const uint8_t* payload) {
                   const uint8_t* luma = payload;
                   if (medley::IsCodedFourCC(head.fourcc)) {
                       std::string error;
                       if (!decoder) decoder = medley::CreateVideoDecoder(head.fourcc, &error);
                       if (!decoder || !decoder->Decode(payload, head.length, head.width, head.height, &picture) ||
                           picture.size() < medley::I420Size(head.width, head.height))
                           return false;
                       luma = picture.data();
                   } else if (!medley::IsFrameFourCC(head.fourcc)) {
                       return false;
                   }
                   std::vector<uint32_t> pixels(static_cast<size_t>(head.width) * head.height);
                   for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | (uint32_t(luma[i]) << 8);
                   uint32_t counter = 0;
                   if (!medley::ReadTestPattern(pixels.data(), head.width, head.height, head.width, &sender, &counter))
                       sender = 0;
                   return sender != 0;
               });
    return sender;
}

// `user`'s sound as the media server sends it, decoded: what `ms` bring, up
// to `count` samples.
std::vector<short> HeardFrom(unsigned port, uint32_t self, uint32_t user, size_t count, int ms) {
    std::vector<short> heard;
    medley::VoiceDecoder decoder;
    std::vector<int16_t> samples;
    ReadStream(port, self, user, medley::kMediaKindAudio, ms,
               [&](const medley::MediaFrameHead& head, const uint8_t* packet) {
                   if (head.fourcc == medley::kFourCCOpus && decoder.Decode(packet, head.length, &samples))
                       heard.insert(heard.end(), samples.begin(), samples.end());
                   return heard.size() >= count;
               });
    return heard;
}

// The local conference server on the demo configuration, and the ports of
// its conference and media servers.
void StartDemoServer(Program& server, unsigned* port, unsigned* mediaPort) {
    ASSERT_TRUE(
        server.Start({testpaths::BinDir("/peer_conference"), "--port", "0", "--config", testpaths::DemoConfig()}));
    ASSERT_EQ(1, std::sscanf(server.Line().c_str(), "PORT %u", port));
    ASSERT_EQ(1, std::sscanf(server.Line().c_str(), "MEDIAPORT %u", mediaPort));
}

TEST(PeerParticipantProgram, JoinsTheDemoMeetingWithItsCameraOpenAndComesBackAfterItsEnd) {
    Program server;
    unsigned port = 0;
    unsigned mediaPort = 0;
    ASSERT_NO_FATAL_FAILURE(StartDemoServer(server, &port, &mediaPort));

    // Its settings go to this test's own home.
    Program participant;
    ASSERT_TRUE(participant.Start({testpaths::BinDir("/peer_participant"), std::to_string(port)}));
    ASSERT_EQ("JOINED 88000001", participant.Line());

    // Alice, entering the demo meeting, finds the participant there with its
    // camera open; as the host she may end the meeting.
    IComponentFactory* host = MakeHost();
    auto aliceFindsTheCamera = [&](bool endTheMeeting) -> DWORD {
        Participant alice(host);
        EXPECT_TRUE(EnterDemoMeeting(alice, port, "alice"));
        if (!alice.WaitCalls(1)) return 0;
        const std::string present = alice.Take().front();
        EXPECT_NE(std::string::npos, present.find("disp='Demo Camera'")) << present;
        EXPECT_NE(std::string::npos, present.find("id=0 st=2")) << present;
        const size_t at = present.find("{uid=");
        EXPECT_NE(std::string::npos, at) << present;
        if (at == std::string::npos) return 0;
        if (endTheMeeting) {
            alice.Writer().WriteCloseRoom(0, "Host close the room");
            // Alice stays until the participant is back: leaving at once can
            // close her session before the close was sent.
            EXPECT_EQ("JOINED 88000001", participant.LineWithin(60000));
        }
        return static_cast<DWORD>(std::strtoul(present.c_str() + at + 5, nullptr, 10));
    };
    const DWORD cameraUser = aliceFindsTheCamera(false);
    ASSERT_NE(0u, cameraUser);
    // ...and receives its test pattern.
    EXPECT_EQ(cameraUser, FirstFrameSender(mediaPort, 1001, cameraUser, 10000));

    // A camera another user opens reaches the participant, which says so.
    {
        Participant bob(host);
        ASSERT_TRUE(EnterDemoMeeting(bob, port, "bob"));
        const int media = ConnectMedia(mediaPort, 1002);
        ASSERT_LE(0, media);
        AudioChannel noAudio;
        VideoChannel camera;
        std::map<DWORD, VideoChannel> videos{{0, camera}};
        bob.Writer().WriteUserAvInfo(1002, noAudio, videos);
        bob.Writer().WriteUserVideoState(1002, 0, 2);
        medley::MediaFrameHead frame;
        frame.user = 1002;
        frame.width = 64;
        frame.height = 48;
        frame.fourcc = medley::kFourCCI420;
        const std::string picture(medley::I420Size(64, 48), '\x80');
        frame.length = static_cast<uint32_t>(picture.size());
        const std::string sent =
            medley::EncodeMediaFrame(frame, reinterpret_cast<const uint8_t*>(picture.data()), frame.length);
        // Frames until the participant tells of the first (its subscription
        // comes after the room's notice).
        std::string said;
        for (int i = 0; i < 200 && said.empty(); ++i) {
            ASSERT_EQ(static_cast<ssize_t>(sent.size()), send(media, sent.data(), sent.size(), MSG_NOSIGNAL));
            said = participant.LineWithin(50);
        }
        EXPECT_EQ("RECEIVES VIDEO 1002/0", said);
        close(media);
    }

    // The host ends the meeting: the participant leaves with everyone and
    // comes back, so the next user entering the meeting finds it there.
    ASSERT_NE(0u, aliceFindsTheCamera(true));
    EXPECT_NE(0u, aliceFindsTheCamera(false));
    host->Release();

    const int status = participant.Stop(true);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(0, server.Stop(false));
}

// With a tone, the participant opens its test microphone as well: the room
// learns that its microphone is on, and its sound, asked for at the media
// server, is that tone.
TEST(PeerParticipantProgram, WithAToneSendsThatToneFromItsMicrophone) {
    Program server;
    unsigned port = 0;
    unsigned mediaPort = 0;
    ASSERT_NO_FATAL_FAILURE(StartDemoServer(server, &port, &mediaPort));
    Program participant;
    ASSERT_TRUE(participant.Start({testpaths::BinDir("/peer_participant"), std::to_string(port), "--tone", "1000"}));
    ASSERT_EQ("JOINED 88000001", participant.Line());

    IComponentFactory* host = MakeHost();
    DWORD toneUser = 0;
    {
        Participant alice(host);
        ASSERT_TRUE(EnterDemoMeeting(alice, port, "alice"));
        ASSERT_TRUE(alice.WaitCalls(1));
        const std::string present = alice.Take().front();
        const size_t at = present.find("{uid=");
        ASSERT_NE(std::string::npos, at) << present;
        toneUser = static_cast<DWORD>(std::strtoul(present.c_str() + at + 5, nullptr, 10));
        const size_t n = medley::kVoiceRate / 5;  // 200 ms
        const std::vector<short> heard = HeardFrom(mediaPort, 1001, toneUser, 2 * n, 10000);
        ASSERT_GE(heard.size(), 2 * n);
        EXPECT_GT(testsound::ToneShare(heard.data() + heard.size() - n, n, medley::kVoiceRate, 1000), 0.9);
    }
    host->Release();

    const int status = participant.Stop(true);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(0, server.Stop(false));
}

TEST(PeerParticipantProgram, RefusesAToneItCannotSend) {
    for (const char* hz : {"0", "8000", "loud"}) {
        Program participant;
        ASSERT_TRUE(participant.Start({testpaths::BinDir("/peer_participant"), "1", "--tone", hz}));
        const int status = participant.Stop(false);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << hz << " " << status;
    }
}

}  // namespace
