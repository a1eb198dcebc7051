// The client as the program runs it in a meeting: an engine made through the
// real host, the in-meeting action and the controller as that action's
// notification, owned by the meeting process that answers the hub's
// reconnect signals. UI thread.
#pragma once

#include <functional>

#include "actions/confmainaction.h"
#include "actions_join/joinengine.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingprocess.h"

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

// The host is given the data right once its client is ready, and its meeting
// window answers it with layout writes of its own. Made before the host
// enters, this watch sees the controller tell of the right (the meeting
// window's slot runs within the same signal); `Settle` then sends a
// chair-right request (6511) as a barrier: the server takes a session's
// messages in order, so once `barrierSeen` holds (the test's observer saw the
// 6511), that answer is behind it and what the test counts from there is its
// own doing.
inline constexpr int kBarrierCmd = 6511;
class DataRightWatch {
public:
    explicit DataRightWatch(Client& client) : m_client(client) {
        QObject::connect(&client.manager, &CMeetingManager::userDataState, &m_context, [this](DWORD id, BYTE state) {
            if (state == 2 && id == m_client.engine.container.GetUserManager()->GetLocalUserID()) m_given = true;
        });
    }
    bool Settle(const std::function<bool()>& barrierSeen) {
        if (!joinengine::WaitUntil([this] { return m_given; })) return false;
        m_client.engine.container.GetMsgWriter()->WriteReqChairRight(0, u"");
        return joinengine::WaitUntil(barrierSeen);
    }

private:
    Client& m_client;
    QObject m_context;
    bool m_given = false;
};

}  // namespace meetingtest
