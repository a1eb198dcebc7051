// Room messages (66xx) from the server, read by the message processor into
// the in-meeting action, whose notifications reach the meeting controller
// and, through its signals, the meeting window, the attendee panel and the
// main video area (offscreen, tiles on stand-in render and streaming
// components). Each input is one received frame; the participants it
// creates stay for the next input, as in a long meeting. After each frame
// the event loop runs and the widget kit's debounces (list sorts, refreshes,
// toasts) fall due on a hand-moved clock, so deferred work runs too.
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "actions/confmainaction.h"
#include "attendees/attendeeservices.h"
#include "conference/confeventsink.h"
#include "conference/confmsgprocessor.h"
#include "conference/containerstub.h"
#include "conference/fakesessionmanager.h"
#include "conference/usermanager.h"
#include "config/confconfig.h"
#include "im/vlmeetingstatus.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingui.h"
#include "video/videofakes.h"
#include "vlclock/vlmanualclock.h"

namespace {

struct Container : ContainerStub {
    Container() {
        config.InitConfig();
        writer.Init(&sessions);
        writer.SetSessionID(5);
    }
    IConfConfig* GetConfig() override { return &config; }
    IUserManager* GetUserManager() override { return &users; }
    IConfMsgWriter* GetMsgWriter() override { return &writer; }
    RoomInfo* GetCurrentRoomInfo() override { return &room; }
    std::list<RoomInfo>* GetRoomInfoList() override { return &rooms; }
    IVideoRenderManager* GetLocalRenderManager(int) override { return &render; }
    IVideoRenderManager* GetRemoteRenderManager() override { return &render; }
    IMultiAVMP* GetMultiAVMP() override { return &media; }
    void SetInMeeting(bool in) override { inMeeting = in; }
    bool IsInMeeting() override { return inMeeting; }

    CConfConfig config;
    CUserManager users;
    FakeSessionManager sessions;
    CConfMsgProcessor writer;
    RoomInfo room;
    std::list<RoomInfo> rooms;
    FakeRender render;
    FakeMedia media;
    bool inMeeting = false;
};

struct World {
    VLManualClock clock;
    Container container;
    CConfEventSink sink;
    CConfMainAction action;
    CMeetingManager manager;

    World() {
        container.users.SetLocalUserID(1);
        RoomUserInfo local;
        local.UserID = 1;
        local.Right = 3;
        container.users.AddUser(local);
        // The panels read the meeting through these, as in the program.
        AttendeeServices::setContainer(&container);
        AttendeeServices::setMeetingSignals(&manager);
        manager.SetContainer(&container);
        manager.initMeeting();
        // Questions and notices are dropped instead of queuing boxes.
        if (MeetingUI* ui = manager.getMeetingUi()) ui->setBoxSinks([](MessageBoxInfo) {}, [](MessageBoxInfo) {});
        action.SetContainer(&container);
        action.SetConfEventSink(&sink);
        action.SetNotify(&manager);
    }
};

World* g_world = nullptr;

void RunEventLoop() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    g_world->clock.advance(1000);
    QCoreApplication::sendPostedEvents();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Its own arguments: Qt takes out those it knows, and the fuzzer's
    // must stay as they are. Lives to the end of the process.
    static int qtArgc = 1;
    static char name[] = "fuzz_meeting";
    static char* qtArgv[] = {name, nullptr};
    static QApplication* app = new QApplication(qtArgc, qtArgv);
    (void)app;
    VlMeetingStatus::createInstance();
    g_world = new World;
    RunEventLoop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_world->container.writer.ProcessMsg(data, static_cast<DWORD>(size), &g_world->action);
    RunEventLoop();
    g_world->container.sessions.sent.clear();
    g_world->container.render.calls.clear();
    g_world->container.media.calls.clear();
    return 0;
}
