// The host as the main program loads it: KvDll fills the record with init,
// uninit and start; start hands out the one component factory of the process.
#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "componentfactory.h"
#include "nexel32/host.h"
#include "textformat.h"

namespace nexel32 {

namespace {

// mu guards the other members. factory is non-null only while initialised is true: HostStart needs
// the flag to make it, and HostUninit clears both together.
struct HostState {
    std::mutex mu;
    bool initialised = false;
    HostOptions options;
    CComponentFactory* factory = nullptr;  // the host's own reference
};

HostState& State() {
    static HostState state;
    return state;
}

std::vector<std::string> SplitFolders(const std::string& path) {
    std::vector<std::string> folders;
    size_t start = 0;
    // An empty path passes once and yields nothing; the last piece ends the loop with start at
    // size + 1. "/opt/p/;;q" gives "/opt/p" and "q", and a lone "/" is kept, as only longer
    // folders lose trailing slashes.
    while (start <= path.size()) {
        size_t end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        std::string folder = path.substr(start, end - start);
        while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        if (!folder.empty()) folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}

HRESULT HostInit(int /*flags*/, const char16_t* searchPath, const char16_t* dataFolder) {
    if (searchPath == nullptr) return E_INVALIDARG;
    HostState& st = State();
    std::lock_guard<std::mutex> lock(st.mu);
    // A running factory keeps the options it was made with; before the first start, a repeated
    // init replaces them.
    if (st.factory != nullptr) return S_FALSE;
    HostOptions options;
    options.pluginFolders = SplitFolders(Utf16ToUtf8(searchPath));
    std::string data = Utf16ToUtf8(dataFolder);
    while (data.size() > 1 && data.back() == '/') data.pop_back();
    if (!data.empty()) {
        std::string logDir = data + "/Log";
        struct stat sb {};
        // mkdir makes just the last level, so the data folder itself must exist, or logFile is
        // left unset. "/data/" gives "/data/Log/Nexel32.log".
        if (stat(logDir.c_str(), &sb) == 0 || mkdir(logDir.c_str(), 0700) == 0)
            options.logFile = logDir + "/Nexel32.log";
    }
    st.options = options;
    st.initialised = true;
    return S_OK;
}

void HostUninit() {
    HostState& st = State();
    CComponentFactory* factory = nullptr;
    {
        // Taken out under the lock but shut down after it, so that plug-ins are not unloaded with
        // mu held. Release drops just the host's reference; callers holding others keep the object
        // alive.
        std::lock_guard<std::mutex> lock(st.mu);
        factory = st.factory;
        st.factory = nullptr;
        st.initialised = false;
    }
    if (factory != nullptr) {
        factory->Shutdown();
        factory->Release();
    }
}

HRESULT HostStart(const GUID* startId, IComponentFactory** factory) {
    if (startId == nullptr || *startId != NEXEL32_START_ID) return E_INVALIDARG;
    if (factory == nullptr) return E_POINTER;
    HostState& st = State();
    std::lock_guard<std::mutex> lock(st.mu);
    if (!st.initialised) return E_UNEXPECTED;
    if (st.factory == nullptr) {
        IComponentFactory* made = nullptr;
        HRESULT hr = CreateComponentFactory(st.options, &made);
        if (FAILED(hr)) return hr;
        st.factory = static_cast<CComponentFactory*>(made);
    }
    // The reference from creation stays with the host and the caller gets one more: the count is 2
    // after the first start, and 3 after a second if none was released.
    st.factory->AddRef();
    *factory = st.factory;
    return S_OK;
}

}  // namespace

HRESULT HostEntry(KvDllRecord* record) {
    if (record == nullptr) return E_POINTER;
    if (record->cbSize != sizeof(KvDllRecord)) return E_FAIL;
    std::memset(record->reserved, 0, sizeof record->reserved);
    record->init = &HostInit;
    record->uninit = &HostUninit;
    record->start = &HostStart;
    return S_OK;
}

}  // namespace nexel32
