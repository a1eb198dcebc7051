// R7SScreenListCell: one participant in a list of the video chooser: its
// avatar and name, and an icon at the right (the left cell's video state,
// the right cell's remove button).
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "conference/confrecords.h"
#include "shell/ilanguagechangelistener.h"
#include "widgets/filterlistcell.h"

class R7SScreenBaseListcell;
class VLLabel;

class R7SScreenListCell : public FilterListCell, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit R7SScreenListCell(QWidget* parent = nullptr);
    ~R7SScreenListCell() override;

    // Stores a copy and shows its display name.
    virtual void setRoomUser(const RoomUserInfo& user);
    // 0 no video, 1 video, 2 remove (the icon's qssState).
    void setIconState(int state);
    RoomUserInfo userInfo() const;
    long userId() const;

    R7SScreenBaseListcell* baseCell() const { return m_base; }
    VLLabel* icon() const { return m_icon; }

    void onLanguageChanged() override {}

private:
    RoomUserInfo m_user;
    R7SScreenBaseListcell* m_base = nullptr;
    VLLabel* m_icon = nullptr;
};
