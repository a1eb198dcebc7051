// The client-version check against local "UPDT" servers, through the host's
// network service and the session manager's server list.
#include "actions/clientupdate.h"

#include <gtest/gtest.h>

#include <QThread>

#include "actions/iloginactionnotify.h"
#include "actions/loginserveraction.h"
#include "conference/confeventsink.h"
#include "conference/notifywnd.h"
#include "kvlink/isessionmanager.h"
#include "nexel32/iwnetwork.h"
#include "testsupport.h"
#include "updtpeer.h"

namespace {

// Receives the results of the version check. 1133 is the message number SetUp puts into m_notify,
// and wParam carries the result code.
class ResultWindow : public CNotifyWnd {
public:
    std::vector<int> results;
    bool onUiThread = true;
    int OnMessage(UINT message, WPARAM wParam, LPARAM) override {
        if (message != 1133) return 0;
        // Once false the flag stays false, so a single result delivered on another thread is still
        // visible after many checks.
        onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        results.push_back(static_cast<int>(wParam));
        return 1;
    }
};

std::string Link(std::initializer_list<unsigned short> ports) {
    std::string link;
    for (unsigned short p : ports)
        link += (link.empty() ? "" : ";") + std::string("TCP:127.0.0.1:") + std::to_string(p);
    return link;
}

class ClientUpdateTest : public ::testing::Test {
protected:
    // The host comes first because the network service and the session manager are obtained from
    // it, and the window before m_notify, which needs its handle. m_second is not started here;
    // only the test with two servers does that.
    void SetUp() override {
        m_host = MakeHost();
        ASSERT_NE(nullptr, m_host);
        ASSERT_EQ(S_OK, m_host->QueryInterface(IID_IWNetwork, reinterpret_cast<void**>(&m_container.network)));
        m_container.sessions = Create<ISessionManager2>(m_host, CLSID_SessionManager2, IID_ISessionManager2);
        ASSERT_NE(nullptr, m_container.sessions);
        ASSERT_EQ(S_OK, m_container.sessions->Start(0));
        m_config.InitConfig();
        OldClientConfig client;
        m_config.ReadClientConfig(client);
        // Version 1.9 is the baseline that the expected results in the tests below are measured
        // against.
        client.ProductID = u"KVS001";
        client.Version = u"1.9";
        m_config.WriteClientConfig(client);
        m_container.config = &m_config;
        m_update.SetContainer(&m_container);
        ASSERT_EQ(1, m_window.CreateNotifyWnd(nullptr, u"UpdateWnd"));
        m_notify = MakeWindowNotify(static_cast<IGrainMessageWindow*>(m_window.GetNotifyWnd()), 1133);
        ASSERT_TRUE(m_peer.Start(0));
    }
    // The check is stopped before its window is destroyed, and the host is released after the
    // objects obtained from it. The null checks matter because TearDown also runs when an ASSERT
    // ended SetUp halfway. Stop must also bear a server that was never started, which is the usual
    // state of m_second.
    void TearDown() override {
        m_update.Stop();
        m_peer.Stop();
        m_second.Stop();
        m_window.DestroyNotifyWnd();
        if (m_container.sessions) {
            m_container.sessions->Stop();
            m_container.sessions->Release();
        }
        if (m_container.network) m_container.network->Release();
        if (m_host) m_host->Release();
    }
    // Runs one complete check and returns its first result, or -100, which is no result code, if
    // none came in time. EXPECT is used because ASSERT needs a function returning void. Stopping
    // at the end lets the same m_update be started again by the next call.
    int Check(const std::string& link) {
        m_window.results.clear();
        EXPECT_EQ(1, m_update.StartUpdate(link.c_str(), m_notify));
        EXPECT_TRUE(WaitUntil([&] { return !m_window.results.empty(); }, 20000));
        m_update.Stop();
        return m_window.results.empty() ? -100 : m_window.results.front();
    }

    IComponentFactory* m_host = nullptr;
    // The container keeps a pointer to m_config, and m_update one to the container, so both are
    // declared before m_update and outlive it.
    CConfConfig m_config;
    TestContainer m_container;
    CClientUpdate m_update;
    ResultWindow m_window;
    GRAIN_NOTIFY m_notify{};
    updtpeer::UpdtPeer m_peer;
    updtpeer::UpdtPeer m_second;
};

}  // namespace

TEST_F(ClientUpdateTest, RequestFrameIsKnownBytes) {
    const std::vector<BYTE> frame = CClientUpdate::BuildRequest(u"KVS001", u"03.08.03.05");
    const std::string xml =
        "<cmd id=\"10000\" ver=\"0\"><ProductID val=\"KVS001\" /><Version val=\"03.08.03.05\" /></cmd>";
    std::string expected = "UPDT";
    // The length counts the 8-byte head as well: 4 bytes of magic and 4 of length. The XML here
    // has 85 bytes, so the total is 93.
    const uint32_t total = static_cast<uint32_t>(xml.size() + 8);
    // Lowest byte first: 93 is written as 5D 00 00 00.
    for (int i = 0; i < 4; ++i) expected += static_cast<char>((total >> (8 * i)) & 0xFF);
    expected += xml;
    EXPECT_EQ(expected, std::string(frame.begin(), frame.end()));
}

TEST_F(ClientUpdateTest, ResultsByVersion) {
    // Result 0 means nothing newer, 2 a newer version and 3 a client below the minimum. As text
    // "1.95" is above "1.9" because it is longer with the same start, while "1.10" is below it
    // because '1' sorts before '9'.
    struct Case {
        const char* name;
        std::string newVersion, minVersion;
        int result;
    };
    // Byte-string comparison against the client's "1.9".
    const Case cases[] = {
        {"same version", "1.9", "1.0", 0},
        {"newer", "2.0", "1.0", 2},
        {"1.10 is below 1.9 as text", "1.10", "1.0", 0},
        {"below the minimum", "2.0", "1.95", 3},
        {"minimum 1.10 is not above 1.9", "2.0", "1.10", 2},
    };
    for (const Case& c : cases) {
        m_peer.SetReply({updtpeer::Frame(updtpeer::ReplyXml(c.newVersion, c.minVersion, {}, {}))});
        EXPECT_EQ(c.result, Check(Link({m_peer.Port()}))) << c.name;
    }
    // Check clears the results but not this flag, so it speaks for all rounds above.
    EXPECT_TRUE(m_window.onUiThread);
    const std::vector<std::string> requests = m_peer.Requests();
    ASSERT_FALSE(requests.empty());
    // Ties the frame builder to the wire: what the server received first must equal the frame
    // built from the product and version in the settings.
    const std::vector<BYTE> request = CClientUpdate::BuildRequest(u"KVS001", u"1.9");
    EXPECT_EQ(std::string(request.begin(), request.end()), requests.front());
}

TEST_F(ClientUpdateTest, SplitReplyAddressesAndAccumulatedWebServices) {
    const std::string frame = updtpeer::Frame(updtpeer::ReplyXml(
        "2.0", "1.0", {"http://dl.example/setup.exe", "http://dl2.example/setup.exe"}, {"http://ws.example/a", ""}));
    // The first cut falls after one byte of the length field and the second inside the XML, so the
    // client must collect data until the whole frame is there.
    m_peer.SetReply({frame.substr(0, 5), frame.substr(5, 40), frame.substr(45)});
    EXPECT_EQ(2, Check(Link({m_peer.Port()})));
    std::list<std::u16string> urls;
    m_update.GetDownloadUrl(urls);
    EXPECT_EQ((std::list<std::u16string>{u"http://dl.example/setup.exe", u"http://dl2.example/setup.exe"}), urls);
    EXPECT_EQ("2.0", m_update.GetLastVersion());
    EXPECT_EQ("1.0", m_update.GetMinVersion());
    EXPECT_EQ(1, m_update.IsOldUpdateType());

    m_peer.SetReply({updtpeer::Frame(updtpeer::ReplyXml("2.0", "1.0", {}, {"http://ws.example/b"}))});
    EXPECT_EQ(2, Check(Link({m_peer.Port()})));
    // The list passed in still holds two addresses, so an empty result also shows that the getter
    // replaces its content instead of appending.
    m_update.GetDownloadUrl(urls);
    EXPECT_TRUE(urls.empty());  // replaced by the new reply
    // The empty address in the first reply is not kept, which leaves one service from each reply.
    m_update.GetWebServicesUrl(urls);
    EXPECT_EQ((std::list<std::u16string>{u"http://ws.example/a", u"http://ws.example/b"}), urls);  // accumulate
}

TEST_F(ClientUpdateTest, BadRepliesAreErrors) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
    };
    // The address alone is longer than the 2048 bytes allowed. The length field is left as Frame
    // wrote it, so size is what gets this reply refused.
    std::string huge = updtpeer::ReplyXml("2.0", "1.0", {std::string(2100, 'a')}, {});
    std::string badLength = updtpeer::Frame(updtpeer::ReplyXml("2.0", "1.0", {}, {}));
    // Bytes 4 to 7 hold the length, lowest first. The value becomes 4, less than the 8 bytes of
    // the head itself.
    badLength[4] = 4;  // shorter than the head
    badLength[5] = badLength[6] = badLength[7] = 0;
    std::string longLength = badLength;
    longLength[4] = 0;
    longLength[5] = 0x10;  // 4096: beyond any reply
    // Id 10000 is the one the client's own request carries, so that row sends back a request
    // instead of an answer. The last row has no chunks: the connection ends with nothing received.
    const Case cases[] = {
        {"larger than 2048 bytes", {updtpeer::Frame(huge)}},
        {"length below the head", {badLength}},
        {"length beyond 2048", {longLength}},
        {"another command", {updtpeer::Frame("<cmd id=\"10000\" ver=\"0\"/>")}},
        {"not XML", {updtpeer::Frame("garbage")}},
        {"closed without a reply", {}},
    };
    // The link names a single server, so there is no next one to try and the error 1 becomes the
    // final result.
    for (const Case& c : cases) {
        m_peer.SetReply(c.chunks);
        EXPECT_EQ(1, Check(Link({m_peer.Port()}))) << c.name;
    }
}

TEST_F(ClientUpdateTest, AnErrorMovesOnToTheNextServer) {
    ASSERT_TRUE(m_second.Start(0));
    m_peer.SetReply({updtpeer::Frame("<cmd id=\"1\"/>")});
    m_second.SetReply({updtpeer::Frame(updtpeer::ReplyXml("2.0", "1.0", {}, {}))});
    // Check returns the first result reported, so getting 2 also shows that the first server's
    // failure was not reported on its own.
    EXPECT_EQ(2, Check(Link({m_peer.Port(), m_second.Port()})));
    EXPECT_EQ(1u, m_second.Requests().size());

    // An answer other than an error ends the walk.
    m_peer.SetReply({updtpeer::Frame(updtpeer::ReplyXml("1.9", "1.0", {}, {}))});
    const size_t before = m_peer.Requests().size() + m_second.Requests().size();
    // The second server would still answer 2.0 and give 2. The result 0, with just one request
    // more in total, shows that only the first was asked.
    EXPECT_EQ(0, Check(Link({m_peer.Port(), m_second.Port()})));
    EXPECT_EQ(before + 1, m_peer.Requests().size() + m_second.Requests().size());
}

namespace {

struct UpdateReceiver : IConfEventCallback {
    std::vector<int> results;
    void OnUpdateResult(int result) override { results.push_back(result); }
};
// The action is given a login listener, but this test looks only at the version check, so login
// outcomes are ignored.
struct SilentLoginNotify : ILoginActionNotify {
    void OnActionResult(int, int) override {}
    void OnSessionClosed() override {}
    void OnSessionCreateFailed() override {}
};

}  // namespace

// The front-server login action runs the version check against the login
// address link; its answer reaches the sink's update receivers.
TEST_F(ClientUpdateTest, LoginActionChecksTheVersionAtTheLoginAddress) {
    // The fixture's own m_update stays idle here; the action runs the check. The sink's window and
    // the receiver are set up before the action starts, so that the result cannot be missed.
    CConfEventSink sink;
    ASSERT_EQ(1, sink.CreateNotifyWnd(nullptr, u"SinkWnd"));
    UpdateReceiver receiver;
    sink.RegEventCallback(WM_CONF_UPDATE, &receiver);
    LoginParam login;
    m_config.ReadLoginParam(login);
    // The action takes the server list from the stored login settings, so the address must be
    // written before Excute.
    login.ServerAddrLink = Link({m_peer.Port()});
    m_config.WriteLoginParam(login);
    m_peer.SetReply({updtpeer::Frame(updtpeer::ReplyXml("2.0", "1.0", {}, {}))});

    SilentLoginNotify notify;
    CLoginServerAction action;
    action.SetContainer(&m_container);
    action.SetConfEventSink(&sink);
    action.SetNotify(&notify);
    ASSERT_EQ(1, action.Excute());
    EXPECT_TRUE(WaitUntil([&] { return !receiver.results.empty(); }, 20000));
    // Same versions as the "newer" row above, here seen through the sink instead of a window
    // message.
    EXPECT_EQ(std::vector<int>{CClientUpdate::kNewVersion}, receiver.results);
    EXPECT_EQ(1u, m_peer.Requests().size());
    // The action is finished before the receiver is unregistered and the sink's window destroyed,
    // so it has no chance to report to either afterwards.
    action.Done();
    sink.UnRegEventCallback(WM_CONF_UPDATE, &receiver);
    sink.DestroyNotifyWnd();
}

TEST(ClientUpdateParse, FramesWithoutOutOfBoundsReads) {
    CClientUpdate::Reply reply;
    const std::string frame = updtpeer::Frame(updtpeer::ReplyXml("2", "1", {}, {}));
    const BYTE* data = reinterpret_cast<const BYTE*>(frame.data());
    // Tries every shorter prefix, from no data at all to one byte short. Those under 8 bytes do
    // not even hold the full length, yet they too count as incomplete, not as errors.
    for (size_t n = 0; n < frame.size(); ++n)
        EXPECT_EQ(CClientUpdate::kIncomplete, CClientUpdate::ParseReply(data, n, reply)) << n;
    EXPECT_EQ(0, CClientUpdate::ParseReply(data, frame.size(), reply));
    // The magic is not checked.
    std::string other = frame;
    other[0] = 'X';
    EXPECT_EQ(0, CClientUpdate::ParseReply(reinterpret_cast<const BYTE*>(other.data()), other.size(), reply));
    // One byte over the limit of 2048: this much data is an error at once, not a reason to wait
    // for more.
    std::vector<BYTE> big(2049, 0);
    EXPECT_EQ(CClientUpdate::kError, CClientUpdate::ParseReply(big.data(), big.size(), reply));
}
