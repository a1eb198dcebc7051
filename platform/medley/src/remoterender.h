// Stand-in renderer of the remote participants' video.
#pragma once

#include "medley/mediainterfaces.h"
#include "medleycomponent.h"

namespace medley {

class CRemoteRender : public IVideoRenderManager, public CMedleyComponent {
public:
    CRemoteRender(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"RemoteRender", outer, host) {}
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override {
        if (out && iid == IID_IVideoRenderManager) return GetInterface(static_cast<IVideoRenderManager*>(this), out);
        return QueryCommon(iid, out);
    }
    DWORD GetRenderedCount() override { return 0; }
};

}  // namespace medley
