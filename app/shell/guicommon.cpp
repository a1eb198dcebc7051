// Text and time helpers of GuiCommon.
#include "shell/guicommon.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QRegExp>

#include "shell/cvllanguagemanager.h"

// The classes list upper-case letters only, so every match needs Qt::CaseInsensitive. The last
// label has two to four letters.
const QString g_strEmailPattern = QStringLiteral("\\b([A-Z0-9._%+-]+)@[A-Z0-9.-]+(\\.[A-Z]{2,4})+\\b");

namespace GuiCommon {

namespace {

// Length of the code point that starts at `i` (2 for a surrogate pair).
int codePointLength(const QString& text, int i) {
    return (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

// UTF-8 size of the code point at `i`; a lone surrogate counts as the
// replacement character it becomes.
int utf8Length(const QString& text, int i) {
    // Sizes are tested from small to large: "é" takes 2 bytes, "中" 3, a surrogate pair 4. A lone
    // surrogate falls through to 3, the size of U+FFFD.
    const ushort u = text.at(i).unicode();
    if (u < 0x80) return 1;
    if (u < 0x800) return 2;
    if (codePointLength(text, i) == 2) return 4;
    return 3;
}

// The longest prefix whose UTF-8 form fits `budget` bytes; never splits a
// surrogate pair.
QString prefixWithin(const QString& text, int budget) {
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        const int n = utf8Length(text, i);
        // The check comes before the addition, so bytes never passes the budget. With "é中" and a
        // budget of 4, 2 + 3 is too much and "é" is returned; a budget of zero or less gives "".
        if (bytes + n > budget) break;
        bytes += n;
        i += codePointLength(text, i);
    }
    return text.left(i);
}

const char* const kMonthsZh[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                 "七月", "八月", "九月", "十月", "十一月", "十二月"};
const char* const kMonthsEn[] = {"Jan.", "Feb.", "Mar.",  "Apr.", "May",  "Jun.",
                                 "Jul.", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."};

}  // namespace

QString wstringToQString(const std::u16string& text) {
    // The length is passed along, so a zero unit inside the text does not end it.
    return QString::fromUtf16(text.data(), static_cast<int>(text.size()));
}

std::u16string qstringToWString(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

// Counts UTF-16 units, not bytes, and does not look at the address's form.
bool checkEmailLength(const QString& text) { return text.size() >= 1 && text.size() <= 128; }

QString emailUserName(const QString& text) {
    // A QRegExp stores its last match, so each call builds its own and shares no state with other
    // threads.
    QRegExp pattern(g_strEmailPattern, Qt::CaseInsensitive, QRegExp::RegExp);
    if (pattern.indexIn(text) < 0) return QString();
    return pattern.cap(1);
}

QString guidToString(GUID guid) {
    return QString::asprintf("{%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
                             guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                             guid.Data4[6], guid.Data4[7]);
}

QString fileSizeText(unsigned int bytes) {
    // The unit is chosen before rounding: 1536 gives "1.50 KB", but 1048575 is still below 1 MB
    // and gives "1024.00 KB".
    if (bytes >= (1u << 30)) return QString::asprintf("%.2f", bytes / 1073741824.0) + QStringLiteral(" GB");
    if (bytes >= (1u << 20)) return QString::asprintf("%.2f", bytes / 1048576.0) + QStringLiteral(" MB");
    if (bytes >= 1024u) return QString::asprintf("%.2f", bytes / 1024.0) + QStringLiteral(" KB");
    return QString::asprintf("%d", static_cast<int>(bytes)) + QStringLiteral(" BYTES");
}

QString truncateTextByBytes(const QString& text, int limitBytes) {
    if (text.toUtf8().size() < limitBytes) return text;
    return prefixWithin(text, limitBytes);
}

QString elideTextByBytes(const QString& text, int limitBytes) {
    // A text of exactly limitBytes is shortened too: 10 ASCII letters with a limit of 10 become 7
    // letters and the dots. Below a limit of 3 only the dots remain.
    if (text.toUtf8().size() < limitBytes) return text;
    return prefixWithin(text, limitBytes - 3) + QStringLiteral("...");
}

QString elideTextByWidth(const QString& text, int width, const QFont& font) {
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) < width) return text;
    const int dots = metrics.horizontalAdvance(QStringLiteral("..."));
    QString rest = text;
    // Round k drops k characters more than the round before.
    for (int k = 0; !rest.isEmpty() && metrics.horizontalAdvance(rest) >= width - dots; ++k) {
        // The steps grow, so the characters dropped in all run 0, 1, 3, 6, 10, and the cut may be
        // shorter than the width requires. qMax is needed because left() returns the whole string
        // for a negative count, and the loop would not end.
        rest = text.left(qMax(0, rest.size() - k));
        // The cut may fall inside a surrogate pair; the high half left behind is dropped as well.
        if (!rest.isEmpty() && rest.at(rest.size() - 1).isHighSurrogate()) rest.chop(1);
    }
    return rest + QStringLiteral("...");
}

QString weekdayName(int dayOfWeek) {
    // The ids are not in numeric order. Keys and texts are paired by index, Monday first, so both
    // tables must change together.
    static const char* const keys[] = {"VL10279", "VL10281", "VL10280", "VL10284", "VL10282", "VL10283", "VL10285"};
    static const char* const texts[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    if (dayOfWeek < 1 || dayOfWeek > 7) return QString();
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(keys[dayOfWeek - 1]),
                                                   QString::fromUtf8(texts[dayOfWeek - 1]));
}

QString dateText(unsigned int unixSeconds) {
    const QDate date = QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::LocalTime).date();
    const bool chinese = CVLLanguageManager::getInstance()->currentLanguage() == 2;
    const QString month = QString::fromUtf8((chinese ? kMonthsZh : kMonthsEn)[date.month() - 1]);
    // In a UTC zone, 0 gives Thursday's name followed by ", Jan. 01, 1970". The order of the parts
    // stays the same in Chinese.
    return weekdayName(date.dayOfWeek()) + QStringLiteral(", ") + month + date.toString(QStringLiteral(" dd, yyyy"));
}

QString timeText(unsigned int unixSeconds) {
    const QTime time = QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::LocalTime).time();
    if (CVLLanguageManager::getInstance()->currentLanguage() == 1) {
        // Hours 0 and 12 both show as 12, and 15 shows as 03; AM or PM comes from the 24-hour
        // value.
        const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
        return QString::asprintf("%02d:%02d:%02d %s", hour12, time.minute(), time.second(),
                                 time.hour() < 12 ? "AM" : "PM");
    }
    return QString::asprintf("%02d:%02d:%02d", time.hour(), time.minute(), time.second());
}

QString dateIsoText(unsigned int unixSeconds) {
    return QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::LocalTime).date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeZoneName() {
    QString name = QTimeZone::systemTimeZone().displayName(QTimeZone::StandardTime, QTimeZone::OffsetName, QLocale());
    // Turns an offset name such as "UTC+08:00" into "GMT+08:00".
    return name.replace(QStringLiteral("UTC"), QStringLiteral("GMT"));
}

QString timeZoneDisplayText() {
    return QStringLiteral("%1(%2)").arg(QLocale::countryToString(QTimeZone::systemTimeZone().country()),
                                        timeZoneName());
}

void timeZoneOffset(int& standardMinutes, int& daylightSeconds) {
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime now = QDateTime::currentDateTime();
    // The two results differ in unit: Qt gives seconds, and only the standard offset is divided. A
    // zone one hour east of UTC, in summer time, yields 60 and 3600; outside summer time the
    // second is 0.
    standardMinutes = zone.standardTimeOffset(now) / 60;
    daylightSeconds = zone.daylightTimeOffset(now);
}

}  // namespace GuiCommon
