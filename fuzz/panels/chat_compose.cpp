// Any input HTML through the chat panel's conversion and split: the message
// keeps no tag, the pieces are at most 1024 UTF-16 units, put together they
// are the message, and no cut falls inside a surrogate pair, a character
// reference or an emoticon token.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

#include "panels/chatcompose.h"

namespace {

constexpr size_t kMaxInput = 1 << 15;

bool isRefChar(QChar c) { return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('#'); }

// Whether a reference or token covers the position between cut-1 and cut.
bool cutsSomething(const QString& m, int cut) {
    if (m.at(cut - 1).isHighSurrogate() && m.at(cut).isLowSurrogate()) return true;
    for (int i = cut - 1; i >= 0 && i >= cut - 11; --i) {
        if (m.at(i) == QLatin1Char(';')) break;
        if (m.at(i) != QLatin1Char('&')) continue;
        const int semi = m.indexOf(QLatin1Char(';'), i + 1);
        if (semi < cut || semi - i > 12) break;
        bool ref = true;
        for (int k = i + 1; k < semi; ++k) ref = ref && isRefChar(m.at(k));
        if (ref) return true;
        break;
    }
    for (int i = cut - 1; i >= 0 && i >= cut - 13; --i) {
        if (m.midRef(i, 3) != QLatin1String("/:E")) continue;
        const QChar d = i + 3 < m.size() ? m.at(i + 3) : QChar();
        const int n = (d >= QLatin1Char('0') && d <= QLatin1Char('9')) ? d.unicode() - '0' : 0;
        if (i + n + 4 > cut) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString message = ChatCompose::htmlToMessage(html, [](const QString& path) {
        return path == QLatin1String(":/emotion/image/expression/weix.gif") ? QStringLiteral("/:E6(WEIX)") : QString();
    });
    if (message.contains(QLatin1Char('\n')) || message.contains(QLatin1Char('\r'))) std::abort();
    const QStringList pieces = ChatCompose::split(message);
    if (pieces.join(QString()) != message) std::abort();
    int cut = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        const QString& p = pieces.at(i);
        if (p.isEmpty() || p.size() > ChatCompose::kPieceUnits) std::abort();
        cut += p.size();
        if (i + 1 < pieces.size() && cutsSomething(message, cut)) std::abort();
    }
    return 0;
}
