// A server's rule text through the REST record into a meeting's recurrence
// rule and back out as the server text and the calendar's RRULE line. The
// RRULE never carries a value a calendar cannot read, and the rule read back
// from its own server text writes the same lines again.
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "im/meetingrepeatinfo.h"

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

bool inRange(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

void checkRrule(const QString& line) {
    if (line.isEmpty()) return;
    if (!line.startsWith(QLatin1String("RRULE:FREQ="))) std::abort();
    static const QRegularExpression byDayItem(QStringLiteral("^(-1|[1-4])?(SU|MO|TU|WE|TH|FR|SA)$"));
    const QStringList parts = line.mid(6).split(QLatin1Char(';'));
    for (const QString& part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0) std::abort();
        const QString key = part.left(eq);
        const QString value = part.mid(eq + 1);
        if (key == QLatin1String("INTERVAL") && !inRange(value, 1, 0x7fffffff)) std::abort();
        if (key == QLatin1String("BYMONTH") && !inRange(value, 1, 12)) std::abort();
        if (key == QLatin1String("BYMONTHDAY") && !inRange(value, 1, 31)) std::abort();
        if (key == QLatin1String("BYSETPOS") && value != QLatin1String("-1") && !inRange(value, 1, 4)) std::abort();
        if (key == QLatin1String("BYDAY")) {
            for (const QString& item : value.split(QLatin1Char(','))) {
                if (!byDayItem.match(item).hasMatch()) std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QtMessageHandler previous = qInstallMessageHandler(&quiet);
    (void)previous;
    RepeatRuleData record;
    record.Parse(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    MeetingRepeatInfo rule;
    rule.fromRepeatRule(record);
    const QString withWeek = rule.toString(true);
    const QString withSetPos = rule.toString(false);
    checkRrule(withWeek);
    checkRrule(withSetPos);
    const QString server = rule.toRepeatRule().Format();

    RepeatRuleData again;
    again.Parse(server);
    MeetingRepeatInfo back;
    back.fromRepeatRule(again);
    if (back.toString(true) != withWeek || back.toString(false) != withSetPos) std::abort();
    if (back.toRepeatRule().Format() != server) std::abort();
    return 0;
}
