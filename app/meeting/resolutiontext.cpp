/*
 * Parses resolution texts strictly, through one pair parser that takes the separator, and turns a
 * stored text into the device's request.
 */
#include "meeting/resolutiontext.h"

namespace ResolutionText {

namespace {

// A side: 1 to 5 ASCII digits in 1..kMaxSide.
bool side(const QStringRef& part, int& out) {
    // Five digits keep the value at 99999 or less, so the sum below cannot overflow. Leading zeros
    // pass: "00720" is 720.
    if (part.isEmpty() || part.size() > 5) return false;
    int value = 0;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value < 1 || value > kMaxSide) return false;
    out = value;
    return true;
}

std::optional<QSize> parsePair(const QString& text, QChar separator) {
    // The refs point into `trimmed`, which must outlive them.
    const QString trimmed = text.trimmed();
    const QVector<QStringRef> parts = trimmed.splitRef(separator);
    // "1280*720*1" splits into three parts and fails here; "1280*" has two, and side() rejects the
    // empty one.
    if (parts.size() != 2) return std::nullopt;
    int w = 0;
    int h = 0;
    if (!side(parts[0], w) || !side(parts[1], h)) return std::nullopt;
    return QSize(w, h);
}

}  // namespace

std::optional<QSize> parseStar(const QString& text) { return parsePair(text, QLatin1Char('*')); }

std::optional<QSize> parseComma(const QString& text) { return parsePair(text, QLatin1Char(',')); }

QVector<QSize> parseList(const QString& text) {
    QVector<QSize> out;
    for (const QStringRef& entry : text.splitRef(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const std::optional<QSize> size = parseComma(entry.toString());
        // One malformed entry discards the sizes already read.
        if (!size) return {};
        out.push_back(*size);
    }
    return out;
}

QString deviceRequest(const QString& stored) {
    // "1920*1080" becomes "1920,1080", while "abc" gives "1280,720".
    const QSize size = parseStar(stored).value_or(QSize(1280, 720));
    return QStringLiteral("%1,%2").arg(size.width()).arg(size.height());
}

}  // namespace ResolutionText
