// VlMeetingListGroup: one heading of a day-grouped meeting list and the
// meetings under it. Owned by its VlMeetingListGroupModel.
//
// Thread: the UI thread.
#pragma once

#include <QString>

class MeetingListModel;

struct VlMeetingListGroup {
    // "meeting" for the running meetings, else the local day as "yyyy-MM-dd".
    QString title;
    MeetingListModel* itemModel = nullptr;  // child of the group model
};
