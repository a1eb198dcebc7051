// What the audio device hands on: its data sinks (the recorder) get the
// meeting's sound, the microphone with what the speaker plays mixed in; the
// sender's capture tap gets the microphone alone, so that nobody hears
// themselves back; while the room holds the microphone closed, neither gets
// it. Test microphone (a 400 Hz tone) and test speaker; the far
// end is a play stream of 1000 Hz.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "medley/capturetap.h"
#include "medley/mediainterfaces.h"
#include "medley/medleycontrol.h"
#include "medley/playstream.h"
#include "nexel32/host.h"
#include "nexel32/icomponentfactory.h"
#include "soundrecorder.h"
#include "velmora_test_paths.h"

namespace {

using testsound::Recorder;
using testsound::SinkRecorder;

class MeetingSound : public ::testing::Test {
protected:
    void SetUp() override {
        medley::ResetDevices();
        medley::SetMicrophoneCount(1);
        medley::SetSpeakerCount(1);
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        ASSERT_EQ(S_OK, nexel32::CreateComponentFactory(options, &m_host));
        m_host->CreateComponent(CLSID_AudioDevice, IID_IAudioDevice, nullptr, reinterpret_cast<void**>(&m_audio));
        ASSERT_TRUE(m_audio);
        ASSERT_EQ(S_OK, m_audio->QueryInterface(IID_IAudioPlayStreams, reinterpret_cast<void**>(&m_streams)));
        ASSERT_EQ(S_OK, m_audio->QueryInterface(IID_IMedleyCaptureTap, reinterpret_cast<void**>(&m_tap)));
    }

    void TearDown() override {
        if (m_tap) m_tap->Release();
        if (m_streams) m_streams->Release();
        if (m_audio) m_audio->Release();
        if (m_host) m_host->Release();
        medley::ResetDevices();
    }

    // The far end, a 1 kHz tone pulled by the speaker as a receive buffer is.
    void PlayFarEndTone(DWORD* far) {
        *far = m_audio->OpenPlayStream(1, 0);
        ASSERT_NE(0u, *far);
        ASSERT_EQ(S_OK, m_streams->SetPlaySource(*far, [this](int16_t* frame) {
            for (int i = 0; i < medley::kVoiceFrameSamples; ++i) {
                frame[i] = static_cast<int16_t>(6000 * std::sin(m_phase));
                m_phase += 2 * M_PI * 1000 / medley::kVoiceRate;
            }
        }));
    }

    IComponentFactory* m_host = nullptr;
    IAudioDevice* m_audio = nullptr;
    IAudioPlayStreams* m_streams = nullptr;
    IMedleyCaptureTap* m_tap = nullptr;
    double m_phase = 0;
};

TEST_F(MeetingSound, DataSinksGetTheSpeakersSoundWithTheMicrophoneAndTheSenderTheMicrophoneAlone) {
    SinkRecorder recorder, sender;
    ASSERT_EQ(S_OK, m_audio->AddAudioDataSink(&recorder, 0));
    ASSERT_EQ(S_OK, m_tap->AddCaptureSink(&sender));
    ASSERT_EQ(S_OK, m_audio->OpenDevices(0, 0));
    DWORD far = 0;
    ASSERT_NO_FATAL_FAILURE(PlayFarEndTone(&far));

    // Both get every block, the sender first: block i is the same moment.
    const size_t from = recorder.Size() + 2;  // past the blocks under way
    const Recorder::Blocks heard = recorder.Next(from, 10);
    const Recorder::Blocks sent = sender.Next(from, 10);
    ASSERT_GE(heard.size(), 10u);
    ASSERT_GE(sent.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE("block " + std::to_string(from + i));
        // At the play volume of 50: 3000 of the far end beside the
        // microphone's 8000, an eighth of the power.
        EXPECT_GT(Recorder::Share(heard[i], 1000), 0.08);
        EXPECT_GT(Recorder::Share(heard[i], medley::kMicrophoneToneHz), 0.6);
        EXPECT_GT(Recorder::Share(sent[i], medley::kMicrophoneToneHz), 0.9);
        EXPECT_LT(Recorder::Share(sent[i], 1000), 0.01);
    }

    // Detached, the stream is silent: the meeting's sound is the microphone.
    ASSERT_EQ(S_OK, m_streams->SetPlaySource(far, nullptr));
    const size_t after = recorder.Size() + 2;
    const Recorder::Blocks quiet = recorder.Next(after, 1);
    ASSERT_GE(quiet.size(), 1u);
    EXPECT_GT(Recorder::Share(quiet[0], medley::kMicrophoneToneHz), 0.9);

    EXPECT_EQ(S_OK, m_tap->RemoveCaptureSink(&sender));
    EXPECT_EQ(S_OK, m_audio->RemoveAudioDataSink(&recorder));
    EXPECT_EQ(S_OK, m_audio->ClosePlayStream(far));
    EXPECT_EQ(S_OK, m_audio->CloseAllDevices());
}

// A microphone the room holds closed: the sender gets nothing of it, the
// data sinks go on at its pace with what the speaker plays alone, and its
// level still shows that it hears. Reopened, the sender has it again.
TEST_F(MeetingSound, WhileItsSendingIsMutedTheSenderGetsNothingAndTheSinksTheSpeakerAlone) {
    SinkRecorder recorder, sender;
    ASSERT_EQ(S_OK, m_audio->AddAudioDataSink(&recorder, 0));
    ASSERT_EQ(S_OK, m_tap->AddCaptureSink(&sender));
    ASSERT_EQ(S_OK, m_audio->SetSendMute(1));
    ASSERT_EQ(S_OK, m_audio->OpenDevices(0, 0));
    DWORD far = 0;
    ASSERT_NO_FATAL_FAILURE(PlayFarEndTone(&far));

    const size_t from = recorder.Size() + 2;
    const Recorder::Blocks heard = recorder.Next(from, 10);
    ASSERT_GE(heard.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE("block " + std::to_string(from + i));
        EXPECT_GT(Recorder::Share(heard[i], 1000), 0.9);
        EXPECT_LT(Recorder::Share(heard[i], medley::kMicrophoneToneHz), 0.01);
    }
    EXPECT_EQ(0u, sender.Size());
    int level = 0, max = 0, min = 0;
    ASSERT_EQ(S_OK, m_audio->GetCaptureLevel(&level, &max, &min));
    EXPECT_GT(level, 0);

    ASSERT_EQ(S_OK, m_audio->SetSendMute(0));
    EXPECT_TRUE(sender.WaitTone(static_cast<int>(medley::kMicrophoneToneHz)));

    EXPECT_EQ(S_OK, m_tap->RemoveCaptureSink(&sender));
    EXPECT_EQ(S_OK, m_audio->RemoveAudioDataSink(&recorder));
    EXPECT_EQ(S_OK, m_audio->ClosePlayStream(far));
    EXPECT_EQ(S_OK, m_audio->CloseAllDevices());
}

}  // namespace
