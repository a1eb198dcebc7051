// Launch-link texts as the join page takes them (meeting number, newline,
// name): the join rule, the name pattern and the 62-byte cut. The cut text is
// a prefix, fits, and never ends in half a surrogate pair.
#include <QRegExp>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "login/joinmeetingwidget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const int split = text.indexOf(QLatin1Char('\n'));
    const QString number = split < 0 ? text : text.left(split);
    const QString name = split < 0 ? QString() : text.mid(split + 1);

    const bool join = JoinMeetingWidget::canJoin(number, name);
    if (join && (number.size() != 8 || name.isEmpty())) std::abort();

    const QString cut = JoinMeetingWidget::cutToUtf8Bytes(name, JoinMeetingWidget::kMaxNameBytes);
    if (!name.startsWith(cut)) std::abort();
    if (cut.toUtf8().size() > JoinMeetingWidget::kMaxNameBytes) std::abort();
    if (!cut.isEmpty() && cut.size() < name.size() && cut.at(cut.size() - 1).isHighSurrogate()) std::abort();
    if (name.toUtf8().size() <= JoinMeetingWidget::kMaxNameBytes && cut != name) std::abort();

    // The field holds at most 60 units; the pattern must answer at once.
    QRegExp pattern(QString::fromLatin1(JoinMeetingWidget::kNamePattern));
    pattern.exactMatch(name.left(60));
    return 0;
}
