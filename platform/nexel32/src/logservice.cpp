/*
 * Keeps the host's log: a module registers a name for a numeric id, and records written with that
 * id go to the file and the sink. Levels are stored by name and not by id, so they can be set
 * before a module registers and outlast its unregistering. CreateRecord tests the level and hands
 * out a record whose Finish comes back to Emit, which tests only that the id is registered. One
 * mutex guards the maps and the file writes, while the sink is called without it.
 */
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
    // For example, "a\nb\r\n" becomes "a b".
    std::string s = text;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    for (char& c : s) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return s;
}

}  // namespace

CLogService::CLogService(const std::string& logFile, LogSink sink, int defaultLevel)
    : m_defaultLevel(defaultLevel), m_sink(std::move(sink)) {
    if (!logFile.empty()) m_file = std::fopen(logFile.c_str(), "ae");
}

CLogService::~CLogService() {
    if (m_file != nullptr) std::fclose(m_file);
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

ULONG CLogService::AddRef() { return ++m_ref; }

ULONG CLogService::Release() {
    ULONG n = --m_ref;
    if (n == 0) delete this;
    return n;
}

// The caller must hold m_mu, which is not recursive.
int CLogService::LevelOfLocked(const std::string& name) const {
    auto it = m_levels.find(name);
    return it != m_levels.end() ? it->second : m_defaultLevel;
}

HRESULT CLogService::SetModuleLevel(const char* moduleName, int level) {
    if (moduleName == nullptr || *moduleName == '\0' || level < 0 || level > LOG_LEVEL_OFF) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_mu);
    m_levels[moduleName] = level;
    return S_OK;
}

int CLogService::GetModuleLevel(const char* moduleName) {
    if (moduleName == nullptr) return LOG_LEVEL_OFF;
    std::lock_guard<std::mutex> lock(m_mu);
    return LevelOfLocked(moduleName);
}

void CLogService::SetLevelIfUnset(const std::string& moduleName, int level) {
    if (moduleName.empty() || level < 0 || level > LOG_LEVEL_OFF) return;
    std::lock_guard<std::mutex> lock(m_mu);
    // emplace leaves an existing entry as it is, so a level set earlier through SetModuleLevel
    // wins.
    m_levels.emplace(moduleName, level);
}

DWORD CLogService::RegisterModule(const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    std::lock_guard<std::mutex> lock(m_mu);
    DWORD id = m_nextId++;
    // 0 is the answer for a missing name, so the counter skips it when it wraps.
    if (m_nextId == 0) m_nextId = 1;
    m_modules[id] = name;
    return id;
}

void CLogService::UnregisterModule(DWORD moduleId) {
    std::lock_guard<std::mutex> lock(m_mu);
    m_modules.erase(moduleId);
}

int CLogService::GetLevel(DWORD moduleId) {
    std::lock_guard<std::mutex> lock(m_mu);
    auto it = m_modules.find(moduleId);
    // An unknown id counts as switched off.
    return it != m_modules.end() ? LevelOfLocked(it->second) : LOG_LEVEL_OFF;
}

ILogRecord* CLogService::CreateRecord(DWORD moduleId, int level, const char* source, int line) {
    // Callers must expect null: with the module at 2, level 1 gives null and level 2 a record.
    // Lack of memory gives null too.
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
        std::lock_guard<std::mutex> lock(m_mu);
        auto it = m_modules.find(moduleId);
        if (it == m_modules.end()) return;
        // Copied under the lock, as UnregisterModule may erase the entry once it is let go.
        record.module = it->second;
        if (m_file != nullptr) {
            auto now = std::chrono::system_clock::now();
            std::time_t secs = std::chrono::system_clock::to_time_t(now);
            long ms = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
            std::tm tm{};
            localtime_r(&secs, &tm);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
            std::fprintf(m_file, "%s.%03ld %ld L%d %s %s:%d %s\n", stamp, ms, static_cast<long>(syscall(SYS_gettid)),
                         level, record.module.c_str(), source.c_str(), line, record.text.c_str());
            // Flushed per record so that lines already written survive a crash of the process.
            std::fflush(m_file);
        }
    }
    // Outside the lock, so a sink may call the service again without a deadlock; with several
    // threads its order can differ from the file's.
    if (m_sink) m_sink(record);
}

}  // namespace nexel32
