// One engine instance as the main program holds it - configuration, event
// sink and container made through the host, with the real Kvlink32 and the
// media stand-ins - plus a start-up action and a notification that records
// what it hears. Several instances may share one host in a process: each has
// its own session manager, sink window and container. UI thread only.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../support/eventwait.h"
#include "../support/posttoui.h"
#include "actions/confdatacontainer.h"
#include "actions/startuproomaction.h"
#include "conference/confeventsink.h"
#include "conferencepeer.h"
#include "config/confconfig.h"
#include "nexel32/host.h"
#include "velmora_test_paths.h"

namespace joinengine {

using testsupport::PostToUi;

// Runs the event loop until pred holds or ms pass.
inline bool WaitUntil(const std::function<bool()>& pred, int ms = 5000) {
    return testsupport::WaitUntil(pred, ms * testsupport::kWaitScale);
}

// A host that finds Kvlink32 and the media stand-ins in the program folder.
inline IComponentFactory* MakePluginHost(const std::string& binDir) {
    nexel32::HostOptions options;
    options.pluginFolders = {binDir};
    IComponentFactory* host = nullptr;
    if (FAILED(nexel32::CreateComponentFactory(options, &host))) return nullptr;
    return host;
}

class StartupRecorder : public IStartupRoomNotify {
public:
    std::vector<std::string> calls;
    std::vector<std::chrono::steady_clock::time_point> times;  // when each call came
    std::deque<std::string> answers;                           // passwords given at the prompts, in order; then cancel
    int prompts = 0;

    void Note(std::string call) {
        calls.push_back(std::move(call));
        times.push_back(std::chrono::steady_clock::now());
    }
    void OnActionResult(int result, int kind) override {
        Note("Result " + std::to_string(result) + " " + std::to_string(kind));
    }
    void OnUserCancel() override { Note("UserCancel"); }
    void OnSessionClosed() override { Note("SessionClosed"); }
    void OnSessionCreateFailed() override { Note("CreateFailed"); }
    void OnState(int state) override { Note("State " + std::to_string(state)); }
    bool later = false;  // every prompt is answered later (AnswerRoomPassword)
    void OnMediaUnavailable(int result) override { Note("MediaUnavailable " + std::to_string(result)); }
    int OnRequestRoomPassword(std::string& password) override {
        ++prompts;
        if (later) return kPasswordLater;
        if (answers.empty()) return 0;
        password = answers.front();
        answers.pop_front();
        return 1;
    }

    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call ? 1 : 0;
        return n;
    }
    // When `call` first came; the epoch when it did not.
    std::chrono::steady_clock::time_point TimeOf(const std::string& call) const {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call) return times[i];
        return {};
    }
    // The start-up's last word: a result, a cancel or a session report.
    std::string Ending() const {
        for (const std::string& c : calls)
            if (c.rfind("Result", 0) == 0 || c == "UserCancel" || c == "SessionClosed" || c == "CreateFailed") return c;
        return std::string();
    }
};

// The start-up action with test hooks: a barrier (the reply to a chair-right
// request shows that everything before it was handled) and a switch that
// takes the login session's creation for its reconnection, so the road of a
// reconnected login session (30000 first) runs against the server.
class TestStartupAction : public CStartupRoomAction {
public:
    int barriers = 0;
    bool loginCreatedIsReconnect = false;

    void OnReqChairRightRet(BYTE, int) override { ++barriers; }
    void OnSessionCreated(WORD id) override {
        if (loginCreatedIsReconnect && m_pContainer && id == m_pContainer->GetLoginSessionID())
            return OnSessionReconnected(id);
        CStartupRoomAction::OnSessionCreated(id);
    }
};

class JoinEngine {
public:
    CConfConfig config;
    CConfEventSink sink;
    CConfDataContainer container;
    StartupRecorder notify;
    std::unique_ptr<TestStartupAction> action;

    JoinEngine() = default;
    JoinEngine(const JoinEngine&) = delete;
    JoinEngine& operator=(const JoinEngine&) = delete;
    ~JoinEngine() {
        if (action) action->Done();
        sink.SetEventCallback(nullptr);
        container.Release();
        sink.DestroyNotifyWnd();
    }

    // A guest named `name` that joins through the front server at `link`.
    bool Init(IComponentFactory* host, const std::string& link, const std::u16string& name) {
        config.InitConfig();
        OldClientConfig client;
        config.ReadClientConfig(client);
        client.EnableAudio = 1;
        client.EnableVideo = 1;
        client.FrontSrvAppID = 20;
        client.RoomAppID = 11;
        config.WriteClientConfig(client);
        LoginParam login;
        config.ReadLoginParam(login);
        login.ServerAddrLink = link;
        login.LastUserName = name;
        login.UnRegister = 1;
        login.RoomPassword.clear();
        config.WriteLoginParam(login);
        if (sink.CreateNotifyWnd(nullptr, u"VelmoraJoinNotifyWnd") != 1) return false;
        sink.SetContainer(&container);
        return container.Init(host, &sink, &config, nullptr, nullptr, &PostToUi) == 1;
    }

    // A signed-in account with this password instead of a guest.
    void SetAccount(const std::string& password, bool registered = true) {
        LoginParam login;
        config.ReadLoginParam(login);
        login.UnRegister = registered ? 0 : 1;
        login.SavePwd = 1;
        login.UserPwd = password;
        config.WriteLoginParam(login);
    }

    // A fresh start-up of the meeting with this number; Excute's result.
    int StartJoin(int number, const std::function<void(TestStartupAction&)>& setup = {}) {
        if (action) action->Done();
        notify = StartupRecorder();
        action = std::make_unique<TestStartupAction>();
        action->SetContainer(&container);
        action->SetConfEventSink(&sink);
        action->SetNotify(&notify);
        action->SetRunCmdMode(1);
        action->SetLoginFlag(0);
        action->SetLoginParam(false, false, true);
        container.GetCurrentRoomInfo()->LoginRoomNo = number;
        if (setup) setup(*action);
        return action->Excute();
    }
    bool WaitEnded(int ms = 5000) {
        return WaitUntil([&] { return !notify.Ending().empty(); }, ms);
    }
    // Joined: success reported and the room session open.
    bool Join(int number, int ms = 5000) {
        return StartJoin(number) && WaitEnded(ms) && notify.Ending() == "Result 0 4" &&
               container.GetMainSessionID() != 0;
    }
    // Every reply the server sent before it answers a request made now has
    // been handled by the start-up action.
    bool Barrier(int ms = 5000) {
        const WORD main = container.GetMainSessionID();
        if (!action || main == 0) return false;
        const int before = action->barriers;
        container.GetMsgWriter()->SetSessionID(main);
        container.GetMsgWriter()->WriteReqChairRight(0, u"");
        return WaitUntil([&] { return action->barriers > before; }, ms);
    }
    // Nothing of a start-up is left: no session, no participant, no media.
    bool NothingLeft() {
        return container.GetLoginSessionID() == 0 && container.GetMainSessionID() == 0 &&
               container.GetUserManager()->GetUserCount() == 0 && container.GetMultiAVMP() == nullptr;
    }
};

inline int CmdId(const TiXmlElement& e) {
    int id = 0;
    e.QueryIntAttribute("id", &id);
    return id;
}

// A test against the local conference server through the real host; a fault
// set by the test may change a reply or drop it (false).
class PeerTest : public ::testing::Test {
protected:
    // The host and the server for this configuration; fails the test when
    // either cannot start.
    void StartPeer(const char* peerConfig) {
        m_host = MakePluginHost(testpaths::BinDir());
        ASSERT_NE(nullptr, m_host);
        conferencepeer::ConferencePeerConfig config;
        std::string error;
        ASSERT_TRUE(config.Parse(peerConfig, &error)) << error;
        m_peer = std::make_unique<conferencepeer::ConferencePeer>(m_host, config);
        conferencepeer::Options options;
        options.replyFilter = [this](TiXmlElement& reply) {
            std::lock_guard<std::mutex> lk(m_faultMu);
            return m_fault ? m_fault(reply) : true;
        };
        ASSERT_TRUE(m_peer->Start(options));
    }
    // Server first, then the host; the engines must be gone already.
    void StopPeer() {
        m_peer.reset();
        if (m_host) m_host->Release();
    }
    void SetFault(std::function<bool(TiXmlElement&)> fault) {
        std::lock_guard<std::mutex> lk(m_faultMu);
        m_fault = std::move(fault);
    }

    IComponentFactory* m_host = nullptr;
    std::unique_ptr<conferencepeer::ConferencePeer> m_peer;
    std::mutex m_faultMu;
    std::function<bool(TiXmlElement&)> m_fault;
};

}  // namespace joinengine
