// The client as the program runs it in a meeting: an engine made through the
// real host, the in-meeting action and the controller as that action's
// notification, owned by the meeting process that answers the hub's
// reconnect signals. UI thread.
#pragma once

#include "actions/confmainaction.h"
#include "actions_join/joinengine.h"
#include "entry/meetingprocess.h"
#include "meeting/cmeetingmanager.h"

namespace meetingtest {

// The local server's meeting for the end-to-end tests: alice hosts room 5001.
inline const char kConfig[] = R"({
  "accounts": [ { "id": 1001, "name": "alice", "password": "alice-pw", "displayName": "Alice" } ],
  "rooms": [ { "id": 5001, "number": 123456789, "name": "Weekly", "hosts": [ "alice" ] } ]
})";
inline const int kNumber = 123456789;

struct Client {
    joinengine::JoinEngine engine;
    CConfMainAction main;
    MeetingProcess process;
    CMeetingManager& manager = *process.getMeetingManager();
    bool started = false;

    ~Client() {
        if (!started) return;
        manager.releaseMeeting();
        if (engine.container.GetMainSessionID()) main.Cancel();
        main.Done();
    }
    bool Enter(int number) {
        if (!engine.Join(number)) return false;
        return Started();
    }
    // The in-meeting part, once the start-up has reported success.
    bool Started() {
        manager.SetContainer(&engine.container);
        manager.initMeeting();
        main.SetContainer(&engine.container);
        main.SetConfEventSink(&engine.sink);
        main.SetNotify(manager.mainNotify());
        if (!main.Excute()) return false;
        manager.setConfMainAction(&main);
        started = true;
        engine.action->Done();
        return true;
    }
};

}  // namespace meetingtest
