/*
 * Measures names in the caller's font and returns them whole or shortened with dots to fit a pixel
 * width.
 */
#include "attendees/attendeenames.h"

#include <QFontMetrics>

QFont AttendeeNames::rowFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    return font;
}

QString AttendeeNames::rowText(const QString& name, const QString& suffix, const QFont& font) {
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(name + suffix) <= kRowWidth) return name + suffix;
    const QString dots = QStringLiteral("...");
    const int fixed = fm.horizontalAdvance(suffix) + fm.horizontalAdvance(dots);
    // last stops one short of the full name, so a cut drops at least one character; an empty name
    // gives 0 and leaves dots plus suffix.
    const int last = std::max(0, name.size() - 1);
    int k = last;
    for (int i = 0; i <= last; ++i) {
        if (fm.horizontalAdvance(name.left(i)) + fixed >= kRowWidth) {
            k = i;
            break;
        }
    }
    return name.left(k) + dots + suffix;
}

QString AttendeeNames::requestText(const QString& name, const QFont& font) {
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(name) < kRequestCutFrom) return name;
    // The two limits leave a gap: a name 150 px wide comes back whole, while one of 160 px is
    // trimmed below 147 before the dots are added.
    QString cut = name;
    while (!cut.isEmpty() && fm.horizontalAdvance(cut) >= kRequestCutTo) cut.chop(1);
    return cut + QStringLiteral("...");
}

QString AttendeeNames::knockText(const QString& name, const QFont& font) {
    return QFontMetrics(font).elidedText(name, Qt::ElideRight, kKnockWidth);
}

QString AttendeeNames::initial(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return QString();
    QChar c = trimmed.at(0);
    // Only a-z change here; other letters keep their case.
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = c.toUpper();
    // A character outside the basic plane keeps both halves.
    if (c.isHighSurrogate() && trimmed.size() > 1) return trimmed.left(2);
    return QString(c);
}
