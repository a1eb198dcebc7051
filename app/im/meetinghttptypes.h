// The records the meeting REST wrappers hand to the UI thread inside
// QVariants, as registered meta types, and the detail result record.
#pragma once

#include <QMetaType>

#include "im/meetinginfo.h"
#include "rest/meetingdetailhttpapiaction.h"
#include "rest/meetinglisthttpapiaction.h"
#include "rest/meetingstatehttpapiactions.h"

// A detail request and its answer, delivered together.
struct VlMeetingDetail {
    MeetingDetailHttpApiParam param;
    MeetingDetailHttpApiResponse response;
};

// A page request of a meeting's invited users and its answer, delivered together.
struct VlMeetingInviter {
    MeetingGetHttpApiParam param;
    MeetingGetHttpApiResponse response;
};

// Registers the types below under their own names; idempotent.
void registerMeetingHttpTypes();

Q_DECLARE_METATYPE(HttpApiRoomInfo)
Q_DECLARE_METATYPE(MeetingListHttpApiParam)
Q_DECLARE_METATYPE(MeetingRecordsHttpApiResponse)
Q_DECLARE_METATYPE(MeetingCancelHttpApiParam)
Q_DECLARE_METATYPE(MeetingRefuseHttpApiParam)
Q_DECLARE_METATYPE(MeetingRemoveHttpApiParam)
Q_DECLARE_METATYPE(MeetingStateHttpApiResponse)
Q_DECLARE_METATYPE(VlMeetingDetail)
Q_DECLARE_METATYPE(VlMeetingInviter)
