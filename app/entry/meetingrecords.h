// Value records that the signal hub carries between the meeting entry flow
// and the windows. The meeting entry issue gives MeetingResponse and the
// schedule records their fields; until then they carry a result and a text.
#pragma once

#include <QMetaType>
#include <QString>

struct MeetingRequest {
    bool flag = false;
    int roomId = -1;
    int roomNo = -1;
    QString text1;
    QString text2;
};
// The stop notice is the same record: its ints carry the stopped meeting's
// room id and room number.
using MeetingStopResponse = MeetingRequest;

struct MeetingResponse {
    bool success = false;
    int result = 0;
    QString message;
};

struct ScheduleRequest {
    unsigned int roomId = 0;
    QString topic;
};

struct ScheduleResponse {
    bool success = false;
    int result = 0;
    QString message;
    unsigned int roomId = 0;
};

Q_DECLARE_METATYPE(MeetingRequest)
Q_DECLARE_METATYPE(MeetingResponse)
Q_DECLARE_METATYPE(ScheduleRequest)
Q_DECLARE_METATYPE(ScheduleResponse)
