/*
 * Sends a user registration to the web service and passes the outcome on as one packed number.
 * Excute reads the stored values, shortens them, hashes the password and queues the command; the
 * answer comes back through OnRequestResult, because the action registers itself as the receiver.
 * Done drops only the listener, while Cancel drops the container and the service too, after which
 * Excute returns 0.
 */
#include "actions/regtoserveraction.h"

#include <QCryptographicHash>
#include <QString>
#include <memory>

#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "sdk/tracelog.h"
#include "webservice/cmdreguser.h"
#include "webservice/webservice.h"

#define STRACE(...) ::FRAMEWORKSDK::TraceLog(__VA_ARGS__)

std::string CRegToServerAction::FieldText(const std::u16string& text) {
    std::string utf8 = QString::fromStdU16String(text).toStdString();
    if (utf8.size() <= kMaxFieldBytes) return utf8;
    // utf8[cut] is the first byte to be dropped. If it is the third byte of a character, cut moves
    // back two places and the whole character goes.
    size_t cut = kMaxFieldBytes;
    // Back off continuation bytes so that the last character stays whole.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    utf8.resize(cut);
    return utf8;
}

int CRegToServerAction::Excute() {
    if (!m_pContainer || !m_pWebService) return 0;
    RegParam reg;
    if (IConfConfig* config = m_pContainer->GetConfig()) config->ReadRegParam(reg);
    const std::string password = FieldText(reg.Value5);
    auto command = std::make_shared<CCMDRegUser>();
    command->venderSign = kVenderSign;
    command->email = FieldText(reg.Value3);
    command->password = QCryptographicHash::hash(QByteArray(password.data(), static_cast<int>(password.size())),
                                                 QCryptographicHash::Md5)
                            .toHex()
                            .toUpper()
                            .toStdString();
    command->firstName = FieldText(reg.Value1);
    command->lastName = FieldText(reg.Value2);
    command->tel = FieldText(reg.Value4);
    // An id of 0 means that nothing was queued, so no result will follow and the caller learns of
    // it from the return value.
    m_requestId = m_pWebService->AsyncRequest(command, this);
    if (m_requestId == 0) STRACE("%s, the request was not queued.\n", "CRegToServerAction::Excute");
    return m_requestId != 0 ? 1 : 0;
}

void CRegToServerAction::Done() { m_pNotify = nullptr; }

void CRegToServerAction::Cancel() {
    m_pContainer = nullptr;
    m_pWebService = nullptr;
    m_pNotify = nullptr;
}

void CRegToServerAction::OnRequestResult(int requestId, int result, CCMDBase* command) {
    if (!command || command->GetType() != WSCMD_REG_USER) return;
    STRACE("%s, id=%d, result=%d.\n", "CRegToServerAction::OnRequestResult", requestId, result);
    unsigned low = 0;
    if (result == 0) {
        const auto* reg = static_cast<const CCMDRegUser*>(command);
        if (reg->reply.size() >= 2) {
            bool ok = false;
            const qulonglong number = QString::fromStdString(reg->reply[1]).trimmed().toULongLong(&ok);
            if (ok) low = static_cast<unsigned>(number & 0xFFFFu);
        }
    }
    // The result fills the upper 16 bits and the number from the reply the lower 16: result 0 with
    // "1234" gives 1234, result 3 gives 3 * 65536 = 196608.
    const unsigned packed = (static_cast<unsigned>(result) << 16) | low;
    if (m_pNotify) m_pNotify->OnActionResult(static_cast<int>(packed), ACTION_KIND_REGISTER);
}
