// FloatingWindow: the small bar that takes the meeting window's place while
// the local participant shares a screen or the whiteboard. It carries the
// camera and microphone buttons, the meeting toolbar in its share mode, the
// share menu, the meeting number, the recording indicator and the share
// controls (stop, pause/resume, annotate, grant control). It runs the
// presenter's side of sharing: the screen host on the area of a frame window,
// the room's window state (DataActive 0 nothing, 1 a screen, 10 the
// whiteboard) and annotation over the shared screen.
//
// Thread: the UI thread.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "conference/confrecords.h"
#include "medley/mediainterfaces.h"
#include "platform/wintypes.h"
#include "shell/ilanguagechangelistener.h"

class CMultiVideoUI;
class FloatChildUi;
class FloatingWindowPrivate;
class IConfDataContainer;
class MarkToolBar;
class MeetingController;
class MeetingToolbar;
class QLabel;
class QPushButton;
class ShareChooseUI;
class ShareListForm;
class ShareMenu;
class TabWhiteBoardForm;
class UserListUi;
class VLLabel;
class VLPushButton;
class VLSnapframe;

class FloatingWindow : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    static constexpr int kMarkGuardMs = 500;
    static constexpr int kAutoHideMs = 500;
    static constexpr int kToastMs = 2000;

    explicit FloatingWindow(QWidget* parent = nullptr);
    ~FloatingWindow() override;

    // Where the room, the participants and the recorder are read and the
    // controller that switches share mode; unset, the application's.
    void setDataContainer(IConfDataContainer* container);
    void setMeetingManager(MeetingController* manager);

    void setMeetingToolbar(MeetingToolbar* toolbar);
    void setMarkToolBar(MarkToolBar* toolbar);
    void setShareVideoUi(CMultiVideoUI* videoUi);
    void setWhiteBoardWidget(QWidget* widget);
    QWidget* whiteBoardWidget() const;

    // Closes the share windows, hides the annotation toolbar and this bar.
    void hideAll();
    // Starts sharing the whiteboard (true) or the frame's screen (false).
    void enterShare(bool whiteBoard);

    VLSnapframe* getSnapframe() const;
    bool isMarking() const;
    bool isPaused() const;
    void switchMark();
    bool isScreenHostRunning() const;
    RoomWndState wndState() const;
    const VNCHostConfig& screenHostConfig() const;
    // The share list's layout mode for the meeting window (1 without one).
    int shareListLayoutMode() const;
    ShareListForm* shareList() const;
    void setShareListVisible(bool visible);
    // Shows the share list again where the video is not on extra screens and
    // something is shared.
    void refreshShareList(int extraScreens);
    // Brings the whiteboard share's window to the front (whiteboard sharing only).
    void raiseWhiteBoard();
    TabWhiteBoardForm* whiteBoardTabs() const;
    UserListUi* userList() const;
    // Slides the bar up (only the bottom row stays on the screen) or down.
    void autoHide(bool hide);

    VLPushButton* getCameraBtn() const;
    VLPushButton* getAudioBtn() const;
    QPushButton* getAudioMoreBtn() const;
    QWidget* getShareToolbar() const;
    QPushButton* stopShareBtn() const;
    VLPushButton* pauseShareBtn() const;
    VLPushButton* markBtn() const;
    VLPushButton* shareControlBtn() const;
    QPushButton* moreBtn() const;
    QLabel* meetingIdLabel() const;
    VLLabel* recordTipLabel() const;
    QWidget* topBar() const;
    QWidget* moveChange() const;
    ShareMenu* shareMenu() const;

    void onLanguageChanged() override;

public slots:
    void initChildWidget(CMultiVideoUI* pMultiVideoUi);
    void initPopUpDialog(FloatChildUi* cameraChooseUi, FloatChildUi* microPhoneChooseUi);
    void setShareChooseUI(ShareChooseUI* toolbar);
    void loadMeetingId();
    void stopBtnClicked();
    void pauseBtnClicked();
    void markBtnClicked();
    void controlBtnClicked();
    void cameraArrowClicked();
    void audioArrowClicked();
    void cameraBtnClicked();
    void audioBtnClicked();
    void OnUserDataState(DWORD dwStateUserID, BYTE bDataState);
    void OnUserAudioState(DWORD, BYTE) {}
    void OnUserVideoState(DWORD, BYTE, BYTE) {}
    void flustRecordTip();
    void userEnter(RoomUserInfo& userInfo);
    void userLeave(RoomUserInfo userInfo);
    void audioBtnStateChanged(int value);
    void cameraBtnStateChanged(int value);
    // In a meeting on a device: the microphone arrow follows the device's
    // lists (a choice only with more than one microphone or speaker).
    void slot_flushR7DeviceInfo();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FloatingWindowPrivate;
    std::unique_ptr<FloatingWindowPrivate> d;
};
