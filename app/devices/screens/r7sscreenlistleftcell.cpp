/*
 * Adds to the shared cell an icon that is chosen anew from the video channels whenever a record is
 * set.
 */
#include "devices/screens/r7sscreenlistleftcell.h"

#include <algorithm>

R7SScreenListLeftCell::R7SScreenListLeftCell(QWidget* parent) : R7SScreenListCell(parent) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

void R7SScreenListLeftCell::setRoomUser(const RoomUserInfo& user) {
    R7SScreenListCell::setRoomUser(user);
    // Starting below 0 sends an empty channel map to the no-video branch; channels in states 0 and
    // 2 give 2, so one of them is enough for the video icon.
    int highest = -1;
    for (const auto& channel : user.VideoChannels.GetChannelMap())
        highest = std::max(highest, int(channel.second.State));
    if (highest <= 1)
        setIconState(0);
    else if (highest == 2)
        setIconState(1);
}
