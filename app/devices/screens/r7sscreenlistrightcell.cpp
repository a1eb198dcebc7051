/*
 * Makes the shared cell removable, with an icon fixed in state 2 that follows the pointer's enter
 * and leave events.
 */
#include "devices/screens/r7sscreenlistrightcell.h"

#include "widgets/vllabel.h"

R7SScreenListRightCell::R7SScreenListRightCell(QWidget* parent) : R7SScreenListCell(parent) {
    setIconState(2);
    icon()->hide();
    // The id is read when the click comes, so connecting here, before setRoomUser has supplied a
    // record, is fine.
    connect(icon(), &VLLabel::clicked, this, [this] { emit cellDeleted(QString::number(userId())); });
}

void R7SScreenListRightCell::enterEvent(QEvent* event) {
    icon()->show();
    R7SScreenListCell::enterEvent(event);
}

void R7SScreenListRightCell::leaveEvent(QEvent* event) {
    icon()->hide();
    R7SScreenListCell::leaveEvent(event);
}
