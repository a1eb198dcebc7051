/*
 * Sends the client-version query through a container's web service and turns the callback into a
 * Qt signal. requestClientVersion drops the earlier request, stores the caller's tag and queues
 * the new one; OnClientVersion later copies the reply into an UpgradeData and emits it with that
 * tag. Requests and withdraw exclude each other through m_requestLock, while the answer side takes
 * no lock and relies on the atomic tag.
 */
#include "upgrade/getclientversionservice.h"

#include "shell/coreservices.h"
#include "webservice/webservicecommands.h"

namespace {

// A field absent from the reply becomes an empty string, as QString::fromUtf8 would not tell it
// from an empty one.
QString field(const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); }

}  // namespace

// The signal is emitted on the web service's worker, and a queued connection can carry the record
// only once its type is registered.
GetClientVersionService::GetClientVersionService() { qRegisterMetaType<UpgradeData>("UpgradeData"); }

// At process exit the web service the last request went to is gone: the
// owner withdrew the request before destroying it.
GetClientVersionService::~GetClientVersionService() = default;

void GetClientVersionService::withdraw() {
    std::lock_guard<std::mutex> lock(m_requestLock);
    m_action.Done();
    // The next request goes back to the application's container unless setContainer is called
    // again.
    m_container = nullptr;
}

GetClientVersionService* GetClientVersionService::getInstance() {
    static GetClientVersionService instance;
    return &instance;
}

bool GetClientVersionService::requestClientVersion(int clientType, const QString& language, int buildNum, quint64 tag) {
    std::lock_guard<std::mutex> lock(m_requestLock);
    IConfDataContainer* container = m_container.load();
    if (container == nullptr) container = CoreServices::dataContainer();
    // An earlier request's answer would be taken for this one's.
    m_action.Done();
    // Stored after the earlier request is dropped, so that its answer cannot carry this tag, and
    // before the new one is sent, as its answer may come at once on another thread.
    m_tag = tag;
    m_action.SetContainer(container);
    m_action.SetCallback(this);
    const std::u16string wide = language.toStdU16String();
    return m_action.GetClientVersion(static_cast<uint32_t>(clientType), wide.c_str(),
                                     static_cast<uint64_t>(static_cast<int64_t>(buildNum)));
}

void GetClientVersionService::OnClientVersion(int result, CCMDBase* cmd) {
    UpgradeData data;
    // The type is checked before the cast below. A null or different command leaves the record
    // empty, yet the signal is still emitted with the result.
    if (cmd != nullptr && cmd->m_nCmdType == WS_CMD_GETCLIENTVERSION) {
        const auto* version = static_cast<CCMDGetClientVersion*>(cmd);
        if (const ns2__ApiClientVersionRespose* out = version->m_rsp.out) {
            data.code = field(out->code);
            data.versionNum = field(out->versionNum);
            data.adress = field(out->adress);
            data.upgrade = field(out->upgrade);
            data.explains = field(out->explains);
        }
    }
    emit sgl_getClientVersionResult(result, data, m_tag.load());
}
