// The support page's chain against the local REST server: user-centre
// sign-in, user information with the user-centre pair, and the analytics
// record posted to "/users" on the TLS listener; the other settings queries,
// plans and the external-account hand-over.
#include "rest/intercomuserhttpapiaction.h"
#include "rest/planlisthttpapiaction.h"
#include "rest/settinghttpapiactions.h"
#include "ucpeerfixture.h"

namespace {

using uctest::Results;
using uctest::RunOnce;

// These tests run the client's real request actions against the fixture's local REST server and
// check both the parsed result and the request the server recorded. Sign-in comes first where a
// query needs it, because the key manager it fills is where later requests get their authorization
// headers. RunOnce gives back the code, the parameters and the response of a single call, while
// RequestsTo and Header read the server's record of it. The server, the thread pool, the key
// manager and the analytics endpoint are shared, so tests clear the request record before counting
// and TearDown resets the endpoint.
class SupportChainTest : public uctest::UcPeerTest {
protected:
    // The endpoint is set through a static call and so outlives the action that used it. Resetting
    // it here also covers a test that stopped early at a failed ASSERT.
    void TearDown() override {
        CIntercomUserHttpApiAction::SetUsersEndpoint(QString());
        UcPeerTest::TearDown();
    }

    static std::string UsersUrl() { return "https://127.0.0.1:" + std::to_string(s_peer->TlsPort()) + "/users"; }

    // Matches by prefix: rfind with start position 0 can only find the path at the very beginning.
    // "/users" therefore does not pick up "/api/uc/user/login".
    static std::vector<restpeer::RecordedRequest> RequestsTo(const std::string& path) {
        std::vector<restpeer::RecordedRequest> out;
        for (const auto& r : s_peer->Requests())
            if (r.path.rfind(path, 0) == 0) out.push_back(r);
        return out;
    }
};

// The value of a request's header, or a text that names the missing header
// (a failed expectation, never a read past the end).
std::string Header(const restpeer::RecordedRequest& request, const std::string& name) {
    const auto it = request.headers.find(name);
    return it != request.headers.end() ? it->second : "(no " + name + " header)";
}

TEST_F(SupportChainTest, LoginUserInfoAnalyticsWithTheUserCentrePair) {
    ASSERT_EQ(SignIn("alice", "alice-demo"), 0);
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
    // A copy taken before the user-centre sign-in, so that the later comparison is with the
    // client's own key and not with whatever the manager holds by then.
    const UcHttpApiKeyMgr::KeyPair cliPair = keys->keyPair();
    // Drops the record of the client sign-in, so that the counts below cover only the user-centre
    // steps.
    s_peer->ClearRequests();

    UserLoginHttpApiResponse login;
    ASSERT_EQ(UcSignIn("alice@demo.velmora.test", "alice-demo", &login), 0);
    EXPECT_EQ(login.email, "alice@demo.velmora.test");
    EXPECT_EQ(login.organization_id, 31);
    EXPECT_EQ(login.first_name, "Alice");
    ASSERT_FALSE(keys->ucKeyCode().isEmpty());
    auto sent = RequestsTo("/api/uc/user/login");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    // Compared as exact text, including the single space after the comma, not as parsed JSON.
    EXPECT_EQ(sent[0].body, "{\"email\":\"alice@demo.velmora.test\", \"password\":\"alice-demo\"}");
    // The client pair already exists at this point, yet the user-centre sign-in must carry neither
    // authorization header.
    EXPECT_EQ(sent[0].headers.count("authorization"), 0u);
    EXPECT_EQ(sent[0].headers.count("privateauth"), 0u);

    SettingUserInfoHttpApiParam infoParam;
    // The query is filled from the login reply instead of constants, so a field misread at sign-in
    // would also show up here.
    infoParam.email = login.email;
    infoParam.company_id = login.organization_id;
    const auto info =
        RunOnce<CSettingUserInfoHttpApiAction, SettingUserInfoHttpApiParam, SettingUserInfoHttpApiResponse>(s_pool,
                                                                                                            infoParam);
    ASSERT_EQ(info.code, 0);
    EXPECT_EQ(info.param.email, login.email);
    // The test never sets apiType, so the value has to come from the parameter type or the action.
    EXPECT_EQ(info.param.apiType, 25);
    EXPECT_EQ(info.response.user_id, 1001u);
    EXPECT_EQ(info.response.meetings_plan, "Pro");
    // The value needs more than 32 bits (2^32 is 4294967296), so a reader that narrowed it would
    // fail here.
    EXPECT_EQ(info.response.signed_up_at, 1600000000123);
    sent = RequestsTo("/api/uc/setting/userinfo");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(Header(sent[0], "authorization"), keys->ucKeyCode().toStdString());
    EXPECT_EQ(Header(sent[0], "privateauth"), keys->ucPrivateAuth().toStdString());
    // This inequality would also hold for Header's missing-header text. It is the equality check
    // on the same header above that proves a key was sent.
    EXPECT_NE(Header(sent[0], "authorization"), cliPair.keyCode.toStdString());

    CIntercomUserHttpApiAction::SetUsersEndpoint(QString::fromStdString(UsersUrl()));
    IntercomUserHttpApiParam post;
    post.access_token = s_analyticsToken;
    // The reply's id is unsigned and the record's is an int. 1001 fits; an id above 2147483647
    // would turn negative.
    post.user_id = static_cast<int>(info.response.user_id);
    post.email = info.response.email;
    post.name = info.response.name;
    post.signed_up_at = info.response.signed_up_at;
    post.active_time = info.response.active_time;
    post.meetings_plan = info.response.meetings_plan;
    post.rooms_plan = info.response.rooms_plan;
    post.company_id = static_cast<int>(info.response.company_id);
    post.company_name = info.response.company_name;
    {
        CIntercomUserHttpApiAction action;
        // A success leaves no entry to wait for, so the end of the exchange is seen from the
        // action's pending count instead. The empty list means something only after that wait,
        // since before it no result could have arrived either way.
        Results<IntercomUserHttpApiParam, IntercomUserHttpApiResponse> results;
        action.SetThreadPool(s_pool);
        action.SetNotify(&results);
        action.Execute(&post);
        ASSERT_TRUE(uctest::WaitUntil([&]() { return action.PendingTaskCount() == 0; }));
        EXPECT_TRUE(results.Entries().empty());  // a success is not reported
    }
    sent = RequestsTo("/users");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Header(sent[0], "authorization"), "Bearer " + s_analyticsToken);
    EXPECT_EQ(Header(sent[0], "accept"), "application/json");
    // This shows that the builder's text goes out unchanged. The text itself is pinned in the
    // request body tests.
    EXPECT_EQ(sent[0].body, IntercomUserRequestBody(post));
}

TEST_F(SupportChainTest, AnalyticsFailuresReachOnlyAReceiver) {
    IntercomUserHttpApiParam post;
    post.user_id = 42;
    post.access_token = s_analyticsToken;
    // Every case ends in -1, so the sent flag is what tells a request stopped in the client from
    // one the server refused. Only the wrong token reaches the server. The token with a line break
    // would add a header line of its own if it were sent.
    const struct {
        const char* name;
        std::string endpoint;
        std::string token;
        bool sent;
    } cases[] = {
        {"no endpoint set", "", s_analyticsToken, false},
        {"plain http refused", "http://127.0.0.1:" + std::to_string(s_peer->Port()) + "/users", s_analyticsToken,
         false},
        {"wrong token", UsersUrl(), "guess", true},
        {"token with a line break", UsersUrl(), s_analyticsToken + "\r\nX: 1", false},
    };
    for (const auto& c : cases) {
        // Cleared for each case, otherwise the request from the wrong-token case would be counted
        // again in the next one.
        s_peer->ClearRequests();
        CIntercomUserHttpApiAction::SetUsersEndpoint(QString::fromStdString(c.endpoint));
        post.access_token = c.token;
        const auto entry =
            RunOnce<CIntercomUserHttpApiAction, IntercomUserHttpApiParam, IntercomUserHttpApiResponse>(s_pool, post);
        EXPECT_EQ(entry.code, -1) << c.name;
        EXPECT_EQ(RequestsTo("/users").size(), c.sent ? 1u : 0u) << c.name;
    }
}

TEST_F(SupportChainTest, SettingsQueriesAndPlans) {
    ASSERT_EQ(SignIn("alice", "alice-demo"), 0);
    ASSERT_EQ(UcSignIn("alice@demo.velmora.test", "alice-demo"), 0);

    SettingPhoneListHttpApiParam phones;
    phones.room_id = 5001;
    phones.user_id = 1001;
    const auto list =
        RunOnce<CSettingPhoneListHttpApiAction, SettingPhoneListHttpApiParam, SettingPhoneListHttpApiResponse>(s_pool,
                                                                                                               phones);
    ASSERT_EQ(list.code, 0);
    ASSERT_EQ(list.response.countries.size(), 2u);
    EXPECT_EQ(list.response.countries[0].phone_num_list.size(), 2u);
    // The path is compared whole and without a query string, although user_id and room_id travel
    // in one.
    EXPECT_EQ(s_peer->Requests().back().path, "/api/uc/setting/phone/list");
    // Only the room changes, so the different code is down to the room id.
    phones.room_id = 12;
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas between the template arguments.
    EXPECT_EQ((RunOnce<CSettingPhoneListHttpApiAction, SettingPhoneListHttpApiParam, SettingPhoneListHttpApiResponse>(
                   s_pool, phones)
                   .code),
              20001);

    SettingCompanyDetailHttpApiParam company;
    company.company_id = 31;
    auto detail = RunOnce<CSettingCompanyDetailHttpApiAction, SettingCompanyDetailHttpApiParam,
                          SettingCompanyDetailHttpApiResponse>(s_pool, company);
    ASSERT_EQ(detail.code, 0);
    EXPECT_EQ(detail.response.company_id, 31);
    EXPECT_EQ(detail.response.company_name, "Velmora Demo Ltd");
    // Reuses the same variables with an id the server answers with an error. The whole entry is
    // replaced, so the empty name is not left over from the first reply.
    company.company_id = 0;
    detail = RunOnce<CSettingCompanyDetailHttpApiAction, SettingCompanyDetailHttpApiParam,
                     SettingCompanyDetailHttpApiResponse>(s_pool, company);
    EXPECT_EQ(detail.code, 40004);
    EXPECT_TRUE(detail.response.company_name.empty());

    SettingProfileDetailHttpApiParam profileParam;
    const auto profile = RunOnce<CSettingProfileDetailHttpApiAction, SettingProfileDetailHttpApiParam,
                                 SettingProfileDetailHttpApiResponse>(s_pool, profileParam);
    ASSERT_EQ(profile.code, 0);
    EXPECT_EQ(profile.response.userId, 1001u);
    EXPECT_EQ(profile.response.email, "alice@demo.velmora.test");

    PlanListHttpApiParam planParam;
    const auto plans =
        RunOnce<CPlanListHttpApiAction, PlanListHttpApiParam, PlanListHttpApiResponse>(s_pool, planParam);
    ASSERT_EQ(plans.code, 0);
    ASSERT_EQ(plans.response.pageData.size(), 2u);
    // 19.99 has no exact binary form, so the comparison allows for a few units of rounding.
    EXPECT_DOUBLE_EQ(plans.response.pageData[0].total_price, 19.99);
    EXPECT_EQ(plans.response.pageData[1].service_category_id, 1);
    EXPECT_DOUBLE_EQ(plans.response.pageData[1].total_price, 120.0);
}

TEST_F(SupportChainTest, S06RenewsTheUserCentrePairOnly) {
    ASSERT_EQ(SignIn("alice", "alice-demo"), 0);
    ASSERT_EQ(UcSignIn("alice@demo.velmora.test", "alice-demo"), 0);
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
    const UcHttpApiKeyMgr::KeyPair cliBefore = keys->keyPair();
    const QString ucBefore = keys->ucKeyCode();
    s_peer->ClearRequests();
    // Armed after both sign-ins, so that the plan request is the one to meet the fault.
    s_peer->SetFault(restpeer::Fault::S06Once);
    PlanListHttpApiParam planParam;
    EXPECT_EQ((RunOnce<CPlanListHttpApiAction, PlanListHttpApiParam, PlanListHttpApiResponse>(s_pool, planParam).code),
              0);
    // Two requests are the first attempt and its repeat, which leaves no room for a separate
    // renewal request. The caller still sees a plain 0.
    ASSERT_EQ(s_peer->Requests().size(), 2u);
    EXPECT_NE(keys->ucKeyCode(), ucBefore);
    EXPECT_EQ(keys->keyPair().keyCode, cliBefore.keyCode);
    // The repeat must carry the renewed key. Sending the old one again would fail here even if the
    // manager had been updated.
    EXPECT_EQ(Header(s_peer->Requests()[1], "authorization"), keys->ucKeyCode().toStdString());
}

TEST_F(SupportChainTest, UnauthorisedAndWrongPasswordAreReported) {
    // No user-centre pair: the server refuses with 401, an exchange failure.
    SettingProfileDetailHttpApiParam profileParam;
    EXPECT_EQ((RunOnce<CSettingProfileDetailHttpApiAction, SettingProfileDetailHttpApiParam,
                       SettingProfileDetailHttpApiResponse>(s_pool, profileParam)
                   .code),
              -1);
    UserLoginHttpApiResponse login;
    // A wrong password is answered by the service with its own code, unlike the -1 above for an
    // exchange that failed. No key may be taken from such a reply.
    EXPECT_EQ(UcSignIn("alice@demo.velmora.test", "nope", &login), 10001);
    EXPECT_TRUE(login.key_code.empty());
}

TEST_F(SupportChainTest, ThirdSyncSendsTheProviderTokenAndReadsTheAccount) {
    UserThirdSyncHttpApiParam param;
    param.type = 2;
    param.email = "bob@demo.velmora.test";
    param.first_name = "Bob";
    param.last_name = "Demo";
    param.time_zone_gmt = "085";
    param.provider_token = "provider-token-1";
    auto entry =
        RunOnce<CUserThirdSyncHttpApiAction, UserThirdSyncHttpApiParam, UserThirdSyncHttpApiResponse>(s_pool, param);
    ASSERT_EQ(entry.code, 0);
    EXPECT_EQ(entry.response.email, "bob@demo.velmora.test");
    // 32 characters is the length of an MD5 digest written in hex.
    EXPECT_EQ(entry.response.md5_password.size(), 32u);
    EXPECT_FALSE(entry.response.is_first_login);
    EXPECT_EQ(entry.param.type, 2);
    ASSERT_FALSE(s_peer->Requests().empty());
    const auto sent = s_peer->Requests().back();
    EXPECT_EQ(sent.path, "/api/uc/user/thirdsync");
    EXPECT_EQ(Header(sent, "x-provider-token"), "provider-token-1");
    // No sign-in comes before this call, and the provider token travels in its own header, not as
    // authorization.
    EXPECT_EQ(sent.headers.count("authorization"), 0u);

    param.email = "new.user@idp.demo.velmora.test";
    // With an empty token the header must be left out altogether, not sent with an empty value.
    param.provider_token.clear();
    entry =
        RunOnce<CUserThirdSyncHttpApiAction, UserThirdSyncHttpApiParam, UserThirdSyncHttpApiResponse>(s_pool, param);
    ASSERT_EQ(entry.code, 0);
    EXPECT_TRUE(entry.response.is_first_login);
    EXPECT_EQ(s_peer->Requests().back().headers.count("x-provider-token"), 0u);
}

}  // namespace
