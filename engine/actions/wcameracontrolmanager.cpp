/*
 * Keeps one camera control per BYTE index, created through a component factory. InIt must supply
 * the factory before CreateWCameraControl can succeed. The map holds the reference gained at
 * creation, and replacement or DeleteControl closes and releases it.
 */
#include "actions/wcameracontrolmanager.h"

#include <exception>

#include "medley/mediainterfaces.h"
#include "nexel32/icomponentfactory.h"
#include "sdk/tracelog.h"

#define CTRACE(...) ::FRAMEWORKSDK::TraceLog(__VA_ARGS__)

WCameraControlManager::~WCameraControlManager() { DeleteControl(); }

void WCameraControlManager::InIt(IComponentFactory* factory) {
    // The first factory given stays; later calls change nothing.
    if (!m_pFactory) m_pFactory = factory;
}

int WCameraControlManager::CreateWCameraControl(CameraParam& param, HWND hwnd, BYTE index, int value) {
    if (!m_pFactory) return 0;
    IWCameraControl* control = nullptr;
    const HRESULT created = m_pFactory->CreateComponent(CLSID_WCameraControl, IID_IWCameraControl, nullptr,
                                                        reinterpret_cast<void**>(&control));
    if (FAILED(created) || !control) {
        CTRACE("Create Camera Control Component Failed.\n");
        return 0;
    }
    HRESULT opened = S_OK;
    try {
        opened = control->Open(param.CameraType, hwnd, static_cast<DWORD>(value));
    } catch (const std::exception&) {
        // The control is not in the map yet, so its reference has to be dropped here or it would
        // leak.
        control->Release();
        return 0;
    } catch (...) {
        control->Release();
        return 0;
    }
    // A failed Open is only logged: the control is still configured, stored and reported as 1.
    if (FAILED(opened)) CTRACE("Open Camera Control Failed,Type = %d.\n", static_cast<int>(index));
    control->SetBaudRate(param.BaudRate);
    control->SetAddrCode(param.AddrCode);
    control->SetControlPort(param.ControlPort);

    // The previous control is given up only now, so a failed creation or a throwing Open leaves it
    // in place.
    auto it = m_controls.find(index);
    if (it != m_controls.end() && it->second) {
        it->second->Close();
        it->second->Release();
    }
    m_controls[index] = control;
    return 1;
}

// The pointer carries no added reference; callers must not keep it past a replacement or
// DeleteControl.
IWCameraControl* WCameraControlManager::GetWCarmeraControl(BYTE index) const {
    auto it = m_controls.find(index);
    return it == m_controls.end() ? nullptr : it->second;
}

void WCameraControlManager::DeleteControl() {
    for (auto& entry : m_controls) {
        if (!entry.second) continue;
        entry.second->Close();
        entry.second->Release();
    }
    m_controls.clear();
}
