// PresentListUI: the attendee panel - the attendee list with its count in the
// title and the host's mute-all, lock and marking buttons, or a participant's
// presenter button. It follows the meeting controller's participant signals;
// its lock and marking buttons follow the current room.
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "conference/confrecords.h"
#include "platform/wintypes.h"
#include "shell/ilanguagechangelistener.h"
#include "widgets/meetingsubui.h"

class PresentListDelegate;
class PresentListUIPrivate;
class VLDelayTimer;
class VLListView;
class VLPushButton;
class VlTitleBar;

class PresentListUI : public MeetingSubUI, public ILanguageChangeListener {
    Q_OBJECT
public:
    static constexpr int kApplyGuardMs = 2000;
    static constexpr int kToastMs = 2000;

    explicit PresentListUI(QWidget* parent = nullptr);
    ~PresentListUI() override;

    void connectMeetingSignals();
    void setToastAnchor(QWidget* widget);
    void refreshTitleName();
    BYTE userAudioState(DWORD userId);
    void onLanguageChanged() override;

    PresentListDelegate* listDelegate() const;
    VLListView* listView() const;
    VlTitleBar* titleBar() const;
    VLPushButton* muteAllButton() const;
    VLPushButton* lockButton() const;
    VLPushButton* markButton() const;
    VLPushButton* presenterButton() const;
    VLDelayTimer* applyGuard() const;

signals:
    void sig_refreshTitleCount(int count);
    void hostNotifySignal(DWORD userId);

public slots:
    void hostNotifySlot(DWORD dwStateUserID);
    void onMuteAllAudioBtnClicked();
    void onLockRoomBtnClicked();
    void onAllowWBMarkBtnClicked();
    void onApplySpeakBtnClicked();
    void onUserDateState(DWORD dwStateUserID, BYTE bDataState);
    void onUserWBMarkState(DWORD dwStateUserID, BYTE bWBMarkState);
    void userEnterSlot(RoomUserInfo& userInfo);
    void userLeaveSlot(RoomUserInfo userInfo);
    // The room's own lock and allow-all-marking states.
    void OnSetRoomLock(BYTE lock);
    void OnAllowAllWBMarkState(int allow);

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setLockState(bool locked);
    void setMarkState(bool allowed);
    void setPresenterState(int state);
    std::unique_ptr<PresentListUIPrivate> d;
};
