// Room messages (66xx) from the server, read by the message processor into
// the in-meeting action, whose notifications reach the meeting controller
// with its window. Each input is one received frame; the participants it
// creates stay for the next input, as in a long meeting.
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "actions/confmainaction.h"
#include "conference/confeventsink.h"
#include "conference/confmsgprocessor.h"
#include "conference/containerstub.h"
#include "conference/fakesessionmanager.h"
#include "conference/usermanager.h"
#include "config/confconfig.h"
#include "home/vlmeetingstatus.h"
#include "meeting/cmeetingmanager.h"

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
    void SetInMeeting(bool in) override { inMeeting = in; }
    bool IsInMeeting() override { return inMeeting; }

    CConfConfig config;
    CUserManager users;
    FakeSessionManager sessions;
    CConfMsgProcessor writer;
    RoomInfo room;
    std::list<RoomInfo> rooms;
    bool inMeeting = false;
};

struct World {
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
        manager.SetContainer(&container);
        manager.initMeeting();
        action.SetContainer(&container);
        action.SetConfEventSink(&sink);
        action.SetNotify(&manager);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_meeting";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    static World* world = [] {
        VlMeetingStatus::createInstance();
        return new World;
    }();
    (void)app;
    world->container.writer.ProcessMsg(data, static_cast<DWORD>(size), &world->action);
    QCoreApplication::sendPostedEvents();
    world->container.sessions.sent.clear();
    return 0;
}
