// The network thread against the local whiteboard server on loopback, through
// the real session plug-in: log-in checks, participants kept in step without
// echoes, the late joiner's chunked document, and the server ending a
// session.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <memory>

#include "../support/posttoui.h"
#include "clientsocket.h"
#include "conferencepeerconfig.h"
#include "nexel32/host.h"
#include "support/eventwait.h"
#include "velmora_test_paths.h"
#include "wbfakes.h"
#include "whiteboardpeer.h"
#include "wsessionmanager.h"

namespace {

// Runs whole participants against a local server: each has its own session manager, network thread
// and recording model, and the server holds the room's document. Work crosses threads and a
// socket, so the tests wait for a state or a recorded call before they check anything. State
// changes come back through a callback that files them by user id. Participants are taken down
// before the server, and the server before the host they share.
constexpr DWORD kRoom = 5001;

// State changes heard through the notify record, by participant.
std::map<DWORD, std::vector<int>> g_statesByUser;

// The callback is a plain function, so it cannot know its participant. The user id given to
// MakeCallbackNotify comes back as the last argument, and wParam carries the new state.
HRESULT HearStateByUser(const void*, DWORD, WPARAM wParam, LPARAM, DWORD, DWORD userData) {
    g_statesByUser[userData].push_back(static_cast<int>(wParam));
    return S_OK;
}

// One participant: its own session component and network thread, and a
// recording model.
struct Participant {
    Participant(IUnknown* host, DWORD userId) : user(userId) {
        HRESULT hr = E_FAIL;
        object = CWSessionManager::Create(nullptr, host, &hr);
        // This reference keeps the component alive and is paired with the release in the
        // destructor.
        object->NonDelegatingAddRef();
        // The two interfaces are only related through the concrete class, so the cast goes down to
        // CWSessionManager and up again.
        sm = static_cast<ISessionManager2*>(static_cast<CWSessionManager*>(object));
        sm->Start(0);
        socket = std::make_unique<ClientSocket>();
        socket->Bind(sm, host, nullptr, MakeCallbackNotify(&HearStateByUser, 1128, userId), &testsupport::PostToUi);
        socket->SetResponse(&model);
    }
    ~Participant() {
        // The socket works on the session manager, so it has to go before the manager is stopped
        // and released.
        socket.reset();
        sm->Stop();
        object->NonDelegatingRelease();
    }
    bool Connect(const conferencepeer::ConferencePeerConfig& config, const std::string& addr, DWORD checkCode) {
        return socket->Connect(config.WhiteboardGuid(kRoom), user, checkCode, config.whiteboard.appId, addr.c_str());
    }
    bool WaitState(int state) {
        return testsupport::WaitUntil([&] { return socket->GetState() == state; });
    }

    DWORD user;
    FRAMEWORKSDK::INonDelegatingUnknown* object = nullptr;
    ISessionManager2* sm = nullptr;
    RecordingModel model;
    std::unique_ptr<ClientSocket> socket;
};

class Loopback : public ::testing::Test {
protected:
    void SetUp() override {
        g_statesByUser.clear();
        std::string error;
        ASSERT_TRUE(config.Load(testpaths::DemoConfig(), &error)) << error;
        nexel32::HostOptions options;
        ASSERT_TRUE(SUCCEEDED(nexel32::CreateComponentFactory(options, &host)));
        peer = std::make_unique<whiteboardpeer::WhiteboardPeer>(host, config);
        ASSERT_TRUE(peer->Start(whiteboardpeer::Options{}));
    }
    // gtest calls this even when an assertion in SetUp failed, so the host may still be null.
    void TearDown() override {
        people.clear();
        peer.reset();
        if (host) host->Release();
    }
    // The reference stays good when more people join, because the vector moves only the pointers.
    Participant& Join(DWORD userId, bool rightCode = true) {
        people.push_back(std::make_unique<Participant>(host, userId));
        Participant& p = *people.back();
        // A wrong code is the right one with its lowest bit flipped, so nothing else about the
        // login differs.
        const DWORD code = config.WhiteboardCheckCode(kRoom, userId) ^ (rightCode ? 0u : 1u);
        // True only means that the attempt has begun. A wrong code gets this far too, and the
        // outcome shows later in the state.
        EXPECT_TRUE(p.Connect(config, peer->AddrLink(), code));
        return p;
    }

    conferencepeer::ConferencePeerConfig config;
    IComponentFactory* host = nullptr;
    std::unique_ptr<whiteboardpeer::WhiteboardPeer> peer;
    std::vector<std::unique_ptr<Participant>> people;
};

wbxml::ObjRecord Stroke(int id, int points) {
    wbxml::ObjRecord o;
    o.id = id;
    o.lineWidth = 3;
    o.colorBgr = 0x0000FF;
    // The points run (0,0), (7,13), (14,26) and wrap at 800 and 1024, so they stay within the size
    // that Board gives.
    for (int i = 0; i < points; ++i) o.points.push_back({i * 7 % 800, i * 13 % 1024});
    return o;
}

wbxml::BoardRecord Board(int id) {
    wbxml::BoardRecord b;
    b.id = id;
    b.nameUtf8 = "Board";
    b.width = 800;
    b.height = 1024;
    b.pages.resize(1);
    return b;
}

}  // namespace

TEST_F(Loopback, ChangesReachTheOthersNeverTheirSender) {
    Participant& a = Join(1001);
    Participant& b = Join(1002);
    ASSERT_TRUE(a.WaitState(ClientSocket::kStateLoggedIn));
    ASSERT_TRUE(b.WaitState(ClientSocket::kStateLoggedIn));
    // Both have been sent their (empty) document: what follows comes after it.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return peer->ChunksSent().size() == 2; }));
    // Anything the initial documents caused is dropped, so the lists below hold only the changes
    // made from here on.
    a.model.calls.clear();
    b.model.calls.clear();
    // 0x03E90001 is 65601537 in decimal, the form in which the recorded lines show it.
    ASSERT_TRUE(a.socket->SendNewBoard(Board(0x03E90001)));
    ASSERT_TRUE(a.socket->SendAddObject(0x03E90001, 0, Stroke(0x03E90002, 3)));
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return !b.model.calls.empty() && b.model.calls.back().rfind("AddObject", 0) == 0; }));
    EXPECT_EQ(b.model.calls[0], "Open 65601537 1 Board");
    EXPECT_EQ(b.model.calls.back(), "AddObject 65601537 0 65601538 0 0 3 FF0000FF (0,0) (7,13) (14,26)");
    b.socket->DeleteObject(0x03E90001, 0, 0x03E90002);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !a.model.calls.empty(); }));
    // The whole list is compared, so an echo of the board or stroke that a sent itself would show
    // up here.
    EXPECT_EQ(a.model.calls, std::vector<std::string>{"DeleteObject 65601537 0 65601538"});
    EXPECT_EQ(peer->Document(kRoom).find("Obj"), std::string::npos);
}

TEST_F(Loopback, ALateJoinerGetsTheDocumentInChunks) {
    Participant& a = Join(1001);
    ASSERT_TRUE(a.WaitState(ClientSocket::kStateLoggedIn));
    ASSERT_TRUE(a.socket->SendNewBoard(Board(7)));
    // Four strokes of about 20 KB each: a document above 80,000 bytes.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(a.socket->SendAddObject(7, 0, Stroke(100 + i, 700)));
    // The strokes are sent in order over one session, so once 103, the last, is in the document
    // the others are too.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return peer->Document(kRoom).find("ID=\"103\"") != std::string::npos; }));
    const size_t total = peer->Document(kRoom).size();
    ASSERT_GT(total, 80000u);
    const size_t before = peer->ChunksSent().size();  // the first joiner's (empty) document
    Participant& late = Join(1002);
    ASSERT_TRUE(late.WaitState(ClientSocket::kStateLoggedIn));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return late.model.calls.size() >= 4 + 4; }));
    const std::vector<size_t> all = peer->ChunksSent();
    const std::vector<size_t> chunks(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // Division rounded up: 80,001 bytes would give 3 chunks. As the total is above 80,000, the
    // first two checked below are full.
    ASSERT_EQ(chunks.size(), (total + 39999) / 40000);
    EXPECT_EQ(chunks[0], 40000u);
    EXPECT_EQ(chunks[1], 40000u);
    size_t adds = 0;
    // Searching backwards from position 0 is a test for the start of the line. The prefix covers
    // objects 100 to 103 on page 0 of board 7.
    for (const std::string& c : late.model.calls) adds += c.rfind("AddObject 7 0 10", 0) == 0;
    EXPECT_EQ(adds, 4u);
    EXPECT_EQ(late.model.calls.back(), "Select 7");
}

TEST_F(Loopback, AWrongCheckCodeIsRefused) {
    Participant& p = Join(1001, false);
    ASSERT_TRUE(p.WaitState(ClientSocket::kStateRefused));
    EXPECT_EQ(g_statesByUser[1001], std::vector<int>{ClientSocket::kStateRefused});
    EXPECT_TRUE(peer->LoggedIn(kRoom).empty());
}

TEST_F(Loopback, AByeEndsTheWhiteboardSession) {
    Participant& p = Join(1001);
    ASSERT_TRUE(p.WaitState(ClientSocket::kStateLoggedIn));
    // The server must have the user on its own list before it can address a Bye to them, and the
    // client's state alone does not show that.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return peer->LoggedIn(kRoom).size() == 1; }));
    ASSERT_TRUE(peer->SendBye(kRoom, 1001));
    ASSERT_TRUE(p.WaitState(ClientSocket::kStateLost));
    // The codec tests show that a Bye leaves the processor's own flag set, so this checks what the
    // socket reports after the loss.
    EXPECT_EQ(p.socket->IsLoggedIn(), 0);
}

TEST_F(Loopback, AnEndedSessionIsLostAndItsReconnectRefused) {
    Participant& p = Join(1001);
    ASSERT_TRUE(p.WaitState(ClientSocket::kStateLoggedIn));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return peer->LoggedIn(kRoom).size() == 1; }));
    ASSERT_TRUE(peer->EndSession(kRoom, 1001));
    ASSERT_TRUE(p.WaitState(ClientSocket::kStateLost));
    // Lost is the only entry, so the earlier login was not reported through the notify record.
    // This has to come before the second Join, which files its refusal under the same user.
    EXPECT_EQ(g_statesByUser[1001], std::vector<int>{ClientSocket::kStateLost});
    // The check code is correct this time. The refusal comes from the ended session.
    Participant& again = Join(1001);
    ASSERT_TRUE(again.WaitState(ClientSocket::kStateRefused));
    // Another user of the room still gets in.
    Participant& other = Join(1002);
    EXPECT_TRUE(other.WaitState(ClientSocket::kStateLoggedIn));
}
