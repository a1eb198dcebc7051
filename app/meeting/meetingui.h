// MeetingUI: the in-meeting main window: title bar with the meeting number
// and title, a content area (video, a viewed shared screen, the whiteboard or
// the Bramble device page) and a bottom bar with the camera, microphone, More
// and End buttons. One window exists at a time (share()). It shows the
// loading screens of starting, joining and reconnecting, follows the room's
// participant and window-state notifications through its On... slots, and
// asks the meeting process to leave or end the meeting on close.
//
// Its definitions go by part: meetingui.cpp (building, loading screens,
// content pages, leaving), meetinguimodes.cpp (window modes and layout),
// meetinguidevices.cpp (device buttons, Bramble device mode),
// meetinguiparticipants.cpp (participants' states), meetinguiremotecontrol.cpp
// (screen viewing, remote control) and meetinguirecording.cpp (the recording
// mark).
//
// Thread: the UI thread.
#pragma once

#include <QWidget>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "conference/confrecords.h"
#include "meeting/sharecanvas.h"
#include "platform/wintypes.h"
#include "shell/ilanguagechangelistener.h"
#include "shell/imeetingwindow.h"
#include "tools/ishareui.h"
#include "widgets/messageboxinfo.h"

class CameraChooseUI;
struct VNCViewConfig;
class CMultiVideoUI;
class IConfDataContainer;
class IMeetingUiHost;
class MarkToolBar;
class MeetingDocsUI;
class MeetingToolbar;
class MeetingUIPrivate;
class MicrophoneChooseUI;
class QLabel;
class QPushButton;
class PresentRequestUI;
class R7MeetingUI;
class Ui_MeetingUI;
class VLLoadingWidget;
class VLPushButton;
class VlTitleBar;

using VideoItemPosList = std::list<RECORD_VIDEOITEMPOS>;

class MeetingUI : public IMeetingWindow, public ILanguageChangeListener, public IShareUI {
    Q_OBJECT
public:
    explicit MeetingUI(QWidget* parent = nullptr);
    ~MeetingUI() override;

    static MeetingUI* share();

    // Where the window reads the meeting and asks the controller. Unset, the
    // container is the application's and there is no controller.
    void setDataContainer(IConfDataContainer* container);
    void setHost(IMeetingUiHost* host) { m_host = host; }
    // Where question and information boxes go; unset, to MessageboxManage.
    using BoxSink = std::function<void(MessageBoxInfo)>;
    void setBoxSinks(BoxSink question, BoxSink information);
    // Saves the shown whiteboard board as TIFF at a path; negative on
    // failure. Unset, there is no whiteboard to save from.
    using WhiteboardSaver = std::function<long(const std::u16string& path)>;
    void setWhiteboardSaver(WhiteboardSaver saver) { m_whiteboardSaver = std::move(saver); }
    // The per-user data folder the whiteboard pictures go under; unset,
    // VelmoraApp::dataDirectory().
    void setDataFolder(const QString& folder) { m_dataFolder = folder; }
    QString savedWhiteboardPath() const;
    QLabel* whiteboardSavedTip() const;

    // IShareUI
    bool isControlling() override;
    int vncState() override;
    DWORD vncUserId() override;

    void onLanguageChanged() override;

    // Loading screen: 0 starting, 1 joining, 2 reconnecting, 4 Bramble device,
    // 5 none.
    void setLoadingMode(int mode) override;
    int loadingMode() const;
    void fakeShow(bool normalMode) override;
    void showDeviceLoading();
    void hideLoadingButton();
    void setMeetingTitle(const QString& title);
    QString meetingTitle() const;

    void setCameraState(int state);
    int cameraState() const;
    int localAudioBtnState();
    void setAudioBtnState(int state);

    bool isFullScreen() const override;
    bool isMaximized() const override;
    bool isMaximizedOrFullScreen() const;
    int windowMode() const;
    int lastWindowMode() const;

    // Content pages.
    void setMultiVideo(CMultiVideoUI* videoArea);
    void setMultiWB(QWidget* whiteboard);
    // The whiteboard host this window shows (lent to the whiteboard share's
    // window while the whiteboard is shared).
    QWidget* sketchpadUi() const;
    void setMarkToolBar(MarkToolBar* toolbar);
    void removeLayout(QWidget* widget);
    void clearVideoBackground();
    void qssShow();
    void showWidgets();
    void focusWindow();
    VLPushButton* getCameraBtn() const override;
    VLPushButton* getAudioBtn() const override;
    QPushButton* getAudioArrowBtn() const;
    R7MeetingUI* r7MeetingPanel() const;
    bool isDataShown() const override;
    int shareScreenIndex() const;
    void setShareScreenIndex(int index);
    int preferredShareScreen() const;
    void setPreferredShareScreen(int index);
    RoomWndState lastWndState() const;
    int videoLayoutChoice() const;
    void showWhiteboardMarkTools(bool show);
    void SetCurrentControler(DWORD userId);

    // Layout.
    void setMeetingLayout();
    void placeShareView();
    void placeWhiteboardPage();
    void fitR7Page();
    void placeToolBtnBar();
    void restorePresenterViewForShare();
    // Screen viewing and remote control: the viewer of another participant's
    // screen, this client's own share, and control granted or withdrawn.
    // Device mode: the meeting runs on a Bramble device (on) or on this
    // PC again (off).
    void switchToR7Mode(bool on);
    void resetTiledLayoutForR7();
    void startVncHost();
    void stopVncHost();
    void startVncView();
    void stopVncView();
    void startControl();
    void releaseControl();
    void clearCurrentControler();
    DWORD currentControler() const;
    VNCViewConfig vncViewParam() const;
    // Closes the QML meeting-information window and the screen picker.
    void closeQuickWindows();
    void bringToFront();
    void resetShareParent();
    void hidePopWidget() override;
    void reShowPopWidget() override;

    // For the controller and for tests: the form, the private part's widgets.
    Ui_MeetingUI* form() const { return ui; }
    VlTitleBar* titleBar() const;
    VLLoadingWidget* loadingWidget() const;
    QWidget* toolBtnBar() const;
    VLPushButton* tiledBtn() const;
    VLPushButton* fullScreenBtn() const;
    QPushButton* clientSaveWBBtn() const;
    QWidget* shareView() const;
    QWidget* whiteboardPage() const;
    QWidget* r7Page() const;
    QWidget* videoPage() const;
    QTimer* entryTimer() const;
    QTimer* mouseSleepTimer() const;
    MeetingUIPrivate* d() const { return d_ptr.get(); }

signals:
    void sgl_resetMarkTool2Pencil();

public slots:
    void slot_meetingRoomIsLock();
    void slot_clearCancelButton();
    void slot_deviceAdded(qlonglong r7id, bool state, bool isValid);
    void slot_deviceDeleted(uint64_t id);
    void zoomBtnClicked();
    void minBtnClicked();
    void maxBtnClicked();
    void restoreBtnClicked();
    void activiceShow();
    void onFullScreenBtnClicked();
    void clientSaveWBBtnClicked();
    void showMeetingId(bool show);
    void cameraArrowClicked();
    void audioArrowClicked();
    void cameraBtnClicked();
    void audioBtnClicked() override;
    void R7BtnClicked();
    void setMeetingToolbar(MeetingToolbar* toolbar);
    // The host's presenter-request window; null before initChildWidget.
    PresentRequestUI* presentRequestUi() const;
    // Opens the meeting-information window.
    void showMeetingInfoWin() override;
    // The meeting's documents window (null without a documents service) and
    // its opening beside this window.
    MeetingDocsUI* documentsUi();
    void showDocumentsWin() override;
    QWidget* parentOfMeetingToolbar();
    void startLoading();
    void stopLoading();
    void initChildWidget(CMultiVideoUI* pMultiVideoUi);
    void loadMeetingId();
    void initPopUpDialog(CameraChooseUI* cameraChooseUi, MicrophoneChooseUI* microPhoneChooseUi);
    void initLocalDevice();
    void OnUserDataState(DWORD dwStateUserID, BYTE bDataState);
    void OnUserAudioState(DWORD dwStateUserID, BYTE bAudioState);
    void OnUserVideoState(DWORD dwStateUserID, BYTE bState, BYTE bID);
    void OnUserKicked(DWORD dwKickUserID);
    void OnUserVNCState(DWORD dwStateUserID, BYTE bVNCState);
    void OnVNCControlState(DWORD dwSrcUserID, DWORD dwDstUserID, BYTE bState);
    void OnWndState(RoomWndState& state, VideoItemPosList lsVideoPos, BOOL bValidFullMode);
    void OnUserWBMarkState(DWORD dwStateUserID, BYTE bWBMarkState);
    void switchUserToolBar();
    void flustRecordTip();
    void setTiledBtnStyle();
    void setTiledBtnTips();
    void setFullScreenBtnStyle();
    void onTiledBtnClicked();
    void onR7CameraOpen(uint64_t r7id, bool success);
    void onR7MicrophoneOpen(bool success);
    void onMouseSleepTimeOn();
    void setR7VideoLayout();
    void slot_getR7ControlBack();
    void slot_r7StartMeetingUIClosed();
    void slot_r7joinMeeting(bool succuess, uint64_t r7id);
    void slot_server_lostR7Control(uint64_t r7id);
    void slot_flushR7DeviceInfo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class MeetingUIPrivate;
    IConfDataContainer* container() const;
    void askQuestion(MessageBoxInfo info);
    // A participant's display name cut to 100 pixels; empty when unknown.
    QString elidedUserName(DWORD userId) const;
    void tellInformation(MessageBoxInfo info);
    // A remote-control notice under the program's title, with one button.
    void tellRemoteControl(int id, const QString& notice);
    void onJoinTimedOut();
    void placePagesAfterBarShown();
    bool localUser(RoomUserInfo& out) const;
    void applyR7BtnRule();
    void enableR7Btn();
    void refreshDevicesAfterShare();
    // Remote control: names the controlling viewer (m_controllerUserId) to
    // the screen host, and hands the canvas's events to the viewer while
    // this client controls (false otherwise).
    void tellHostController();
    // Nobody shares or controls any more: forgets the share and clears the bar.
    void forgetScreenShare();
    bool sendRemoteInput(const ShareCanvas::Input& in);

    std::unique_ptr<MeetingUIPrivate> d_ptr;
    Ui_MeetingUI* ui = nullptr;
    VLPushButton* m_minBtn = nullptr;
    VLPushButton* m_maxBtn = nullptr;
    VLPushButton* m_restoreBtn = nullptr;
    VLPushButton* m_exitBtn = nullptr;
    IConfDataContainer* m_container = nullptr;
    IMeetingUiHost* m_host = nullptr;
    BoxSink m_questionSink;
    BoxSink m_informationSink;
    WhiteboardSaver m_whiteboardSaver;
    QString m_dataFolder;
    // One joining limit and one set of hub connections however often the
    // loading screen is shown.
    bool m_joinWired = false;
    bool m_startWired = false;
};
