// R7SScreenListRightCell: a chosen participant of the chooser's right list;
// its remove icon shows while the pointer is over the cell and, clicked,
// emits cellDeleted with the participant's id.
//
// Thread: the UI thread.
#pragma once

#include "devices/screens/r7sscreenlistcell.h"

class R7SScreenListRightCell : public R7SScreenListCell {
    Q_OBJECT
public:
    explicit R7SScreenListRightCell(QWidget* parent = nullptr);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
