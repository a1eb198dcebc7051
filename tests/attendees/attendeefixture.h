// A meeting small enough to watch for the attendee widgets: a container with
// the real participant manager and message writer (sending into a fake
// session whose frames are decoded back into commands), the current room,
// and a stand-in meeting controller whose signals the tests emit.
#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "conference/confmsgprocessor.h"
#include "conference/containerstub.h"
#include "conference/fakesessionmanager.h"
#include "conference/usermanager.h"
#include "shell/meetingcontroller.h"

// The meeting controller reduced to its signals: the tests emit them, and
// everything it would be asked answers "nothing".
class MeetingSignalsStub : public MeetingController {
public:
    bool isCreatingMeetingUi() const override { return false; }
    bool isRoomClosed() const override { return false; }
    bool isCloseRequested() const override { return false; }
    int getShareMode() const override { return 0; }
    bool checkCamera(int) override { return false; }
    void switchVideoState(BYTE) override {}
    int enabledExtraScreenCount() const override { return 0; }
    void showVideoInFloatingWindow(bool, bool) override {}
    void refreshFloatingVideo(bool, bool) override {}
    using MeetingController::wndState;
    RoomWndState wndState() const override { return {}; }
    bool hasFloatingWindow() const override { return false; }
    bool isFloatingWindowVisible() const override { return false; }
    int floatingVideoLayout() const override { return 1; }
    bool isRecordTipPending() const override { return false; }
    void setRecordTipPending(bool) override {}

    IMeetingWindow* meetingWindow() const override { return nullptr; }
    QWidget* getR7StartMeetingUi() const override { return nullptr; }
    void setR7StartMeetingUi(QWidget*) override {}
    void showFromTray() override {}
    int entryMode() const override { return 0; }
    void setCloseRequested(bool) override {}
    void toggleCloseRequested() override {}
    void setQuitAfterClose(bool) override {}
    bool isQuitAfterClose() const override { return false; }
    IConfMainAction* getConfMainAction() const override { return nullptr; }
    CMultiVideoUI* getMainVideoUi() const override { return nullptr; }
    const std::vector<CMultiVideoUI*>& getExtraScreenVideoUis() const override { return noScreens; }
    FloatingWindow* getFloatingWindow() const override { return nullptr; }
    bool isScreenHostRunning() const override { return false; }
    int shareFrameScreen() const override { return -1; }
    MeetingFunction* getMeetingFunction() const override { return nullptr; }
    void switchToShareMode(bool, bool) override {}
    void R7Exit() override {}
    void onScreenCountChanged(int) override {}
    bool onExtraScreenDisplayChange(int, bool, EN_EXTRAL_SCREEN_DISPLAY_TYPE, QVector<long>) override { return false; }
    QVector<long> getUserByScreenID(int) override { return {}; }
    EN_EXTRAL_SCREEN_DISPLAY_TYPE getDisplayTypeBy(int) override { return EXTRAL_SCREEN_DISPLAY_VIDEO; }

private:
    std::vector<CMultiVideoUI*> noScreens;
};

// Takes the addresses handed to the desktop (QDesktopServices::setUrlHandler).
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls.push_back(url); }

public:
    std::vector<QUrl> urls;
};

class AttendeeContainer : public ContainerStub {
public:
    AttendeeContainer() {
        writer.Init(&sessions);
        writer.SetSessionID(7);
    }
    IUserManager* GetUserManager() override { return &users; }
    IConfMsgWriter* GetMsgWriter() override { return &writer; }
    RoomInfo* GetCurrentRoomInfo() override { return &room; }

    CUserManager users;
    FakeSessionManager sessions;
    CConfMsgProcessor writer;
    RoomInfo room;
};

// One participant as a test describes it.
struct Person {
    DWORD id = 0;
    std::u16string name;
    BYTE right = 2;
    BYTE dataState = 0;
    BYTE audioState = 0;  // with an audio channel (media id 1) unless noAudio
    BYTE wbMark = 0;
    int terminalType = 1;
    bool noAudio = false;
    BYTE videoState = 0xFF;  // 0xFF: no video channel
};

// The room's host and the local user, as most tests seat them.
inline constexpr DWORD kHost = 1001;
inline constexpr DWORD kMe = 1002;

class AttendeeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RoomUserInfo Record(const Person& p) const;
    // Adds to the participant manager (and, with announce, tells the widgets).
    void Add(const Person& p, bool announce = true);
    void SetLocal(DWORD id) { room.users.SetLocalUserID(id); }
    // The host is whoever entered with right 3.
    void Change(DWORD id, const std::function<void(RoomUserInfo&)>& edit);

    // The commands written since the last call: the number, then each
    // element as Name=value or Name{...}, in order ("6509 UserID=7 DataState=2").
    std::vector<std::string> Sent();

    AttendeeContainer room;
    MeetingSignalsStub meeting;
};
