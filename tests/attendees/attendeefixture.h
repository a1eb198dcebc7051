// A meeting small enough to watch for the attendee widgets: a container with
// the real participant manager and message writer (sending into a fake
// session whose frames are decoded back into commands), the current room,
// and a stand-in for the meeting controller's participant signals.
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

class FakeMeetingSignals : public QObject {
    Q_OBJECT
signals:
    void userEnter(RoomUserInfo& userInfo);
    void userLeave(RoomUserInfo userInfo);
    void userOnline(RoomUserInfo& userInfo);
    void userAudioState(DWORD dwStateUserID, BYTE bAudioState);
    void userVideoState(DWORD dwStateUserID, BYTE bState, BYTE bID);
    void userDataState(DWORD dwStateUserID, BYTE bDataState);
    void hostNotifySignal(DWORD dwStateUserID);
    void userWBMarkState(DWORD dwStateUserID, BYTE bWBMarkState);
    void setRoomLock(BYTE lock);
    void allowAllWBMarkState(int allow);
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
    FakeMeetingSignals meeting;
};
