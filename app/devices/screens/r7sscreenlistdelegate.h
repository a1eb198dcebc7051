// R7SScreenListDelegate: the delegate of the video chooser's left list: it
// makes left cells, fills them from the items and reports the participant
// the user clicked.
//
// Thread: the UI thread.
#pragma once

#include "conference/confrecords.h"
#include "widgets/vllistvidewdelegate.h"

class R7SScreenListDelegate : public VLListVidewDelegate {
    Q_OBJECT
public:
    R7SScreenListDelegate() = default;

    QWidget* createItemWidget() override;
    void setItemWidgetByData(VLListViewData* data, QWidget* cell) override;
    void onClick(QWidget* cell, VLListViewData* data, bool selected) override;

signals:
    void sig_clickRoomUser(RoomUserInfo user);
};
