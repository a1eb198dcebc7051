// The video device's camera list: the machine's cameras (GStreamer's device
// monitor; this machine has none) before the test-pattern cameras, and
// nothing started until the list is asked for.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <string>

#include "medley/machinedevices.h"
#include "medley/mediainterfaces.h"
#include "medley/medleycontrol.h"
#include "nexel32/host.h"
#include "nexel32/icomponentfactory.h"
#include "platform/utf16.h"
#include "threadcount.h"
#include "velmora_test_paths.h"

namespace {

// Checks the video device's camera list index by index against the machine's own list, read
// separately through MachineDevices, with the number of test cameras fixed at two. Expected counts
// are reckoned from that list, so the test holds with or without real cameras.
TEST(CameraList, TheMachinesCamerasComeBeforeTheTestCamerasOnceAsked) {
    medley::ResetDevices();
    medley::SetCameraCount(2);
    IComponentFactory* host = nullptr;
    nexel32::HostOptions options;
    options.pluginFolders = {testpaths::BinDir()};
    ASSERT_EQ(S_OK, nexel32::CreateComponentFactory(options, &host));
    // Counted after the factory is made, so that its threads are not taken for the component's.
    const int before = ThreadCount();
    IVideoDevice* video = nullptr;
    ASSERT_EQ(S_OK,
              host->CreateComponent(CLSID_VideoDevice, IID_IVideoDevice, nullptr, reinterpret_cast<void**>(&video)));
    // This has to come before the first request for cameras, which may start threads.
    EXPECT_EQ(before, ThreadCount());

    medley::MachineDevices lists;
    const auto cameras = lists.Cameras().devices;
    const int own = static_cast<int>(cameras.size());
    ASSERT_EQ(own + 2, video->GetCaptureDevCount());
    for (int i = 0; i < own + 2; ++i) {
        char16_t name[AV_DEVICE_NAME_CHARS] = {};
        ASSERT_TRUE(video->GetCaptureDevName(i, name));
        const std::string text = platform::Utf16ToUtf8Lossy(name);
        if (i < own) {
            EXPECT_EQ(cameras[static_cast<size_t>(i)].name, text);
            EXPECT_FALSE(cameras[static_cast<size_t>(i)].id.empty());
            EXPECT_EQ(1, video->GetSubDevCount(i));
        } else {
            // Test cameras are numbered from 1 after the real ones: with one real camera, indexes
            // 1 and 2 are "Test Pattern Camera 1" and "2".
            EXPECT_EQ("Test Pattern Camera " + std::to_string(i - own + 1), text);
        }
    }
    char16_t name[AV_DEVICE_NAME_CHARS] = {};
    EXPECT_FALSE(video->GetCaptureDevName(own + 2, name));
    // What the list names, and nothing else, can be opened.
    for (const auto& camera : cameras) {
        GstElement* source = lists.CreateCameraSource(camera.id);
        EXPECT_TRUE(source) << camera.id;
        // A new GStreamer element has a floating reference; sinking it first makes it ours, and
        // the unref then frees the element.
        if (source) gst_object_unref(gst_object_ref_sink(source));
    }
    EXPECT_EQ(nullptr, lists.CreateCameraSource("/dev/no-such-camera"));
    video->Release();
    host->Release();
    medley::ResetDevices();
}

}  // namespace
