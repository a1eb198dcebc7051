// The meeting controller on a small container: the real participant manager,
// configuration and message writer (sending into a fake session manager), a
// camera that records what it is asked, and a recorder that turns every
// signal of the controller and of the signal hub into one line of a log.
// UI thread only.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <string>
#include <vector>

#include "conference/confmsgprocessor.h"
#include "conference/containerstub.h"
#include "conference/fakesessionmanager.h"
#include "conference/usermanager.h"
#include "config/confconfig.h"
#include "im/vlmeetingstatus.h"
#include "medley/mediainterfaces.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingui.h"
#include "shell/meetingrecords.h"
#include "shell/vlsignaler.h"

namespace meetingtest {

using Log = std::vector<std::string>;

// Takes unsigned long so that a BYTE prints as digits: n(BYTE(2)) is "2", whereas appending the
// BYTE itself would add the character with code 2. A negative value would wrap to a huge number,
// which is why signed fields in the log go through std::to_string directly.
inline std::string n(unsigned long v) { return std::to_string(v); }

// Reference counting is a dummy: AddRef and Release return 1 and nothing is deleted, because the
// camera is a plain member of MeetingContainer and lives exactly as long as it does.
class FakeCamera : public IVideoDevice {
public:
    // Set this to a failure code before the controller opens the camera to play a device that
    // refuses to start.
    HRESULT openResult = S_OK;
    std::vector<Video_CapEnc_Param> opened;
    int closes = 0;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int GetCaptureDevCount() override { return 1; }
    // The parameters are copied, so a test can read them after the caller's struct is gone;
    // `param` must not be null. The attempt is noted before the result is returned, so a failed
    // open also adds an entry to `opened`.
    HRESULT StartCapture(const Video_CapEnc_Param* param) override {
        opened.push_back(*param);
        return openResult;
    }
    // Counts each call, whether or not a capture was started before it, so a test can tell a
    // missing close from a doubled one.
    HRESULT StopCapture() override {
        ++closes;
        return S_OK;
    }
    HRESULT ChangeCaptureParam(const Video_CapEnc_Param*) override { return S_OK; }
    int GetSubDevCount(int) override { return 0; }
    HRESULT SetOverlay(int, const char16_t*, DWORD, DWORD, DWORD, int, int) override { return S_OK; }
    HRESULT EnableCapture(BOOL) override { return S_OK; }
    BOOL GetCaptureDevName(int, char16_t*) override { return FALSE; }
    HRESULT GetCaptureParam(Video_CapEnc_Param*) override { return E_NOTIMPL; }
    BOOL GetSubDevName(int, int, char16_t*) override { return FALSE; }
};

// The getters hand out the addresses of members, so the container has to outlive the controller it
// is given to. A fixture gets this by declaring the container first.
class MeetingContainer : public ContainerStub {
public:
    static constexpr WORD kSession = 5;
    // The writer is tied to the fake session manager before it is given a session number, so
    // whatever it sends afterwards ends up in `sessions.sent`.
    MeetingContainer() {
        config.InitConfig();
        writer.Init(&sessions);
        writer.SetSessionID(kSession);
    }
    IConfConfig* GetConfig() override { return &config; }
    IUserManager* GetUserManager() override { return &users; }
    IConfMsgWriter* GetMsgWriter() override { return &writer; }
    RoomInfo* GetCurrentRoomInfo() override { return &room; }
    // The index is ignored. The flag is read at each call, so a test may add or remove the camera
    // midway, and the device and the count below stay in agreement: one camera and 1, or null and
    // 0.
    IVideoDevice* GetVideoDevice(int) override { return withCamera ? &camera : nullptr; }
    int GetVideoDevCount() override { return withCamera ? 1 : 0; }
    void SetInMeeting(bool in) override { inMeeting = in; }
    bool IsInMeeting() override { return inMeeting; }

    // The texts the writer sent, oldest first.
    std::vector<std::string> SentTexts() const {
        // The first byte of each frame is skipped and the rest is taken as text: a frame of one
        // leading byte followed by "ab" gives "ab". Each frame must hold at least that one byte,
        // since the range starts at begin() + 1.
        std::vector<std::string> out;
        for (const auto& s : sessions.sent) out.emplace_back(s.frame.begin() + 1, s.frame.end());
        return out;
    }

    CConfConfig config;
    CUserManager users;
    // Declared before the writer, which keeps a pointer to it, so that it is destroyed after the
    // writer.
    FakeSessionManager sessions;
    CConfMsgProcessor writer;
    RoomInfo room;
    FakeCamera camera;
    bool withCamera = true;
    bool inMeeting = false;
};

// The controller with a video area that always takes a tile, and notes it.
class TestManager : public CMeetingManager {
public:
    // Only a reference is kept, so the log must be declared before the manager and outlive it.
    explicit TestManager(Log& log) : m_log(log) {}
    // The request is logged before the answer is chosen, so a refused tile leaves a line too. User
    // 7 on channel 1 gives "add 7 1" whichever way `tilesTaken` is set.
    int addUserVideoToAll(DWORD userId, BYTE channelId) override {
        m_log.push_back("add " + n(userId) + " " + n(channelId));
        return tilesTaken ? 1 : 0;
    }
    bool tilesTaken = true;

private:
    Log& m_log;
};

// Every signal of the controller and the hub's meeting signals as log lines.
inline void RecordSignals(CMeetingManager& m, Log& log, QObject* context) {
    // The connections last as long as `context`. The lambdas hold `log` and, in one case, `m` by
    // reference, so `context` must die no later than either. That matters most for the hub, which
    // is not owned by the test and would otherwise go on writing into a dead log. Calling this
    // twice for one manager doubles each line.
    QObject::connect(&m, &CMeetingManager::userEnter, context,
                     [&log](RoomUserInfo& u) { log.push_back("userEnter " + n(u.UserID)); });
    QObject::connect(&m, &CMeetingManager::userOnline, context,
                     [&log](RoomUserInfo& u) { log.push_back("userOnline " + n(u.UserID)); });
    QObject::connect(&m, &CMeetingManager::userLeave, context,
                     [&log](RoomUserInfo u) { log.push_back("userLeave " + n(u.UserID)); });
    QObject::connect(&m, &CMeetingManager::userAudioState, context,
                     [&log](DWORD u, BYTE s) { log.push_back("userAudioState " + n(u) + " " + n(s)); });
    QObject::connect(&m, &CMeetingManager::userDataState, context,
                     [&log](DWORD u, BYTE s) { log.push_back("userDataState " + n(u) + " " + n(s)); });
    QObject::connect(&m, &CMeetingManager::userVideoState, context, [&log](DWORD u, BYTE s, BYTE c) {
        log.push_back("userVideoState " + n(u) + " " + n(s) + " " + n(c));
    });
    QObject::connect(&m, &CMeetingManager::liveUser, context, [&log](DWORD v, DWORD u, QString name) {
        log.push_back("liveUser " + n(v) + " " + n(u) + " " + name.toStdString());
    });
    // Only the user id is logged; the name and the flag are dropped, so a knock and the end of a
    // knock would read the same.
    QObject::connect(&m, &CMeetingManager::knockUserNotify, context,
                     [&log](DWORD u, const char16_t*, BOOL) { log.push_back("knockUserNotify " + n(u)); });
    QObject::connect(&m, &CMeetingManager::userKicked, context,
                     [&log](DWORD u) { log.push_back("userKicked " + n(u)); });
    QObject::connect(&m, &CMeetingManager::userVNCState, context,
                     [&log](DWORD u, BYTE s) { log.push_back("userVNCState " + n(u) + " " + n(s)); });
    QObject::connect(&m, &CMeetingManager::VNCControlState, context, [&log](DWORD a, DWORD b, BYTE s) {
        log.push_back("VNCControlState " + n(a) + " " + n(b) + " " + n(s));
    });
    // wndState is overloaded, so QOverload has to name the signature. The line holds the number of
    // tile positions, not the positions themselves.
    QObject::connect(
        &m, QOverload<RoomWndState&, VideoItemPosList, BOOL>::of(&CMeetingManager::wndState), context,
        [&log](RoomWndState& s, VideoItemPosList p, BOOL valid) {
            log.push_back("wndState " + n(s.Mode) + " " + n(s.DataActive) + " " + n(p.size()) + " " + n(valid));
        });
    QObject::connect(&m, &CMeetingManager::hostNotifySignal, context,
                     [&log](DWORD u) { log.push_back("hostNotifySignal " + n(u)); });
    QObject::connect(&m, &CMeetingManager::userWBMarkState, context,
                     [&log](DWORD u, BYTE s) { log.push_back("userWBMarkState " + n(u) + " " + n(s)); });
    QObject::connect(&m, &CMeetingManager::setRoomLock, context,
                     [&log](BYTE lock) { log.push_back("setRoomLock " + n(lock)); });
    QObject::connect(&m, &CMeetingManager::allowAllWBMarkState, context,
                     [&log](int allow) { log.push_back("allowAllWBMarkState " + std::to_string(allow)); });
    QObject::connect(
        &m, &CMeetingManager::chatMsg, context,
        [&log](int, int, QColor, QString, long, QString, long, QString, QFont) { log.push_back("chatMsg"); });
    VLSignaler* hub = VLSignaler::getInstance();
    // The controller is asked while the slot runs, so the line shows whether the room already
    // counted as closed when the request was handled, not how it stood at the end of the test.
    QObject::connect(hub, &VLSignaler::sig_meeting_closeRequest, context, [&log, &m] {
        log.push_back(std::string("closeRequest roomClosed=") + (m.isRoomClosed() ? "1" : "0"));
    });
    QObject::connect(hub, &VLSignaler::sig_meeting_reconnectRequest, context,
                     [&log] { log.push_back("reconnectRequest"); });
    // The three flags are printed without gaps, and the brackets keep an empty message visible.
    // Success with message "ok", result 0, uiStatus 2, flags 1, 0, 1 and last 1 reads
    // "reconnectResponse 1 [ok] 0 2 101 1".
    QObject::connect(hub, &VLSignaler::sig_meeting_reconnectResponse, context, [&log](MeetingResponse r) {
        log.push_back("reconnectResponse " + n(r.success) + " [" + r.message.toStdString() + "] " +
                      std::to_string(r.result) + " " + std::to_string(r.uiStatus) + " " + n(r.flag1) + n(r.flag2) +
                      n(r.flag3) + " " + std::to_string(r.last));
    });
    QObject::connect(hub, &VLSignaler::sig_meeting_listRefreshRequest, context,
                     [&log] { log.push_back("listRefreshRequest"); });
}

// Runs what the controller queued for later.
inline void Drain() {
    // Three passes leave room for work that is queued while earlier work runs. Only posted events
    // are delivered; a timer that still has time to run is not waited for.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}

// Values follow from the id so that expectations can be written by hand: id 7 gets access id 1007
// and the name "user7". The name uses only the last digit, so ids 7 and 17 share one; tell users
// apart by id.
inline RoomUserInfo User(DWORD id, BYTE right = 2) {
    RoomUserInfo u;
    u.UserID = id;
    u.AccessID = 1000 + id;
    u.Right = right;
    u.Name = u.DisplayName = u"user" + std::u16string(1, char16_t(u'0' + id % 10));
    return u;
}

// Changes only the record passed in and notifies nobody. The caller still has to hand the record
// to the user manager or the controller.
inline void AddCamera(RoomUserInfo& u, BYTE id, BYTE state) {
    VideoChannel c;
    c.MediaID = id;
    c.State = state;
    u.VideoChannels.AddChannel(c);
}

}  // namespace meetingtest
