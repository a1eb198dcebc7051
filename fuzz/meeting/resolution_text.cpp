// The camera resolution texts: the stored "w*h", the device's "w,h" and its
// list "w,h;w,h". Every accepted size lies in 1..16384 on both sides, and the
// device request is always a well-formed "w,h".
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "meeting/resolutiontext.h"

namespace {

void check(const QSize& s) {
    if (s.width() < 1 || s.height() < 1 || s.width() > ResolutionText::kMaxSide ||
        s.height() > ResolutionText::kMaxSide)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (auto s = ResolutionText::parseStar(text)) check(*s);
    if (auto s = ResolutionText::parseComma(text)) check(*s);
    for (const QSize& s : ResolutionText::parseList(text)) check(s);
    if (!ResolutionText::parseComma(ResolutionText::deviceRequest(text))) std::abort();
    return 0;
}
