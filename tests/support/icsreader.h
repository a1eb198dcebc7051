// A strict reader of the calendar files the client writes (RFC 5545 content
// lines): no byte-order mark, every line ended by CR LF and no other line
// break, physical lines of at most 75 octets that are whole UTF-8, folds as
// CR LF + one space, names from a fixed set, BEGIN/END nested with exactly
// one VEVENT, and TEXT values whose only backslashes are the four escapes.
// Used by the calendar tests and the ics_writer fuzz target.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextCodec>

namespace icstest {

struct Property {
    QByteArray name;
    QByteArray params;  // after the name's ";", without it
    QByteArray value;
    QByteArray component;  // the innermost component holding it
};

struct Parsed {
    bool ok = false;
    QString error;
    QList<Property> props;  // in order, BEGIN and END included

    // Values of a name in a component (in order).
    QList<QByteArray> values(const QByteArray& name, const QByteArray& component = "VEVENT") const {
        QList<QByteArray> out;
        for (const Property& p : props)
            if (p.name == name && p.component == component) out << p.value;
        return out;
    }
    const Property* first(const QByteArray& name, const QByteArray& component = "VEVENT") const {
        for (const Property& p : props)
            if (p.name == name && p.component == component) return &p;
        return nullptr;
    }
};

// A TEXT value unescaped; false for a lone backslash, an unknown escape or
// an unescaped ";" or ",".
inline bool unescapeText(const QByteArray& value, QString* out) {
    QByteArray raw;
    for (int i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == ';' || c == ',') return false;
        if (c != '\\') {
            raw += c;
            continue;
        }
        if (++i >= value.size()) return false;
        const char e = value.at(i);
        if (e == '\\' || e == ';' || e == ',')
            raw += e;
        else if (e == 'n' || e == 'N')
            raw += '\n';
        else
            return false;
    }
    // Not QString::fromUtf8, which drops a leading U+FEFF as a byte-order mark.
    QTextCodec::ConverterState keepBom(QTextCodec::IgnoreHeader);
    *out = QTextCodec::codecForName("UTF-8")->toUnicode(raw.constData(), raw.size(), &keepBom);
    return true;
}

inline Parsed read(const QByteArray& file) {
    Parsed r;
    auto fail = [&r](const QString& why) {
        r.ok = false;
        r.error = why;
        return r;
    };
    if (file.startsWith("\xEF\xBB\xBF")) return fail(QStringLiteral("byte-order mark"));
    if (!file.endsWith("\r\n")) return fail(QStringLiteral("the last line has no CR LF"));
    const QList<QByteArray> physical = file.left(file.size() - 2).split('\n');
    QList<QByteArray> lines;
    for (int i = 0; i < physical.size(); ++i) {
        QByteArray line = physical.at(i);
        if (i + 1 < physical.size()) {
            if (!line.endsWith('\r')) return fail(QStringLiteral("a lone LF at line %1").arg(i + 1));
            line.chop(1);
        }
        if (line.contains('\r')) return fail(QStringLiteral("a lone CR at line %1").arg(i + 1));
        if (line.size() > 75) return fail(QStringLiteral("line %1 has %2 octets").arg(i + 1).arg(line.size()));
        if (QString::fromUtf8(line).toUtf8() != line)
            return fail(QStringLiteral("line %1 is not whole UTF-8").arg(i + 1));
        if (line.startsWith(' ')) {
            if (lines.isEmpty()) return fail(QStringLiteral("a fold before any line"));
            lines.last() += line.mid(1);
        } else if (line.startsWith('\t')) {
            return fail(QStringLiteral("a fold with a tab at line %1").arg(i + 1));
        } else {
            lines << line;
        }
    }
    static const QSet<QByteArray> names = {"BEGIN",        "END",        "PRODID",  "VERSION", "CALSCALE", "METHOD",
                                           "CLASS",        "DTSTAMP",    "DTSTART", "DTEND",   "SUMMARY",  "UID",
                                           "DESCRIPTION",  "LOCATION",   "RRULE",   "TRIGGER", "ACTION",   "TZID",
                                           "TZOFFSETFROM", "TZOFFSETTO", "TZNAME"};
    static const QSet<QByteArray> components = {"VCALENDAR", "VEVENT", "VALARM", "VTIMEZONE", "STANDARD", "DAYLIGHT"};
    QList<QByteArray> stack;
    int events = 0;
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        if (colon <= 0) return fail(QStringLiteral("no name: %1").arg(QString::fromUtf8(line)));
        Property p;
        const QByteArray head = line.left(colon);
        const int semi = head.indexOf(';');
        p.name = semi < 0 ? head : head.left(semi);
        p.params = semi < 0 ? QByteArray() : head.mid(semi + 1);
        p.value = line.mid(colon + 1);
        for (char c : p.name)
            if (!((c >= 'A' && c <= 'Z') || c == '-')) return fail(QStringLiteral("a bad name"));
        if (!names.contains(p.name))
            return fail(QStringLiteral("unknown property %1").arg(QString::fromLatin1(p.name)));
        if (p.name == "BEGIN") {
            if (!components.contains(p.value)) return fail(QStringLiteral("unknown component"));
            if (stack.isEmpty() != (p.value == "VCALENDAR")) return fail(QStringLiteral("VCALENDAR not outermost"));
            if (p.value == "VEVENT") ++events;
            stack << p.value;
        } else if (p.name == "END") {
            if (stack.isEmpty() || stack.last() != p.value) return fail(QStringLiteral("END does not match"));
            stack.removeLast();
        } else if (stack.isEmpty()) {
            return fail(QStringLiteral("a property outside the calendar"));
        }
        p.component = stack.isEmpty() ? QByteArray() : stack.last();
        r.props << p;
    }
    if (!stack.isEmpty()) return fail(QStringLiteral("a component is not ended"));
    if (events != 1) return fail(QStringLiteral("%1 events").arg(events));
    r.ok = true;
    return r;
}

}  // namespace icstest
