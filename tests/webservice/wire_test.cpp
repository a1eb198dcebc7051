// Account-upkeep, room, mail, invitation and template operations on the
// wire: the exact request elements, and how replies are read.
#include <gtest/gtest.h>

#include <functional>

#include "soapfixture.h"
#include "soapplServiceHttpBindingProxy.h"
#include "webservice/webservicecommands.h"

namespace {

// Checks generated operations at the XML level in both directions. For requests, each GoldenCase
// carries a function that sends one operation and the exact body text the peer must have recorded.
// For replies, a test gives the peer a raw body with SetRawBody(), sends the matching command and
// inspects its m_rsp. The raw body must be set before the command is sent, and its response
// element must belong to the operation being called.
class WireTest : public SoapPeerFixture {
protected:
    // The peer has to be running before its endpoint is known, and endpoint is kept as a member so
    // that the text outlives the proxy using it.
    void SetUp() override {
        SoapPeerFixture::SetUp();
        endpoint = Endpoint();
        proxy = std::make_unique<plServiceHttpBindingProxy>(endpoint.c_str(), SOAP_C_UTFSTRING);
        proxy->connect_timeout = proxy->send_timeout = proxy->recv_timeout = 7;
    }
    // The SOAP body's content of the last request.
    std::string BodyContent() const {
        const std::string request = peer.LastRequest();
        const std::string open = "<SOAP-ENV:Body>";
        const size_t begin = request.find(open);
        const size_t end = request.find("</SOAP-ENV:Body>");
        // If either tag is missing the whole request is returned. The comparison then fails and
        // prints what was really sent, rather than an empty string.
        if (begin == std::string::npos || end == std::string::npos) return request;
        // The start tag is 15 characters long. If it begins at 100, the content starts at 115 and
        // its length is end - 115.
        return request.substr(begin + open.size(), end - begin - open.size());
    }
    std::string endpoint;
    std::unique_ptr<plServiceHttpBindingProxy> proxy;
};

// The generated request members are plain char pointers. The texts behind them are literals, so
// they must be used only where nothing writes through the pointer.
char* T(const char* text) { return const_cast<char*>(text); }

// The form a null ns1 member takes in a request: the element is present and marked nil, not
// omitted.
std::string Nil(const char* name) { return std::string("<ns1:") + name + " xsi:nil=\"true\"/>"; }
// The value is inserted without escaping, so it must not contain characters such as < or &. An
// empty value would give a start and end tag pair, while an empty text goes out as a single
// self-closed tag; that case has to be spelled out by hand.
std::string El(const char* name, const std::string& value) {
    return std::string("<ns1:") + name + ">" + value + "</ns1:" + name + ">";
}

// The name ends up in the test name and must be unique and free of punctuation. The body is
// everything between the SOAP Body tags, without the envelope or its namespace declarations.
struct GoldenCase {
    const char* name;
    std::function<int(plServiceHttpBindingProxy*)> send;
    std::string body;
};

class GoldenTest : public WireTest, public ::testing::WithParamInterface<GoldenCase> {};

// The body is compared for equality rather than searched, so an extra, missing or reordered
// element fails. The send must succeed first, or the peer's last request might not be the expected
// one.
TEST_P(GoldenTest, RequestElement) {
    ASSERT_EQ(SOAP_OK, GetParam().send(proxy.get()));
    EXPECT_EQ(GetParam().body, BodyContent());
}

// Turns a proxy operation into a uniform sender for the table. The parameter type picks the form
// of the operation that takes just a request and a response. Callers name Req and Rsp explicitly,
// because a lambda passed as fill gives the compiler nothing to deduce them from.
template <typename Req, typename Rsp>
std::function<int(plServiceHttpBindingProxy*)> Call(int (plServiceHttpBindingProxy::*op)(Req*, Rsp*),
                                                    std::function<void(Req&)> fill = nullptr) {
    // Captured by value: the sender runs long after Call() has returned, when references to its
    // parameters would dangle.
    return [op, fill](plServiceHttpBindingProxy* p) {
        // Request and response live only for this one call, so the table checks what was sent and
        // not what came back. Members that fill does not touch keep the defaults of the generated
        // type: null texts and zero numbers.
        Req req;
        Rsp rsp;
        // Calling an empty std::function throws, so the default null fill has to be tested for.
        if (fill) fill(req);
        return (p->*op)(&req, &rsp);
    };
}

using P = plServiceHttpBindingProxy;

// The five room members in wire order, shared by the add and edit cases. maxUserCount is a plain
// integer and is written as 0, while the null texts around it are nil. Changing this text changes
// four expected bodies at once.
const std::string kNullRoom =
    Nil("roomName") + El("maxUserCount", "0") + Nil("roomType") + Nil("startTime") + Nil("endTime");

// Element order is part of each expectation and differs between similar operations: updatePassword
// puts keyCode after the password, while editUserInfo puts it first. The V2 room operations repeat
// the older element sequence and add timeZoneCode at the end. Plain integers are written even when
// they are 0, so paging that was not set goes out as page 0 of size 0.
INSTANTIATE_TEST_SUITE_P(
    Operations, GoldenTest,
    ::testing::Values(
        GoldenCase{"ResendMailWritesUserIdZero", Call<_ns1__resendMail, _ns1__resendMailResponse>(&P::resendMail),
                   "<ns1:resendMail>" + Nil("venderSign") + El("userID", "0") + "</ns1:resendMail>"},
        GoldenCase{"SendResetPwdEmail",
                   Call<_ns1__sendResetPwdEmail, _ns1__sendResetPwdEmailResponse>(
                       &P::sendResetPwdEmail, [](auto& r) { r.venderSign = T("V"), r.email = T("a@b"); }),
                   "<ns1:sendResetPwdEmail>" + El("venderSign", "V") + El("email", "a@b") +
                       "</ns1:sendResetPwdEmail>"},
        GoldenCase{"UpdatePasswordNoVendorKeyCodeSecond",
                   Call<_ns1__updatePassword, _ns1__updatePasswordResponse>(
                       &P::updatePassword, [](auto& r) { r.password = T("pw"), r.keyCode = T("K"); }),
                   "<ns1:updatePassword>" + El("password", "pw") + El("keyCode", "K") + "</ns1:updatePassword>"},
        GoldenCase{"EditUserInfoKeyCodeFirst",
                   Call<_ns1__editUserInfo, _ns1__editUserInfoResponse>(
                       &P::editUserInfo, [](auto& r) { r.keyCode = T("K"), r.json = T("{}"); }),
                   "<ns1:editUserInfo>" + El("keyCode", "K") + El("json", "{}") + "</ns1:editUserInfo>"},
        GoldenCase{"AddRoomAllNull", Call<_ns1__addRoominfo, _ns1__addRoominfoResponse>(&P::addRoominfo),
                   "<ns1:addRoominfo>" + kNullRoom + Nil("keyCode") + "</ns1:addRoominfo>"},
        GoldenCase{"AddRoomV2EndsWithNilTimeZone",
                   Call<_ns1__addRoominfoV2, _ns1__addRoominfoV2Response>(&P::addRoominfoV2),
                   "<ns1:addRoominfoV2>" + kNullRoom + Nil("keyCode") + Nil("timeZoneCode") + "</ns1:addRoominfoV2>"},
        GoldenCase{"EditRoomAllNull", Call<_ns1__editRoominfo, _ns1__editRoominfoResponse>(&P::editRoominfo),
                   "<ns1:editRoominfo>" + El("loginRoomNo", "0") + kNullRoom + Nil("status") + Nil("keyCode") +
                       "</ns1:editRoominfo>"},
        GoldenCase{"EditRoomV2EndsWithNilTimeZone",
                   Call<_ns1__editRoominfoV2, _ns1__editRoominfoV2Response>(&P::editRoominfoV2),
                   "<ns1:editRoominfoV2>" + El("loginRoomNo", "0") + kNullRoom + Nil("status") + Nil("keyCode") +
                       Nil("timeZoneCode") + "</ns1:editRoominfoV2>"},
        GoldenCase{"DelRoomAllNull", Call<_ns1__delRoom, _ns1__delRoomResponse>(&P::delRoom),
                   "<ns1:delRoom>" + El("loginRoomNo", "0") + Nil("keyCode") + "</ns1:delRoom>"},
        GoldenCase{"GetRoominfoPagingZero", Call<_ns1__getRoominfo, _ns1__getRoominfoResponse>(&P::getRoominfo),
                   "<ns1:getRoominfo>" + El("loginRoomNo", "0") + Nil("searchName") + Nil("roomType") +
                       Nil("selectFields") + El("pageNo", "0") + El("pageSize", "0") + Nil("keyCode") +
                       "</ns1:getRoominfo>"},
        GoldenCase{"SendMailsAllTenElements", Call<_ns1__sendMails, _ns1__sendMailsResponse>(&P::sendMails),
                   "<ns1:sendMails>" + Nil("sendTo") + El("roomId", "0") + Nil("subject") + Nil("information") +
                       Nil("startTime") + Nil("sendTime") + El("timeZone", "0") + El("daylightSavingTime", "0") +
                       Nil("timeZoneInfo") + Nil("keyCode") + "</ns1:sendMails>"},
        GoldenCase{"SendMails2NilRecord", Call<_ns1__sendMails2, _ns1__sendMails2Response>(&P::sendMails2),
                   "<ns1:sendMails2>" + Nil("reqEmailSendInfo") + Nil("type") + Nil("keyCode") + "</ns1:sendMails2>"},
        GoldenCase{"SendMails2EmptyRecord",
                   [](P* p) {
                       // Written out instead of using Call() because the nested record must stay
                       // alive until sendMails2 returns, and a record local to a fill function
                       // would be gone by then.
                       _ns1__sendMails2 req;
                       _ns1__sendMails2Response rsp;
                       // Members of this nested ns5 record that are null are left out altogether,
                       // unlike null ns1 members, which are sent as nil. An untouched record
                       // therefore becomes an empty pair of tags, and a null record pointer a nil
                       // element.
                       ns5__ReqEmailSendInfo info;
                       req.reqEmailSendInfo = &info;
                       return p->sendMails2(&req, &rsp);
                   },
                   "<ns1:sendMails2><ns1:reqEmailSendInfo></ns1:reqEmailSendInfo>" + Nil("type") + Nil("keyCode") +
                       "</ns1:sendMails2>"},
        GoldenCase{"SendMails2RoomIdBeforeSubject",
                   [](P* p) {
                       _ns1__sendMails2 req;
                       _ns1__sendMails2Response rsp;
                       ns5__ReqEmailSendInfo info;
                       // An optional integer is passed by address so that null can mean absent.
                       // The variable must outlive the call.
                       int roomId = 42;
                       // The subject is assigned before roomId, yet the expected text has roomId
                       // first: the serializer fixes the order, not the assignments.
                       info.subject = T("S");
                       info.roomId = &roomId;
                       req.reqEmailSendInfo = &info;
                       req.type = T("kind");
                       req.keyCode = T("K");
                       return p->sendMails2(&req, &rsp);
                   },
                   "<ns1:sendMails2><ns1:reqEmailSendInfo><ns5:roomId>42</ns5:roomId><ns5:subject>S</ns5:subject>"
                   "</ns1:reqEmailSendInfo>" +
                       El("type", "kind") + El("keyCode", "K") + "</ns1:sendMails2>"},
        GoldenCase{"GetUserInviteContent",
                   Call<_ns1__getUserInviteContent, _ns1__getUserInviteContentResponse>(
                       &P::getUserInviteContent, [](auto& r) { r.venderSign = T("V"), r.type = T("copy_invite"); }),
                   "<ns1:getUserInviteContent>" + El("venderSign", "V") + Nil("email") + El("type", "copy_invite") +
                       "</ns1:getUserInviteContent>"},
        GoldenCase{"GetUserInviteContentV2",
                   Call<_ns1__getUserInviteContentV2, _ns1__getUserInviteContentV2Response>(
                       &P::getUserInviteContentV2,
                       [](auto& r) { r.venderSign = T("V"), r.email = T("e@x"), r.userId = T("77"); }),
                   "<ns1:getUserInviteContentV2>" + El("venderSign", "V") + El("email", "e@x") + Nil("type") +
                       El("userId", "77") + "</ns1:getUserInviteContentV2>"},
        GoldenCase{"SendGeneralMail",
                   Call<_ns1__sendGeneralMail, _ns1__sendGeneralMailResponse>(
                       &P::sendGeneralMail,
                       [](auto& r) { r.sendTo = T("to@x"), r.type = T("user_invite"), r.keyCode = T("K"); }),
                   "<ns1:sendGeneralMail>" + El("sendTo", "to@x") + El("type", "user_invite") + Nil("subject") +
                       Nil("paramJson") + El("keyCode", "K") + "</ns1:sendGeneralMail>"},
        GoldenCase{"GetDynamicTempContent",
                   Call<_ns1__getDynamicTempContent, _ns1__getDynamicTempContentResponse>(
                       &P::getDynamicTempContent, [](auto& r) { r.type = T(""), r.paramJson = T("{}"); }),
                   "<ns1:getDynamicTempContent>" + Nil("venderSign") + "<ns1:type/>" + El("paramJson", "{}") +
                       "</ns1:getDynamicTempContent>"}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// Replies, served as given.
std::string Out(const char* op, const std::string& content) {
    // Wraps content the way the operations answer: the op name plus "Response", with one ns1:out
    // inside. For "delRoom" that is ns1:delRoomResponse. The content is not escaped, which lets
    // tests put elements in it.
    return std::string("<ns1:") + op + "Response><ns1:out>" + content + "</ns1:out></ns1:" + op + "Response>";
}
// One list item. Its members must carry the ns3 prefix, while the members directly under ns1:out
// use ns2.
std::string Room(const std::string& members) { return "<ns3:RoominfoVO>" + members + "</ns3:RoominfoVO>"; }

// Covers the states of a room list that a reader must tell apart: absent, present but empty, and
// filled, possibly with nil items.
TEST_F(WireTest, RoomListReplies) {
    struct Case {
        const char* name;
        std::string rooms;               // content of ns1:out after the code
        int size;                        // -1: no room list at all
        std::vector<const char*> names;  // null: null item
    };
    const std::vector<Case> cases = {
        {"ThreeSecondNil",
         "<ns2:rooms>" + Room("<ns3:roomName>A</ns3:roomName>") + "<ns3:RoominfoVO xsi:nil=\"true\"/>" +
             Room("<ns3:roomName>C</ns3:roomName>") + "</ns2:rooms>",
         3,
         {"A", nullptr, "C"}},
        {"NoItems", "<ns2:rooms></ns2:rooms>", 0, {}},
        {"NoList", "", -1, {}},
        {"ItemsSplitByOtherElements",
         "<ns2:rooms>" + Room("<ns3:roomName>A</ns3:roomName>") + "<ns3:note>x</ns3:note>" +
             Room("<ns3:roomName>B</ns3:roomName>") + "<ns2:other/>" + Room("<ns3:roomName>C</ns3:roomName>") +
             "</ns2:rooms>",
         3,
         {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The code is sent ahead of the rooms in each case, so the check on it below shows that
        // the rest of the reply was read as well, even when there is no list.
        peer.SetRawBody(Out("getRoominfo", "<ns2:code>0</ns2:code>" + c.rooms));
        // A new command for each case keeps a list from an earlier reply out of this one.
        CCMDGetRoomInfo cmd;
        ASSERT_EQ(SOAP_OK, cmd.SendReq(proxy.get()));
        ASSERT_NE(nullptr, cmd.m_rsp.out);
        EXPECT_STREQ("0", cmd.m_rsp.out->code);
        const ns3__ArrayOfRoominfoVO* rooms = cmd.m_rsp.out->rooms;
        // A missing list is a null pointer, so code that reads rooms has to test it before the
        // size.
        if (c.size < 0) {
            EXPECT_EQ(nullptr, rooms);
            continue;
        }
        ASSERT_NE(nullptr, rooms);
        // Fatal, because the loop below indexes the array up to the expected size.
        ASSERT_EQ(c.size, rooms->__sizeRoominfoVO);
        // An empty list is an object with size 0 and no array behind it, which differs from the
        // missing list above.
        if (c.size == 0) {
            EXPECT_EQ(nullptr, rooms->RoominfoVO);
        }
        for (int i = 0; i < c.size; ++i) {
            // A nil item keeps its slot instead of being dropped: the first case has size 3 with a
            // null pointer at index 1. Readers must check each pointer and not rely on the size
            // alone.
            if (c.names[i] == nullptr) {
                EXPECT_EQ(nullptr, rooms->RoominfoVO[i]);
            } else {
                ASSERT_NE(nullptr, rooms->RoominfoVO[i]);
                EXPECT_STREQ(c.names[i], rooms->RoominfoVO[i]->roomName);
            }
        }
    }
}

// The member is bound to the element name exactly as it is spelled in the generated type. A reply
// using totalCount is accepted, but its value goes nowhere.
TEST_F(WireTest, PagerTotalOnlyUnderItsOwnSpelling) {
    peer.SetRawBody(Out("getRoominfo",
                        "<ns2:page><ns3:totalCount>9</ns3:totalCount><ns3:pageNo>2</ns3:pageNo>"
                        "</ns2:page>"));
    CCMDGetRoomInfo cmd;
    ASSERT_EQ(SOAP_OK, cmd.SendReq(proxy.get()));
    ASSERT_NE(nullptr, cmd.m_rsp.out);
    ASSERT_NE(nullptr, cmd.m_rsp.out->page);
    EXPECT_EQ(nullptr, cmd.m_rsp.out->page->tatolCount);
    ASSERT_NE(nullptr, cmd.m_rsp.out->page->pageNo);
    // pageNo follows the element that was not recognised, so its value shows that skipping did not
    // lose the rest of the pager.
    EXPECT_EQ(2, *cmd.m_rsp.out->page->pageNo);
    // This reply has no code element, and the call still succeeds. A result of SOAP_OK therefore
    // does not mean that code can be read.
    EXPECT_EQ(nullptr, cmd.m_rsp.out->code);

    // The same number under the other spelling does arrive, which rules out that the first check
    // passed merely because the pager was not read.
    peer.SetRawBody(Out("getRoominfo", "<ns2:page><ns3:tatolCount>9</ns3:tatolCount></ns2:page>"));
    CCMDGetRoomInfo again;
    ASSERT_EQ(SOAP_OK, again.SendReq(proxy.get()));
    ASSERT_NE(nullptr, again.m_rsp.out->page->tatolCount);
    EXPECT_EQ(9, *again.m_rsp.out->page->tatolCount);
}

// Members may come in any order. When one is repeated, the later one is ignored: roomName stays
// "first" and roomId stays 5 although 6 follows. The code placed after the rooms is still picked
// up.
TEST_F(WireTest, RoomRecordInAnyOrderFirstOccurrenceKept) {
    peer.SetRawBody(
        Out("getRoominfo", "<ns2:rooms>" +
                               Room("<ns3:timeZoneCode>Z</ns3:timeZoneCode><ns3:roomName>first</ns3:roomName>"
                                    "<ns3:roomId>5</ns3:roomId><ns3:roomName>second</ns3:roomName>"
                                    "<ns3:attendURL>u</ns3:attendURL><ns3:roomId>6</ns3:roomId>") +
                               "</ns2:rooms><ns2:code>0</ns2:code>"));
    CCMDGetRoomInfo cmd;
    ASSERT_EQ(SOAP_OK, cmd.SendReq(proxy.get()));
    ASSERT_NE(nullptr, cmd.m_rsp.out);
    EXPECT_STREQ("0", cmd.m_rsp.out->code);
    ASSERT_NE(nullptr, cmd.m_rsp.out->rooms);
    ASSERT_EQ(1, cmd.m_rsp.out->rooms->__sizeRoominfoVO);
    const ns3__RoominfoVO* room = cmd.m_rsp.out->rooms->RoominfoVO[0];
    EXPECT_STREQ("first", room->roomName);
    EXPECT_STREQ("Z", room->timeZoneCode);
    EXPECT_STREQ("u", room->attendURL);
    // Optional integers arrive as pointers and are null when absent, so the pointer is asserted
    // before it is read.
    ASSERT_NE(nullptr, room->roomId);
    EXPECT_EQ(5, *room->roomId);
    EXPECT_EQ(nullptr, room->status);
}

// Unknown elements are tolerated, but a known one with a malformed value is not: "5x" is not cut
// down to 5, and the caller gets SOAP_TYPE for the entire reply.
TEST_F(WireTest, BadIntegerInARoomFailsTheWholeReply) {
    peer.SetRawBody(Out("getRoominfo", "<ns2:rooms>" + Room("<ns3:roomId>5x</ns3:roomId>") + "</ns2:rooms>"));
    CCMDGetRoomInfo cmd;
    EXPECT_EQ(SOAP_TYPE, cmd.SendReq(proxy.get()));
}

TEST_F(WireTest, MailAndTextReplies) {
    // An unknown element sits between two known ones, and both of those must still be read.
    peer.SetRawBody(Out("sendMails", "<ns2:failed>x@y</ns2:failed><ns2:extra>1</ns2:extra><ns2:code>0</ns2:code>"));
    CCMDInviteMeeting mail;
    ASSERT_EQ(SOAP_OK, mail.SendReq(proxy.get()));
    ASSERT_NE(nullptr, mail.m_rsp.out);
    EXPECT_STREQ("x@y", mail.m_rsp.out->failed);
    EXPECT_STREQ("0", mail.m_rsp.out->code);

    peer.SetRawBody(Out("getUserInviteContentV2", "<ns2:content>text</ns2:content><ns2:code>0</ns2:code>"));
    CCMDGetUserInviteContentV2 invite;
    ASSERT_EQ(SOAP_OK, invite.SendReq(proxy.get()));
    ASSERT_NE(nullptr, invite.m_rsp.out);
    EXPECT_STREQ("text", invite.m_rsp.out->content);
    EXPECT_STREQ("0", invite.m_rsp.out->code);

    // Here ns1:out itself is nil. The call succeeds and out is null, so a caller must check out as
    // well as the returned code.
    peer.SetRawBody(
        "<ns1:getDynamicTempContentResponse><ns1:out xsi:nil=\"true\"/>"
        "</ns1:getDynamicTempContentResponse>");
    CCMDGetDynamicTempContent temp;
    ASSERT_EQ(SOAP_OK, temp.SendReq(proxy.get()));
    EXPECT_EQ(nullptr, temp.m_rsp.out);

    // An empty ns1:out is a different case from a nil one: the object exists, but its members are
    // null.
    peer.SetRawBody(Out("resendMail", ""));
    CCMDReSendMail resend;
    ASSERT_EQ(SOAP_OK, resend.SendReq(proxy.get()));
    ASSERT_NE(nullptr, resend.m_rsp.out);
    EXPECT_EQ(nullptr, resend.m_rsp.out->code);
}

TEST_F(WireTest, AddRoomReplyMembers) {
    // The members are deliberately mixed, with loginRoomNo after the code. The two numbers differ,
    // so swapping roomId and loginRoomNo would be noticed.
    peer.SetRawBody(Out("addRoominfo",
                        "<ns2:roomId>12</ns2:roomId><ns2:attendURL>https://a</ns2:attendURL>"
                        "<ns2:code>0</ns2:code><ns2:loginRoomNo>3456</ns2:loginRoomNo>"));
    CCMDAddRoom cmd;
    ASSERT_EQ(SOAP_OK, cmd.SendReq(proxy.get()));
    ASSERT_NE(nullptr, cmd.m_rsp.out);
    // Both numbers are optional pointers; the fatal checks stop the test before the dereferences
    // below could hit null.
    ASSERT_NE(nullptr, cmd.m_rsp.out->roomId);
    ASSERT_NE(nullptr, cmd.m_rsp.out->loginRoomNo);
    EXPECT_EQ(12, *cmd.m_rsp.out->roomId);
    EXPECT_EQ(3456, *cmd.m_rsp.out->loginRoomNo);
    EXPECT_STREQ("https://a", cmd.m_rsp.out->attendURL);
}

}  // namespace
