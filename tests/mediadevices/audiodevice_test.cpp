// The audio device against a sound server of the test's own (a pulseaudio in
// the test's private runtime folder: two null sinks as speakers, a 1 kHz sine
// source as the microphone): its lists, devices coming and going, the
// microphone's sound at the component's format, the mix of the play
// streams on a speaker, and streams the server drops opened again. The component comes from the real host, as the
// conference core makes it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devicenames.h"
#include "medley/machinedevices.h"
#include "medley/mediainterfaces.h"
#include "medley/medleycontrol.h"
#include "medley/playstream.h"
#include "medley/soundcapture.h"
#include "medley/soundstate.h"
#include "nexel32/host.h"
#include "nexel32/icomponentfactory.h"
#include "platform/broadcast.h"
#include "platform/utf16.h"
#include "soundport/soundfile.h"
#include "soundport/soundout.h"
#include "soundport/wavwriter.h"
#include "soundrecorder.h"
#include "soundserver.h"
#include "threadcount.h"
#include "velmora_test_paths.h"

namespace {

constexpr int kWaitMs = 10000;
constexpr int kRate = 16000;
constexpr size_t kBlockSamples = 320;  // 20 ms

using testsound::Env;
using testsound::IndexOf;
using testsound::Microphones;
using testsound::MonitorRecorder;
using testsound::Recorder;
using testsound::SinkRecorder;
using testsound::Speakers;

class AudioDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server =
            testsound::StartSuiteServer({{"velmora_out", "Velmora Test Speakers"}, {"velmora_other", "Other Speakers"}},
                                        {{"velmora_mic", "Velmora Test Microphone", 1000}});
    }

    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override {
        if (!s_server) GTEST_SKIP() << "pulseaudio could not be started";
        medley::ResetDevices();
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        ASSERT_EQ(S_OK, nexel32::CreateComponentFactory(options, &m_host));
        m_audio = MakeAudioDevice();
        ASSERT_TRUE(m_audio);
    }

    void TearDown() override {
        if (m_audio) m_audio->Release();
        if (m_host) m_host->Release();
    }

    IAudioDevice* MakeAudioDevice() {
        IAudioDevice* audio = nullptr;
        m_host->CreateComponent(CLSID_AudioDevice, IID_IAudioDevice, nullptr, reinterpret_cast<void**>(&audio));
        return audio;
    }

    // Runs body with an audio device whose lists come from a new watcher (no
    // component holds the old one) on a sound server that is not there.
    template <class Body>
    void WithoutServer(Body body) {
        m_audio->Release();
        m_audio = nullptr;
        const std::string address = s_server->Address();
        setenv("PULSE_SERVER", ("unix:" + Env("XDG_RUNTIME_DIR") + "/no-server-here").c_str(), 1);
        IAudioDevice* audio = MakeAudioDevice();
        if (audio) {
            body(audio);
            audio->Release();
        }
        setenv("PULSE_SERVER", address.c_str(), 1);
        ASSERT_TRUE(audio);
    }

    // Waits until the lists satisfy done; false on time-out.
    template <class Done>
    bool WaitFor(medley::MachineDevices& lists, Done done) {
        uint64_t seen = lists.SoundSinks().generation;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (!done()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            seen = lists.WaitSoundChange(seen, static_cast<int>(left.count()));
        }
        return true;
    }

    // Waits until the server lists a stream of that name ("source-output"
    // or "sink-input"): a device opens its streams without waiting for the
    // server, so they reach its lists some time later.
    static bool WaitListed(const std::string& kind, const std::string& name) {
        const std::string want = "media.name = \"" + name + "\"";
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (s_server->Pactl({"list", kind + "s"}).find(want) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Kills the server's streams of that name ("source-output" or
    // "sink-input") through its command line protocol, as a server that
    // drops a stream does; how many.
    static int KillStreams(const std::string& kind, const std::string& name) {
        const std::string socketPath = "/tmp/velmora-pacli-" + std::to_string(::getpid());
        bool loaded = false;
        const std::string module =
            s_server->Pactl({"load-module", "module-cli-protocol-unix", "socket=" + socketPath}, &loaded);
        if (!loaded) return -1;
        const std::string list = s_server->Pactl({"list", kind + "s"});
        std::string commands;
        for (size_t at = list.find('#'); at != std::string::npos;) {
            const size_t next = list.find('#', at + 1);
            const std::string block = list.substr(at, next == std::string::npos ? std::string::npos : next - at);
            if (block.find("media.name = \"" + name + "\"") != std::string::npos)
                commands += "kill-" + kind + " " + block.substr(1, block.find_first_not_of("0123456789", 1) - 1) + "\n";
            at = next;
        }
        int killed = 0;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::send(fd, commands.data(), commands.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(commands.size()))
            for (size_t at = commands.find('\n'); at != std::string::npos; at = commands.find('\n', at + 1)) ++killed;
        // Closing the connection lets the server finish the commands first.
        ::shutdown(fd, SHUT_WR);
        char buffer[256];
        while (fd >= 0 && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
        if (fd >= 0) ::close(fd);
        s_server->Pactl({"unload-module", module.substr(0, module.find('\n'))});
        return killed;
    }

    static testsound::PrivateSoundServer* s_server;
    IComponentFactory* m_host = nullptr;
    IAudioDevice* m_audio = nullptr;
};

testsound::PrivateSoundServer* AudioDeviceTest::s_server = nullptr;

TEST_F(AudioDeviceTest, ListsTheServersDevicesByTheirOwnNamesAndNoTestDevices) {
    // Microphones: the sine source, not the monitors of the two sinks.
    EXPECT_EQ((std::vector<std::string>{"Velmora Test Microphone"}), Microphones(m_audio));
    const std::vector<std::string> speakers = Speakers(m_audio);
    ASSERT_EQ(2u, speakers.size());
    EXPECT_NE(-1, IndexOf(speakers, "Velmora Test Speakers"));
    EXPECT_NE(-1, IndexOf(speakers, "Other Speakers"));
}

TEST_F(AudioDeviceTest, TheServersDefaultSpeakerComesFirst) {
    medley::MachineDevices lists;
    for (const char* sink : {"velmora_other", "velmora_out"}) {
        s_server->Pactl({"set-default-sink", sink});
        ASSERT_TRUE(WaitFor(lists, [&] {
            const auto sinks = lists.SoundSinks().devices;
            return !sinks.empty() && sinks[0].id == sink;
        })) << sink;
        EXPECT_EQ(sink == std::string("velmora_out") ? "Velmora Test Speakers" : "Other Speakers",
                  Speakers(m_audio)[0]);
    }
}

TEST_F(AudioDeviceTest, DevicesPluggedInAndOutReachTheListsAndTheWindows) {
    std::mutex mutex;
    std::condition_variable changed;
    int changes = 0;
    const int receiver = platform::AddBroadcastReceiver([&](UINT message, WPARAM wParam, LPARAM) {
        if (message != medley::kWmDeviceChange || wParam != medley::kDbtDevNodesChanged) return;
        std::lock_guard<std::mutex> lock(mutex);
        ++changes;
        changed.notify_all();
    });
    // The broadcast follows the list's update, from the watcher's thread.
    const auto changesAbove = [&](int n) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return changes > n; });
        return changes;
    };
    medley::MachineDevices lists;
    ASSERT_EQ(2, m_audio->GetPlayDeviceCount());
    const std::string module = s_server->Pactl(
        {"load-module", "module-null-sink", "sink_name=plugged", "sink_properties=device.description=Plugged-In"});
    ASSERT_FALSE(module.empty());
    EXPECT_TRUE(WaitFor(lists, [&] { return IndexOf(Speakers(m_audio), "Plugged-In") >= 0; }));
    const int afterPlug = changesAbove(0);
    EXPECT_GE(afterPlug, 1);
    s_server->Pactl({"unload-module", module.substr(0, module.find('\n'))});
    EXPECT_TRUE(WaitFor(lists, [&] { return IndexOf(Speakers(m_audio), "Plugged-In") < 0; }));
    EXPECT_GT(changesAbove(afterPlug), afterPlug);
    EXPECT_EQ(2, m_audio->GetPlayDeviceCount());
    platform::RemoveBroadcastReceiver(receiver);
}

TEST_F(AudioDeviceTest, WithoutASoundServerTheTestDevicesStandIn) {
    WithoutServer([&](IAudioDevice* audio) {
        // How soon they answer is bench_mediadevices' to measure.
        EXPECT_EQ((std::vector<std::string>{"Test Microphone 1"}), Microphones(audio));
        EXPECT_EQ((std::vector<std::string>{"Test Speaker 1"}), Speakers(audio));
        // The test microphone plays its tone.
        SinkRecorder sink;
        ASSERT_EQ(S_OK, audio->AddAudioDataSink(&sink, 0));
        ASSERT_EQ(S_OK, audio->OpenCaptureDev(0));
        EXPECT_TRUE(sink.WaitTone(static_cast<int>(medley::kMicrophoneToneHz)));
        audio->CloseAllDevices();
        audio->RemoveAudioDataSink(&sink);
    });
}

TEST_F(AudioDeviceTest, NothingRunsUntilAListIsAskedForAndReleaseStopsIt) {
    m_audio->Release();
    m_audio = nullptr;
    const int before = ThreadCount();
    IAudioDevice* audio = MakeAudioDevice();
    ASSERT_TRUE(audio);
    EXPECT_EQ(before, ThreadCount());
    EXPECT_EQ(2, audio->GetPlayDeviceCount());
    EXPECT_GT(ThreadCount(), before);
    audio->Release();
    EXPECT_EQ(before, ThreadCount());
}

TEST_F(AudioDeviceTest, TheMicrophonesSoundReachesTheDataSinksAtTheComponentsFormat) {
    WAVEFORMATEX format{};
    ASSERT_EQ(S_OK, m_audio->GetWaveFormat(&format));
    EXPECT_EQ(16000u, format.nSamplesPerSec);
    EXPECT_EQ(1, format.nChannels);
    EXPECT_EQ(16, format.wBitsPerSample);

    SinkRecorder sink;
    ASSERT_EQ(S_OK, m_audio->AddAudioDataSink(&sink, 0));
    ASSERT_EQ(0, IndexOf(Microphones(m_audio), "Velmora Test Microphone"));
    ASSERT_EQ(S_OK, m_audio->OpenCaptureDev(0));
    EXPECT_TRUE(sink.WaitTone(1000));
    int level = 0, max = 0, min = 0;
    ASSERT_EQ(S_OK, m_audio->GetCaptureLevel(&level, &max, &min));
    EXPECT_GT(level, 0);
    EXPECT_EQ(kBlockSamples, sink.Next(0, 1).front().size());

    // Muted: the level falls to 0 at once (the server's sine source
    // delivers two seconds apart), and nothing reaches the sinks (nothing is
    // sent) while a second stream of the same microphone hears ten blocks.
    m_audio->SetMicMute(1);
    ASSERT_EQ(S_OK, m_audio->GetCaptureLevel(&level, &max, &min));
    EXPECT_EQ(0, level);
    const size_t from = sink.Size() + 1;  // a block may be under way
    {
        Recorder alongside;
        medley::SoundCapture capture;
        ASSERT_TRUE(capture.Start("velmora_mic", kBlockSamples * 2,
                                  [&](const uint8_t* data, size_t length) { alongside.Add(data, length); }));
        ASSERT_TRUE(alongside.WaitFor(0, [](const Recorder::Blocks& blocks, size_t) { return blocks.size() >= 10; }));
    }
    EXPECT_LE(sink.Size(), from);
    ASSERT_EQ(S_OK, m_audio->GetCaptureLevel(&level, &max, &min));
    EXPECT_EQ(0, level);
    m_audio->SetMicMute(0);
    EXPECT_TRUE(sink.WaitTone(1000, sink.Size()));

    ASSERT_EQ(S_OK, m_audio->CloseCaptureDev());
    EXPECT_EQ(S_OK, m_audio->RemoveAudioDataSink(&sink));
}

// What the state handler heard, in order.
class StateLog {
public:
    IMedleySoundState::Handler Handler() {
        return [this](int stream, bool working) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_said.emplace_back(stream, working);
            m_changed.notify_all();
        };
    }
    bool WaitSize(size_t n) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return m_said.size() >= n; });
    }
    std::vector<std::pair<int, bool>> Said() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_said;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::pair<int, bool>> m_said;
};

TEST_F(AudioDeviceTest, AStreamTheServerDropsIsToldAndOpenedAgain) {
    IMedleySoundState* state = nullptr;
    ASSERT_EQ(S_OK, m_audio->QueryInterface(IID_IMedleySoundState, reinterpret_cast<void**>(&state)));
    IAudioPlayStreams* streams = nullptr;
    ASSERT_EQ(S_OK, m_audio->QueryInterface(IID_IAudioPlayStreams, reinterpret_cast<void**>(&streams)));
    StateLog log;
    SinkRecorder sink;
    // However the test ends, the device calls neither the log nor the sink
    // once they are gone.
    struct Detach {
        IAudioDevice* audio;
        IMedleySoundState* state;
        IAudioPlayStreams* streams;
        SinkRecorder* sink;
        ~Detach() {
            state->SetSoundStateHandler(nullptr);
            audio->CloseAllDevices();
            audio->RemoveAudioDataSink(sink);
            streams->Release();
            state->Release();
        }
    } detach{m_audio, state, streams, &sink};
    state->SetSoundStateHandler(log.Handler());
    ASSERT_EQ(S_OK, m_audio->AddAudioDataSink(&sink, 0));
    ASSERT_EQ(S_OK, m_audio->OpenCaptureDev(IndexOf(Microphones(m_audio), "Velmora Test Microphone")));
    ASSERT_TRUE(sink.WaitTone(1000));

    // The devices stay listed: nothing but the stream's own failure tells.
    // Told once each way, and the microphone's tone flows again.
    ASSERT_EQ(KillStreams("source-output", "Microphone"), 1);
    ASSERT_TRUE(log.WaitSize(2));
    using Said = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(log.Said(), (Said{{MEDLEY_SOUND_MICROPHONE, false}, {MEDLEY_SOUND_MICROPHONE, true}}));
    EXPECT_TRUE(sink.WaitTone(1000, sink.Size()));

    // The speaker likewise, and a call's sound played on the new stream is
    // heard: a tone the speaker pulls as it plays, as a receive buffer is.
    // Not a burst written at once: of that the speaker keeps only its share
    // and 40 ms, and the sink's monitor passes nothing on for a while after
    // the sink starts playing, so it can miss the whole of it.
    const int speaker = IndexOf(Speakers(m_audio), "Velmora Test Speakers");
    ASSERT_GE(speaker, 0);
    MonitorRecorder heard("velmora_out");
    ASSERT_EQ(S_OK, m_audio->SetPlayVolume(100));
    ASSERT_EQ(S_OK, m_audio->OpenPlayDev(speaker));
    const DWORD stream = m_audio->OpenPlayStream(1, 0);
    ASSERT_NE(0u, stream);
    ASSERT_TRUE(WaitListed("sink-input", "Playback"));
    ASSERT_EQ(KillStreams("sink-input", "Playback"), 1);
    ASSERT_TRUE(log.WaitSize(4));
    const auto said = log.Said();
    EXPECT_EQ(Said(said.begin() + 2, said.end()), (Said{{MEDLEY_SOUND_SPEAKER, false}, {MEDLEY_SOUND_SPEAKER, true}}));
    const size_t from = heard.Size();
    // 20 ms of 1 kHz at 16 kHz is 20 whole periods: frame after frame is one
    // unbroken tone.
    const std::vector<uint8_t> frame = soundport::MakeTone(kRate, 1000, 20, 12000);
    ASSERT_EQ(frame.size(), kBlockSamples * 2);
    ASSERT_EQ(S_OK, streams->SetPlaySource(stream, [frame](int16_t* out) {
        for (size_t i = 0; i < frame.size() / 2; ++i)
            out[i] = static_cast<int16_t>(static_cast<uint16_t>(frame[2 * i] | (frame[2 * i + 1] << 8)));
    }));
    EXPECT_TRUE(heard.WaitTone(1000, from));

    state->SetSoundStateHandler(nullptr);
    EXPECT_EQ(S_OK, streams->SetPlaySource(stream, nullptr));
    EXPECT_EQ(S_OK, m_audio->ClosePlayStream(stream));
    EXPECT_EQ(S_OK, m_audio->CloseAllDevices());
    EXPECT_EQ(S_OK, m_audio->RemoveAudioDataSink(&sink));
    EXPECT_EQ(log.Said().size(), 4u);
}

// The microphone volume is the record stream's volume at the sound server:
// set before the microphone opens, the new stream gets it; set while it
// records, at once.
TEST_F(AudioDeviceTest, TheCaptureVolumeIsTheMicrophoneStreamsVolumeAtTheServer) {
    // The server's word for v percent of a mono stream.
    const auto streamAt = [](int percent) {
        const std::string want = "mono: " + std::to_string(65536 * percent / 100) + " /";
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        for (;;) {
            const std::string outputs = s_server->Pactl({"list", "source-outputs"});
            if (outputs.find(want) != std::string::npos) return true;
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "no stream at " << percent << "% in:\n" << outputs;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    ASSERT_EQ(0, IndexOf(Microphones(m_audio), "Velmora Test Microphone"));
    ASSERT_EQ(S_OK, m_audio->SetCaptureVolume(40));
    ASSERT_EQ(S_OK, m_audio->OpenCaptureDev(0));
    EXPECT_TRUE(streamAt(40));
    ASSERT_EQ(S_OK, m_audio->SetCaptureVolume(75));
    EXPECT_TRUE(streamAt(75));
    int volume = -1, max = 0, min = 0;
    ASSERT_EQ(S_OK, m_audio->GetCaptureVolume(&volume, &max, &min));
    EXPECT_EQ(75, volume);
    // Out of range: nothing changes.
    ASSERT_EQ(S_OK, m_audio->SetCaptureVolume(101));
    ASSERT_EQ(S_OK, m_audio->GetCaptureVolume(&volume, &max, &min));
    EXPECT_EQ(75, volume);
    ASSERT_EQ(S_OK, m_audio->CloseCaptureDev());
}

TEST_F(AudioDeviceTest, ThePlayStreamsArePlayedOnTheChosenSpeakerAndPlayMuteSilencesThem) {
    IAudioPlayStreams* streams = nullptr;
    ASSERT_EQ(S_OK, m_audio->QueryInterface(IID_IAudioPlayStreams, reinterpret_cast<void**>(&streams)));
    const int speaker = IndexOf(Speakers(m_audio), "Velmora Test Speakers");
    ASSERT_GE(speaker, 0);
    MonitorRecorder heard("velmora_out");
    ASSERT_EQ(S_OK, m_audio->SetPlayVolume(100));
    ASSERT_EQ(S_OK, m_audio->SetPlayMute(1));
    ASSERT_EQ(S_OK, m_audio->OpenPlayDev(speaker));
    const DWORD stream = m_audio->OpenPlayStream(1, 0);
    ASSERT_NE(0u, stream);
    const std::vector<uint8_t> tone = soundport::MakeTone(kRate, 1000, 400, 12000);

    // Muted: the monitor hears nothing of the tone.
    ASSERT_EQ(S_OK, streams->WritePlayStream(stream, tone.data(), static_cast<DWORD>(tone.size())));
    const auto muted = heard.Next(0, 30);
    ASSERT_GE(muted.size(), 30u);
    for (const auto& block : muted) EXPECT_LT(testsound::ToneShare(block.data(), block.size(), kRate, 1000), 0.5);

    ASSERT_EQ(S_OK, m_audio->SetPlayMute(0));
    const size_t from = heard.Size();
    ASSERT_EQ(S_OK, streams->WritePlayStream(stream, tone.data(), static_cast<DWORD>(tone.size())));
    EXPECT_TRUE(heard.WaitTone(1000, from));

    EXPECT_EQ(E_INVALIDARG, streams->WritePlayStream(stream + 100, tone.data(), 2));
    EXPECT_EQ(E_INVALIDARG, streams->WritePlayStream(stream, tone.data(), 3));
    EXPECT_EQ(S_OK, m_audio->ClosePlayStream(stream));
    EXPECT_EQ(E_INVALIDARG, streams->WritePlayStream(stream, tone.data(), 2));
    EXPECT_EQ(S_OK, m_audio->ClosePlayDev());
    streams->Release();
}

// A burst on a play stream (a stream's start, the network) is not heard late
// for the rest of the stream: what a stream keeps after the speaker took its
// share is cut to 40 ms. Of 400 ms written at once, little more than the
// speaker's first share is heard.
TEST_F(AudioDeviceTest, ABurstOnAPlayStreamIsCutToAShortBacklog) {
    IAudioPlayStreams* streams = nullptr;
    ASSERT_EQ(S_OK, m_audio->QueryInterface(IID_IAudioPlayStreams, reinterpret_cast<void**>(&streams)));
    MonitorRecorder heard("velmora_out");
    ASSERT_EQ(S_OK, m_audio->SetPlayVolume(100));
    ASSERT_EQ(S_OK, m_audio->OpenPlayDev(IndexOf(Speakers(m_audio), "Velmora Test Speakers")));
    const DWORD stream = m_audio->OpenPlayStream(1, 0);
    const std::vector<uint8_t> tone = soundport::MakeTone(kRate, 1000, 400, 12000);
    ASSERT_EQ(S_OK, streams->WritePlayStream(stream, tone.data(), static_cast<DWORD>(tone.size())));
    const auto toneBlock = [](const std::vector<short>& b) { return Recorder::Share(b, 1000) > 0.5; };
    size_t toneBlocks = 0;
    // Heard, then half a second of nothing.
    ASSERT_TRUE(heard.WaitFor(0, [&](const Recorder::Blocks& blocks, size_t) {
        const auto first = std::find_if(blocks.begin(), blocks.end(), toneBlock);
        if (first == blocks.end()) return false;
        const auto last = std::find_if(blocks.rbegin(), blocks.rend(), toneBlock).base();
        toneBlocks = static_cast<size_t>(std::count_if(first, last, toneBlock));
        return blocks.end() - last >= 25;
    }));
    EXPECT_LE(toneBlocks, 10u) << "blocks of 20 ms of the 400 ms burst heard";
    m_audio->CloseAllDevices();
    streams->Release();
}

// Two remote users at once: the speaker plays the sum of both.
TEST_F(AudioDeviceTest, TheSpeakerPlaysTheMixOfTheStreams) {
    IAudioPlayStreams* streams = nullptr;
    ASSERT_EQ(S_OK, m_audio->QueryInterface(IID_IAudioPlayStreams, reinterpret_cast<void**>(&streams)));
    MonitorRecorder heard("velmora_other");
    ASSERT_EQ(S_OK, m_audio->SetPlayVolume(100));
    ASSERT_EQ(S_OK, m_audio->OpenDevices(IndexOf(Microphones(m_audio), "Velmora Test Microphone"),
                                         IndexOf(Speakers(m_audio), "Other Speakers")));
    const DWORD a = m_audio->OpenPlayStream(1, 0);
    const DWORD b = m_audio->OpenPlayStream(1, 0);
    const std::vector<uint8_t> high = soundport::MakeTone(kRate, 1000, 400, 8000);
    const std::vector<uint8_t> low = soundport::MakeTone(kRate, 400, 400, 8000);
    ASSERT_EQ(S_OK, streams->WritePlayStream(a, high.data(), static_cast<DWORD>(high.size())));
    ASSERT_EQ(S_OK, streams->WritePlayStream(b, low.data(), static_cast<DWORD>(low.size())));
    // Each tone is about half of what is heard.
    const auto both = [](const std::vector<short>& block) {
        return testsound::ToneShare(block.data(), block.size(), kRate, 1000) > 0.3 &&
               testsound::ToneShare(block.data(), block.size(), kRate, 400) > 0.3;
    };
    bool heardBoth = false;
    for (size_t from = 0; !heardBoth && from < 100; from += 5) {
        const auto blocks = heard.Next(from, 5);
        if (blocks.size() < 5) break;
        heardBoth = std::any_of(blocks.begin(), blocks.end(), both);
    }
    EXPECT_TRUE(heardBoth);
    m_audio->CloseAllDevices();
    streams->Release();
}

// The sound output of the speaker test: the test file played on the chosen
// speaker, the speakers in the audio device's order.
class SoundOutputTest : public AudioDeviceTest {
protected:
    struct Player {
        CSoundFile file;
        std::atomic<int> calls{0};
        std::atomic<bool> ended{false};
        CSoundOut* out = nullptr;
        // As the settings page does: the next bytes of the file, and at its
        // end the output closed from the callback itself.
        static void GetData(uint8_t* buffer, uint32_t length, void* context) {
            auto* p = static_cast<Player*>(context);
            ++p->calls;
            if (!p->file.Read(buffer, length)) {
                p->ended = true;
                p->out->Close();
            }
        }
    };

    // Opens a WAVE file of ms milliseconds of 1 kHz at 22.05 kHz on speaker.
    static bool Play(CSoundOut& out, Player& player, int speaker, uint32_t ms) {
        const std::vector<uint8_t> wave =
            soundport::MakeWaveFile(soundport::MonoPcm16(22050), soundport::MakeTone(22050, 1000, ms, 12000));
        if (!player.file.OpenMemory(wave.data(), wave.size())) return false;
        player.out = &out;
        out.m_pfnGetData = &Player::GetData;
        out.m_pContext = &player;
        return out.Open(speaker, player.file.GetFormat());
    }
};

TEST_F(SoundOutputTest, TheTestSoundIsPlayedOnTheChosenSpeakerUntilItsEnd) {
    const std::vector<std::string> speakers = Speakers(m_audio);
    const int speaker = IndexOf(speakers, "Velmora Test Speakers");
    ASSERT_GE(speaker, 0);
    MonitorRecorder heard("velmora_out");
    Player player;
    CSoundOut out;
    ASSERT_TRUE(Play(out, player, speaker, 600));
    EXPECT_TRUE(out.OnSoundServer());
    EXPECT_TRUE(heard.WaitTone(1000));
    // The file's end closes the output from its own callback; the owner's
    // next Close finishes it.
    for (size_t from = heard.Size(); !player.ended && from < 500; from += 5)
        if (heard.Next(from, 5).size() < 5) break;
    EXPECT_TRUE(player.ended);
    const int calls = player.calls;
    out.Close();
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(calls, player.calls.load());
}

TEST_F(SoundOutputTest, ATestSpeakerIsTheNullOutput) {
    WithoutServer([&](IAudioDevice* audio) {
        Player player;
        CSoundOut out;
        ASSERT_TRUE(Play(out, player, IndexOf(Speakers(audio), "Test Speaker 1"), 100));
        EXPECT_FALSE(out.OnSoundServer());
        out.Close();
    });
}

}  // namespace
