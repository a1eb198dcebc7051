/*
 * Turns one reply page of chat messages into MsgInfo rows and formats each message's time for
 * display. The base class sends the requests and calls rows on the pool thread, so the conversion
 * works only on the response and its own locals.
 */
#include "home/historicalmeetingmsghttpimpl.h"

#include <QDateTime>
#include <QVector>

HistoricalMeetingMsgHttpImpl::HistoricalMeetingMsgHttpImpl(QObject* parent)
    : HistoricalMeetingPageHttp(3, "HistoricalMeetingMsgHttpImpl", parent) {}

HistoricalMeetingMsgHttpImpl::~HistoricalMeetingMsgHttpImpl() = default;

MsgInfo HistoricalMeetingMsgHttpImpl::toRow(const HttpApiMeetingChatMsg& item) {
    MsgInfo row;
    row.name = QString::fromStdString(item.srcusername);
    row.email = QString::fromStdString(item.email);
    row.msg = QString::fromStdString(item.content);
    row.time = timeText(item.createTime);
    return row;
}

QString HistoricalMeetingMsgHttpImpl::timeText(uint64_t createTime) {
    // Chat times come in seconds, while the service's other times are in
    // milliseconds; a value no second count reaches before the year 5138 is
    // taken as milliseconds.
    constexpr uint64_t kMillisecondsFrom = 100000000000ULL;
    // 1700000000 is kept as it is, and 1700000000000 is divided down to the same value. Exactly
    // 100000000000 still counts as seconds.
    const uint64_t seconds = createTime > kMillisecondsFrom ? createTime / 1000 : createTime;
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC);
    // In UTC, 1700000000 reads 14/11/2023 22:13; other zones shift the hour and perhaps the day.
    return utc.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

QVariant HistoricalMeetingMsgHttpImpl::rows(const MeetingGetHttpApiResponse& response) const {
    QVector<MsgInfo> list;
    list.reserve(static_cast<int>(response.chatMsgList.size()));
    for (const auto& item : response.chatMsgList) list.append(toRow(item));
    return QVariant::fromValue(list);
}
