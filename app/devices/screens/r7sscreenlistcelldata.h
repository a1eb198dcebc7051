// R7SScreenListCellData: one participant of the video chooser's left list,
// a copy of its record; keyed and ordered by user id.
//
// Thread: the UI thread.
#pragma once

#include "conference/confrecords.h"
#include "widgets/vllistviewdata.h"

class R7SScreenListCellData : public VLListViewData {
public:
    R7SScreenListCellData() = default;
    explicit R7SScreenListCellData(const RoomUserInfo& user) : m_user(user) {}

    QString key() const override;
    bool lessThan(VLListViewData* other) override;

    const RoomUserInfo& roomUser() const { return m_user; }
    void setRoomUser(const RoomUserInfo& user) { m_user = user; }

private:
    RoomUserInfo m_user;
};
