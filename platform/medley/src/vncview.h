// Stand-in viewer of a remote shared screen: records what it is asked to view.
#pragma once

#include "medley/mediainterfaces.h"
#include "medleycomponent.h"

namespace medley {

class CVncView : public IVncViewMP, public CMedleyComponent {
public:
    CVncView(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"VncViewMP", outer, host) {}
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override {
        if (out && iid == IID_IVncViewMP) return GetInterface(static_cast<IVncViewMP*>(this), out);
        return QueryCommon(iid, out);
    }
    HRESULT Init(ISessionManager2* sessions, const GRAIN_NOTIFY*) override {
        Log("Init()");
        m_init = sessions != nullptr;
        return m_init ? S_OK : E_POINTER;
    }
    HRESULT Start(const GUID&, DWORD userId, DWORD remoteUserId, DWORD, WORD appId, const char* addr,
                  const VNCViewConfig* config) override {
        Log("Start(%u,%u,%u,'%s')", userId, remoteUserId, appId, addr ? addr : "");
        if (config) m_config = *config;
        return m_init && addr && *addr ? S_OK : E_FAIL;
    }
    HRESULT Stop() override { return LogOk("Stop()"); }
    HRESULT GetViewConfig(VNCViewConfig* config) override {
        if (!config) return E_POINTER;
        *config = m_config;
        return S_OK;
    }
    HRESULT SetViewConfig(const VNCViewConfig* config) override {
        if (!config) return E_POINTER;
        m_config = *config;
        return LogOk("SetViewConfig(%d,%d,%d)", config->Field[5], config->Field[6], config->Field[7]);
    }

private:
    bool m_init = false;
    VNCViewConfig m_config;
};

}  // namespace medley
