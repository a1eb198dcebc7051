// The mail, invitation-text, template and version actions through the
// worker against the local server, with the real container and
// configuration: what goes out, what comes back, and on which thread.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "actions/confdatacontainer.h"
#include "config/confconfig.h"
#include "soapfixture.h"
#include "webservice/getclientversion.h"
#include "webservice/getdynamictempcontent.h"
#include "webservice/getuserinvitecontentv2action.h"
#include "webservice/mailaction.h"
#include "webservice/sendgeneralaction.h"
#include "webservice/webservicecommands.h"

namespace {

using namespace std::chrono_literals;

// Exercises the mail, invitation, template and version actions through one shared worker. A test
// calls an action, which returns a task id or a flag at once; the reply arrives later on another
// thread through a callback. Results turns each callback into one of these records and wakes the
// waiting test, which then compares it with the fields the local server received. Words carry the
// service's code in the low half and a failed call's error in the high half. Since requests run in
// order, a later answered request proves that earlier ones are finished.
struct Result {
    uint32_t taskId = 0;
    int word = 0;
    // Stays -1 for callbacks that report no kind, because 0 is a valid kind.
    int kind = -1;
    std::string text1;
    std::string text2;
    uint32_t roomId = 0;
    std::thread::id thread;
};

// Every result interface at once; results in arrival order.
class Results : public IMailActionCallBack,
                public ISendGeneralEmailCallback,
                public IGetUserInviteContentV2Callback,
                public IGetDynamicTempContentNotify,
                public IGetClientVersionCallback {
public:
    void OnSendEmail(int word, uint32_t roomId, const char* keyCode) override {
        Result r;
        r.word = word;
        r.roomId = roomId;
        // The text is copied during the callback, so the record does not depend on how long the
        // pointer stays valid.
        r.text1 = keyCode;
        Add(r);
    }
    void OnSendGeneralEmail(uint32_t taskId, int word, const char* recipient) override {
        Result r;
        r.taskId = taskId;
        r.word = word;
        r.text1 = recipient;
        Add(r);
    }
    void OnGetUserInviteContent(uint32_t taskId, int word, UserInviteContentType type, const char* email,
                                const char* content) override {
        // The last two values are the unused room id and an empty thread id, which Add fills in.
        Add(Result{taskId, word, type, email, content, 0, {}});
    }
    void OnGetDynamicTempContent(uint32_t taskId, int word, TemplateContentType type, const char* text) override {
        Add(Result{taskId, word, type, text, "", 0, {}});
    }
    void OnGetClientVersion(int word, CCMDBase* cmd) override {
        Result r;
        r.word = word;
        // The cast holds because this callback is registered only with CGetClientVersion. The
        // reply or its texts may be null after a failure, and then the record keeps empty strings.
        auto* v = static_cast<CCMDGetClientVersion*>(cmd);
        if (v->m_rsp.out != nullptr && v->m_rsp.out->adress != nullptr) r.text1 = v->m_rsp.out->adress;
        if (v->m_rsp.out != nullptr && v->m_rsp.out->versionNum != nullptr) r.text2 = v->m_rsp.out->versionNum;
        Add(r);
    }
    // Counts every result since the object was made, not new ones. Nothing clears the list, so
    // loops wait for i + 1. False means that the bound passed first.
    bool WaitFor(size_t n, std::chrono::milliseconds bound = 20s) {
        std::unique_lock<std::mutex> lock(m_mu);
        return m_cv.wait_for(lock, bound, [&] { return m_results.size() >= n; });
    }
    // Returns a copy, so the caller can walk it without the lock while more results arrive.
    std::vector<Result> Get() {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_results;
    }
    // Needs at least one result, since back() on an empty vector is undefined; call WaitFor first.
    Result Last() {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_results.back();
    }

private:
    void Add(Result r) {
        // Taken here because Add runs on the thread that made the callback. Tests compare it with
        // their own to show that the reply came from elsewhere.
        r.thread = std::this_thread::get_id();
        std::lock_guard<std::mutex> lock(m_mu);
        m_results.push_back(std::move(r));
        m_cv.notify_all();
    }
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::vector<Result> m_results;
};

class MailActionTest : public SoapPeerFixture {
protected:
    void SetUp() override {
        SoapPeerFixture::SetUp();
        config.InitConfig();
        // Without a host the container keeps the configuration and makes no
        // components: all the actions need of it.
        container.Init(nullptr, nullptr, &config, nullptr, nullptr, nullptr);
        ws.m_dwRetryCount = 2;
        ASSERT_EQ(1, ws.Init(Endpoint()));
        // The mail, general, invitation and version actions find the worker through the container,
        // while the template action is given it directly below.
        container.SetGlobalWebService(&ws);
        mail.SetContainer(&container);
        mail.SetCallback(&results);
        general.SetContainer(&container);
        general.SetCallback(&results);
        invite.SetContainer(&container);
        invite.SetCallback(&results);
        version.SetContainer(&container);
        version.SetCallback(&results);
        temp.SetWebService(&ws);
        temp.SetNotify(&results);
    }
    // The worker runs tasks in order: once a later request is answered, every
    // earlier one has been handled.
    void Drain() {
        // A separate receiver, so the probe leaves nothing in the fixture's results. The probe is
        // itself a getClientVersion request and shows up in the server's count. A failed assertion
        // here leaves only Drain, not the calling test.
        Results marker;
        CGetClientVersion probe;
        probe.SetContainer(&container);
        probe.SetCallback(&marker);
        ASSERT_TRUE(probe.GetClientVersion(0, u"en", 1));
        ASSERT_TRUE(marker.WaitFor(1));
    }
    std::map<std::string, std::string> Fields() const { return peer.LastFields(); }

    // The order matters at the end of a test: the actions are declared last and so destroyed
    // first, while the worker, container and receiver they point to still exist.
    CConfConfig config;
    CConfDataContainer container;
    CWebService ws;
    Results results;
    CMailAction mail;
    CSendGeneralAction general;
    CGetUserInviteContentV2Action invite;
    CGetDynamicTempContent temp;
    CGetClientVersion version;
};

// Only the nickname and email vary, as these two values make up the JSON text; the key code and
// recipient travel in fields of their own.
GeneralEmailParam Invitation(const std::string& nick, const std::string& email) {
    GeneralEmailParam p;
    p.keyCode = "KC1";
    p.sendTo = "guest@demo.velmora.test";
    p.subject = "Join me";
    p.nickName = nick;
    p.email = email;
    return p;
}

TEST_F(MailActionTest, GeneralMailSendsTheKindAndEscapedJson) {
    struct Case {
        GeneralEmailType kind;
        std::string nick;
        const char* type;  // null: nil
        std::string json;
        int word;
    };
    // The second nickname holds quotes, a backslash and a line feed. Each must leave as a
    // two-character escape, since JSON allows none of them bare inside a string.
    const std::vector<Case> cases = {
        {GENERAL_EMAIL_USER_INVITE_ZH, "N", "user_invite_zh", "{\"nick_name\":\"N\", \"email\":\"E\"}", 0},
        {GENERAL_EMAIL_USER_INVITE, "A \"B\" \\C\n", "user_invite",
         "{\"nick_name\":\"A \\\"B\\\" \\\\C\\n\", \"email\":\"E\"}", 0},
        // No such kind: no type goes out, and this service refuses it (2).
        {static_cast<GeneralEmailType>(2), "N", nullptr, "{\"nick_name\":\"N\", \"email\":\"E\"}", 2},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const uint32_t id = general.SendGeneralEmail(c.kind, Invitation(c.nick, "E"));
        ASSERT_NE(0u, id);
        ASSERT_TRUE(results.WaitFor(i + 1));
        const auto fields = Fields();
        if (c.type == nullptr) {
            // A nil element does not appear in the parsed fields, so absence is what shows that no
            // type was sent.
            EXPECT_EQ(0u, fields.count("type"));
        } else {
            EXPECT_EQ(c.type, fields.at("type"));
        }
        EXPECT_EQ(c.json, fields.at("paramJson"));
        EXPECT_EQ("guest@demo.velmora.test", fields.at("sendTo"));
        EXPECT_EQ("KC1", fields.at("keyCode"));
        const Result r = results.Last();
        EXPECT_EQ(id, r.taskId);
        EXPECT_EQ(c.word, r.word);
        // The recipient comes back even when the service refuses with code 2; only a failed call
        // leaves it empty.
        EXPECT_EQ("guest@demo.velmora.test", r.text1);
        EXPECT_NE(std::this_thread::get_id(), r.thread);
    }
}

TEST_F(MailActionTest, InvitationTextsOfEveryKind) {
    // The index is cast to UserInviteContentType below, so the order here must match the values of
    // that enum.
    const char* names[] = {"copy_invite",    "copy_invite_zh",    "sms_invite",   "sms_invite_zh",
                           "twitter_invite", "twitter_invite_zh", "email_invite", "email_invite_zh"};
    for (int kind = 0; kind < 8; ++kind) {
        SCOPED_TRACE(names[kind]);
        const uint32_t id = invite.GetUserInviteContent(static_cast<UserInviteContentType>(kind),
                                                        UserInviteContentParam{"me@demo.velmora.test", "1001"});
        ASSERT_NE(0u, id);
        ASSERT_TRUE(results.WaitFor(kind + 1));
        const auto fields = Fields();
        EXPECT_EQ(names[kind], fields.at("type"));
        // The caller passes only an email and a user id; the action adds the vendor sign itself.
        EXPECT_EQ(peer.Config().vendorSign, fields.at("venderSign"));
        EXPECT_EQ("1001", fields.at("userId"));
        const Result r = results.Last();
        EXPECT_EQ(id, r.taskId);
        EXPECT_EQ(0, r.word);
        EXPECT_EQ(kind, r.kind);
        // The email is returned beside the content, so a receiver can tell whom the text was for.
        EXPECT_EQ("me@demo.velmora.test", r.text1);
        EXPECT_EQ(peer.Config().invites.at(names[kind]), r.text2);
    }
}

TEST_F(MailActionTest, FailuresKeepTheRequestedKind) {
    peer.SetMode(soappeer::Mode::FaultServer);
    const uint32_t id = invite.GetUserInviteContent(USER_INVITE_COPY, UserInviteContentParam{"me@x", "1"});
    ASSERT_TRUE(results.WaitFor(1));
    Result r = results.Last();
    EXPECT_EQ(id, r.taskId);
    EXPECT_EQ(USER_INVITE_COPY, r.kind);
    // A fault is a failed call, so its error sits in the high half and the low half is 0. The
    // texts are empty, even the email that was passed in, but the task id and kind still identify
    // the request.
    EXPECT_EQ(SOAP_SVR_FAULT << 16, r.word);
    EXPECT_EQ("", r.text1);
    EXPECT_EQ("", r.text2);

    temp.Excute(TEMPLATE_EMAIL_ZH, DynamicTempContentParam{});
    ASSERT_TRUE(results.WaitFor(2));
    r = results.Last();
    EXPECT_EQ(TEMPLATE_EMAIL_ZH, r.kind);
    EXPECT_EQ(SOAP_SVR_FAULT << 16, r.word);
}

TEST_F(MailActionTest, ReplyCodesAndMissingContent) {
    struct Case {
        const char* name;
        std::string body;
        int word;
        const char* content;
    };
    // Wraps the given content in the response element, so each case spells out only the part that
    // differs.
    auto out = [](const std::string& content) {
        return "<ns1:getUserInviteContentV2Response>" + content + "</ns1:getUserInviteContentV2Response>";
    };
    // 0xFFFF stands for a reply without a usable code: no out element, no code, or one that is not
    // a number. 65536 is 0x10000, which would look like success if cut to 16 bits and like a call
    // error if passed whole, so it becomes -1. A refusal drops the content, and the success case
    // puts content before code to show that their order is free.
    const std::vector<Case> cases = {
        {"Refused", out("<ns1:out><ns2:code>7</ns2:code><ns2:content>t</ns2:content></ns1:out>"), 7, ""},
        // Its low 16 bits are 0: still no success.
        {"Code65536", out("<ns1:out><ns2:code>65536</ns2:code><ns2:content>t</ns2:content></ns1:out>"), -1, ""},
        {"NoOut", out(""), 0xFFFF, ""},
        {"NoCode", out("<ns1:out><ns2:content>t</ns2:content></ns1:out>"), 0xFFFF, ""},
        {"CodeNotANumber", out("<ns1:out><ns2:code>ok</ns2:code></ns1:out>"), 0xFFFF, ""},
        {"Success", out("<ns1:out><ns2:content>t</ns2:content><ns2:code>0</ns2:code></ns1:out>"), 0, "t"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Safe to swap between rounds, because the previous reply has already been waited for.
        peer.SetRawBody(cases[i].body);
        ASSERT_NE(0u, invite.GetUserInviteContent(USER_INVITE_SMS_ZH, UserInviteContentParam{"me@x", "1"}));
        ASSERT_TRUE(results.WaitFor(i + 1));
        const Result r = results.Last();
        EXPECT_EQ(cases[i].word, r.word);
        EXPECT_EQ(USER_INVITE_SMS_ZH, r.kind);
        EXPECT_EQ(cases[i].content, r.text2);
    }
}

TEST_F(MailActionTest, TemplatesJsonAndKinds) {
    struct Case {
        TemplateContentType kind;
        DynamicTempContentParam param;
        std::string json;
        std::string text;
    };
    DynamicTempContentParam all{"Weekly \"sync\"", "10:00", "123456", "https://m/1", "Ann"};
    // Empty parameters are left out of the JSON rather than sent as empty strings, so a lone
    // meeting number gives one key and a default parameter gives {}. In that case the server's
    // text keeps its placeholders. The full case also fixes the order of the keys and the escaping
    // of quotes.
    const std::vector<Case> cases = {
        {TEMPLATE_TWITTER_ZH, DynamicTempContentParam{"", "", "123456", "", ""}, "{\"meeting_num\":\"123456\"}",
         "会议 123456"},
        {TEMPLATE_SMS_EN, DynamicTempContentParam{}, "{}",
         "Join {meeting_subject} at {meeting_time}: "
         "{meeting_num} {meeting_url}"},
        {TEMPLATE_EMAIL_EN, all,
         "{\"meeting_subject\":\"Weekly \\\"sync\\\"\",\"meeting_time\":\"10:00\",\"meeting_num\":\"123456\","
         "\"meeting_url\":\"https://m/1\",\"meeting_invite_name\":\"Ann\"}",
         "Subject Weekly \"sync\", number 123456, link https://m/1"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const uint32_t id = temp.Excute(c.kind, c.param);
        ASSERT_NE(0u, id);
        ASSERT_TRUE(results.WaitFor(i + 1));
        EXPECT_EQ(c.json, Fields().at("paramJson"));
        // Compares with the action's own TypeName, so this checks that the name is sent, not how
        // it is spelled.
        EXPECT_EQ(CGetDynamicTempContent::TypeName(c.kind), Fields().at("type"));
        const Result r = results.Last();
        EXPECT_EQ(id, r.taskId);
        EXPECT_EQ(0, r.word);
        EXPECT_EQ(c.kind, r.kind);
        EXPECT_EQ(c.text, r.text1);
        EXPECT_NE(std::this_thread::get_id(), r.thread);
    }
}

TEST_F(MailActionTest, TemplateNeedsWorkerAndVendor) {
    CGetDynamicTempContent bare;
    // Without a worker the action returns 0, the value that no accepted task has.
    EXPECT_EQ(0u, bare.Excute(TEMPLATE_SMS_EN, DynamicTempContentParam{}));
    // An unknown vendor sign is refused before posting, although the worker is set.
    temp.SetVendorSign("not-a-vendor");
    EXPECT_EQ(0u, temp.Excute(TEMPLATE_SMS_EN, DynamicTempContentParam{}));
    EXPECT_EQ(0, peer.TotalCount());
}

TEST_F(MailActionTest, MeetingMail) {
    // An empty and a null recipient are both refused on the spot, with no request and no callback.
    EXPECT_FALSE(mail.SendEmail(7, "", "s", "i", "t", "z", "K"));
    EXPECT_FALSE(mail.SendEmail(7, nullptr, "s", "i", "t", "z", "K"));
    EXPECT_EQ(0, peer.TotalCount());

    // The room id is above 2147483647, so it comes back intact only if it stays unsigned all the
    // way.
    ASSERT_TRUE(mail.SendEmail(4000000000u, "to@x", "Subject", "Info", "2024-01-01 10:00", "UTC+1", "KC9"));
    ASSERT_TRUE(results.WaitFor(1));
    const auto fields = Fields();
    // The time passed in does not go out as sendTime, which stays nil. The zone text travels in
    // timeZoneInfo, while the numeric timeZone is 0.
    EXPECT_EQ(0u, fields.count("sendTime"));
    EXPECT_EQ("0", fields.at("timeZone"));
    EXPECT_EQ("0", fields.at("daylightSavingTime"));
    EXPECT_EQ("UTC+1", fields.at("timeZoneInfo"));
    EXPECT_EQ("Info", fields.at("information"));
    const Result r = results.Last();
    EXPECT_EQ(0, r.word);
    EXPECT_EQ(4000000000u, r.roomId);
    EXPECT_EQ("KC9", r.text1);
}

TEST_F(MailActionTest, LostMailReplyIsNotSentAgain) {
    // The server has counted the request when the reply is lost, so a repeat could deliver the
    // mail twice. The worker's retry count is 2, yet both counts below must stay at 1.
    peer.SetMode(soappeer::Mode::Cut);
    ASSERT_TRUE(mail.SendEmail(1, "to@x", "s", "i", "t", "z", "K"));
    ASSERT_NE(0u, general.SendGeneralEmail(GENERAL_EMAIL_USER_INVITE, Invitation("N", "E")));
    ASSERT_TRUE(results.WaitFor(2));
    EXPECT_EQ(1, peer.Count("sendMails"));
    EXPECT_EQ(1, peer.Count("sendGeneralMail"));
    // A nonzero high half marks a failed call, as opposed to a refusal by the service.
    for (const Result& r : results.Get()) EXPECT_NE(0, r.word >> 16);
    EXPECT_EQ("", results.Last().text1);  // no recipient when the call failed
}

TEST_F(MailActionTest, ClientVersion) {
    // A null language is accepted and goes out as nil, not as an empty string.
    ASSERT_TRUE(version.GetClientVersion(0, nullptr, 5));
    ASSERT_TRUE(results.WaitFor(1));
    auto fields = Fields();
    EXPECT_EQ(0u, fields.count("language"));
    EXPECT_EQ(0u, fields.count("keyCode"));
    EXPECT_EQ("5", fields.at("versionBuildNum"));
    Result r = results.Last();
    EXPECT_EQ(0, r.word);
    EXPECT_EQ(peer.Config().adress, r.text1);  // handed on as data
    EXPECT_EQ(peer.Config().versionNum, r.text2);

    peer.SetVersionCode("7");
    // 0x7FFFFFFF is the largest signed 32-bit value and the last build number accepted; the next
    // test refuses 0x80000000.
    ASSERT_TRUE(version.GetClientVersion(1, u"zh", 0x7FFFFFFF));
    ASSERT_TRUE(results.WaitFor(2));
    fields = Fields();
    EXPECT_EQ("zh", fields.at("language"));
    EXPECT_EQ("1", fields.at("clientType"));
    EXPECT_EQ("2147483647", fields.at("versionBuildNum"));
    EXPECT_EQ(7, results.Last().word);
}

TEST_F(MailActionTest, ClientVersionRefusesWhatCannotGoOutWhole) {
    // 98 characters and the NUL fill the 99 bytes below the limit of 100.
    const std::u16string language98(98, u'a');
    const std::u16string language99(99, u'a');
    EXPECT_FALSE(version.GetClientVersion(0, language99.c_str(), 5));
    // Cut to 32 bits this would be 5, a plausible but wrong build number. The next value would
    // turn negative as a signed 32-bit integer.
    EXPECT_FALSE(version.GetClientVersion(0, u"en", (1ull << 32) + 5));
    EXPECT_FALSE(version.GetClientVersion(0, u"en", 0x80000000ull));
    EXPECT_EQ(0, peer.TotalCount());
    // The longest accepted text must arrive whole, which shows that the refusals above come from
    // the length alone.
    ASSERT_TRUE(version.GetClientVersion(0, language98.c_str(), 5));
    ASSERT_TRUE(results.WaitFor(1));
    EXPECT_EQ(std::string(98, 'a'), Fields().at("language"));
}

TEST_F(MailActionTest, NoContainerOrWorker) {
    CMailAction m;
    CSendGeneralAction g;
    CGetUserInviteContentV2Action u;
    CGetClientVersion v;
    EXPECT_FALSE(m.SendEmail(1, "to@x", "", "", "", "", ""));
    EXPECT_EQ(0u, g.SendGeneralEmail(GENERAL_EMAIL_USER_INVITE, Invitation("N", "E")));
    EXPECT_EQ(0u, u.GetUserInviteContent(USER_INVITE_COPY, {}));
    EXPECT_FALSE(v.GetClientVersion(0, u"en", 1));
    // The second round has a container but no worker in it, and must be refused in the same way as
    // having no container.
    CConfDataContainer empty;
    m.SetContainer(&empty);
    g.SetContainer(&empty);
    u.SetContainer(&empty);
    v.SetContainer(&empty);
    EXPECT_FALSE(m.SendEmail(1, "to@x", "", "", "", "", ""));
    EXPECT_EQ(0u, g.SendGeneralEmail(GENERAL_EMAIL_USER_INVITE, Invitation("N", "E")));
    EXPECT_EQ(0u, u.GetUserInviteContent(USER_INVITE_COPY, {}));
    EXPECT_FALSE(v.GetClientVersion(0, u"en", 1));
    EXPECT_EQ(0, peer.TotalCount());
}

TEST_F(MailActionTest, DoneStillSendsAndTellsNobody) {
    // Done detaches the receiver but still lets requests out, unlike Cancel, which refuses them.
    general.Done();
    ASSERT_NE(0u, general.SendGeneralEmail(GENERAL_EMAIL_USER_INVITE, Invitation("N", "E")));
    invite.Done();
    ASSERT_NE(0u, invite.GetUserInviteContent(USER_INVITE_COPY, {"a@b", "1"}));
    mail.Done();
    ASSERT_TRUE(mail.SendEmail(1, "to@x", "", "", "", "", ""));
    version.Done();
    ASSERT_TRUE(version.GetClientVersion(0, u"en", 1));
    // With no callback to wait for, only this shows that the four requests have been handled
    // before the counts are read.
    Drain();
    EXPECT_EQ(1, peer.Count("sendGeneralMail"));
    EXPECT_EQ(1, peer.Count("getUserInviteContentV2"));
    EXPECT_EQ(1, peer.Count("sendMails"));
    // One request comes from the action and one from the probe in Drain.
    EXPECT_EQ(2, peer.Count("getClientVersion"));
    EXPECT_TRUE(results.Get().empty());
}

TEST_F(MailActionTest, CancelStopsLaterPosts) {
    // After Cancel each action refuses at the call itself, so the count can be checked at once,
    // without Drain.
    mail.Cancel();
    general.Cancel();
    invite.Cancel();
    version.Cancel();
    EXPECT_FALSE(mail.SendEmail(1, "to@x", "", "", "", "", ""));
    EXPECT_EQ(0u, general.SendGeneralEmail(GENERAL_EMAIL_USER_INVITE, Invitation("N", "E")));
    EXPECT_EQ(0u, invite.GetUserInviteContent(USER_INVITE_COPY, {"a@b", "1"}));
    EXPECT_FALSE(version.GetClientVersion(0, u"en", 1));
    EXPECT_EQ(0, peer.TotalCount());
}

TEST_F(MailActionTest, ActionOutlivesItsWorkerAfterDone) {
    // Declared before the worker: destroyed after it, as a process-wide
    // service outlives the application's worker.
    CGetUserInviteContentV2Action action;
    Results heard;
    {
        CWebService worker;
        ASSERT_EQ(1, worker.Init(Endpoint()));
        CConfDataContainer other;
        other.Init(nullptr, nullptr, &config, nullptr, nullptr, nullptr);
        other.SetGlobalWebService(&worker);
        action.SetContainer(&other);
        action.SetCallback(&heard);
        ASSERT_NE(0u, action.GetUserInviteContent(USER_INVITE_COPY, {"a@b", "1"}));
        // Waiting here leaves nothing outstanding when the worker goes away at the end of the
        // block.
        ASSERT_TRUE(heard.WaitFor(1));
        // Both calls must come before the closing brace: afterwards the action would hold pointers
        // to a destroyed container and, through it, to the worker.
        action.Done();
        action.SetContainer(nullptr);
    }
    // Still usable on another worker; its destruction touches neither.
    action.SetContainer(&container);
    action.SetCallback(&heard);
    ASSERT_NE(0u, action.GetUserInviteContent(USER_INVITE_EMAIL, {"a@b", "1"}));
    // Two in total, because the receiver still holds the result from the first worker.
    ASSERT_TRUE(heard.WaitFor(2));
    EXPECT_EQ(USER_INVITE_EMAIL, heard.Last().kind);
    action.Done();
}

TEST_F(MailActionTest, ActionDestroyedWithARequestInFlight) {
    // The first request gets no reply and so occupies the worker, which keeps the second one
    // waiting behind it when both actions are destroyed.
    peer.SetMode(soappeer::Mode::Never);
    {
        CGetDynamicTempContent t;
        t.SetWebService(&ws);
        t.SetNotify(&results);
        CSendGeneralAction g;
        g.SetContainer(&container);
        g.SetCallback(&results);
        ASSERT_NE(0u, t.Excute(TEMPLATE_SMS_EN, DynamicTempContentParam{}));
        ASSERT_NE(0u, g.SendGeneralEmail(GENERAL_EMAIL_USER_INVITE, Invitation("N", "E")));
    }  // both withdrawn here, one running and one queued
    // The probe in Drain needs an answering server, or its wait would run into the bound.
    peer.SetMode(soappeer::Mode::Normal);
    Drain();
    // Destroying an action withdraws its report, not its request: the queued mail still goes out
    // once.
    EXPECT_EQ(1, peer.Count("getDynamicTempContent"));
    EXPECT_EQ(1, peer.Count("sendGeneralMail"));
    EXPECT_TRUE(results.Get().empty());
}

}  // namespace
