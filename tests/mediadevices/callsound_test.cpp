// A call's sound through the sound server's devices: two streaming components
// on loopback through the local media server, A's microphone a steady 1 kHz
// source of a pulseaudio of the test's own and B's speaker one of its null
// sinks, both chosen by name from the audio devices' lists. What B's speaker
// plays is heard on the sink's monitor: A's tone arrives with A's pictures on
// A's tile at B, and A's mute silences B's speaker within 300 ms.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "devicenames.h"
#include "mediapeer.h"
#include "medley/mediaframe.h"
#include "medley/mediainterfaces.h"
#include "medley/medleycontrol.h"
#include "medley/testpattern.h"
#include "nexel32/host.h"
#include "nexel32/icomponentfactory.h"
#include "soundrecorder.h"
#include "soundserver.h"
#include "velmora_test_paths.h"

namespace {

using testsound::IndexOf;
using testsound::MonitorRecorder;
using testsound::Recorder;

constexpr int kToneHz = 1000;
constexpr DWORD kUserA = 20;
constexpr DWORD kUserB = 30;
// Blocks of 20 ms: a tenth of a second of tone is A heard, half a second of
// it A heard steadily; half a second of nothing is A silent; A's mute may
// take 300 ms to reach B's speaker.
constexpr size_t kHeardBlocks = 5;
constexpr size_t kSteadyBlocks = 25;
constexpr size_t kSilentBlocks = 25;
constexpr size_t kMuteBlocks = 15;

bool Tone(const std::vector<short>& block) { return Recorder::Share(block, kToneHz) > 0.9; }
bool Quiet(const std::vector<short>& block) { return Recorder::Share(block, kToneHz) < 0.1; }

// Where the first run of `run` blocks that pass `each` begins at or after
// `from`; blocks.size() when none has yet.
template <class Each>
size_t RunStart(const Recorder::Blocks& blocks, size_t from, size_t run, Each each) {
    size_t length = 0;
    for (size_t i = from; i < blocks.size(); ++i) {
        length = each(blocks[i]) ? length + 1 : 0;
        if (length == run) return i + 1 - run;
    }
    return blocks.size();
}

// The pictures of A's tile at B: who sent each and its number.
struct Tile {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<uint32_t> users, counters;

    static int callback(void* self, const BITMAPINFOHEADER* info, const BYTE* data, DWORD size) {
        auto* tile = static_cast<Tile*>(self);
        const int w = info->biWidth, h = info->biHeight;
        if (size < medley::I420Size(w, h)) return 0;
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(data[i]) << 8;
        uint32_t user = 0, counter = 0;
        const bool read = medley::ReadTestPattern(pixels.data(), w, h, static_cast<size_t>(w), &user, &counter);
        {
            std::lock_guard<std::mutex> guard(tile->lock);
            tile->users.push_back(read ? user : 0);
            tile->counters.push_back(counter);
        }
        tile->arrived.notify_all();
        return 0;
    }
    bool WaitCount(size_t n) {
        std::unique_lock<std::mutex> guard(lock);
        return arrived.wait_for(guard, std::chrono::milliseconds(Recorder::kWaitMs), [&] { return users.size() >= n; });
    }
};

class CallSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = testsound::StartSuiteServer({{"velmora_ear", "Velmora Test Speakers"}},
                                               {{"velmora_mouth", "Velmora Test Microphone", kToneHz, true}});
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
        ASSERT_TRUE(m_server.Start(0));
    }
    void TearDown() override {
        for (IUnknown* c : m_made) c->Release();
        if (m_host) m_host->Release();
        m_server.Stop();
    }

    template <class T>
    T* Make(REFCLSID clsid, REFIID iid) {
        T* out = nullptr;
        if (FAILED(m_host->CreateComponent(clsid, iid, nullptr, reinterpret_cast<void**>(&out))) || !out)
            return nullptr;
        m_made.push_back(out);
        return out;
    }
    void Join(IMultiAVMP* media, IAudioDevice* audio, IVideoRenderManager* render, DWORD user) {
        const std::string addr = "MEDIA:127.0.0.1:" + std::to_string(m_server.Port());
        // The session manager is never used on this road.
        ASSERT_EQ(S_OK, media->Init(audio, render, reinterpret_cast<ISessionManager2*>(&m_sessionsDummy)));
        ASSERT_EQ(S_OK, media->SetMediaServer(GUID_NULL, user, 0, 0, addr.c_str(), nullptr));
    }

    static testsound::PrivateSoundServer* s_server;
    IComponentFactory* m_host = nullptr;
    std::vector<IUnknown*> m_made;
    mediapeer::MediaPeer m_server;
    int m_sessionsDummy = 0;
};

testsound::PrivateSoundServer* CallSound::s_server = nullptr;

TEST_F(CallSound, AsMicrophoneIsHeardOnBsSpeakerWithAsPicturesUntilAMutes) {
    auto* micA = Make<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
    auto* speakerB = Make<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
    auto* camera = Make<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
    auto* renderB = Make<IVideoRenderManager>(CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager);
    auto* mediaA = Make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    auto* mediaB = Make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    ASSERT_TRUE(micA && speakerB && camera && renderB && mediaA && mediaB);
    ASSERT_NO_FATAL_FAILURE(Join(mediaA, micA, nullptr, kUserA));
    ASSERT_NO_FATAL_FAILURE(Join(mediaB, speakerB, renderB, kUserB));

    const int microphone = IndexOf(testsound::Microphones(micA), "Velmora Test Microphone");
    const int speaker = IndexOf(testsound::Speakers(speakerB), "Velmora Test Speakers");
    ASSERT_GE(microphone, 0);
    ASSERT_GE(speaker, 0);
    MonitorRecorder ear("velmora_ear");
    ASSERT_EQ(S_OK, micA->OpenCaptureDev(microphone));
    ASSERT_EQ(S_OK, mediaA->AddStreamSource(MEDIA_KIND_AUDIO, 0, micA));
    Video_CapEnc_Param param{};
    param.Width = 64;
    param.Height = 48;
    param.CaptureFrameRate = 15;
    ASSERT_EQ(S_OK, camera->StartCapture(&param));
    ASSERT_EQ(S_OK, mediaA->AddStreamSource(MEDIA_KIND_VIDEO, 0, camera));

    ASSERT_EQ(S_OK, speakerB->SetPlayVolume(100));
    ASSERT_EQ(S_OK, speakerB->OpenPlayDev(speaker));
    const DWORD stream = speakerB->OpenPlayStream(1, 0);
    ASSERT_NE(0u, stream);
    ASSERT_EQ(S_OK, mediaB->StartRecv(kUserA, MEDIA_KIND_AUDIO, 0, stream));
    const int tile = renderB->CreateRender(0, nullptr);
    Tile seen;
    ASSERT_EQ(S_OK, renderB->SetFrameCallback(tile, &seen, &Tile::callback));
    ASSERT_EQ(S_OK, mediaB->StartRecv(kUserA, MEDIA_KIND_VIDEO, 0, static_cast<DWORD>(tile)));

    const auto heard = [](const Recorder::Blocks& blocks, size_t from) {
        return RunStart(blocks, from, kHeardBlocks, Tone) < blocks.size();
    };
    ASSERT_TRUE(ear.WaitFor(0, [](const Recorder::Blocks& blocks, size_t from) {
        return RunStart(blocks, from, kSteadyBlocks, Tone) < blocks.size();
    })) << "A's tone never reached B's speaker, or not steadily";
    ASSERT_TRUE(seen.WaitCount(3));
    {
        std::lock_guard<std::mutex> guard(seen.lock);
        for (uint32_t user : seen.users) EXPECT_EQ(kUserA, user);
        for (size_t i = 1; i < seen.counters.size(); ++i) EXPECT_GT(seen.counters[i], seen.counters[i - 1]);
    }

    // Counted from the first block recorded after the mute: that block may
    // even hold sound from before it.
    ASSERT_EQ(S_OK, micA->SetMicMute(1));
    const size_t muted = ear.Size();
    size_t quiet = 0;
    ASSERT_TRUE(ear.WaitFor(muted, [&](const Recorder::Blocks& blocks, size_t from) {
        quiet = RunStart(blocks, from, kSilentBlocks, Quiet);
        return quiet < blocks.size();
    })) << "B's speaker did not fall silent";
    EXPECT_LE(quiet - muted, kMuteBlocks) << "blocks of 20 ms with A still heard after the mute";

    ASSERT_EQ(S_OK, micA->SetMicMute(0));
    EXPECT_TRUE(ear.WaitFor(ear.Size(), heard)) << "A unmuted is not heard again";

    renderB->SetFrameCallback(tile, nullptr, nullptr);
    mediaA->Shutdown();
    mediaB->Shutdown();
    camera->StopCapture();
    micA->CloseAllDevices();
    speakerB->CloseAllDevices();
}

}  // namespace
