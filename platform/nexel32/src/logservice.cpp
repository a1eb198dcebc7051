#include "logservice.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <new>

#include "logrecord.h"

namespace nexel32 {

namespace {

// One line per record: trailing line ends go, inner ones become spaces so that
// text from outside cannot forge further records.
std::string OneLine(const std::string& text) {
    std::string s = text;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    for (char& c : s) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return s;
}

}  // namespace

CLogService::CLogService(const std::string& logFile, LogSink sink, int defaultLevel)
    : defaultLevel_(defaultLevel), sink_(std::move(sink)) {
    if (!logFile.empty()) file_ = std::fopen(logFile.c_str(), "ae");
}

CLogService::~CLogService() {
    if (file_ != nullptr) std::fclose(file_);
}

HRESULT CLogService::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ILogService) {
        *out = static_cast<ILogService*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CLogService::AddRef() { return ++ref_; }

ULONG CLogService::Release() {
    ULONG n = --ref_;
    if (n == 0) delete this;
    return n;
}

int CLogService::LevelOfLocked(const std::string& name) const {
    auto it = levels_.find(name);
    return it != levels_.end() ? it->second : defaultLevel_;
}

HRESULT CLogService::SetModuleLevel(const char* moduleName, int level) {
    if (moduleName == nullptr || *moduleName == '\0' || level < 0 || level > LOG_LEVEL_OFF) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mu_);
    levels_[moduleName] = level;
    return S_OK;
}

int CLogService::GetModuleLevel(const char* moduleName) {
    if (moduleName == nullptr) return LOG_LEVEL_OFF;
    std::lock_guard<std::mutex> lock(mu_);
    return LevelOfLocked(moduleName);
}

void CLogService::SetLevelIfUnset(const std::string& moduleName, int level) {
    if (moduleName.empty() || level < 0 || level > LOG_LEVEL_OFF) return;
    std::lock_guard<std::mutex> lock(mu_);
    levels_.emplace(moduleName, level);
}

DWORD CLogService::RegisterModule(const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    std::lock_guard<std::mutex> lock(mu_);
    DWORD id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    modules_[id] = name;
    return id;
}

void CLogService::UnregisterModule(DWORD moduleId) {
    std::lock_guard<std::mutex> lock(mu_);
    modules_.erase(moduleId);
}

int CLogService::GetLevel(DWORD moduleId) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = modules_.find(moduleId);
    return it != modules_.end() ? LevelOfLocked(it->second) : LOG_LEVEL_OFF;
}

ILogRecord* CLogService::CreateRecord(DWORD moduleId, int level, const char* source, int line) {
    if (GetLevel(moduleId) > level) return nullptr;
    return new (std::nothrow) CLogRecord(this, moduleId, level, source != nullptr ? source : "", line);
}

void CLogService::Emit(DWORD moduleId, int level, const std::string& source, int line, const std::string& text) {
    LogLine record;
    record.level = level;
    record.source = source;
    record.line = line;
    record.text = OneLine(text);
    {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = modules_.find(moduleId);
        if (it == modules_.end()) return;
        record.module = it->second;
        if (file_ != nullptr) {
            auto now = std::chrono::system_clock::now();
            std::time_t secs = std::chrono::system_clock::to_time_t(now);
            long ms = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
            std::tm tm{};
            localtime_r(&secs, &tm);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
            std::fprintf(file_, "%s.%03ld %ld L%d %s %s:%d %s\n", stamp, ms, static_cast<long>(syscall(SYS_gettid)),
                         level, record.module.c_str(), source.c_str(), line, record.text.c_str());
            std::fflush(file_);
        }
    }
    if (sink_) sink_(record);
}

}  // namespace nexel32
