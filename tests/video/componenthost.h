// A fixture that loads the program folder's plug-ins through the real
// component host and releases what a test made from it at the end.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "nexel32/host.h"
#include "velmora_test_paths.h"

class ComponentHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        ASSERT_TRUE(SUCCEEDED(nexel32::CreateComponentFactory(options, &m_host)));
    }
    void TearDown() override {
        for (IUnknown* c : m_made) c->Release();
        if (m_host) m_host->Release();
    }
    template <class T>
    T* make(REFCLSID clsid, REFIID iid) {
        T* out = nullptr;
        if (FAILED(m_host->CreateComponent(clsid, iid, nullptr, reinterpret_cast<void**>(&out))) || !out)
            return nullptr;
        m_made.push_back(out);
        return out;
    }
    IComponentFactory* m_host = nullptr;
    std::vector<IUnknown*> m_made;
};
