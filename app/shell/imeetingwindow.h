// IMeetingWindow: the in-meeting main window as its neighbours (the entry
// flow, the floating toolbar, the menus, the whiteboard tabs, the settings
// pages and the top) see it. MeetingUI is the one implementation.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

class QPushButton;
class VLPushButton;

class IMeetingWindow : public QWidget {
public:
    using QWidget::QWidget;

    // The one meeting window while it exists.
    static IMeetingWindow* current();

    // Loading screen: 0 starting, 1 joining, 2 reconnecting, 4 Bramble
    // device, 5 none.
    virtual void setLoadingMode(int mode) = 0;
    // Shows the window for its loading screen, normal or maximised.
    virtual void fakeShow(bool normalMode) = 0;
    virtual bool isFullScreen() const = 0;
    virtual bool isMaximized() const = 0;
    // The bottom bar's camera and microphone buttons.
    virtual VLPushButton* getCameraBtn() const = 0;
    virtual VLPushButton* getAudioBtn() const = 0;
    virtual void audioBtnClicked() = 0;
    // Whether another participant's board or screen is shown here, and the
    // screen viewing state (2: viewing).
    virtual bool isDataShown() const = 0;
    virtual int vncState() = 0;
    // The window's pop-ups hide while the annotation covers the screen.
    virtual void hidePopWidget() = 0;
    virtual void reShowPopWidget() = 0;
    // The meeting-information and documents windows.
    virtual void showMeetingInfoWin() = 0;
    virtual void showDocumentsWin() = 0;

protected:
    // The implementation names itself once built and takes itself out as it
    // goes.
    static void setCurrent(IMeetingWindow* window);
    static void clearCurrent(IMeetingWindow* window);
};
