// The provider's redirect address as the web view reports it.
#include <QUrl>
#include <cstddef>
#include <cstdint>

#include "login/vlthirdloginwidgetprivate.h"

// Parses the raw input as an encoded address and traps if a result of any kind but Code still
// carries a code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QUrl url = QUrl::fromEncoded(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    static const QUrl redirect(QStringLiteral("http://127.0.0.1:8123/done"));
    const auto r = VLThirdLoginWidgetPrivate::readRedirect(url, redirect, QStringLiteral("S1"));
    if (r.kind != VLThirdLoginWidgetPrivate::RedirectKind::Code && !r.code.isEmpty()) __builtin_trap();
    // Both results are ignored, so only a crash or a sanitizer report inside these calls can fail
    // the run.
    VLThirdLoginWidgetPrivate::isAllowedEndpoint(url);
    VLThirdLoginWidgetPrivate::logSafe(url);
    return 0;
}
