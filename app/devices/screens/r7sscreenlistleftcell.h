// R7SScreenListLeftCell: a participant of the chooser's left list; the icon
// says whether the participant sends video.
//
// Thread: the UI thread.
#pragma once

#include "devices/screens/r7sscreenlistcell.h"

class R7SScreenListLeftCell : public R7SScreenListCell {
    Q_OBJECT
public:
    explicit R7SScreenListLeftCell(QWidget* parent = nullptr);
    // The name, then the icon from the highest channel state: 2 video, 0 or
    // 1 (or no channel) none; other states leave it.
    void setRoomUser(const RoomUserInfo& user) override;
};
