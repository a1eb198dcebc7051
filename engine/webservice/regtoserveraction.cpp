/*
 * Registers a new user account with the web service. Excute reads the registration fields from the
 * configuration, cuts them to the field limit, hashes the password and queues a regUser command.
 * OnRequestResult, on the service's worker thread, packs the result and the user id into one int,
 * which DeliverRegReport hands to the notify object, through the marshal callback when one is set.
 * The settings live in a shared state behind a mutex, and a report holds only a weak reference to
 * it, so it may arrive after the action is gone.
 */
#include "webservice/regtoserveraction.h"

#include <QCryptographicHash>
#include <QString>
#include <memory>

#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "sdk/tracelog.h"
#include "webservice/webservice.h"
#include "webservice/webservicecommands.h"
#include "webservice/webservicevendor.h"

#define STRACE(...) ::FRAMEWORKSDK::TraceLog(__VA_ARGS__)

std::string CRegToServerAction::FieldText(const std::u16string& text) {
    std::string utf8 = QString::fromStdU16String(text).toStdString();
    if (utf8.size() <= kMaxFieldBytes) return utf8;
    // The index is valid because the text is longer than the limit. utf8[cut] is the first byte to
    // go: if it is the last byte of a three-byte character, E2 82 AC, cut moves back two bytes to
    // E2 and the whole character is dropped.
    size_t cut = kMaxFieldBytes;
    // Back off continuation bytes so that the last character stays whole.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    utf8.resize(cut);
    return utf8;
}

CRegToServerAction::CRegToServerAction() : m_pState(std::make_shared<State>()) {}

CRegToServerAction::~CRegToServerAction() { Cancel(); }

void CRegToServerAction::SetContainer(IConfDataContainer* container) {
    std::lock_guard<std::mutex> lock(m_pState->mu);
    m_pState->container = container;
}

void CRegToServerAction::SetNotify(IRegActionNotify* notify) {
    std::lock_guard<std::mutex> lock(m_pState->mu);
    m_pState->notify = notify;
}

void CRegToServerAction::SetWebService(CWebService* service) {
    std::lock_guard<std::mutex> lock(m_pState->mu);
    m_pState->webService = service;
}

void CRegToServerAction::SetMarshal(UiMarshalCallback marshal) {
    std::lock_guard<std::mutex> lock(m_pState->mu);
    m_pState->marshal = marshal;
}

int CRegToServerAction::Excute() {
    IConfDataContainer* container = nullptr;
    CWebService* webService = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_pState->mu);
        container = m_pState->container;
        webService = m_pState->webService;
    }
    if (!container || !webService) return 0;
    IConfConfig* config = container->GetConfig();
    if (!config) return 0;
    RegParam reg;
    config->ReadRegParam(reg);
    // The vendor constant is a setting of the client's data file.
    const std::string vendor = WebServiceVendorSign(*config);
    if (vendor.empty()) {
        STRACE("%s, the vendor sign setting is not 32 hexadecimal digits.\n", "CRegToServerAction::Excute");
        return 0;
    }
    // Value5 is the password, Value3 the e-mail address, Value1 and Value2 the first and last
    // name, Value4 the telephone number. The password is cut before it is hashed, so a change of
    // kMaxFieldBytes changes the digest of longer passwords.
    const std::string password = FieldText(reg.Value5);
    const std::string digest = QCryptographicHash::hash(QByteArray(password.data(), static_cast<int>(password.size())),
                                                        QCryptographicHash::Md5)
                                   .toHex()
                                   .toUpper()
                                   .toStdString();
    const std::string email = FieldText(reg.Value3);
    const std::string firstName = FieldText(reg.Value1);
    const std::string lastName = FieldText(reg.Value2);
    const std::string tel = FieldText(reg.Value4);
    // The worker queues a clone that owns copies of these texts.
    CCMDRegUser command;
    command.m_req.venderSign = const_cast<char*>(vendor.c_str());
    command.m_req.email = const_cast<char*>(email.c_str());
    command.m_req.password = const_cast<char*>(digest.c_str());
    command.m_req.firstName = const_cast<char*>(firstName.c_str());
    command.m_req.lastName = const_cast<char*>(lastName.c_str());
    command.m_req.tel = const_cast<char*>(tel.c_str());
    // The worker may answer before this assignment has happened, so OnRequestResult works with the
    // id it is passed and not with the member.
    m_requestId = webService->AsyncRequest(&command, this);
    if (m_requestId == 0) STRACE("%s, the request was not queued.\n", "CRegToServerAction::Excute");
    return m_requestId != 0 ? 1 : 0;
}

// Only silences the report: a queued request still runs, and DeliverRegReport then finds no notify
// object.
void CRegToServerAction::Done() {
    std::lock_guard<std::mutex> lock(m_pState->mu);
    m_pState->notify = nullptr;
}

void CRegToServerAction::Cancel() {
    CWebService* webService = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_pState->mu);
        webService = m_pState->webService;
        // Clearing the state makes a later Excute return 0 and a second Cancel, such as the
        // destructor's, do nothing.
        m_pState->container = nullptr;
        m_pState->webService = nullptr;
        m_pState->notify = nullptr;
    }
    // Called after the lock is released: it can wait for a running OnRequestResult, which takes
    // the same mutex, and the two would block each other.
    if (webService) webService->WithdrawCallback(this);
}

namespace {

struct RegReport {
    std::weak_ptr<CRegToServerAction::State> state;
    int packed;
};

void DeliverRegReport(void* param) {
    // Takes over the heap object released by OnRequestResult, so it is freed on each way out.
    std::unique_ptr<RegReport> report(static_cast<RegReport*>(param));
    // Fails once the action has been destroyed; the report is then dropped.
    const auto state = report->state.lock();
    if (!state) return;
    IRegActionNotify* notify = nullptr;
    {
        std::lock_guard<std::mutex> lock(state->mu);
        notify = state->notify;
    }
    // Called without the lock, so the receiver may call Done or Cancel, which lock the same
    // non-recursive mutex.
    if (notify) notify->OnActionResult(report->packed, ACTION_KIND_REGISTER);
}

}  // namespace

void CRegToServerAction::OnRequestResult(uint32_t requestId, int result, CCMDBase* command) {
    if (!command || command->m_nCmdType != WS_CMD_REGUSER) return;
    STRACE("%s, id=%u, result=%d.\n", "CRegToServerAction::OnRequestResult", requestId, result);
    unsigned low = 0;
    if (result == 0) {
        const auto* reg = static_cast<const CCMDRegUser*>(command);
        // Only the low 16 bits of the user id fit: 70000 (0x11170) is reported as 4464 (0x1170).
        // The low half stays 0 when the call failed or no id came back.
        if (reg->m_rsp.out && reg->m_rsp.out->userId) low = static_cast<unsigned>(*reg->m_rsp.out->userId) & 0xFFFFu;
    }
    // The result fills the upper half. Shifting it as unsigned keeps a negative value well
    // defined: -1 with low 0 gives 0xFFFF0000. Of the result, too, only the low 16 bits survive.
    const int packed = static_cast<int>((static_cast<unsigned>(result) << 16) | low);
    UiMarshalCallback marshal = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_pState->mu);
        // Copied out so that the lock is free again before delivery, since DeliverRegReport locks
        // the same mutex.
        marshal = m_pState->marshal;
    }
    auto report = std::make_unique<RegReport>(RegReport{m_pState, packed});
    if (marshal) {
        // Ownership passes with the pointer to DeliverRegReport, which frees the report when the
        // marshal runs it.
        marshal(FunctionMsgHandler<&DeliverRegReport>::instance(), report.release());
    } else {
        // Without a marshal the notify object is called right here, on the worker thread.
        DeliverRegReport(report.release());
    }
}
