// A host object for tests whose log records are kept in memory.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "nexel32/host.h"

class TestHost {
public:
    explicit TestHost(std::vector<std::string> pluginFolders = {}) {
        nexel32::HostOptions options;
        options.pluginFolders = std::move(pluginFolders);
        options.logSink = [this](const nexel32::LogLine& line) {
            std::lock_guard<std::mutex> lock(mu_);
            lines_.push_back(line);
        };
        nexel32::CreateComponentFactory(options, &factory_);
    }
    ~TestHost() { factory_->Release(); }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    IComponentFactory* factory() const { return factory_; }

    std::vector<nexel32::LogLine> Lines() {
        std::lock_guard<std::mutex> lock(mu_);
        return lines_;
    }
    // Records whose text holds the given piece.
    std::vector<nexel32::LogLine> Find(const std::string& piece) {
        std::vector<nexel32::LogLine> out;
        for (const auto& l : Lines()) {
            if (l.text.find(piece) != std::string::npos) out.push_back(l);
        }
        return out;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mu_);
        lines_.clear();
    }

    template <typename T>
    T* Query(REFIID iid) {
        void* p = nullptr;
        return SUCCEEDED(factory_->QueryInterface(iid, &p)) ? static_cast<T*>(p) : nullptr;
    }

private:
    IComponentFactory* factory_ = nullptr;
    std::mutex mu_;
    std::vector<nexel32::LogLine> lines_;
};

inline std::string TestPluginFolder() { return std::string(VELMORA_BIN_DIR) + "/testplugins"; }
