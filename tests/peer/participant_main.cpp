// peer_participant PORT [--tone HZ]: a scripted participant for `make run`.
// It joins the demo meeting (the first room of the shared demo configuration)
// as the guest "Demo Camera" through the local conference server on
// 127.0.0.1:PORT, with the engine, Kvlink32 and the media stand-ins found
// beside it, opens its test-pattern camera and stays until it is stopped
// (SIGINT or SIGTERM) or its session ends. With --tone it also opens the test
// microphone, which sends a sine of HZ, and says its microphone is on. When
// the host ends the meeting it joins again a moment later, so the demo
// meeting keeps it for the next user. A user joining the demo meeting then
// sees its tile and its row; it receives the cameras the others open (or
// have open when it comes) and hears them. It answers chat sent to it or to
// everyone (never its own): to the sender alone when the message was
// private, to everyone otherwise. Run it with a HOME of its own: the engine
// keeps settings there.
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "../actions_join/mainrecorder.h"
#include "actions/confdatacontainer.h"
#include "actions/confmainaction.h"
#include "actions/startuproomaction.h"
#include "conference/confeventsink.h"
#include "conference/confmsgwriter.h"
#include "conference/iusermanager.h"
#include "conferencepeerconfig.h"
#include "config/confconfig.h"
#include "medley/mediainterfaces.h"
#include "medley/medleycontrol.h"
#include "nexel32/host.h"
#include "peermain.h"

#ifndef CONFERENCEPEER_DEMO_CONFIG
#define CONFERENCEPEER_DEMO_CONFIG ""
#endif

namespace {

int g_signalPipe[2] = {-1, -1};
bool g_stopped = false;  // SIGINT or SIGTERM came

// After the host ended the meeting: the host's own leave and end go first,
// then the participant opens the room again.
constexpr int kRejoinPauseMs = 2000;
void OnSignal(int) {
    const char c = 1;
    (void)!::write(g_signalPipe[1], &c, 1);
}

void PostToUi(MsgHandler* handler, void* param) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handler, param] { handler->HandleMessage(param); }, Qt::QueuedConnection);
}

// The start-up's end decides what happens next.
class StartupNotify : public IStartupRoomNotify {
public:
    std::function<void(int)> ended;
    void OnActionResult(int result, int kind) override {
        if (kind == 4 && ended) ended(result);
    }
    void OnSessionClosed() override {
        if (ended) ended(-1);
    }
    void OnSessionCreateFailed() override {
        if (ended) ended(-2);
    }
    void OnState(int) override {}
    int OnRequestRoomPassword(std::string&) override { return 0; }
};

// The others' cameras as the participant receives them: one render for each
// camera the room says is open. The first frame of each is told on standard
// output ("RECEIVES VIDEO user/channel"), so that whoever runs the demo, or a
// test, sees that a picture arrived.
class Viewer {
public:
    explicit Viewer(IConfDataContainer& container) : m_container(container) {}
    ~Viewer() { StopAll(); }
    void OnVideoState(DWORD user, BYTE state, BYTE channel) {
        if (user == m_container.GetUserManager()->GetLocalUserID()) return;
        const auto key = std::make_pair(user, channel);
        if (state == 0) return Stop(key);
        IVideoRenderManager* renders = m_container.GetRemoteRenderManager();
        if (state != 2 || !renders || m_streams.count(key)) return;
        auto stream = std::make_unique<Stream>();
        stream->user = user;
        stream->channel = channel;
        stream->render = renders->CreateRender(0, nullptr);
        if (stream->render == 0) return;
        renders->SetFrameCallback(stream->render, stream.get(), &Stream::OnFrame);
        m_container.StartRecvVideo(user, static_cast<DWORD>(stream->render), channel);
        m_streams[key] = std::move(stream);
    }
    void OnLeave(DWORD user) {
        for (auto it = m_streams.lower_bound({user, 0}); it != m_streams.end() && it->first.first == user;)
            Stop((it++)->first);
    }
    void StopAll() {
        while (!m_streams.empty()) Stop(m_streams.begin()->first);
    }

private:
    struct Stream {
        DWORD user = 0;
        BYTE channel = 0;
        int render = 0;
        std::atomic<bool> told{false};
        // Media thread.
        static int OnFrame(void* self, const BITMAPINFOHEADER*, const BYTE*, DWORD) {
            auto* s = static_cast<Stream*>(self);
            if (!s->told.exchange(true)) {
                std::printf("RECEIVES VIDEO %u/%u\n", static_cast<unsigned>(s->user),
                            static_cast<unsigned>(s->channel));
                std::fflush(stdout);
            }
            return 0;
        }
    };
    void Stop(const std::pair<DWORD, BYTE>& key) {
        auto it = m_streams.find(key);
        if (it == m_streams.end()) return;
        m_container.StopRecvVideo(key.first, key.second);
        if (IVideoRenderManager* renders = m_container.GetRemoteRenderManager()) {
            renders->SetFrameCallback(it->second->render, nullptr, nullptr);
            renders->DestroyRender(it->second->render);
        }
        m_streams.erase(it);
    }

    IConfDataContainer& m_container;
    std::map<std::pair<DWORD, BYTE>, std::unique_ptr<Stream>> m_streams;
};

// The others' microphones as the participant hears them (the conference core
// receives them into its playback streams): the first sound of each is told
// on standard output ("RECEIVES AUDIO user"), as pictures are.
class Listener : public IMediaDataSink {
public:
    explicit Listener(IConfDataContainer& container) : m_container(container) {}
    ~Listener() { StopAll(); }
    void OnAudioState(DWORD user, BYTE state) {
        IMultiAVMP* media = m_container.GetMultiAVMP();
        if (!media || user == m_container.GetUserManager()->GetLocalUserID()) return;
        if (state == 2 && m_users.insert(user).second) media->SetMediaDataSink(user, 0, MEDIA_KIND_AUDIO, 0, this);
        if (state == 0 && m_users.erase(user)) media->SetMediaDataSink(user, 0, MEDIA_KIND_AUDIO, 0, nullptr);
    }
    void StopAll() {
        IMultiAVMP* media = m_container.GetMultiAVMP();
        for (DWORD user : m_users)
            if (media) media->SetMediaDataSink(user, 0, MEDIA_KIND_AUDIO, 0, nullptr);
        m_users.clear();
    }
    // Media thread.
    long OnMediaData(BYTE, BYTE, BYTE*, DWORD, DWORD user, DWORD) override {
        std::lock_guard<std::mutex> lock(m_toldLock);
        if (m_told.insert(user).second) {
            std::printf("RECEIVES AUDIO %u\n", static_cast<unsigned>(user));
            std::fflush(stdout);
        }
        return 0;
    }

private:
    IConfDataContainer& m_container;
    std::set<DWORD> m_users;  // UI thread
    std::mutex m_toldLock;
    std::set<DWORD> m_told;
};

// The in-meeting notification: the participant goes when the session ends or
// the host ends the meeting.
class MeetingNotify : public MainRecorder {
public:
    bool roomClosed = false;
    Viewer* viewer = nullptr;
    Listener* listener = nullptr;
    void OnUserVideoState(DWORD user, BYTE state, BYTE channel) override {
        if (viewer) viewer->OnVideoState(user, state, channel);
    }
    void OnUserAudioState(DWORD user, BYTE, BYTE state) override {
        if (listener) listener->OnAudioState(user, state);
    }
    // Those already in the room with a camera or microphone open come here.
    void OnUserEnter(const RoomUserInfo& user) override {
        MainRecorder::OnUserEnter(user);
        if (listener && user.Audio.State == 2) listener->OnAudioState(user.UserID, 2);
        if (viewer)
            for (const auto& channel : user.VideoChannels.GetChannelMap())
                if (channel.second.State == 2) viewer->OnVideoState(user.UserID, 2, static_cast<BYTE>(channel.first));
    }
    void OnUserLeave(const RoomUserInfo& user) override {
        MainRecorder::OnUserLeave(user);
        if (viewer) viewer->OnLeave(user.UserID);
        if (listener) listener->OnAudioState(user.UserID, 0);
    }
    std::function<void(DWORD src, DWORD dst, const std::u16string& text)> chat;
    void OnChatMsg(DWORD src, DWORD dst, COLORREF color, const char16_t* text, const LOGFONTW* font, int pointSize,
                   DWORD liveUserId, const char* liveUserName) override {
        MainRecorder::OnChatMsg(src, dst, color, text, font, pointSize, liveUserId, liveUserName);
        if (chat && text) chat(src, dst, text);
    }
    void OnSessionClosed(WORD) override { QCoreApplication::exit(0); }
    void OnCloseRoom(int) override {
        roomClosed = true;
        QCoreApplication::exit(0);
    }
};

// The test microphone (the stand-in's tone), chosen over any real one so that
// what the others hear is known: sent as it is, without the voice processing
// (noise suppression learns a steady tone as noise and takes it out).
void ChooseTestMicrophone(CConfDataContainer& container, CConfConfig& config) {
    IAudioDevice* audio = container.GetAudioDevice();
    if (!audio) return;
    char16_t name[AV_DEVICE_NAME_CHARS] = {};
    for (int i = 0; i < audio->GetCaptureDeviceCount(); ++i) {
        if (!audio->GetCaptureDeviceName(i, name) || std::u16string(name).rfind(u"Test Microphone", 0) != 0) continue;
        AudioParam param;
        config.ReadAudioParam(param);
        param.AudioCapture = static_cast<uint32_t>(i);
        param.LastCapDevName = name;
        param.AEC = param.ANS = param.AGC = param.VAD = 0;
        config.WriteAudioParam(param);
        return;
    }
}

// How one stay in the meeting ended.
enum class Stay { Stopped, RoomClosed, Failed };

// Joins the meeting and stays until the session ends, the meeting ends or a
// signal comes; everything of the engine lives for this one stay.
Stay JoinAndStay(QCoreApplication& app, IComponentFactory* host, const conferencepeer::ConferencePeerConfig& demo,
                 unsigned short port, int number, bool tone) {
    int rc = 0;
    bool roomClosed = false;
    {
        CConfConfig config;
        CConfEventSink sink;
        CConfDataContainer container;
        config.InitConfig();
        OldClientConfig client;
        config.ReadClientConfig(client);
        client.EnableAudio = 1;
        client.EnableVideo = 1;
        client.FrontSrvAppID = demo.frontAppId;
        client.RoomAppID = demo.roomAppId;
        config.WriteClientConfig(client);
        LoginParam login;
        config.ReadLoginParam(login);
        login.ServerAddrLink = "TCP:127.0.0.1:" + std::to_string(port);
        login.LastUserName = u"Demo Camera";
        login.UnRegister = 1;
        login.RoomPassword.clear();
        config.WriteLoginParam(login);
        if (sink.CreateNotifyWnd(nullptr, u"VelmoraParticipantNotifyWnd") != 1) return Stay::Failed;
        sink.SetContainer(&container);
        if (container.Init(host, &sink, &config, nullptr, nullptr, &PostToUi) != 1) return Stay::Failed;
        StartupNotify startupNotify;
        MeetingNotify meetingNotify;
        Viewer viewer(container);
        meetingNotify.viewer = &viewer;
        Listener listener(container);
        meetingNotify.listener = &listener;
        CStartupRoomAction startup;
        CConfMainAction meeting;
        bool inMeeting = false;
        meetingNotify.chat = [&](DWORD src, DWORD dst, const std::u16string& text) {
            const DWORD self = container.GetUserManager()->GetLocalUserID();
            if (src == self || (dst != 0 && dst != self)) return;
            // A short answer: what was said, cut, as it came (escaped text
            // and emoticon tokens).
            const std::u16string answer = u"Demo Camera heard: " + text.substr(0, 200);
            LOGFONTW font = {};
            const std::u16string face = u"Arial";
            std::copy(face.begin(), face.end(), font.lfFaceName);
            font.lfHeight = 12;
            font.lfWeight = 400;
            IConfMsgWriter* writer = container.GetMsgWriter();
            writer->SetSessionID(container.GetMainSessionID());
            writer->WriteChatMsg(self, dst == 0 ? 0 : src, 0x00A05000, answer.c_str(), font, 10);
        };
        auto enter = [&] {
            meeting.SetContainer(&container);
            meeting.SetConfEventSink(&sink);
            meeting.SetNotify(&meetingNotify);
            if (!meeting.Excute()) {
                rc = 1;
                QCoreApplication::exit(1);
                return;
            }
            startup.Done();
            // The test pattern goes out at once; the room learns that the
            // camera is open.
            container.StartVideoDevices(0);
            meeting.DoSwitchVideoState(2);
            if (tone) {
                ChooseTestMicrophone(container, config);
                container.StartAudioDevices();
                meeting.DoSwitchMicState(2);
            }
            std::printf("JOINED %d\n", number);
            std::fflush(stdout);
        };
        startupNotify.ended = [&](int result) {
            if (inMeeting) return;
            if (result != 0) {
                std::fprintf(stderr, "peer_participant: cannot join meeting %d (%d)\n", number, result);
                rc = 1;
                QCoreApplication::exit(1);
                return;
            }
            inMeeting = true;
            // After the start-up's own report has returned.
            QMetaObject::invokeMethod(&app, enter, Qt::QueuedConnection);
        };
        startup.SetContainer(&container);
        startup.SetConfEventSink(&sink);
        startup.SetNotify(&startupNotify);
        startup.SetRunCmdMode(1);
        startup.SetLoginFlag(0);
        startup.SetLoginParam(false, false, true);
        container.GetCurrentRoomInfo()->LoginRoomNo = number;
        if (!startup.Excute()) {
            rc = 1;
        } else {
            const int loop = app.exec();
            if (rc == 0) rc = loop;
            roomClosed = meetingNotify.roomClosed;
        }
        viewer.StopAll();
        listener.StopAll();
        if (inMeeting) {
            if (IVideoDevice* camera = container.GetVideoDevice(0)) camera->StopCapture();
            // A closed room has nobody to log out from.
            if (container.GetMainSessionID() && !meetingNotify.roomClosed) meeting.Cancel();
            meeting.Done();
        } else {
            startup.Cancel();
        }
        sink.SetEventCallback(nullptr);
        container.Release();
        sink.DestroyNotifyWnd();
    }
    if (rc != 0) return Stay::Failed;
    return roomClosed && !g_stopped ? Stay::RoomClosed : Stay::Stopped;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    unsigned short port = 0;
    int toneHz = 0;
    if (argc == 4 && std::string(argv[2]) == "--tone") {
        char* end = nullptr;
        const long hz = std::strtol(argv[3], &end, 10);
        toneHz = end && !*end && hz >= 20 && hz <= 7000 ? static_cast<int>(hz) : -1;
    }
    if ((argc != 2 && argc != 4) || toneHz < 0 || (argc == 4 && toneHz == 0) || !peermain::ParsePort(argv[1], &port) ||
        port == 0) {
        std::fprintf(stderr,
                     "usage: %s PORT [--tone HZ] (the local conference server's port; a sine of 20 to 7000 Hz "
                     "from the test microphone)\n",
                     argv[0]);
        return 2;
    }
    if (toneHz > 0) medley::SetMicrophoneToneHz(toneHz);
    conferencepeer::ConferencePeerConfig demo;
    std::string error;
    if (!demo.Load(CONFERENCEPEER_DEMO_CONFIG, &error) || demo.rooms.empty()) {
        std::fprintf(stderr, "demo configuration: %s\n", error.empty() ? "no room" : error.c_str());
        return 1;
    }
    const int number = demo.rooms.front().number;

    if (::pipe(g_signalPipe) != 0) return 1;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    QSocketNotifier stop(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, [] {
        g_stopped = true;
        QCoreApplication::exit(0);
    });

    nexel32::HostOptions hostOptions;
    const std::string binDir = QCoreApplication::applicationDirPath().toStdString();
    hostOptions.pluginFolders = {binDir};
    IComponentFactory* host = nullptr;
    if (FAILED(nexel32::CreateComponentFactory(hostOptions, &host))) return 1;

    Stay stay = JoinAndStay(app, host, demo, port, number, toneHz > 0);
    while (stay == Stay::RoomClosed) {
        QTimer::singleShot(kRejoinPauseMs, &app, [] { QCoreApplication::exit(0); });
        app.exec();
        if (g_stopped) break;
        stay = JoinAndStay(app, host, demo, port, number, toneHz > 0);
    }
    host->Release();
    return stay == Stay::Failed ? 1 : 0;
}
