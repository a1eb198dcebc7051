// presentCellMenu: the host's popup on an attendee row - presenter right,
// microphone, remove from the meeting, refuse pending requests. One instance
// per process; every action is a request to the room.
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "platform/wintypes.h"
#include "shell/ilanguagechangelistener.h"
#include "widgets/floatchildui.h"

class QLabel;
class presentCellMenuPrivate;

class presentCellMenu : public FloatChildUi, public ILanguageChangeListener {
    Q_OBJECT
public:
    enum Item { kNone = -1, kPresenter = 0, kMicrophone, kKick, kRefuse };

    static presentCellMenu* instance();
    ~presentCellMenu() override;

    void setTargetUser(DWORD userId);
    DWORD targetUser() const;
    void showPopup() override;
    void onLanguageChanged() override;

    // The item a press at height y picks in a menu of height h.
    static Item itemAt(int y, int h, bool presenterVisible, bool refuseVisible);

    QLabel* presenterItem() const;
    QLabel* microphoneItem() const;
    QLabel* kickItem() const;
    QLabel* refuseItem() const;

signals:
    void hostApplySignal(DWORD dwStateUserID);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    presentCellMenu();
    void runItem(Item item);
    std::unique_ptr<presentCellMenuPrivate> d;
};
