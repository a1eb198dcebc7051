// Shared pieces of the meeting-list tests: server records made by hand, a
// fixed time zone per case, and Unix times of local days.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>

#include "im/meetinginfo.h"

namespace hometest {

// Sets the process's zone for a case and puts the old one back after it.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_old(qgetenv("TZ")), m_hadOld(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_hadOld)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_hadOld;
};

// Unix seconds of a local date and time.
inline uint64_t localSeconds(const QDate& date, int hour, int minute) {
    return static_cast<uint64_t>(QDateTime(date, QTime(hour, minute), Qt::LocalTime).toSecsSinceEpoch());
}

inline HttpApiRoomInfo room(uint32_t roomId, int status, uint64_t hopeStart, const char* name = "Room",
                            const char* desc = "", const char* host = "Alice Demo") {
    HttpApiRoomInfo info;
    info.roomId = roomId;
    info.status = status;
    info.loginRoomNo = QString::number(880000 + roomId);
    info.roomName = QString::fromUtf8(name);
    info.roomDesc = QString::fromUtf8(desc);
    info.ownerDisplayName = QString::fromUtf8(host);
    info.hopeStartTime = hopeStart;
    info.hopeEndTime = hopeStart + 3600;
    return info;
}

}  // namespace hometest
