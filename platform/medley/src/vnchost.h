// Stand-in screen-sharing host: records the share it is asked to run.
#pragma once

#include "medley/mediainterfaces.h"
#include "medleycomponent.h"

namespace medley {

class CVncHost : public IVncHostMP, public CMedleyComponent {
public:
    CVncHost(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"VncHostMP", outer, host) {}
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override {
        if (out && iid == IID_IVncHostMP) return GetInterface(static_cast<IVncHostMP*>(this), out);
        return QueryCommon(iid, out);
    }
    HRESULT Init(ISessionManager2* sessions, const GRAIN_NOTIFY*, IMultiAVMP*, IAudioDevice*) override {
        Log("Init()");
        m_init = sessions != nullptr;
        return m_init ? S_OK : E_POINTER;
    }
    HRESULT Start(const GUID&, DWORD userId, DWORD, WORD appId, const char* addr, const VNCHostConfig*) override {
        Log("Start(%u,%u,'%s')", userId, appId, addr ? addr : "");
        return m_init && addr && *addr ? S_OK : E_FAIL;
    }
    HRESULT ShowSelf(BOOL show) override { return LogOk("ShowSelf(%d)", show); }
    HRESULT Stop() override { return LogOk("Stop()"); }
    HRESULT EnableControl(BOOL enable) override { return LogOk("EnableControl(%d)", enable); }
    HRESULT UpdateConfig(const VNCHostConfig* config) override {
        if (!config) return E_POINTER;
        return LogOk("UpdateConfig(%u,%u,%u,%u,%u)", config->Word[0], config->Word[1], config->Word[2], config->Word[3],
                     config->Word[4]);
    }

private:
    bool m_init = false;
};

}  // namespace medley
