#include "actions/wcameracontrolmanager.h"

#include "medley/mediainterfaces.h"

WCameraControlManager::~WCameraControlManager() { DeleteControl(); }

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
