// AttendeeNames: how the attendee widgets shorten names to their widths,
// measured with the font the rows use (Arial, 12 points).
//
// Thread: the UI thread.
#pragma once

#include <QFont>
#include <QString>

class AttendeeNames {
public:
    static constexpr int kRowWidth = 135;
    static constexpr int kRequestCutFrom = 160;
    static constexpr int kRequestCutTo = 147;
    static constexpr int kKnockWidth = 100;

    static QFont rowFont();
    // An attendee row: the whole name and suffix when they fit in 135 px;
    // otherwise the name's head, "..." and the whole suffix.
    static QString rowText(const QString& name, const QString& suffix, const QFont& font);
    // A presenter request: whole below 160 px, else cut below 147 px + "...".
    static QString requestText(const QString& name, const QFont& font);
    // A knock: elided at the right to 100 px.
    static QString knockText(const QString& name, const QFont& font);
    // The avatar's letter: the first character of the trimmed name, a-z
    // upper-cased; empty for a blank name.
    static QString initial(const QString& name);
};
