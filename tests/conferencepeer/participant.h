// A scripted conference client made of the real parts: a session manager of
// its own that connects to the local conference server, the core's message
// processor as writer and reader, and a callback that records every call.
#pragma once

#include <string>
#include <vector>

#include "conference/confmsgprocessor.h"
#include "conference/recordingcallback.h"
#include "config/configrecords.h"
#include "kvlink/sessionclient.h"

class Participant {
public:
    explicit Participant(IUnknown* host) : m_client(host, nullptr) {}
    ~Participant() { m_processor.Release(); }

    // Opens a session to `link` for application `app`; true once created.
    bool Connect(const std::string& link, WORD app) {
        m_id = m_client.Connect(link, 0, app);
        if (!m_id || !m_client.WaitEvent(m_id, SESSION_EVENT_CREATED)) return false;
        m_processor.Init(m_client.sm);
        m_processor.SetSessionID(m_id);
        return true;
    }
    WORD Id() const { return m_id; }
    CConfMsgProcessor& Writer() { return m_processor; }
    SessionClient& Client() { return m_client; }

    // Reads what arrived until `n` calls are recorded (real time, bounded).
    bool WaitCalls(size_t n, DWORD ms = 5000) {
        return m_client.WaitUntil(
            m_id,
            [&] {
                ReadNew();
                return m_callback.calls.size() >= n;
            },
            ms);
    }
    // Everything recorded so far, then forgotten.
    std::vector<std::string> Take() {
        ReadNew();
        std::vector<std::string> calls;
        calls.swap(m_callback.calls);
        return calls;
    }
    // The oldest recorded call, then forgotten; the others stay.
    std::string TakeOne() {
        ReadNew();
        if (m_callback.calls.empty()) return std::string();
        std::string first = m_callback.calls.front();
        m_callback.calls.erase(m_callback.calls.begin());
        return first;
    }
    // Everything the server sent before it answers a request made now (its
    // answers to one session keep their order); the answer is dropped.
    std::vector<std::string> Sync() {
        const size_t before = m_callback.calls.size();
        m_processor.WriteReqChairRight(0, u"");
        std::vector<std::string> calls;
        if (!m_client.WaitUntil(m_id, [&] {
                ReadNew();
                return m_callback.calls.size() > before && m_callback.calls.back().rfind("OnReqChairRightRet(", 0) == 0;
            }))
            return calls;
        calls = Take();
        calls.pop_back();
        return calls;
    }
    bool Closed() {
        m_client.Drain(m_id);
        return m_client.Count(m_id, SESSION_EVENT_CLOSED) > 0;
    }

    // Front-server login and room grant in one (30014), then the room login
    // (6501) on the same session with what the grant said.
    RoomInfo Grant(const std::string& name, const std::string& password, bool guest, int number) {
        OldClientConfig config;
        config.RoomAppID = 11;
        LoginParam login;
        login.LastUserName = std::u16string(name.begin(), name.end());
        login.UserPwd = password;
        login.UnRegister = guest ? 1 : 0;
        m_granted = RoomInfo();
        m_processor.WriteFrontRoomLoginReq2(number, config, login);
        m_client.WaitUntil(m_id, [&] {
            ReadNew();
            return m_granted.TopNode != 0;
        });
        return m_granted;
    }
    void EnterRoom(const RoomInfo& room, const std::string& roomPassword) {
        ClientCapability capability;
        m_processor.WriteLoginReq(CLIENTTYPE(0), TERMINALTYPE(1), room.RoomSrvNodeID.c_str(), room.RoomID,
                                  room.RoomUserID, u"name", 1, room.Token.c_str(), room.VerifyMode, roomPassword,
                                  capability, 0, "product", "1.0", "", 0, false, false, false);
    }

private:
    struct Callback : RecordingCallback {
        RoomInfo* granted = nullptr;
        void OnFrontRoomLoginRep(int r, RoomInfo& room) override {
            RecordingCallback::OnFrontRoomLoginRep(r, room);
            *granted = room;
            if (r != 0) granted->TopNode = 2;  // answered, with a refusal
        }
    };
    static Callback MakeCallback(RoomInfo* granted) {
        Callback c;
        c.granted = granted;
        return c;
    }
    void ReadNew() {
        const std::vector<std::string> data = m_client.Data(m_id);
        for (; m_read < data.size(); ++m_read)
            m_processor.ProcessMsg(reinterpret_cast<const BYTE*>(data[m_read].data()),
                                   static_cast<DWORD>(data[m_read].size()), &m_callback);
    }

    SessionClient m_client;
    CConfMsgProcessor m_processor;
    RoomInfo m_granted;
    Callback m_callback = MakeCallback(&m_granted);
    WORD m_id = 0;
    size_t m_read = 0;
};
