/*
 * Implements the reference counting and the basic interface query behind framework components. An
 * object's own count starts at zero and it deletes itself when the last reference is released,
 * while its public interfaces count through the owner, which is either an outer object or the
 * object's own non-delegating face. A module-wide atomic counter follows construction and
 * destruction.
 */
#include "sdk/frameunknown.h"

namespace FRAMEWORKSDK {

namespace {
std::atomic<LONG> g_liveObjects{0};
}  // namespace

LONG LiveObjectCount() { return g_liveObjects.load(); }

CFrameBaseObject::CFrameBaseObject() { ++g_liveObjects; }

CFrameBaseObject::~CFrameBaseObject() { --g_liveObjects; }

CFrameUnknown::CFrameUnknown(const char16_t* /*name*/, IUnknown* outer, IUnknown* host)
    : m_nonDelegating(this), m_pUnkOuter(outer != nullptr ? outer : &m_nonDelegating), m_cRef(0), m_pHost(host) {}

CFrameUnknown::~CFrameUnknown() = default;

HRESULT CFrameUnknown::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown) {
        // Counts on this object, never on the outer one, so an aggregating owner can hold its
        // inner object without holding itself.
        NonDelegatingAddRef();
        *out = static_cast<IUnknown*>(&m_nonDelegating);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CFrameUnknown::NonDelegatingAddRef() {
    LONG n = ++m_cRef;
    return n > 1 ? static_cast<ULONG>(n) : 1u;
}

ULONG CFrameUnknown::NonDelegatingRelease() {
    LONG n = --m_cRef;
    if (n != 0) return n > 1 ? static_cast<ULONG>(n) : 1u;
    // References taken and given back by the destructor must not reach zero again.
    m_cRef = 1;
    delete this;
    return 0;
}

HRESULT CFrameUnknown::GetInterface(IUnknown* iface, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = iface;
    // A virtual call on the handed-out interface, so the reference lands on whatever owner that
    // interface forwards to.
    iface->AddRef();
    return S_OK;
}

HRESULT CFrameUnknown::NonDelegatingFace::QueryInterface(REFIID iid, void** out) {
    return m_object->NonDelegatingQueryInterface(iid, out);
}

ULONG CFrameUnknown::NonDelegatingFace::AddRef() { return m_object->NonDelegatingAddRef(); }

ULONG CFrameUnknown::NonDelegatingFace::Release() { return m_object->NonDelegatingRelease(); }

}  // namespace FRAMEWORKSDK
