// Value records that the signal hub carries between the meeting entry flow
// and the windows.
#pragma once

#include <QMetaType>
#include <QString>

// A start or join request. roomNo is the meeting number users type; text1 is
// the display name and text2 the e-mail text. flag asks to start the current
// room (already chosen by the requester) instead of an instant meeting.
struct MeetingRequest {
    MeetingRequest() = default;
    MeetingRequest(int meetingNumber, const QString& name, const QString& email)
        : roomNo(meetingNumber), text1(name), text2(email) {}
    bool flag = false;
    int roomId = -1;
    int roomNo = -1;
    QString text1;
    QString text2;
    // A join's room password (from a launch link): the first answer when the
    // room asks for one. Never logged.
    QString roomPassword;
};
// The stop notice is the same record: roomId is the stopped room's id and
// roomNo its login room number.
using MeetingStopResponse = MeetingRequest;

struct MeetingResponse {
    MeetingResponse() = default;
    MeetingResponse(bool ok, const QString& text) : success(ok), message(text) {}
    bool success = false;
    QString message;
    int result = -1;
    // The UI status to return to after a failure; 8 when not set.
    int uiStatus = 8;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    int last = 1;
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
