// Shared pieces of the recorder, advertisement and version-check tests: the
// real host with the media stand-ins, a container stub that hands out what a
// test gives it, and a bounded wait on the event loop.
#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "conference/containerstub.h"
#include "conference/usermanager.h"
#include "config/confconfig.h"
#include "medley/medleycontrol.h"
#include "nexel32/host.h"
#include "support/eventwait.h"
#include "velmora_test_paths.h"

// Runs the event loop until pred holds or ms pass; no sleeping.
inline bool WaitUntil(const std::function<bool()>& pred, int ms = 5000) { return testsupport::WaitUntil(pred, ms); }

inline IComponentFactory* MakeHost() {
    nexel32::HostOptions options;
    options.pluginFolders = {testpaths::BinDir()};
    IComponentFactory* host = nullptr;
    return SUCCEEDED(nexel32::CreateComponentFactory(options, &host)) ? host : nullptr;
}

template <class T>
T* Create(IComponentFactory* host, REFCLSID clsid, REFIID iid) {
    T* out = nullptr;
    if (!host || FAILED(host->CreateComponent(clsid, iid, nullptr, reinterpret_cast<void**>(&out)))) return nullptr;
    return out;
}

inline std::vector<std::string> CallLog(IUnknown* component) {
    IMedleyInspect* inspect = nullptr;
    if (!component || FAILED(component->QueryInterface(IID_IMedleyInspect, reinterpret_cast<void**>(&inspect))))
        return {};
    std::vector<std::string> log = inspect->CallLog();
    inspect->Release();
    return log;
}

// A container that hands out the test's host, configuration, participants,
// devices and views.
class TestContainer : public ContainerStub {
public:
    IComponentFactory* host = nullptr;
    CConfConfig* config = nullptr;
    CUserManager users;
    IAudioDevice* audio = nullptr;
    IMultiAVMP* media = nullptr;
    IWNetwork* network = nullptr;
    ISessionManager2* sessions = nullptr;
    IMainView* mainView = nullptr;
    IVncHostMP* vncHost = nullptr;
    RoomInfo room;

    IComponentFactory* GetComponentFactory() override { return host; }
    IConfConfig* GetConfig() override { return config; }
    IUserManager* GetUserManager() override { return &users; }
    IAudioDevice* GetAudioDevice() override { return audio; }
    IMultiAVMP* GetMultiAVMP() override { return media; }
    IWNetwork* GetNetwork() override { return network; }
    ISessionManager2* GetSessionManager() override { return sessions; }
    IMainView* GetMainView() override { return mainView; }
    IVncHostMP* GetVncHost() override { return vncHost; }
    RoomInfo* GetCurrentRoomInfo() override { return &room; }
};
