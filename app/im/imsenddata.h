// Plain records that senders build on their stack and hand to the IM
// operations, which only read them.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVector>

// One IM message to send (chat text or other content).
struct ImSendMsgData {
    int msgType = 0;
    QByteArray msgContent;
    quint64 msgId = 0;
    quint64 srcUserId = 0;
    quint64 destUserId = 0;  // 0: none
    quint64 groupId = 0;     // 0: none
    int srcUserDeviceType = 0;
    int msgSource = 0;
    quint64 meetingId = 0;  // 0: none
};

// One meeting invitation to send over IM: the message envelope, then the
// invitation; the last four fields are laid out like Im::User::MeetingInfo.
struct ImMeetingInviteData {
    int msgType = 0;
    quint64 msgId = 0;
    quint64 srcUserId = 0;
    quint64 destUserId = 0;  // 0: none
    quint64 groupId = 0;     // 0: none
    int srcUserDeviceType = 0;
    int msgSource = 0;
    quint64 meetingId = 0;  // 0: none
    QString inviterName;
    QString inviterEmail;
    QVector<quint64> inviteeIds;
    QString meetingTopic;
    quint64 inviterId = 0;
    quint64 startTime = 0;  // seconds since 1970, UTC
    quint64 extraValue = 0;
};

namespace Im {

// One address-book entry to import as a friend; the nine texts fill fields 1
// to 9 of Im::User::FriendImportReqInfo in this order.
struct FriendImportInfo {
    QString email;
    QString displayName;
    QString mobilePhone;
    QString workPhone;
    QString homePhone;
    QString spare;
    QString company;
    QString jobTitle;
    QString birthday;
};

}  // namespace Im

Q_DECLARE_METATYPE(Im::FriendImportInfo)
