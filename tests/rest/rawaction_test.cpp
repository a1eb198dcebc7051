// The raw action: exactly the caller's request, the reply text as it came,
// -1 for failures, and only http and https sent.
#include <gtest/gtest.h>

#include "meetingfixture.h"
#include "rest/rawhttpapiaction.h"

namespace {

using RawActionPeer = meetingtest::MeetingPeerTest;
using RawEntry = meetingtest::Results<RawHttpApiParam, RawHttpApiResponse>::Entry;

// userId, account and extraList are filled so that a test can look for them in the result entry,
// where they show that the caller's parameter comes back with the reply.
RawHttpApiParam Param(const std::string& url) {
    RawHttpApiParam param;
    param.userId = 1001;
    param.account = "alice@demo.velmora.test";
    param.url = url;
    param.extraList = {"token-sent", "second"};
    return param;
}

TEST_F(RawActionPeer, GetSendsExactlyTheCallersRequest) {
    RawHttpApiParam param = Param("https://127.0.0.1:" + std::to_string(s_peer->TlsPort()) + "/raw/page?q=1&r=two");
    param.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer abc"));
    param.headers.insert(QStringLiteral("X-Client"), QStringLiteral("velmora"));
    const RawEntry entry = RunOnce<RawHttpApiAction, RawHttpApiParam, RawHttpApiResponse>(param);
    ASSERT_EQ(entry.code, 0);
    EXPECT_EQ(entry.response.text, "<html><body>Velmora raw page</body></html>");
    EXPECT_EQ(entry.param.userId, 1001u);
    EXPECT_EQ(entry.param.account, "alice@demo.velmora.test");
    EXPECT_EQ(entry.param.extraList, (std::vector<std::string>{"token-sent", "second"}));
    // Param() sets no apiType, so the 21 has to come from the parameter type or the action.
    EXPECT_EQ(entry.param.apiType, 21);

    const auto sent = s_peer->Requests();
    // A fatal check, because the lines below index sent[0].
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    // The peer records the path without the query, so this check does not cover "?q=1&r=two".
    EXPECT_EQ(sent[0].path, "/raw/page");
    EXPECT_EQ(sent[0].headers.find("authorization")->second, "Bearer abc");
    EXPECT_EQ(sent[0].headers.find("x-client")->second, "velmora");
    // Neither header was put in param.headers; a count of 0 shows that the action adds none of its
    // own to a request without a body.
    EXPECT_EQ(sent[0].headers.count("content-type"), 0u);
    EXPECT_EQ(sent[0].headers.count("privateauth"), 0u);
    EXPECT_TRUE(sent[0].body.empty());
}

TEST_F(RawActionPeer, PostCarriesTheBodyAndOneOfTwoSameNamedHeaders) {
    RawHttpApiParam param = Param("http://127.0.0.1:" + std::to_string(s_peer->Port()) + "/raw/echo");
    // The bytes C3 A9 are one UTF-8 character. The echoed text and the recorded body are both
    // compared with this string, so any recoding on the way out or back would show.
    param.body = "{\"summary\":\"caf\xC3\xA9\"}";
    param.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    param.headers.insert(QStringLiteral("X-Twice"), QStringLiteral("one"));
    // Only the number of X-Twice headers is checked below; which of the two values is sent is left
    // open.
    param.headers.insert(QStringLiteral("X-Twice"), QStringLiteral("two"));
    const RawEntry entry = RunOnce<RawHttpApiAction, RawHttpApiParam, RawHttpApiResponse>(param);
    ASSERT_EQ(entry.code, 0);
    EXPECT_EQ(entry.response.text, param.body);
    const auto sent = s_peer->Requests();
    ASSERT_EQ(sent.size(), 1u);
    // No method is named in the parameter: this request has a body, the GET test has none.
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, param.body);
    EXPECT_EQ(sent[0].headers.count("x-twice"), 1u);
}

TEST_F(RawActionPeer, FailuresGiveMinusOneAndAnEmptyText) {
    const std::string page = "https://127.0.0.1:" + std::to_string(s_peer->TlsPort()) + "/raw/page";
    // The sent column tells a failure after sending (1) from a refusal before sending (0). The
    // NonJson row is a success with its HTML text intact, since the raw action does not need a
    // JSON reply.
    const struct {
        restpeer::Fault fault;
        std::string url;
        int code;
        const char* text;
        size_t sent;
    } cases[] = {
        {restpeer::Fault::NonJson, page, 0, "<html>service unavailable</html>", 1},
        {restpeer::Fault::Status401, page, -1, "", 1},
        {restpeer::Fault::None, "https://127.0.0.1:" + std::to_string(s_peer->TlsPort()) + "/raw/none", -1, "", 1},
        {restpeer::Fault::None, "file:///etc/passwd", -1, "", 0},
        {restpeer::Fault::None, "ftp://127.0.0.1:" + std::to_string(s_peer->Port()) + "/raw/page", -1, "", 0},
    };
    for (const auto& c : cases) {
        // Without this the counts would add up over the rows, and the third would see 3 requests
        // instead of 1.
        s_peer->ClearRequests();
        s_peer->SetFault(c.fault);
        RawHttpApiParam param = Param(c.url);
        const RawEntry entry = RunOnce<RawHttpApiAction, RawHttpApiParam, RawHttpApiResponse>(param);
        EXPECT_EQ(entry.code, c.code) << c.url;
        EXPECT_EQ(entry.response.text, c.text) << c.url;
        // The caller's parameter comes back on failures too, even when nothing was sent.
        EXPECT_EQ(entry.param.extraList.size(), 2u) << c.url;
        EXPECT_EQ(s_peer->Requests().size(), c.sent) << c.url;
    }
}

}  // namespace
