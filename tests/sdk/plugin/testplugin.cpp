// A plug-in with one class, for tests of the entry and of the host's loader.
#include "testplugin.h"

#include <new>

#include "sdk/frameunknown.h"
#include "sdk/kvplugin.h"
#include "sdk/tracelog.h"

namespace {

// Provides a plug-in module with one class, a counter that returns its new value on each
// increment. KV_PLUGIN_MODULE makes the entry from kModule, whose single class row leads to
// CreateCounter; a query on the new object then gives out ITestCounter.
class CTestCounter final : public ITestCounter, public FRAMEWORKSDK::CFrameUnknown {
public:
    CTestCounter(IUnknown* outer, IUnknown* host, HRESULT* hr) : CFrameUnknown(u"TestCounter", outer, host) {
        *hr = host != nullptr ? S_OK : E_POINTER;
        KV_TRACE(2, "testplugin/testcounter", "TestCounter Construction.\n");
    }

    FRAME_DECLARE_IUNKNOWN

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override {
        if (out != nullptr && iid == IID_ITestCounter) return GetInterface(static_cast<ITestCounter*>(this), out);
        return CFrameUnknown::NonDelegatingQueryInterface(iid, out);
    }

    LONG Increment() override { return ++m_value; }
    LONG ModuleLiveObjects() override { return FRAMEWORKSDK::LiveObjectCount(); }

private:
    LONG m_value = 0;
};

FRAMEWORKSDK::INonDelegatingUnknown* CreateCounter(IUnknown* outer, IUnknown* host, HRESULT* hr) {
    // When memory runs out this returns null instead of throwing, and hr stays unwritten because
    // the constructor never runs.
    return new (std::nothrow) CTestCounter(outer, host, hr);
}

const KvClassEntry kClasses[] = {
    {u"TestCounter", &CLSID_TestCounter, nullptr, &CreateCounter},
};

// The 1 is the number of rows in kClasses and has to change with them.
const FRAMEWORKSDK::KvModuleInfo kModule = {
    kClasses, 1, "KvTest", "testplugin/testplugin", "Create TestCounter Component,Version = %s.\n", "01.02.03.04"};

}  // namespace

KV_PLUGIN_MODULE(kModule)
