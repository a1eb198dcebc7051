// A host object for tests whose log records are kept in memory.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "nexel32/host.h"
#include "velmora_test_paths.h"

// Builds a host object whose log goes to a list in memory, so that tests can query services and
// then check what was logged. The host calls the sink, which adds lines under the mutex; readers
// get copies taken under the same lock.
class TestHost {
public:
    explicit TestHost(std::vector<std::string> pluginFolders = {}) {
        nexel32::HostOptions options;
        options.pluginFolders = std::move(pluginFolders);
        // The sink holds this object's address, which is why copying is ruled out.
        options.logSink = [this](const nexel32::LogLine& line) {
            std::lock_guard<std::mutex> lock(m_mu);
            m_lines.push_back(line);
        };
        nexel32::CreateComponentFactory(options, &m_factory);
    }
    // The factory goes before the members are destroyed, so lines logged while it ends still find
    // the list and mutex.
    ~TestHost() { m_factory->Release(); }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    IComponentFactory* factory() const { return m_factory; }

    std::vector<nexel32::LogLine> Lines() {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_lines;
    }
    // Records whose text holds the given piece.
    std::vector<nexel32::LogLine> Find(const std::string& piece) {
        std::vector<nexel32::LogLine> out;
        // Goes through the copy from Lines, which takes the lock itself; the mutex is not
        // recursive.
        for (const auto& l : Lines()) {
            if (l.text.find(piece) != std::string::npos) out.push_back(l);
        }
        return out;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mu);
        m_lines.clear();
    }

    template <typename T>
    T* Query(REFIID iid) {
        void* p = nullptr;
        // T must be the interface that iid names, as the cast cannot check it. The caller owns the
        // reference.
        return SUCCEEDED(m_factory->QueryInterface(iid, &p)) ? static_cast<T*>(p) : nullptr;
    }

private:
    IComponentFactory* m_factory = nullptr;
    std::mutex m_mu;
    std::vector<nexel32::LogLine> m_lines;
};

inline std::string TestPluginFolder() { return testpaths::BinDir("/testplugins"); }
