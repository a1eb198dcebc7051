// CFrameUnknown: the reference-counted, aggregatable base of every framework
// component, and the module's count of live objects.
//
// A component derives from its public interfaces and CFrameUnknown, forwards
// its IUnknown operations to the owner (FRAME_DECLARE_IUNKNOWN), and overrides
// NonDelegatingQueryInterface for its own interfaces, falling back to the base.
#pragma once

#include <atomic>

#include "platform/wintypes.h"

namespace FRAMEWORKSDK {

struct INonDelegatingUnknown {
    virtual HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;
    virtual ~INonDelegatingUnknown() = default;
};

// Number of CFrameBaseObject instances alive in this module.
LONG LiveObjectCount();

// Keeps the live-object count.
class CFrameBaseObject {
public:
    CFrameBaseObject();
    ~CFrameBaseObject();
    CFrameBaseObject(const CFrameBaseObject&) = delete;
    CFrameBaseObject& operator=(const CFrameBaseObject&) = delete;
};

class CFrameUnknown : public INonDelegatingUnknown, public CFrameBaseObject {
public:
    // name: the class name (not kept). outer: the aggregating object, or null.
    // host: the host object given to CreateInstance (not referenced).
    CFrameUnknown(const char16_t* name, IUnknown* outer, IUnknown* host);
    ~CFrameUnknown() override;

    // IID_IUnknown gives the non-delegating unknown; other ids E_NOINTERFACE.
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    // Where the public interfaces' IUnknown calls go: the outer object, or this
    // object's non-delegating unknown.
    IUnknown* GetOwner() const { return m_pUnkOuter; }
    IUnknown* GetHost() const { return m_pHost; }
    // The IUnknown face of the non-delegating operations.
    IUnknown* GetNonDelegatingUnknown() { return &m_nonDelegating; }

    // Hands out iface after a reference through the owner.
    static HRESULT GetInterface(IUnknown* iface, void** out);

private:
    // IUnknown that calls the non-delegating operations of its object.
    class NonDelegatingFace final : public IUnknown {
    public:
        explicit NonDelegatingFace(CFrameUnknown* object) : m_object(object) {}
        HRESULT QueryInterface(REFIID iid, void** out) override;
        ULONG AddRef() override;
        ULONG Release() override;

    private:
        CFrameUnknown* m_object;
    };

    NonDelegatingFace m_nonDelegating;

protected:
    IUnknown* m_pUnkOuter;
    std::atomic<LONG> m_cRef;
    IUnknown* m_pHost;
};

}  // namespace FRAMEWORKSDK

// IUnknown of a component's public interfaces, forwarded to the owner.
#define FRAME_DECLARE_IUNKNOWN                                                                               \
    HRESULT QueryInterface(REFIID iid, void** out) override { return GetOwner()->QueryInterface(iid, out); } \
    ULONG AddRef() override { return GetOwner()->AddRef(); }                                                 \
    ULONG Release() override { return GetOwner()->Release(); }
