// Camera control and virtual video devices against scripted components:
// known answers for names, pairs, probe parameters and the calls made.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "actions/virtualvideodevconfig.h"
#include "actions/wcameracontrolmanager.h"
#include "conference/containerstub.h"
#include "config/confconfig.h"
#include "medley/mediainterfaces.h"
#include "nexel32/icomponentfactory.h"

namespace {

using Timeline = std::vector<std::string>;

// ---- virtual video devices -------------------------------------------------------

class ScriptedVideoDevice : public IVideoDevice {
public:
    // The length of the list is the number of capture devices and each value is that device's
    // input count, so {2, 1} means that device 0 has two inputs and device 1 has one.
    std::vector<int> inputs;  // per capture device
    // Keeps a copy of each parameter given to StartCapture in call order, so started[1] still
    // describes the second start after the device has been stopped.
    std::vector<Video_CapEnc_Param> started;
    Timeline log;
    // Value-initialised, so GetCaptureParam hands out a zeroed record until the first start.
    Video_CapEnc_Param current = Video_CapEnc_Param();
    bool running = false;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The reference counts are constant because the object lives on the test's stack and must not
    // be destroyed through Release.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int GetCaptureDevCount() override { return static_cast<int>(inputs.size()); }
    HRESULT StartCapture(const Video_CapEnc_Param* p) override {
        started.push_back(*p);
        current = *p;
        running = true;
        log.push_back("StartCapture " + std::to_string(p->CaptureIndex));
        return S_OK;
    }
    // The last parameter stays in current after a stop; just the running flag and the log change.
    HRESULT StopCapture() override {
        running = false;
        log.push_back("StopCapture");
        return S_OK;
    }
    // The call is logged before the running check, so a refused change still shows in the log
    // while current keeps its old value.
    HRESULT ChangeCaptureParam(const Video_CapEnc_Param* p) override {
        log.push_back("Change " + std::to_string(p->CaptureIndex) + "/" + std::to_string(p->VideoInput));
        if (!running) return E_UNEXPECTED;
        current = *p;
        return S_OK;
    }
    // The range check turns an index outside the list into zero inputs instead of a read past the
    // vector.
    int GetSubDevCount(int i) override { return i >= 0 && i < GetCaptureDevCount() ? inputs[i] : 0; }
    HRESULT SetOverlay(int, const char16_t*, DWORD, DWORD, DWORD, int, int) override { return S_OK; }
    HRESULT EnableCapture(BOOL) override { return S_OK; }
    BOOL GetCaptureDevName(int, char16_t*) override { return FALSE; }
    HRESULT GetCaptureParam(Video_CapEnc_Param* p) override {
        *p = current;
        return S_OK;
    }
    BOOL GetSubDevName(int, int, char16_t*) override { return FALSE; }
};

// Owns the configuration that GetConfig returns. The tests declare the container before the
// CVirtualVideoDevConfig that uses it, so it is destroyed after that object.
class ConfigContainer : public ContainerStub {
public:
    ConfigContainer() {
        config.InitConfig();
        // One video channel: camera 0's entry names the capture device.
        OldClientConfig client;
        // The record is read, changed in one field and written back, so its other fields keep the
        // values InitConfig left.
        config.ReadClientConfig(client);
        client.SupportMultiVideoChannel = 0;
        config.WriteClientConfig(client);
    }
    IConfConfig* GetConfig() override { return &config; }
    CConfConfig config;
};

// The buffer is filled with '#' and is one unit longer than the size passed on, so a missing
// terminator shows as stray marks instead of being hidden by zeros. The result is read up to the
// first zero.
std::u16string Name(CVirtualVideoDevConfig& vv, UINT size = 32) {
    std::vector<char16_t> buffer(size + 1, u'#');
    vv.GetVirtualDevName(buffer.data(), size);
    return std::u16string(buffer.data());
}

// Virtual devices are the inputs of all capture devices laid end to end: index 0 is pair (0, 0),
// index 1 is (0, 1) and index 2 is (1, 0).
TEST(VirtualVideoDevConfig, TwoCamerasWithTwoAndOneInputsGiveThreeDevices) {
    ConfigContainer container;
    ScriptedVideoDevice device;
    device.inputs = {2, 1};
    CVirtualVideoDevConfig vv;
    ASSERT_EQ(1, vv.Init(&container, &device));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}}), vv.Pairs());
    EXPECT_EQ(3, vv.GetVirtualDevCount());
    // The number in the name is the device count, 3 here, and not the current choice, which is
    // still 0 after Init.
    EXPECT_EQ(u"VVDEV@3", Name(vv));
    // Each device is opened with the probe parameter and closed again.
    EXPECT_EQ((Timeline{"StartCapture 0", "StopCapture", "StartCapture 1", "StopCapture"}), device.log);
}

// Compares the parameter as raw 32-bit words, so a field that moves inside the structure is
// noticed as well as a changed value.
TEST(VirtualVideoDevConfig, ProbeParameterIsTheKnownRecord) {
    ConfigContainer container;
    ScriptedVideoDevice device;
    device.inputs = {1, 1};
    CVirtualVideoDevConfig vv;
    ASSERT_EQ(1, vv.Init(&container, &device));
    // An assertion and not an expectation, because started[1] below would be read past the end if
    // the second probe were missing.
    ASSERT_EQ(2u, device.started.size());
    const uint32_t expected[17] = {1, 640, 480, 15, 0, 1, 0, 0, 2, 2, 15, 80, 80, 256000, 30, 0, 0};
    uint32_t words[17];
    // 17 words of 4 bytes make 68 bytes; with equal sizes the copy below neither overruns the
    // array nor leaves a field uncompared.
    static_assert(sizeof(words) == sizeof(Video_CapEnc_Param), "68 bytes");
    std::memcpy(words, &device.started[1], sizeof(words));
    // A mismatch is reported by byte offset, so word 13 appears as offset 52.
    for (int i = 0; i < 17; ++i) EXPECT_EQ(expected[i], words[i]) << "offset " << i * 4;
}

// An input count of 0 is treated like 1: the device gets the pair (0, 0) and can still be chosen.
TEST(VirtualVideoDevConfig, ADeviceWithoutInputsStillYieldsOne) {
    ConfigContainer container;
    ScriptedVideoDevice device;
    device.inputs = {0};
    CVirtualVideoDevConfig vv;
    ASSERT_EQ(1, vv.Init(&container, &device));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}}), vv.Pairs());
}

TEST(VirtualVideoDevConfig, InitNeedsContainerAndDevice) {
    ConfigContainer container;
    ScriptedVideoDevice device;
    CVirtualVideoDevConfig vv;
    EXPECT_EQ(0, vv.Init(nullptr, &device));
    EXPECT_EQ(0, vv.Init(&container, nullptr));
    // After the refused Init calls the list is empty. The current device reads as 0, yet choosing
    // 0 fails because no entry has that index.
    EXPECT_EQ(0, vv.GetCurrentVirtualDev());
    EXPECT_EQ(0, vv.SetCurrentVirtualDev(0));
}

// The prefix matches in either case and must include the '@'. Blanks before the number are
// skipped, text after it is ignored, a missing number counts as 0 and a too large one stops at
// 2147483647.
TEST(VirtualVideoDevConfig, ParsesNames) {
    struct Case {
        const char16_t* name;
        int result;
        int index;
    };
    const Case cases[] = {
        {u"vvdev@12", 1, 12},
        {u"VVDEV@3", 1, 3},
        {u"VvDeV@0", 1, 0},
        {u"VVDEV@", 1, 0},
        {u"VVDEV@ 7x", 1, 7},
        {u"VVDEV@-2", 1, -2},
        {u"VVDEV12", 0, 0},
        {u"CAM@12", 0, 0},
        {u"VVDE", 0, 0},
        {u"", 0, 0},
        {u"XVDEV@1", 0, 0},
        {nullptr, 0, 0},
        {u"VVDEV@99999999999", 1, 2147483647},
    };
    // No Init is needed, as parsing depends on the text alone.
    CVirtualVideoDevConfig vv;
    for (const Case& c : cases) {
        // Starting from -5 shows that a rejected name sets the index to 0 and does not leave the
        // caller's value in place.
        int index = -5;
        EXPECT_EQ(c.result, vv.ParseVirualDevName(c.name, index)) << (c.name ? "name" : "null");
        EXPECT_EQ(c.index, index);
    }
}

// The size counts the terminator: with 4 units there is room for the three characters VVD and the
// closing zero. Without Init the device count in the name is 0.
TEST(VirtualVideoDevConfig, NameIsCutToTheBuffer) {
    CVirtualVideoDevConfig vv;
    EXPECT_EQ(u"VVDEV@0", Name(vv));
    EXPECT_EQ(u"VVD", Name(vv, 4));
    vv.GetVirtualDevName(nullptr, 10);  // nothing to write to
}

TEST(VirtualVideoDevConfig, SwitchingStoresTheChoiceAndAppliesIt) {
    ConfigContainer container;
    ScriptedVideoDevice device;
    device.inputs = {2, 1};
    CVirtualVideoDevConfig vv;
    ASSERT_EQ(1, vv.Init(&container, &device));
    // A copy is needed because StartCapture appends to started; a pointer into that vector could
    // dangle once it grows, and the parameter is read again after the append.
    Video_CapEnc_Param running = device.started[0];
    // Init leaves the device stopped, and a stopped device refuses ChangeCaptureParam, so it is
    // started again before the switch.
    device.StartCapture(&running);
    EXPECT_EQ(0, vv.GetCurrentVirtualDev());

    // Virtual device 1 is the pair (0, 1): the capture device stays the same and just its input
    // changes.
    ASSERT_EQ(1, vv.SetCurrentVirtualDev(1));
    EXPECT_EQ(0u, device.current.CaptureIndex);
    EXPECT_EQ(1u, device.current.VideoInput);
    EXPECT_EQ(640u, device.current.Width);  // the rest of the running parameter is kept
    EXPECT_EQ(1, vv.GetCurrentVirtualDev());
    VideoParam stored;
    // The choice is also written to the configuration under index 0, apart from the parameter
    // applied to the device.
    container.config.ReadVideoParam(stored, 0);
    EXPECT_EQ(0u, stored.VideoCapture);
    EXPECT_EQ(1u, stored.VideoInput);

    // Virtual device 2 is the pair (1, 0), so this switch moves to another capture device and sets
    // the input back to 0.
    ASSERT_EQ(1, vv.SetCurrentVirtualDev(2));
    EXPECT_EQ(2, vv.GetCurrentVirtualDev());
    container.config.ReadVideoParam(stored, 0);
    EXPECT_EQ(1u, stored.VideoCapture);
    EXPECT_EQ(0u, stored.VideoInput);
}

TEST(VirtualVideoDevConfig, IndexOutsideTheListChangesNothing) {
    ConfigContainer container;
    ScriptedVideoDevice device;
    device.inputs = {2};
    CVirtualVideoDevConfig vv;
    ASSERT_EQ(1, vv.Init(&container, &device));
    // Removes the start and stop entries of the probe, so that an empty log below proves the
    // device was not touched.
    device.log.clear();
    // Two inputs give the indexes 0 and 1, which makes 2 the first one past the end.
    EXPECT_EQ(0, vv.SetCurrentVirtualDev(2));
    EXPECT_EQ(0, vv.SetCurrentVirtualDev(-1));
    EXPECT_TRUE(device.log.empty());
}

TEST(VirtualVideoDevConfig, AFailedApplyStillKeepsTheChoice) {
    ConfigContainer container;
    ScriptedVideoDevice device;
    device.inputs = {2};
    CVirtualVideoDevConfig vv;
    ASSERT_EQ(1, vv.Init(&container, &device));  // left stopped: the device refuses changes
    // The result reports the failed apply, not the store: the choice is in the configuration
    // although 0 comes back. An index outside the list also returns 0.
    EXPECT_EQ(0, vv.SetCurrentVirtualDev(1));
    VideoParam stored;
    container.config.ReadVideoParam(stored, 0);
    EXPECT_EQ(1u, stored.VideoInput);
}

// ---- camera control ----------------------------------------------------------------

class ScriptedCamera : public IWCameraControl {
public:
    ScriptedCamera(Timeline& log, HRESULT openResult, bool throwOnOpen)
        : m_log(log), m_open(openResult), m_throw(throwOnOpen) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_refs; }
    // Reaching zero does not delete the object. The factory owns it, so a test can still read
    // refs() after the last release.
    ULONG Release() override {
        m_log.push_back("Release");
        return --m_refs;
    }
    // The entry is written before the throw or the return, so a failed open leaves its trace in
    // the log too.
    HRESULT Open(DWORD type, HWND, DWORD value) override {
        m_log.push_back("Open " + std::to_string(type) + " " + std::to_string(value));
        if (m_throw) throw std::runtime_error("serial line gone");
        return m_open;
    }
    HRESULT Close() override { return Log("Close"); }
    HRESULT SetControlPort(DWORD v) override { return Log("Port " + std::to_string(v)); }
    HRESULT SetBaudRate(DWORD v) override { return Log("Baud " + std::to_string(v)); }
    HRESULT SetAddrCode(DWORD v) override { return Log("Addr " + std::to_string(v)); }
    HRESULT Command(DWORD v) override { return Log("Command " + std::to_string(v)); }
    ULONG refs() const { return m_refs; }

private:
    HRESULT Log(const std::string& s) {
        m_log.push_back(s);
        return S_OK;
    }
    Timeline& m_log;
    HRESULT m_open;
    bool m_throw;
    // Starts at one for the reference that CreateComponent hands to its caller; a balanced caller
    // brings it to 0.
    ULONG m_refs = 1;
};

class ScriptedFactory : public IComponentFactory {
public:
    // Shared by all cameras this factory makes, so calls on different cameras appear in one
    // sequence.
    Timeline log;
    // This result and the throw flag are copied into a camera when it is made; later changes
    // affect new cameras and not existing ones.
    HRESULT openResult = S_OK;
    bool throwOnOpen = false;
    bool fail = false;
    // Holding pointers keeps each camera's address stable when the vector grows, as the manager
    // still uses those addresses.
    std::vector<std::unique_ptr<ScriptedCamera>> made;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Another class or interface id is refused like a missing class, and the output pointer is
    // then left unwritten.
    HRESULT CreateComponent(REFCLSID clsid, REFIID iid, IUnknown*, void** out) override {
        if (fail || clsid != CLSID_WCameraControl || iid != IID_IWCameraControl) return REGDB_E_CLASSNOTREG;
        made.push_back(std::make_unique<ScriptedCamera>(log, openResult, throwOnOpen));
        *out = static_cast<IWCameraControl*>(made.back().get());
        return S_OK;
    }
};

CameraParam Camera(uint32_t type) {
    CameraParam p;
    p.CameraType = type;
    p.ControlPort = 3;
    p.BaudRate = 9600;
    p.AddrCode = 1;
    return p;
}

TEST(WCameraControlManager, WithoutAFactoryNoControlIsMade) {
    WCameraControlManager manager;
    CameraParam p = Camera(1);
    EXPECT_EQ(0, manager.CreateWCameraControl(p, nullptr, 0, 0));
    // The counter is an int because a BYTE would wrap from 255 to 0 and the loop would never end.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(nullptr, manager.GetWCarmeraControl(static_cast<BYTE>(i)));
}

TEST(WCameraControlManager, OpensConfiguresInOrderAndKeepsTheControl) {
    ScriptedFactory factory;
    WCameraControlManager manager;
    manager.InIt(&factory);
    CameraParam p = Camera(5);
    // The third argument is the index the control is later found under, the fourth is passed on to
    // Open.
    ASSERT_EQ(1, manager.CreateWCameraControl(p, nullptr, 2, 7));
    EXPECT_EQ((Timeline{"Open 5 7", "Baud 9600", "Addr 1", "Port 3"}), factory.log);
    EXPECT_EQ(factory.made[0].get(), manager.GetWCarmeraControl(2));
    EXPECT_EQ(nullptr, manager.GetWCarmeraControl(0));
}

TEST(WCameraControlManager, AFailedOpenIsKeptAThrowingOneIsNot) {
    ScriptedFactory factory;
    factory.openResult = E_FAIL;
    WCameraControlManager manager;
    manager.InIt(&factory);
    CameraParam p = Camera(1);
    // An error code from Open does not count as failure: the call returns 1 and the control stays
    // registered.
    EXPECT_EQ(1, manager.CreateWCameraControl(p, nullptr, 0, 0));
    EXPECT_NE(nullptr, manager.GetWCarmeraControl(0));

    factory.throwOnOpen = true;
    factory.log.clear();
    EXPECT_EQ(0, manager.CreateWCameraControl(p, nullptr, 1, 0));
    EXPECT_EQ(nullptr, manager.GetWCarmeraControl(1));
    // After the exception the new control is released without a Close, and none of the settings
    // are sent.
    EXPECT_EQ((Timeline{"Open 1 0", "Release"}), factory.log);

    factory.fail = true;
    EXPECT_EQ(0, manager.CreateWCameraControl(p, nullptr, 3, 0));
}

TEST(WCameraControlManager, ReplacingAndDeletingCloseAndReleaseEachControl) {
    ScriptedFactory factory;
    WCameraControlManager manager;
    manager.InIt(&factory);
    ScriptedFactory other;
    manager.InIt(&other);  // the first factory stays
    CameraParam p = Camera(1);
    ASSERT_EQ(1, manager.CreateWCameraControl(p, nullptr, 1, 0));
    ASSERT_EQ(1, manager.CreateWCameraControl(p, nullptr, 0, 0));
    // Index 1 is taken, so the control made first must be released; its count falls to 0 below.
    ASSERT_EQ(1, manager.CreateWCameraControl(p, nullptr, 1, 0));  // replaces camera 1's
    EXPECT_TRUE(other.made.empty());
    EXPECT_EQ(0u, factory.made[0]->refs());
    factory.log.clear();
    manager.DeleteControl();
    // Two controls remain, and each is closed before it is released. The entries carry no index,
    // so the order between the two is not checked.
    EXPECT_EQ((Timeline{"Close", "Release", "Close", "Release"}), factory.log);
    EXPECT_EQ(nullptr, manager.GetWCarmeraControl(0));
    EXPECT_EQ(0u, factory.made[1]->refs());
    EXPECT_EQ(0u, factory.made[2]->refs());
}

}  // namespace
