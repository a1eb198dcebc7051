// Stand-in shared web page component: records log-in, rights and close.
#pragma once

#include "medley/mediainterfaces.h"
#include "medleycomponent.h"

namespace medley {

// Logs the calls made to a shared web page component and answers them from their arguments alone,
// opening no page; Login succeeds only with a parent window and after an Init that was given both
// sessions and a notifier.
class CWExplorer : public IWExplorer, public CMedleyComponent {
public:
    CWExplorer(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"WExplorer", outer, host) {}
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override {
        if (out && iid == IID_IWExplorer) return GetInterface(static_cast<IWExplorer*>(this), out);
        return QueryCommon(iid, out);
    }
    HRESULT Init(ISessionManager2* sessions, IUnknown* fileManager, const GRAIN_NOTIFY* notify) override {
        Log("Init(%s)", fileManager ? "files" : "null");
        // The file manager may be null, as it is only logged. None of the pointers is kept, so no
        // references are taken.
        if (!sessions || !notify) return E_POINTER;
        m_init = true;
        return S_OK;
    }
    HRESULT Close() override { return LogOk("Close()"); }
    HRESULT Login(HWND parent, int mode, const GUID&, DWORD userId, DWORD, WORD appId, const char* addr) override {
        Log("Login(%d,%u,%u,'%s')", mode, userId, appId, addr ? addr : "");
        // The address does not decide the result; a null one is logged as an empty string.
        return m_init && parent ? S_OK : E_FAIL;
    }
    HRESULT SetOption(DWORD value) override { return LogOk("SetOption(%u)", value); }
    HRESULT SetRight(DWORD right) override { return LogOk("SetRight(%u)", right); }

private:
    bool m_init = false;
};

}  // namespace medley
