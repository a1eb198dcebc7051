// The two login actions against the local server, with the real
// configuration and user manager: what is sent, stored and reported.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "actions/iactionnotify.h"
#include "conference/containerstub.h"
#include "conference/usermanager.h"
#include "config/confconfig.h"
#include "soapfixture.h"
#include "webservice/loginwebserviceaction.h"
#include "webservice/thirdloginwebserviceaction.h"
#include "webservice/webservicecommands.h"

namespace {

using namespace std::chrono_literals;

// Drives the sign-in actions from request to stored state. An action reads its credentials from
// the configuration or its arguments, posts to the web service, and has its result marshalled into
// a queue that the test empties itself. PumpUntil runs those queued jobs on the test's thread,
// where the action reports to Notify. This container holds the real configuration, user manager
// and room data, so tests can look there for what a sign-in stored, or failed to store, once the
// report is in.
class LoginContainer : public ContainerStub {
public:
    LoginContainer() { config.InitConfig(); }
    IConfConfig* GetConfig() override { return &config; }
    IUserManager* GetUserManager() override { return &users; }
    RoomSrvInfo* GetRoomSrvInfo() override { return &roomSrv; }
    void SetKeyCode(const char* k) override {
        // Assigning a null pointer to std::string is undefined, so null leaves the earlier code in
        // place.
        if (k != nullptr) keyCode = k;
    }
    void GetKeyCode(std::string& out) override { out = keyCode; }
    void SetUserRight(int r) override { right = r; }

    CConfConfig config;
    CUserManager users;
    RoomSrvInfo roomSrv;
    std::string keyCode;
    int right = 0;
};

// The UI thread of the test: marshalled work waits here until the test runs it.
std::mutex g_uiMu;
std::condition_variable g_uiCv;
// Handler and parameter pairs in arrival order, guarded by g_uiMu. The queue is global, so it
// outlives each fixture, and it does not own what the pointers refer to.
std::deque<std::pair<MsgHandler*, void*>> g_ui;
// Only queues the job and wakes PumpUntil; the handler does not run on the calling thread.
void TestMarshal(MsgHandler* handler, void* param) {
    std::lock_guard<std::mutex> lock(g_uiMu);
    g_ui.emplace_back(handler, param);
    g_uiCv.notify_all();
}
// Runs marshalled work until one report arrived or the bound passed.
class Notify : public IActionNotify {
public:
    // Takes no lock, because reports are expected from jobs that PumpUntil runs, on the same
    // thread that reads the vectors.
    void OnActionResult(int result, int kind) override {
        results.push_back(result);
        kinds.push_back(kind);
    }
    std::vector<int> results;
    std::vector<int> kinds;
};
// Waits for n reports in total, not n new ones, so a test that pumps repeatedly with the same n
// has to clear the results first. The deadline is fixed once and shared by all jobs; false means
// it passed with the queue empty.
bool PumpUntil(Notify& notify, size_t n, std::chrono::milliseconds bound = 20s) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (notify.results.size() < n) {
        std::unique_lock<std::mutex> lock(g_uiMu);
        if (!g_uiCv.wait_until(lock, end, [] { return !g_ui.empty(); })) return false;
        auto job = g_ui.front();
        g_ui.pop_front();
        // The handler must run unlocked: if it marshals more work, TestMarshal takes this same
        // non-recursive mutex and would deadlock.
        lock.unlock();
        job.first->HandleMessage(job.second);
    }
    return true;
}

class LoginActionTest : public SoapPeerFixture {
protected:
    void SetUp() override {
        SoapPeerFixture::SetUp();
        ASSERT_EQ(1, ws.Init(Endpoint()));
        for (auto* a : {&login}) {
            a->SetContainer(&container);
            a->SetWebService(&ws);
            a->SetNotify(&notify);
            a->SetMarshal(&TestMarshal);
        }
        third.SetContainer(&container);
        third.SetWebService(&ws);
        third.SetNotify(&notify);
        third.SetMarshal(&TestMarshal);
    }
    // Reads the stored parameters first and changes only the sign-in fields, so the others survive
    // the write. The action picks these values up from the configuration when Excute runs.
    void SetLogin(const std::u16string& user, const std::string& password, int md5, int kind = 1) {
        LoginParam p;
        container.config.ReadLoginParam(p);
        p.LastUserName = user;
        p.UserPwd = password;
        p.IsNeedMD5Encode = md5;
        p.AccountType = kind;
        p.UserLoginType = 0;
        container.config.WriteLoginParam(p);
    }
    LoginParam Login() {
        LoginParam p;
        container.config.ReadLoginParam(p);
        return p;
    }

    // The actions hold pointers to the three members before them. Being declared last, they are
    // destroyed first, while those members still exist.
    LoginContainer container;
    CWebService ws;
    Notify notify;
    CLoginWebServiceAction login;
    CThirdLoginWebServiceAction third;
};

TEST_F(LoginActionTest, SignInWithDigestStoresAndReportsZero) {
    SetLogin(u"alice", "alice-demo", 1);
    ASSERT_EQ(1, login.Excute());
    ASSERT_TRUE(PumpUntil(notify, 1));
    EXPECT_EQ(0, notify.results[0]);
    EXPECT_EQ(1, notify.kinds[0]);
    // Matching both elements in one string also fixes their order. Type 0 marks the sign-in
    // through Excute; ExcuteMD5 sends 1.
    EXPECT_NE(std::string::npos, peer.LastRequest().find("<ns1:loginName>alice</ns1:loginName><ns1:type>0</ns1:type>"));
    EXPECT_EQ(1, container.right);
    EXPECT_EQ("KC1", container.keyCode);
    EXPECT_EQ(1001u, container.users.GetLocalUserID());
    EXPECT_EQ(1001u, container.users.GetLocalHostID());
    EXPECT_EQ("127.0.0.1:9100", container.roomSrv.FileAddr);
    EXPECT_EQ(7, container.roomSrv.FileAppID);
    EXPECT_EQ(u"Alice Demo", Login().AccountDisplayName);
    // The key code must reach three places: the container, the login parameters and the meeting
    // parameters.
    EXPECT_EQ(u"KC1", Login().AccountKeyCode);
    AddMeetingParam meeting;
    container.config.ReadAddMeetingParam(meeting);
    EXPECT_EQ(u"KC1", meeting.KeyCode);
}

TEST_F(LoginActionTest, PasswordFormByFlagAndKind) {
    struct Case {
        int md5;
        int kind;
        std::string stored;
        std::string sent;
    };
    // Only flag 1 together with kind 1 sends the upper-case MD5 digest. Flag 0, or kind 2 despite
    // the flag, sends the stored text unchanged, including a percent sign.
    for (const Case& c : {Case{1, 1, "password", "5F9706BFAF87B74CDA08AE7B830DC6D0"}, Case{0, 1, "pa%ss", "pa%ss"},
                          Case{1, 2, "password", "password"}}) {
        // PumpUntil counts all reports held, so an old one would end the next wait at once.
        notify.results.clear();
        SetLogin(u"nobody", c.stored, c.md5, c.kind);
        ASSERT_EQ(1, login.Excute());
        ASSERT_TRUE(PumpUntil(notify, 1));
        EXPECT_EQ(12, notify.results[0]);  // refused by the server: stored nothing
        EXPECT_NE(std::string::npos, peer.LastRequest().find("<ns1:password>" + c.sent + "</ns1:password>"));
    }
    EXPECT_EQ(0, container.right);
}

TEST_F(LoginActionTest, RefusalsPostNothing) {
    SetLogin(std::u16string(254, u'a'), "x", 0);
    EXPECT_EQ(0, login.Excute());  // 254 bytes do not fit
    SetLogin(std::u16string(253, u'a'), std::string(64, 'p'), 0);
    EXPECT_EQ(0, login.Excute());  // password over 63 bytes
    CLoginWebServiceAction detached;
    EXPECT_EQ(0, detached.Excute());
    CWebService remote;
    remote.Init("http://ws.example.invalid/ParlaneApi/plService");
    CLoginWebServiceAction plain;
    plain.SetContainer(&container);
    plain.SetWebService(&remote);
    // These credentials work in other tests, so the refusal can only come from the endpoint.
    SetLogin(u"alice", "alice-demo", 0);
    EXPECT_EQ(0, plain.Excute());  // plain http to a remote host
    EXPECT_EQ(0, peer.TotalCount());
    // One character less than the refused name is accepted, which pins the limit from both sides.
    SetLogin(std::u16string(253, u'a'), "x", 0);
    EXPECT_EQ(1, login.Excute());
    ASSERT_TRUE(PumpUntil(notify, 1));
}

TEST_F(LoginActionTest, CallFailureGoesInTheHighHalf) {
    const std::string dead = Endpoint();
    // Stopped only after SetUp has initialised the service, so Excute still accepts the request
    // and the failure comes from the call itself.
    peer.Stop();
    SetLogin(u"alice", "alice-demo", 0);
    ASSERT_EQ(1, login.Excute());
    ASSERT_TRUE(PumpUntil(notify, 1));
    // The low 16 bits stay 0, which keeps a failed call apart from a server's refusal such as 12.
    // LastResult gives the same number unshifted.
    EXPECT_EQ(28 << 16, notify.results[0]);
    EXPECT_EQ(28, login.LastResult());
    EXPECT_EQ(0, container.right);
}

TEST_F(LoginActionTest, ExcuteMd5SendsTypeOneAndThePasswordAsGiven) {
    // The credentials come from the arguments, with no SetLogin before. The password goes out
    // undigested in spite of the method's name.
    ASSERT_EQ(1, login.ExcuteMD5("alice", "alice-demo"));
    ASSERT_TRUE(PumpUntil(notify, 1));
    EXPECT_EQ(0, notify.results[0]);
    EXPECT_NE(std::string::npos,
              peer.LastRequest().find("<ns1:type>1</ns1:type><ns1:password>alice-demo</ns1:password>"));
}

TEST_F(LoginActionTest, IncompleteSuccessStoresNothing) {
    peer.SetMode(soappeer::Mode::Soap12);  // code 0 and nothing else
    ASSERT_EQ(1, login.ExcuteMD5("alice", "alice-demo"));
    ASSERT_TRUE(PumpUntil(notify, 1));
    // A code of 0 is not enough: without the sign-in data the report must not read as success.
    EXPECT_NE(0, notify.results[0]);
    EXPECT_EQ(0, container.right);
    EXPECT_TRUE(container.keyCode.empty());
}

TEST_F(LoginActionTest, OtherCommandTypeIsIgnored) {
    CCMDGetClientVersion cmd;
    // Calls the handler directly, without a request. The queue is shared by the whole program, so
    // this check also relies on earlier tests leaving it empty.
    login.OnRequestResult(1, 0, &cmd);
    EXPECT_TRUE(g_ui.empty());
}

TEST_F(LoginActionTest, CancelWithdrawsTheReport) {
    // The delay keeps the first reply outstanding while Cancel runs.
    peer.SetMode(soappeer::Mode::Late, 300);
    ASSERT_EQ(1, login.ExcuteMD5("alice", "alice-demo"));
    login.Cancel();
    peer.SetMode(soappeer::Mode::Normal);
    // A later request on the same worker runs after the cancelled one.
    Notify other;
    CLoginWebServiceAction second;
    second.SetContainer(&container);
    second.SetWebService(&ws);
    second.SetNotify(&other);
    second.SetMarshal(&TestMarshal);
    ASSERT_EQ(1, second.ExcuteMD5("bob", "bob-demo"));
    ASSERT_TRUE(PumpUntil(other, 1));
    // Meaningful only after the second report: by then the worker has finished with the cancelled
    // request, so a report from it would have had its chance.
    EXPECT_TRUE(notify.results.empty());
    EXPECT_EQ(1002u, container.users.GetLocalUserID());
}

TEST_F(LoginActionTest, ExternalAccountSignsInWithoutKeepingThePassword) {
    third.m_strUserName = u"dave@idp.demo.velmora.test";
    third.m_strType = u"1";
    ASSERT_EQ(1, third.Excute());
    ASSERT_TRUE(PumpUntil(notify, 1));
    EXPECT_EQ(0, notify.results[0]);
    // One Excute makes two calls, synchronisation and then sign-in, but gives a single report.
    EXPECT_EQ(1, peer.Count("syncThirdUser3"));
    EXPECT_EQ(1, peer.Count("loginUser"));
    const LoginParam p = Login();
    ASSERT_EQ(1u, p.UserName.size());
    EXPECT_EQ(u"dave@idp.demo.velmora.test", p.UserName[0]);
    EXPECT_EQ(u"dave@idp.demo.velmora.test", p.LastUserName);
    EXPECT_EQ(1, p.AccountType);
    // No password is kept, and saving and automatic sign-in are both off.
    EXPECT_TRUE(p.UserPwd.empty());
    EXPECT_EQ(0u, p.SavePwd);
    EXPECT_EQ(0u, p.AutoLogin);
    EXPECT_EQ(1002u, container.users.GetLocalUserID());
}

TEST_F(LoginActionTest, RefusedSynchronisationGivesMinusOneAndNoSignIn) {
    third.m_strUserName = u"stranger@idp";
    third.m_strType = u"1";
    ASSERT_EQ(1, third.Excute());
    ASSERT_TRUE(PumpUntil(notify, 1));
    EXPECT_EQ(-1, notify.results[0]);
    EXPECT_EQ(1, peer.Count("syncThirdUser3"));
    // The refused first call ends the chain, so the sign-in is never posted.
    EXPECT_EQ(0, peer.Count("loginUser"));
    EXPECT_EQ(0, container.right);
}

TEST_F(LoginActionTest, ExternalTextsTooLongPostNothing) {
    third.m_strUserName = u"x";
    third.m_strIP = std::u16string(20, u'1');  // 20 bytes do not fit in 21
    EXPECT_EQ(0, third.Excute());
    EXPECT_EQ(0, peer.TotalCount());
}

}  // namespace
