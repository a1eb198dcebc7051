/*
 * Converts the input's HTML to message text, checks its size and cuts it into pieces. The caller
 * is expected to run the steps in that order, since the tokens and character references that
 * split() protects are those htmlToMessage() leaves in the text. The two helpers look backwards
 * from a proposed cut for something it would tear apart.
 */
#include "panels/chatcompose.h"

#include <QRegularExpression>

namespace {

// Where a reference ("&name;", "&#123;") that covers position `cut` starts,
// or -1.
int referenceAcross(const QString& m, int cut) {
    // In "a&amp;b" a cut at 3 finds '&' at 1 and ';' at 5 and returns 1. A cut at 6 meets the ';'
    // first, so the reference is already complete and -1 comes back.
    for (int i = cut - 1; i >= 0 && i >= cut - 11; --i) {
        const QChar c = m.at(i);
        if (c == u'&') {
            const int semi = m.indexOf(u';', i + 1);
            if (semi >= cut && semi - i <= 12) {
                for (int k = i + 1; k < semi; ++k) {
                    const QChar x = m.at(k);
                    if (!(x.isLetterOrNumber() && x.unicode() < 0x80) && x != u'#') return -1;
                }
                return i;
            }
            return -1;
        }
        if (c == u';') return -1;
    }
    return -1;
}

// Where an emoticon token that covers position `cut` starts, or -1.
int tokenAcross(const QString& m, int cut) {
    for (int i = cut - 1; i >= 0 && i >= cut - 13; --i) {
        if (m.midRef(i, 3) != QLatin1String("/:E")) continue;
        const QChar digit = i + 3 < m.size() ? m.at(i + 3) : QChar();
        // The digit after "/:E" says how many more units follow, so "/:E212" is 4 + 2 = 6 long.
        // The longest token, with digit 9, has 13 units, which the backward search covers.
        const int n = (digit >= u'0' && digit <= u'9') ? digit.unicode() - u'0' : 0;
        if (i + n + 4 > cut) return i;
    }
    return -1;
}

}  // namespace

QString ChatCompose::htmlToMessage(const QString& html, const std::function<QString(const QString&)>& imageToToken) {
    int from = html.indexOf(QLatin1String("<body"));
    int to = html.lastIndexOf(QLatin1String("</body>"));
    if (from < 0) from = 0;
    // Also covers a missing closing tag; without either tag the whole string is used.
    if (to < from) to = html.size();
    QString b = html.mid(from, to - from);
    // The line break Qt writes after the body's own tag is no part of the text.
    const int bodyEnd = b.startsWith(QLatin1String("<body")) ? b.indexOf(u'>') : -1;
    if (bodyEnd >= 0 && bodyEnd + 1 < b.size() && b.at(bodyEnd + 1) == u'\n') b.remove(bodyEnd + 1, 1);

    const QString imgTag = QStringLiteral("<img src=\"");
    int pos = 0;
    for (;;) {
        const int i = b.indexOf(imgTag, pos);
        if (i < 0) break;
        const int j = i + imgTag.size();
        int k = b.indexOf(u'"', j);
        if (k < 0) k = b.size();
        const QString token = imageToToken ? imageToToken(b.mid(j, k - j)) : QString();
        // The token goes in front of its tag, and the tag itself disappears with all the others
        // below.
        b.insert(i, token);
        // k was measured before the insertion, so the token's length is added to land just past
        // the closing quote.
        pos = k + token.size() + 1;
    }
    static const QRegularExpression tags(QStringLiteral("<.*?>"), QRegularExpression::DotMatchesEverythingOption);
    // A typed '<' survives, because Qt writes it as "&lt;". Line breaks are replaced only
    // afterwards, so that those between paragraphs become blanks.
    b.remove(tags);
    b.replace(u'\r', u' ');
    b.replace(u'\n', u' ');
    return b;
}

bool ChatCompose::fitsLimit(const QString& message) { return message.toUtf8().size() <= kMaxBytes; }

QStringList ChatCompose::split(const QString& message, int maxUnits) {
    QStringList out;
    // Keeps a piece longer than the longest token (13 units), so a cut can always move back and
    // still leave something.
    if (maxUnits < 16) maxUnits = 16;
    int pos = 0;
    const int size = message.size();
    while (pos < size) {
        int cut = std::min(pos + maxUnits, size);
        if (cut < size) {
            // Repeats because a moved cut may land inside another unit. The cut only moves back
            // and stays above pos, so the loop ends and no piece is empty. If "&amp;" starts at
            // 1022, the first cut goes from 1024 to 1022.
            for (bool moved = true; moved;) {
                moved = false;
                if (cut > pos + 1 && message.at(cut - 1).isHighSurrogate() && message.at(cut).isLowSurrogate()) {
                    --cut;
                    moved = true;
                }
                const int ref = referenceAcross(message, cut);
                if (ref > pos) {
                    cut = ref;
                    moved = true;
                }
                const int token = tokenAcross(message, cut);
                if (token > pos) {
                    cut = token;
                    moved = true;
                }
            }
        }
        out.append(message.mid(pos, cut - pos));
        pos = cut;
    }
    return out;
}

DWORD ChatCompose::toColorRef(const QColor& color) {
    // Red goes in the lowest byte: (255, 128, 0) gives 0x000080FF. Alpha is dropped.
    return static_cast<DWORD>(color.red()) | (static_cast<DWORD>(color.green()) << 8) |
           (static_cast<DWORD>(color.blue()) << 16);
}
