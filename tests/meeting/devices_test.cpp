// The camera check and the local device components against the media
// stand-ins made through the real host, with 0, 1 and 5 cameras.
#include "actions_join/joinengine.h"
#include "medley/medleycontrol.h"
#include "meetingfixture.h"
#include "velmora_test_paths.h"

using namespace meetingtest;

namespace {

// A container whose camera is the stand-in component of the host.
class HostCameraContainer : public MeetingContainer {
public:
    IVideoDevice* device = nullptr;
    // Hands out the raw pointer without adding a reference, so the test that made the camera still
    // owns it and must release it.
    IVideoDevice* GetVideoDevice(int) override { return device; }
};

class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = joinengine::MakePluginHost(testpaths::BinDir());
        ASSERT_NE(nullptr, m_host);
    }
    void TearDown() override {
        medley::ResetDevices();
        // The null check matters because TearDown still runs when the assertion in SetUp fails.
        if (m_host) m_host->Release();
    }
    // Gives null when creation fails, so callers assert before use; otherwise the caller owns the
    // result and calls Release on it.
    IVideoDevice* MakeCamera() {
        void* out = nullptr;
        if (FAILED(m_host->CreateComponent(CLSID_VideoDevice, IID_IVideoDevice, nullptr, &out))) return nullptr;
        return static_cast<IVideoDevice*>(out);
    }
    IComponentFactory* m_host = nullptr;
};

TEST_F(DevicesTest, CamerasCountedNamedAndChecked) {
    struct Row {
        int cameras;
        bool available;
        bool checkOk;
    };
    const Row rows[] = {{0, false, false}, {1, true, true}, {5, true, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cameras);
        medley::SetCameraCount(r.cameras);
        IVideoDevice* camera = MakeCamera();
        ASSERT_NE(nullptr, camera);
        EXPECT_EQ(r.cameras, camera->GetCaptureDevCount());
        // Comparing with FALSE turns the integer BOOL into a bool that can be matched with the
        // row's value.
        EXPECT_EQ(r.available, camera->IsAvailable() != FALSE);
        char16_t name[AV_DEVICE_NAME_CHARS] = {};
        // The last valid index is the count less one: with 5 cameras, 4 is named and 5 refused.
        // With none, this asks for -1, which must be refused too.
        EXPECT_EQ(r.cameras > 0, camera->GetCaptureDevName(r.cameras - 1, name) != FALSE);
        EXPECT_FALSE(camera->GetCaptureDevName(r.cameras, name));

        HostCameraContainer container;
        VideoParam video;
        // Read first, so that writing back changes VideoCapture and keeps the other settings as
        // they were.
        container.config.ReadVideoParam(video, 0);
        video.VideoCapture = 0;
        container.config.WriteVideoParam(video, 0);
        container.device = camera;
        // Declared after the container it points to, so it is destroyed first.
        CMeetingManager manager;
        manager.SetContainer(&container);
        EXPECT_EQ(r.checkOk, manager.checkCamera(0));
        EXPECT_EQ(0, camera->GetStreamID());  // closed again after the check
        camera->Release();
    }
}

TEST_F(DevicesTest, CameraHeldElsewhereIsUnavailableAndFailsTheCheck) {
    medley::SetCameraCount(1);
    IVideoDevice* camera = MakeCamera();
    ASSERT_NE(nullptr, camera);
    medley::SetCamerasAvailable(false);
    EXPECT_FALSE(camera->IsAvailable());
    HostCameraContainer container;
    container.device = camera;
    CMeetingManager manager;
    manager.SetContainer(&container);
    EXPECT_FALSE(manager.checkCamera(0));
    // The same camera and manager are used again: the failed check must not stop a later one from
    // passing.
    medley::SetCamerasAvailable(true);
    EXPECT_TRUE(camera->IsAvailable());
    EXPECT_TRUE(manager.checkCamera(0));
    camera->Release();
}

}  // namespace
