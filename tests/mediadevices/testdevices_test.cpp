// The test-pattern camera and the test tone are listed only where the
// environment asks for them: a user's machine without a microphone or camera
// lists none and sends nothing. The test's sound server is not there, so the
// machine has no microphone and no speaker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "medley/machinedevices.h"
#include "medley/mediainterfaces.h"
#include "medley/medleycontrol.h"
#include "nexel32/host.h"
#include "nexel32/icomponentfactory.h"
#include "platform/utf16.h"
#include "velmora_test_paths.h"

namespace {

// Runs the audio and video device components under several values of one environment variable and
// compares the counts and names they report with the machine's own lists. The fixture makes the
// component factory for each test and puts the variable back afterwards. In the loop over values
// the order matters: the variable is set first, then ResetDevices is called, and only then are the
// components made and asked.
class TestDevices : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied because a later setenv may invalidate the pointer from getenv. m_had
        // keeps an unset variable apart from one set to nothing, so TearDown can restore either
        // exactly.
        const char* asked = std::getenv(medley::kTestDevicesVariable);
        m_saved = asked ? asked : "";
        m_had = asked != nullptr;
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        ASSERT_EQ(S_OK, nexel32::CreateComponentFactory(options, &m_host));
    }

    void TearDown() override {
        if (m_had)
            setenv(medley::kTestDevicesVariable, m_saved.c_str(), 1);
        else
            unsetenv(medley::kTestDevicesVariable);
        medley::ResetDevices();
        // TearDown runs even when the assertion in SetUp failed, and the factory may then be null.
        if (m_host) m_host->Release();
    }

    // The result code is dropped, so callers must check the pointer, which starts null. They own
    // the reference and release it before TearDown releases the factory.
    template <class T>
    T* Make(REFCLSID clsid, REFIID iid) {
        T* component = nullptr;
        m_host->CreateComponent(clsid, iid, nullptr, reinterpret_cast<void**>(&component));
        return component;
    }

    IComponentFactory* m_host = nullptr;
    std::string m_saved;
    bool m_had = false;
};

TEST_F(TestDevices, ListedOnlyWhenTheEnvironmentAsks) {
    medley::MachineDevices machine;
    // The audio counts below are those of the test devices alone, so a real microphone or speaker
    // would falsify them. Cameras are counted and added instead: one real camera and the value "1"
    // give 2.
    ASSERT_TRUE(machine.SoundSources().devices.empty());
    ASSERT_TRUE(machine.SoundSinks().devices.empty());
    const int cameras = static_cast<int>(machine.Cameras().devices.size());
    struct Case {
        const char* value;  // null: unset
        int tests;          // test devices of each kind
    } const cases[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"1", 1}, {"yes", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv(medley::kTestDevicesVariable, c.value, 1);
        else
            unsetenv(medley::kTestDevicesVariable);
        medley::ResetDevices();
        IAudioDevice* audio = Make<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
        IVideoDevice* video = Make<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
        ASSERT_TRUE(audio && video);
        EXPECT_EQ(c.tests, audio->GetCaptureDeviceCount());
        EXPECT_EQ(c.tests, audio->GetPlayDeviceCount());
        EXPECT_EQ(cameras + c.tests, video->GetCaptureDevCount());
        char16_t name[AV_DEVICE_NAME_CHARS] = {};
        // Without a device even index 0 must be refused.
        EXPECT_EQ(c.tests != 0, audio->GetCaptureDeviceName(0, name) != FALSE);
        if (c.tests) {
            EXPECT_EQ("Test Microphone 1", platform::Utf16ToUtf8Lossy(name));
        }
        // Nothing to open: no tone is made, nothing is sent.
        if (!c.tests) {
            EXPECT_TRUE(FAILED(audio->OpenCaptureDev(0)));
            EXPECT_TRUE(FAILED(audio->OpenDevices(0, 0)));
            EXPECT_EQ(0u, audio->GetCaptureStreamID());
        }
        video->Release();
        audio->Release();
    }
}

// With the variable unset the environment asks for no microphone, so the 2 can only come from the
// call; speakers must stay at 0.
TEST_F(TestDevices, ACountSetByATestHoldsWhateverTheEnvironmentSays) {
    unsetenv(medley::kTestDevicesVariable);
    medley::SetMicrophoneCount(2);
    IAudioDevice* audio = Make<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
    ASSERT_TRUE(audio);
    EXPECT_EQ(2, audio->GetCaptureDeviceCount());
    EXPECT_EQ(0, audio->GetPlayDeviceCount());
    audio->Release();
}

}  // namespace
