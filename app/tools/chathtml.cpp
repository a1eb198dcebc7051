/*
 * Converts chat text to HTML and back with plain character scans instead of an HTML parser. On the
 * way in, safeBodyText chains decodeEntities, oneLine and escape; on the way out, logText strips
 * the tags and decodes the references again. The other functions reduce font and file names to
 * characters that fit their place. No state is kept between calls.
 */
#include "tools/chathtml.h"

namespace {

bool isNameChar(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

// The reference starting at text[i] ('&'): its value and length, or false.
bool readReference(const QString& text, int i, QString& value, int& length) {
    const int semi = text.indexOf(u';', i + 1);
    // At most 11 characters may stand between the ampersand and the semicolon; &#x10FFFF; needs 8.
    // This also keeps a lone ampersand from pairing with a distant semicolon.
    if (semi < 0 || semi - i > 12) return false;
    const QString name = text.mid(i + 1, semi - i - 1);
    if (name.isEmpty()) return false;
    length = semi - i + 1;
    if (name.at(0) == u'#') {
        bool ok = false;
        uint code = 0;
        // Hexadecimal and decimal forms are both read: &#x41; and &#65; each give "A".
        if (name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X'))
            code = name.mid(2).toUInt(&ok, 16);
        else
            code = name.mid(1).toUInt(&ok, 10);
        // Zero, values beyond Unicode's last code point and lone surrogates are no characters, so
        // such a reference stays as typed.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        value = QString::fromUcs4(&code, 1);
        return true;
    }
    for (QChar c : name) {
        if (!isNameChar(c)) return false;
    }
    static const struct {
        const char* name;
        char16_t value;
    } kNamed[] = {{"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", u'\u00A0'}};
    for (const auto& n : kNamed) {
        if (name == QLatin1String(n.name)) {
            value = QString(QChar(n.value));
            return true;
        }
    }
    return false;
}

}  // namespace

// Works character by character, so the ampersand of an inserted reference is not escaped again.
// Quotes are covered too, which makes the result fit for quoted attributes.
QString ChatHtml::escape(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
            case u'&':
                out += QLatin1String("&amp;");
                break;
            case u'<':
                out += QLatin1String("&lt;");
                break;
            case u'>':
                out += QLatin1String("&gt;");
                break;
            case u'"':
                out += QLatin1String("&quot;");
                break;
            case u'\'':
                out += QLatin1String("&#39;");
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Decodes one level only, since output is not scanned again: "&amp;lt;" becomes "&lt;", not "<".
// Whatever readReference refuses is copied unchanged.
QString ChatHtml::decodeEntities(const QString& text) {
    if (!text.contains(u'&')) return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size();) {
        QString value;
        int length = 0;
        if (text.at(i) == u'&' && readReference(text, i, value, length)) {
            out += value;
            i += length;
        } else {
            out += text.at(i);
            ++i;
        }
    }
    return out;
}

// Each control character or line separator becomes one space, so the length stays the same and a
// message cannot break into several blocks.
QString ChatHtml::oneLine(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029) c = QChar(u' ');
    }
    return out;
}

// Decoding comes first so that "&lt;" is not escaped twice and a line break written as "&#10;"
// reaches oneLine. Escaping must come last, after no more markup can appear.
QString ChatHtml::safeBodyText(const QString& message) { return escape(oneLine(decodeEntities(message))); }

// Quotes, semicolons and colons are dropped, so the name cannot end its declaration: "Arial;x"
// becomes "Arialx". The result has at most 64 characters.
QString ChatHtml::safeFontFamily(const QString& family) {
    QString out;
    for (QChar c : family) {
        if (out.size() >= 64) break;
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_' || c == u'.') out += c;
    }
    return out;
}

QString ChatHtml::logText(const QString& messageHtml) {
    QString s = messageHtml;
    // Line breaks must be converted before the loop below removes the tags.
    s.replace(QLatin1String("<br>"), QLatin1String("\r\n"));
    s.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    QString out;
    out.reserve(s.size());
    bool inTag = false;
    for (QChar c : s) {
        if (inTag) {
            if (c == u'>') inTag = false;
        } else if (c == u'<') {
            inTag = true;
        } else {
            out += c;
        }
    }
    // Decoded only after the tags are gone; otherwise a "<" typed by a user would be taken for a
    // tag and swallow text.
    return decodeEntities(out);
}

// Replaces reserved characters by underscores, so "a/b:c" becomes "a_b_c"; an empty name stays
// empty.
QString ChatHtml::safeFileName(const QString& name) {
    QString out;
    for (QChar c : name) {
        const ushort u = c.unicode();
        const bool bad = u < 0x20 || u == 0x7F || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' ||
                         c == u'"' || c == u'<' || c == u'>' || c == u'|';
        out += bad ? QChar(u'_') : c;
    }
    while (out.contains(QLatin1String(".."))) out.replace(QLatin1String(".."), QLatin1String("_"));
    if (out.size() > 120) {
        int cut = 120;
        // If the 120th unit is the first half of a surrogate pair, the cut moves to 119 so that
        // the pair is not split.
        if (out.at(cut - 1).isHighSurrogate()) --cut;
        out.truncate(cut);
    }
    return out;
}
