// MeetingToolbar: the row of buttons along the bottom of the meeting window:
// invite, participants, share, chat, the three recording buttons, split
// screen, Bramble device and polls. Each button opens or closes one side
// window and shows by its look (qssState 1) that the window is open; the
// recording buttons drive the core's recorder. The set of buttons follows the
// mode: 0 chair, 1 presenter, 2 attendee, 3 sharing (the toolbar then sits in
// the floating share toolbar), 4 not yet switched.
//
// Thread: the UI thread.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/wintypes.h"
#include "shell/ilanguagechangelistener.h"

class ChatPushButton;
class ExtraScreenSettingDialog;
class FloatChildUi;
class IConfDataContainer;
class IConfRecorder;
class IMeetingUiHost;
class MeetingFunction;
class MeetingSubUI;
class MeetingToolbarPrivate;
class PresentPushButton;
class QPushButton;
class RecordUi;
class VLPushButton;
class VlQuickWinMgr;

class MeetingToolbar : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    static constexpr int kModeNone = 4;
    static constexpr int kModeShare = 3;

    explicit MeetingToolbar(QWidget* parent = nullptr);
    ~MeetingToolbar() override;

    // The holder in the meeting window (modes 0-2) and the one inside the
    // floating share toolbar (mode 3).
    void setParentWidgets(QWidget* normalParent, QWidget* shareParent);
    // The side windows: the chat panel, the participants dialog, the share
    // chooser, the invitation dialog (only watched), the recording bar (only
    // held) and the extra-display dialog. Any may be null.
    void connectUI(MeetingSubUI* chatUi, MeetingSubUI* presentListUi, FloatChildUi* shareChooseUi,
                   MeetingSubUI* inviteUi, RecordUi* recordUi, ExtraScreenSettingDialog* extraScreenDlg);

    // Shows the mode's buttons and the toolbar; see the class comment.
    void switchTo(int mode);
    // Moves into share mode, remembering the mode before it (once).
    void switchToShare();
    // Back to the remembered mode when it is 0, 1 or 2; else nothing.
    void restoreFromShare();
    int mode() const;
    int savedMode() const;

    // Where the recorder and the participants are read; unset, the
    // application's container.
    void setDataContainer(IConfDataContainer* container);
    // The controller's services the recording start uses (the pending-tip
    // flag and the resolution check); unset, the application's controller.
    void setMeetingServices(IMeetingUiHost* host, MeetingFunction* checks);
    void setRecordUi(RecordUi* recordUi);
    // For the account's own host only: hides or shows the recording buttons
    // of the recorder's state (start when idle, pause/continue and stop while
    // a recording runs or is paused).
    void hideRecordBtn(bool hide);
    // The pause/continue look and tooltip follow the recorder's state.
    void flustRecordTip();
    int recordBtnRefreshes() const;

    // Hides the open side windows before a screen capture, remembering them
    // in the settings store "Share"/"HideWidget"; reShowPopWidget brings back
    // the remembered ones and clears the marks.
    void hidePopWidget();
    void reShowPopWidget();

    // The split-screen action, also while its button is hidden; nothing
    // outside a meeting.
    void clickExtraScreenBtn();
    void hideExtraScreenBtn();
    void showExtraScreenBtn();
    void activeInviteUI();
    void activePollUI();

    VLPushButton* getR7Btn() const;
    VLPushButton* recordBtn() const;
    VLPushButton* recordStopBtn() const;
    VLPushButton* recordPauseBtn() const;
    VLPushButton* shareBtn() const;
    VLPushButton* inviteBtn() const;
    VLPushButton* extraScreenBtn() const;
    PresentPushButton* getPresentBtn() const;
    PresentPushButton* pollBtn() const;
    // The chat button as created by createChatButton.
    QPushButton* chatBtn() const;
    // Its holder with the unread badge.
    ChatPushButton* chatPushBtn() const;
    // The chat panel alone (connectUI sets it with the others); null detaches.
    void setChatUi(MeetingSubUI* chatUi);
    // A button's look (qssState; -1 before any).
    static int look(const QWidget* button);

    void onLanguageChanged() override;

public slots:
    void onUserDataState(DWORD dwStateUserID, BYTE bDataState);
    void onExtraScreenCountChange(int count);
    void slotInvitationClose();
    void slotPollWinClose();
    void slotNoPollCountChanged(int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The one place the chat button is made (called by the constructor): a
    // push button named "chatBtn" whose qssState is its look, styled by
    // "chatpushbutton.qss". The chat panel's own button with its unread
    // badge takes its place here.
    QPushButton* createChatButton();

private:
    void setLook(QWidget* button, int look);
    void onChatClicked();
    void onPresentClicked();
    void onShareClicked();
    void onRecordStartClicked();
    void onRecordPauseClicked();
    void onRecordStopClicked();
    void attachChatUi(MeetingSubUI* chatUi);
    void toggleSubUi(MeetingSubUI* ui, QWidget* button, double fx, double fy);
    void placeShareChooser();
    IConfRecorder* recorder() const;
    IConfDataContainer* container() const;
    VlQuickWinMgr* invitationMgr() const;

    friend class MeetingToolbarPrivate;
    std::unique_ptr<MeetingToolbarPrivate> d;
};
