// The local conference server with a room of 301 scripted participants (the
// size the protocol benchmark uses): the time the 1st and the 301st take from
// the front-server login to the room's login reply, and how many messages
// per second the server fans out when one of them chats to the room. One
// session manager holds every participant's session.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "conference/confmsgprocessor.h"
#include "conferencepeer.h"
#include "kvlink/sessionclient.h"

namespace {

// Fills one room on a local server, one participant after another, and then measures how fast a
// chat reaches the others. Each join takes two steps: the front login returns the room's data, and
// the room login is built from that data. A single message processor writes for all sessions, so
// SetSessionID must select the sender before anything is written. Received messages pile up per
// session in the client, and the code tracks progress by counting them.
constexpr int kParticipants = 301;
constexpr int kChats = 200;

// Keeps the answers to the two login steps for one participant. A room ID other than 0 marks the
// first answer as arrived; entered starts at -1 because 0 is the result that means success.
struct GrantReader : IConfMsgReadCallback {
    RoomInfo room;
    int entered = -1;
    void OnFrontRoomLoginRep(int, RoomInfo& r) override { room = r; }
    void OnEnterRoomRep(int result, std::list<DeptNodeInfo>&, std::list<DeptNodeInfo>&, RoomInfo&, RoomConfig&,
                        RoomUserInfo&, VideoParam&, RoomSrvInfo&) override {
        entered = result;
    }
};

using Clock = std::chrono::steady_clock;

void BM_RoomOf301FansOut(benchmark::State& state) {
    conferencepeer::ConferencePeerConfig config;
    std::string error;
    // The limit of 400 leaves room for all 301 participants. The room number 100 is the one the
    // front login asks for below.
    config.Parse(R"({"rooms": [{"id": 1, "number": 100, "name": "Load", "maxUsers": 400}]})", &error);
    IComponentFactory* host = MakeHost();
    for (auto _ : state) {
        conferencepeer::ConferencePeer peer(host, config);
        if (!peer.Start(conferencepeer::Options())) {
            state.SkipWithError("the server did not start");
            break;
        }
        SessionClient client(host, nullptr);
        CConfMsgProcessor writer;
        writer.Init(client.sm);
        std::vector<WORD> ids;
        // Runs parallel to ids: how many of a session's messages have already been given to the
        // processor.
        std::vector<size_t> read;
        double firstMs = 0;
        double lastMs = 0;
        auto drainAll = [&] {
            for (WORD id : ids) client.Drain(id);
        };
        bool ok = true;
        for (int i = 0; i < kParticipants && ok; ++i) {
            const WORD id = client.Connect(peer.AddrLink(), 0, config.frontAppId);
            ok = id && client.WaitEvent(id, SESSION_EVENT_CREATED);
            if (!ok) break;
            ids.push_back(id);
            read.push_back(0);
            // The clock starts once the session exists, so setting up the connection is not part
            // of the join time.
            const auto start = Clock::now();
            writer.SetSessionID(id);
            OldClientConfig oc;
            LoginParam login;
            login.LastUserName = u"user " + std::u16string(1, char16_t(u'A' + i % 26));
            login.UnRegister = 1;
            writer.WriteFrontRoomLoginReq2(100, oc, login);
            GrantReader reader;
            auto readOwn = [&] {
                drainAll();
                const std::vector<std::string> data = client.Data(id);
                // Hands over only messages not seen before, so polling again does not process an
                // earlier reply twice.
                for (; read.back() < data.size(); ++read.back())
                    writer.ProcessMsg(reinterpret_cast<const BYTE*>(data[read.back()].data()),
                                      static_cast<DWORD>(data[read.back()].size()), &reader);
            };
            ok = client.WaitUntil(id, [&] {
                readOwn();
                return reader.room.RoomID != 0;
            });
            if (!ok) break;
            ClientCapability capability;
            // Needs the node, room ID, user ID and token from the front reply, which is why the
            // wait above must succeed first.
            writer.WriteLoginReq(CLIENTTYPE(0), TERMINALTYPE(1), reader.room.RoomSrvNodeID.c_str(), reader.room.RoomID,
                                 reader.room.RoomUserID, u"user", 0, reader.room.Token.c_str(), 1, "", capability, 0,
                                 "", "", "", 0, false, false, false);
            ok = client.WaitUntil(id, [&] {
                readOwn();
                return reader.entered == 0;
            });
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (i == 0) firstMs = ms;
            if (i == kParticipants - 1) lastMs = ms;
        }
        if (!ok) {
            state.SkipWithError("a participant could not join");
            break;
        }
        // Everything so far is read; count the chats that come now.
        drainAll();
        // Join traffic is already in the sessions' data, so it is counted here and subtracted
        // later.
        size_t before = 0;
        for (WORD id : ids) before += client.Data(id).size();
        const auto start = Clock::now();
        writer.SetSessionID(ids.front());
        LOGFONTW font = {};
        for (int i = 0; i < kChats; ++i) writer.WriteChatMsg(0, 0, 0, u"load test message", font, 12);
        // Each chat should reach everyone but its sender: 200 * 300 = 60000 messages on top of
        // those counted before.
        const size_t expected = before + static_cast<size_t>(kChats) * (kParticipants - 1);
        size_t got = before;
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (got < expected && Clock::now() < deadline) {
            writer.FlushPending(ids.front());
            drainAll();
            // Recounted from zero on each pass, because Data holds everything received so far and
            // not just what is new.
            got = 0;
            for (WORD id : ids) got += client.Data(id).size();
        }
        // Includes the time spent writing the chats, as the clock started before the first one.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (got < expected) state.SkipWithError("the fan-out fell behind");
        state.counters["join_1st_ms"] = firstMs;
        state.counters["join_301st_ms"] = lastMs;
        state.counters["fanout_msgs_per_s"] = static_cast<double>(got - before) / seconds;
        writer.Release();
    }
    // Comes after the loop, when the server and the client that were given the host have been
    // destroyed.
    host->Release();
}
// A single iteration, since one pass already fills the whole room and the counters are assigned,
// not summed.
BENCHMARK(BM_RoomOf301FansOut)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
