// The file manager's life against the local file-list server: login states
// walked by session events and answers, list requests and their answers, and
// the refusals of the interface.
#include <gtest/gtest.h>

#include "componentharness.h"

namespace {

using namespace kvdoctest;

const GUID kA = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const GUID kWbRoot = {0x5A1E0001, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50, 0x01}};

using FileManagerTest = Bench;

TEST_F(FileManagerTest, InitCreatesTheTransferComponentOrSaysWhyNot) {
    EXPECT_EQ(E_POINTER, fm->Init(nullptr, nullptr, 0, 0));
    m_host.createResult = REGDB_E_CLASSNOTREG;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, InitManager());
    m_host.createResult = S_OK;
    EXPECT_EQ(S_OK, InitManager());
    EXPECT_TRUE(m_host.reelplay.inited);
}

TEST_F(FileManagerTest, LoginRefusalsStartNothing) {
    EXPECT_EQ(E_UNEXPECTED, LoginAs("gina", 0));
    ASSERT_EQ(S_OK, InitManager());
    EXPECT_EQ(E_POINTER, fm->Login(32, Addr().c_str(), "1", 5001, 0, "n", nullptr, nullptr, nullptr, &sink));
    EXPECT_EQ(E_POINTER, fm->Login(32, nullptr, "1", 5001, 0, "n", u"g", nullptr, nullptr, &sink));
    EXPECT_EQ(0u, fm->GetThreadID());
    EXPECT_EQ(E_FAIL, fm->GetFileList());
    EXPECT_EQ(0u, fm->SendFile(&kA, u"/tmp", nullptr, nullptr));
}

// The login's states as the server's answers and the session drive them.
TEST_F(FileManagerTest, LoginAnswersAndSessionEventsReachTheSink) {
    ASSERT_EQ(S_OK, InitManager());
    // Logged in: the room's first list follows (the whiteboard root).
    ASSERT_EQ(S_OK, LoginAs("alice", 1, "alice-demo"));
    ASSERT_TRUE(LoggedIn()) << sink.LastLogin();
    EXPECT_EQ("Login 1001 1 1 0", sink.LastLogin());
    EXPECT_EQ(1, fm->IsSaveFileEnabled());
    ASSERT_TRUE(Until([&] { return sink.Count("AddFile") == 1; }));
    {
        std::lock_guard<std::mutex> lk(sink.mu);
        EXPECT_EQ(kWbRoot, sink.added[0].Guid);
        EXPECT_EQ(4, sink.added[0].FileType);
    }
    // Closed by the server: result 3 with what the last answer said.
    m_peer->CloseRoomSessions(5001);
    ASSERT_TRUE(Until([&] { return sink.LastLogin() == "Login 1001 1 1 3"; })) << sink.LastLogin();
    EXPECT_EQ(0, fm->SessionId());
    EXPECT_EQ(E_FAIL, fm->GetFileList());

    // A refused login: the answer's values and the mapped code; the session
    // goes and the earlier EnableSaveFile stays.
    fm->Logout();
    ASSERT_EQ(S_OK, LoginAs("alice", 1, "wrong"));
    ASSERT_TRUE(Until([&] { return sink.LastLogin() == "Login 0 1 0 13"; })) << sink.LastLogin();
    EXPECT_EQ(0, fm->SessionId());
    EXPECT_EQ(1, fm->IsSaveFileEnabled());
    EXPECT_EQ(E_FAIL, fm->GetFileList());

    // A server that never answers: result 2 after the time-out, not before.
    fm->Logout();
    filepeer::Script silent;
    silent.silent = {8700};
    m_peer->SetScript(silent);
    ASSERT_EQ(S_OK, LoginAs("gina", 0));
    ASSERT_TRUE(Until([&] { return m_peer->Received(8700) == 3; }));
    AdvanceAndLook(kDefaultFileServerTimeoutMs - 1);
    ASSERT_TRUE(Until([&] { return fm->TaskCount() == 0; }));
    EXPECT_NE(0, fm->SessionId());
    AdvanceAndLook(1);
    ASSERT_TRUE(Until([&] { return sink.LastLogin() == "Login 1001 1 1 2"; })) << sink.LastLogin();
    EXPECT_EQ(0, fm->SessionId());
}

TEST_F(FileManagerTest, SessionThatCannotBeMadeIsResultTwo) {
    ASSERT_EQ(S_OK, InitManager());
    // A port nobody listens on.
    const std::string nowhere = "TCP:127.0.0.1:1";
    ASSERT_EQ(S_OK, fm->Login(32, nowhere.c_str(), "1", 5001, 0, "n", u"g", nullptr, nullptr, &sink));
    ASSERT_TRUE(Until([&] { return sink.Count("Login") == 1; }));
    EXPECT_EQ("Login 0 0 0 2", sink.LastLogin());
    EXPECT_EQ(0, fm->SessionId());
}

// Passwords of an earlier login never go out with a later one: after a
// logout, and after a login whose session could not be made, without one.
TEST_F(FileManagerTest, NullPasswordsAreSentEmptyNotReused) {
    ASSERT_EQ(S_OK, InitManager());
    ASSERT_EQ(S_OK,
              fm->Login(32, "TCP:127.0.0.1:1", "1", 5001, 1, "node-1", u"alice", "alice-demo", "room-secret", &sink));
    ASSERT_TRUE(Until([&] { return sink.Count("Login") == 1; }));
    ASSERT_EQ(S_OK, LoginAs("alice", 1, nullptr, nullptr));
    ASSERT_TRUE(Until([&] { return m_peer->Received(8700) == 1; }));
    const std::string afterFailure = m_peer->Texts(8700)[0];
    EXPECT_EQ(std::string::npos, afterFailure.find("alice-demo")) << afterFailure;
    EXPECT_EQ(std::string::npos, afterFailure.find("room-secret")) << afterFailure;
    fm->Logout();

    ASSERT_EQ(S_OK, LoginAs("alice", 1, "alice-demo", "room-secret"));
    ASSERT_TRUE(Until([&] { return m_peer->Received(8700) == 2; }));
    fm->Logout();
    ASSERT_EQ(S_OK, LoginAs("alice", 1, nullptr, nullptr));
    ASSERT_TRUE(Until([&] { return m_peer->Received(8700) == 3; }));
    const std::string second = m_peer->Texts(8700)[2];
    EXPECT_NE(std::string::npos, second.find("<UserPassword val=\"\" /><RoomPassword val=\"\" />")) << second;
    EXPECT_EQ(std::string::npos, second.find("alice-demo"));
    EXPECT_EQ(std::string::npos, second.find("room-secret"));
    EXPECT_NE(std::string::npos, second.find("<LoginServerAddr val=\"127.0.0.1:" + std::to_string(m_peer->Port())))
        << second;
}

TEST_F(FileManagerTest, ListRequestsAndTheirAnswers) {
    ASSERT_EQ(S_OK, InitManager());
    ASSERT_EQ(S_OK, LoginAs("gina", 0));
    ASSERT_TRUE(LoggedIn());
    // A folder named with 100 characters goes out with its first 63.
    const std::u16string longName(100, u'd');
    EXPECT_EQ(0, fm->AddDir(&kA, &kWbRoot, longName.c_str()));
    ASSERT_TRUE(Until([&] { return m_peer->Received(8707) == 1; }));
    EXPECT_NE(std::string::npos,
              m_peer->Texts(8707)[0].find("<FileDisplayName val=\"" + std::string(63, 'd') + "\" />"));
    EXPECT_NE(std::string::npos, m_peer->Texts(8707)[0].find("<ServerAppID val=\"32\" />"));
    // Refused or empty calls.
    EXPECT_EQ(0, fm->AddDir(&kA, &kWbRoot, nullptr));
    EXPECT_EQ(0, fm->DelDir(nullptr));
    EXPECT_EQ(E_POINTER, fm->RenameFile(nullptr, u"x"));
    EXPECT_EQ(E_POINTER, fm->MoveFile(&kA, nullptr));
    EXPECT_EQ(E_POINTER, fm->DelFile(nullptr));
    // Rename and move answers are relayed, the server's result unmapped.
    EXPECT_EQ(0, fm->RenameFile(&kWbRoot, u"Board"));
    ASSERT_TRUE(Until([&] { return sink.Count("Rename") == 1; }));
    EXPECT_EQ(0, fm->MoveFile(&kA, &kA));
    const GUID unknown = {0x99, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    EXPECT_EQ(0, fm->RenameFile(&unknown, u"Gone"));
    ASSERT_TRUE(Until([&] { return sink.Count("Rename") == 2 && sink.Count("Move") == 1; }));
    const auto calls = sink.Calls();
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "Rename Board 0"));
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "Rename Gone 8194"));  // no such entry: 0x2002
    // The list again on request.
    const size_t before = sink.Count("AddFile");
    EXPECT_EQ(0, fm->GetFileList());
    ASSERT_TRUE(Until([&] { return sink.Count("AddDir") == 1 && sink.Count("AddFile") > before; }));
    EXPECT_EQ(0, fm->DelDir(&kA));
    ASSERT_TRUE(Until([&] { return m_peer->Received(8709) == 1; }));
}

TEST_F(FileManagerTest, AfterLogoutTheSinkHearsNothing) {
    ASSERT_EQ(S_OK, InitManager());
    ASSERT_EQ(S_OK, LoginAs("gina", 0));
    ASSERT_TRUE(LoggedIn());
    ASSERT_TRUE(Until([&] { return sink.Count("AddFile") == 1; }));
    // Entries the server sends while the logout is under way.
    m_peer->SendText(5001, filepeer::FilePeer::FilesText(m_peer->RoomList(5001), false, ""));
    EXPECT_EQ(0, fm->Logout());
    const size_t heard = sink.Calls().size();
    EXPECT_TRUE(m_peer->WaitFor([&] { return m_peer->Received(8701) == 1; }, 5000));
    m_peer->SendText(5001, filepeer::FilePeer::FilesText(m_peer->RoomList(5001), false, ""));
    EXPECT_EQ(heard, sink.Calls().size());
    EXPECT_EQ(0u, fm->GetThreadID());
    EXPECT_EQ(E_FAIL, fm->GetFileList());
}

// Bad frames and odd entries from the server: nothing breaks, names stay
// within their fields.
TEST_F(FileManagerTest, HostileServerMessagesAreSurvived) {
    ASSERT_EQ(S_OK, InitManager());
    ASSERT_EQ(S_OK, LoginAs("gina", 0));
    ASSERT_TRUE(LoggedIn());
    ASSERT_TRUE(Until([&] { return sink.Count("AddFile") == 1; }));
    m_peer->SendRaw(5001, {7, 'x', 'y'});
    m_peer->SendRaw(5001, {1, 0x78, 0x9C, 0xFF});
    m_peer->SendRaw(5001, {0, '<', 'c', 'm', 'd'});
    // A bomb: a small frame that inflates far past a frame's size.
    std::vector<uint8_t> bomb = filepeer::FilePeer::Frame("<cmd id=\"8804\">" + std::string(300000, ' ') + "</cmd>");
    m_peer->SendRaw(5001, bomb);
    // A list of just under 64 KiB (the most a frame's text may hold), names
    // with separators and markup; then one just over, which is dropped.
    std::vector<filepeer::Entry> many;
    for (int i = 0; filepeer::FilePeer::FilesText(many, false, "").size() < 65535 - 800; ++i) {
        filepeer::Entry e;
        e.guid = kA;
        e.guid.Data1 = static_cast<uint32_t>(i + 1);
        e.displayName = i % 2 ? "a/b\\c" : "<b>&amp;</b>";
        e.fileName = std::string(63, 'f');
        e.url = std::string(200, 'u');
        many.push_back(e);
    }
    std::vector<filepeer::Entry> tooMany = many;
    tooMany.push_back(many.front());
    tooMany.push_back(many.front());
    const std::string over = filepeer::FilePeer::FilesText(tooMany, false, "");
    ASSERT_GT(over.size(), 65535u);
    m_peer->SendText(5001, over);
    const std::string big = filepeer::FilePeer::FilesText(many, false, "");
    ASSERT_LT(big.size(), 65536u);
    m_peer->SendText(5001, big);
    ASSERT_TRUE(Until([&] { return sink.Count("AddFile") == 1 + many.size(); }))
        << ::testing::PrintToString(sink.Calls().size());
    std::lock_guard<std::mutex> lk(sink.mu);
    EXPECT_EQ(u"a/b\\c", std::u16string(sink.added[2].FileDisplayName));
    EXPECT_EQ(u"<b>&amp;</b>", std::u16string(sink.added[1].FileDisplayName));
}

TEST_F(FileManagerTest, LogoutOnTheComponentThreadIsRefused) {
    ASSERT_EQ(S_OK, InitManager());
    ASSERT_EQ(S_OK, LoginAs("gina", 0));
    ASSERT_TRUE(LoggedIn());
    Owner owner;
    std::atomic<HRESULT> fromThread{S_OK};
    owner.onEvent = [&](const OwnerEvent&) { fromThread = fm->Logout(); };
    const GRAIN_NOTIFY record = owner.Record();
    filepeer::Script refuse;
    refuse.results[8713] = 0x2006;
    m_peer->SetScript(refuse);
    ASSERT_NE(0u, fm->RecvFile(&kA, 1, 31, "TCP:h:1", u"/tmp", nullptr, 0, &record));
    ASSERT_TRUE(Until([&] { return owner.Has(TRANSFER_FAILED); }));
    EXPECT_EQ(E_UNEXPECTED, fromThread.load());
    EXPECT_NE(0u, fm->GetThreadID());
    EXPECT_EQ(0, fm->Logout());
}

}  // namespace
