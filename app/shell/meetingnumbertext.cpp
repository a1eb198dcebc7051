/*
 * Groups a meeting number by position from the left, handing back empty text or text with a
 * non-digit as it came.
 */
#include "shell/meetingnumbertext.h"

#include <algorithm>

QString groupMeetingNumberText(const QString& digits) {
    const bool plain =
        !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
    if (!plain) return digits;
    QString out = digits.left(3);
    // Takes up to three digits, so 1234567 gives "123-456" here and "-7" from the next step.
    if (digits.size() > 3) out += QLatin1Char('-') + digits.mid(3, 3);
    if (digits.size() > 6) out += QLatin1Char('-') + digits.mid(6);
    return out;
}

QString groupMeetingNumber(int number) {
    const QString digits = QString::number(number);
    if (number < 0) return digits;
    return groupMeetingNumberText(digits);
}
