// The client-version check against local "UPDT" servers, through the host's
// network service and the session manager's server list.
#include "actions/clientupdate.h"

#include <gtest/gtest.h>

#include <QThread>

#include "conference/notifywnd.h"
#include "kvlink/isessionmanager.h"
#include "nexel32/iwnetwork.h"
#include "testsupport.h"
#include "updtpeer.h"

namespace {

class ResultWindow : public CNotifyWnd {
public:
    std::vector<int> results;
    bool onUiThread = true;
    int OnMessage(UINT message, WPARAM wParam, LPARAM) override {
        if (message != 1133) return 0;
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
    void SetUp() override {
        host_ = MakeHost();
        ASSERT_NE(nullptr, host_);
        ASSERT_EQ(S_OK, host_->QueryInterface(IID_IWNetwork, reinterpret_cast<void**>(&container_.network)));
        container_.sessions = Create<ISessionManager2>(host_, CLSID_SessionManager2, IID_ISessionManager2);
        ASSERT_NE(nullptr, container_.sessions);
        ASSERT_EQ(S_OK, container_.sessions->Start(0));
        config_.InitConfig();
        OldClientConfig client;
        config_.ReadClientConfig(client);
        client.ProductID = u"KVS001";
        client.Version = u"1.9";
        config_.WriteClientConfig(client);
        container_.config = &config_;
        update_.SetContainer(&container_);
        ASSERT_EQ(1, window_.CreateNotifyWnd(nullptr, u"UpdateWnd"));
        notify_ = MakeWindowNotify(static_cast<IGrainMessageWindow*>(window_.GetNotifyWnd()), 1133);
        ASSERT_TRUE(peer_.Start(0));
    }
    void TearDown() override {
        update_.Stop();
        peer_.Stop();
        second_.Stop();
        window_.DestroyNotifyWnd();
        if (container_.sessions) {
            container_.sessions->Stop();
            container_.sessions->Release();
        }
        if (container_.network) container_.network->Release();
        if (host_) host_->Release();
    }
    int Check(const std::string& link) {
        window_.results.clear();
        EXPECT_EQ(1, update_.StartUpdate(link.c_str(), notify_));
        EXPECT_TRUE(WaitUntil([&] { return !window_.results.empty(); }, 20000));
        update_.Stop();
        return window_.results.empty() ? -100 : window_.results.front();
    }

    IComponentFactory* host_ = nullptr;
    CConfConfig config_;
    TestContainer container_;
    CClientUpdate update_;
    ResultWindow window_;
    GRAIN_NOTIFY notify_{};
    updtpeer::UpdtPeer peer_;
    updtpeer::UpdtPeer second_;
};

}  // namespace

TEST_F(ClientUpdateTest, RequestFrameIsKnownBytes) {
    const std::vector<BYTE> frame = CClientUpdate::BuildRequest(u"KVS001", u"03.08.03.05");
    const std::string xml =
        "<cmd id=\"10000\" ver=\"0\"><ProductID val=\"KVS001\" /><Version val=\"03.08.03.05\" /></cmd>";
    std::string expected = "UPDT";
    const uint32_t total = static_cast<uint32_t>(xml.size() + 8);
    for (int i = 0; i < 4; ++i) expected += static_cast<char>((total >> (8 * i)) & 0xFF);
    expected += xml;
    EXPECT_EQ(expected, std::string(frame.begin(), frame.end()));
}

TEST_F(ClientUpdateTest, ResultsByVersion) {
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
        peer_.SetReply({updtpeer::Frame(updtpeer::ReplyXml(c.newVersion, c.minVersion, {}, {}))});
        EXPECT_EQ(c.result, Check(Link({peer_.Port()}))) << c.name;
    }
    EXPECT_TRUE(window_.onUiThread);
    const std::vector<std::string> requests = peer_.Requests();
    ASSERT_FALSE(requests.empty());
    const std::vector<BYTE> request = CClientUpdate::BuildRequest(u"KVS001", u"1.9");
    EXPECT_EQ(std::string(request.begin(), request.end()), requests.front());
}

TEST_F(ClientUpdateTest, SplitReplyAddressesAndAccumulatedWebServices) {
    const std::string frame = updtpeer::Frame(updtpeer::ReplyXml(
        "2.0", "1.0", {"http://dl.example/setup.exe", "http://dl2.example/setup.exe"}, {"http://ws.example/a", ""}));
    peer_.SetReply({frame.substr(0, 5), frame.substr(5, 40), frame.substr(45)});
    EXPECT_EQ(2, Check(Link({peer_.Port()})));
    std::list<std::u16string> urls;
    update_.GetDownloadUrl(urls);
    EXPECT_EQ((std::list<std::u16string>{u"http://dl.example/setup.exe", u"http://dl2.example/setup.exe"}), urls);
    EXPECT_EQ("2.0", update_.GetLastVersion());
    EXPECT_EQ("1.0", update_.GetMinVersion());
    EXPECT_EQ(1, update_.IsOldUpdateType());

    peer_.SetReply({updtpeer::Frame(updtpeer::ReplyXml("2.0", "1.0", {}, {"http://ws.example/b"}))});
    EXPECT_EQ(2, Check(Link({peer_.Port()})));
    update_.GetDownloadUrl(urls);
    EXPECT_TRUE(urls.empty());  // replaced by the new reply
    update_.GetWebServicesUrl(urls);
    EXPECT_EQ((std::list<std::u16string>{u"http://ws.example/a", u"http://ws.example/b"}), urls);  // accumulate
}

TEST_F(ClientUpdateTest, BadRepliesAreErrors) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
    };
    std::string huge = updtpeer::ReplyXml("2.0", "1.0", {std::string(2100, 'a')}, {});
    std::string badLength = updtpeer::Frame(updtpeer::ReplyXml("2.0", "1.0", {}, {}));
    badLength[4] = 4;  // shorter than the head
    badLength[5] = badLength[6] = badLength[7] = 0;
    std::string longLength = badLength;
    longLength[4] = 0;
    longLength[5] = 0x10;  // 4096: beyond any reply
    const Case cases[] = {
        {"larger than 2048 bytes", {updtpeer::Frame(huge)}},
        {"length below the head", {badLength}},
        {"length beyond 2048", {longLength}},
        {"another command", {updtpeer::Frame("<cmd id=\"10000\" ver=\"0\"/>")}},
        {"not XML", {updtpeer::Frame("garbage")}},
        {"closed without a reply", {}},
    };
    for (const Case& c : cases) {
        peer_.SetReply(c.chunks);
        EXPECT_EQ(1, Check(Link({peer_.Port()}))) << c.name;
    }
}

TEST_F(ClientUpdateTest, AnErrorMovesOnToTheNextServer) {
    ASSERT_TRUE(second_.Start(0));
    peer_.SetReply({updtpeer::Frame("<cmd id=\"1\"/>")});
    second_.SetReply({updtpeer::Frame(updtpeer::ReplyXml("2.0", "1.0", {}, {}))});
    EXPECT_EQ(2, Check(Link({peer_.Port(), second_.Port()})));
    EXPECT_EQ(1u, second_.Requests().size());

    // An answer other than an error ends the walk.
    peer_.SetReply({updtpeer::Frame(updtpeer::ReplyXml("1.9", "1.0", {}, {}))});
    const size_t before = peer_.Requests().size() + second_.Requests().size();
    EXPECT_EQ(0, Check(Link({peer_.Port(), second_.Port()})));
    EXPECT_EQ(before + 1, peer_.Requests().size() + second_.Requests().size());
}

TEST(ClientUpdateParse, FramesWithoutOutOfBoundsReads) {
    CClientUpdate::Reply reply;
    const std::string frame = updtpeer::Frame(updtpeer::ReplyXml("2", "1", {}, {}));
    const BYTE* data = reinterpret_cast<const BYTE*>(frame.data());
    for (size_t n = 0; n < frame.size(); ++n)
        EXPECT_EQ(CClientUpdate::kIncomplete, CClientUpdate::ParseReply(data, n, reply)) << n;
    EXPECT_EQ(0, CClientUpdate::ParseReply(data, frame.size(), reply));
    // The magic is not checked.
    std::string other = frame;
    other[0] = 'X';
    EXPECT_EQ(0, CClientUpdate::ParseReply(reinterpret_cast<const BYTE*>(other.data()), other.size(), reply));
    std::vector<BYTE> big(2049, 0);
    EXPECT_EQ(CClientUpdate::kError, CClientUpdate::ParseReply(big.data(), big.size(), reply));
}
