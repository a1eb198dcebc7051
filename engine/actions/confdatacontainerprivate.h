// What the sources of CConfDataContainer share: the trace macro, making a
// component through the factory and releasing one.
#pragma once

#include "actions/confdatacontainer.h"
#include "nexel32/icomponentfactory.h"
#include "sdk/tracelog.h"

#define CTRACE(...) ::FRAMEWORKSDK::TraceLog(__VA_ARGS__)

// Creates a component through the factory; on failure leaves it null and
// traces `failure`.
template <class T>
bool CreateFromFactory(IComponentFactory* factory, REFCLSID clsid, REFIID iid, T*& component, const char* failure) {
    const HRESULT hr = factory->CreateComponent(clsid, iid, nullptr, reinterpret_cast<void**>(&component));
    if (SUCCEEDED(hr) && component) return true;
    component = nullptr;
    CTRACE("%s", failure);
    return false;
}

template <class T>
void CConfDataContainer::ReleaseComponent(T*& component) {
    if (component) {
        component->Release();
        component = nullptr;
    }
}
