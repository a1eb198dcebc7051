// The launch-link decoder on arbitrary text, raw and as a Base64 payload
// behind the marker. Fields stay within their types: numbers come only from
// decimal values, the e-mail list matches its source text.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "entry/weburlparam.h"

namespace {
void check(const QString& link) {
    WebUrlParam param;
    const LaunchLinkResult result = parseLaunchLink(link, QStringLiteral("meet.example"), param);
    if (result == LaunchLinkResult::NoMarker) {
        if (param.cmd != -1 || !param.account.isEmpty()) std::abort();
        return;
    }
    if (param.inviteEmail.isEmpty() != param.inviteEmailList.isEmpty()) std::abort();
    if (!param.inviteEmail.isEmpty() && param.inviteEmailList.join(QLatin1Char(',')) != param.inviteEmail) std::abort();
    if (result == LaunchLinkResult::Accepted && param.cmd == 1 && (param.roomNum == 0 || param.nickname.isEmpty()))
        std::abort();
    for (const QString* v : {&param.account, &param.nickname, &param.email, &param.inviteEmail})
        if (v->contains(QLatin1Char(';'))) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    check(QString::fromUtf8(bytes));
    check(QStringLiteral("velmora://") + QString::fromLatin1(bytes.toBase64()));
    return 0;
}
