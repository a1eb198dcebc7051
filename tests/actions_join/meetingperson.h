// One participant of a meeting in a test: an engine made through the real
// host, its in-meeting action and what that action reports. UI thread.
#pragma once

#include <string>

#include "actions/confmainaction.h"
#include "joinengine.h"
#include "mainrecorder.h"

namespace joinengine {

// One participant: an engine, its in-meeting action and what that reports.
struct Person {
    JoinEngine engine;
    CConfMainAction main;
    MainRecorder heard;
    DWORD id = 0;
    bool started = false;

    ~Person() {
        if (!started) return;
        if (engine.container.GetMainSessionID()) main.Cancel();
        main.Done();
    }
    // Joins by number; on success the in-meeting action takes over.
    bool Enter(int number) {
        if (!engine.Join(number)) return false;
        return Started();
    }
    // The in-meeting action takes over from a start-up that succeeded.
    bool Started() {
        main.SetContainer(&engine.container);
        main.SetConfEventSink(&engine.sink);
        main.SetNotify(&heard);
        if (!main.Excute()) return false;
        started = true;
        engine.action->Done();  // keeps the in-meeting action's registration
        id = engine.container.GetCurrentRoomInfo()->RoomUserID;
        return true;
    }
    void Leave() {
        main.Cancel();
        main.Done();
        started = false;
    }
    void Say(const std::u16string& text) {
        LOGFONTW font = {};
        IConfMsgWriter* writer = engine.container.GetMsgWriter();
        writer->SetSessionID(engine.container.GetMainSessionID());
        writer->WriteChatMsg(id, 0, 0x00FF00, text.c_str(), font, 10);
    }
};

}  // namespace joinengine
