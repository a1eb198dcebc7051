// The generated binding and proxy against the local server: the exact
// request bytes, replies in either SOAP version, and each fault form.
#include <gtest/gtest.h>

#include <regex>

#include "soapfixture.h"
#include "soapplServiceHttpBindingProxy.h"
#include "webservice/webservicecommands.h"

namespace {

// Sends commands through the generated proxy over a loopback connection to the fixture's peer and
// checks both directions. The peer's recorded request shows what was written, and the command's
// m_rsp or the proxy's fault accessors show what was read back. A test that wants something other
// than the normal reply sets the peer's mode before sending, since the mode decides the answer.
// ProxyReplyTest repeats one call over a table of reply forms and compares the returned gSOAP
// code.
class ProxyTest : public SoapPeerFixture {
protected:
    // The base must run first: Endpoint() is built from the port of the peer it starts. The proxy
    // gets a pointer into endpoint, which is declared before it and so is destroyed after it.
    void SetUp() override {
        SoapPeerFixture::SetUp();
        endpoint = Endpoint();
        proxy = std::make_unique<plServiceHttpBindingProxy>(endpoint.c_str(), SOAP_C_UTFSTRING);
        // gSOAP takes positive timeouts as seconds, so a peer that stops answering fails the test
        // after 7 s instead of hanging it.
        proxy->connect_timeout = proxy->send_timeout = proxy->recv_timeout = 7;
    }
    // Cuts at the first blank line, whose four bytes (CR LF CR LF) the + 4 skips. A request
    // without a complete header gives an empty string.
    std::string Body() const {
        const std::string request = peer.LastRequest();
        const size_t at = request.find("\r\n\r\n");
        return at == std::string::npos ? std::string() : request.substr(at + 4);
    }
    std::string endpoint;
    std::unique_ptr<plServiceHttpBindingProxy> proxy;
};

TEST_F(ProxyTest, VersionQueryGoesOutAsTheKnownRequest) {
    CCMDGetClientVersion cmd;
    cmd.m_req.clientType = 0;
    cmd.m_req.language = const_cast<char*>("en");
    cmd.m_req.versionBuildNum = 5;
    cmd.m_req.keyCode = const_cast<char*>("");
    auto clone = cmd.Clone();  // the queued form: the empty key code becomes null
    ASSERT_EQ(0, clone->SendReq(proxy.get()));
    const std::string request = peer.LastRequest();
    // Position 0, not merely found: the request line has to be the very start of the message.
    EXPECT_EQ(0u, request.find("POST /ParlaneApi/plService HTTP/1.1\r\n"));
    EXPECT_NE(std::string::npos, request.find("\r\nSOAPAction: \"\"\r\n"));
    EXPECT_NE(std::string::npos, request.find("\r\nConnection: close\r\n"));
    std::smatch length;
    ASSERT_TRUE(std::regex_search(request, length, std::regex("Content-Length: (\\d+)\r\n")));
    // The declared length is compared with the bytes that arrived, so a miscounted or truncated
    // body fails here before its content is looked at.
    EXPECT_EQ(std::stoul(length[1]), Body().size());
    const std::string body = Body();
    // The integer 0 is written as a value, while the null key code stays in place as a nil element
    // rather than being left out.
    EXPECT_NE(std::string::npos, body.find("<SOAP-ENV:Body><ns1:getClientVersion><ns1:clientType>0</ns1:clientType>"
                                           "<ns1:language>en</ns1:language><ns1:versionBuildNum>5</ns1:versionBuildNum>"
                                           "<ns1:keyCode xsi:nil=\"true\"/></ns1:getClientVersion></SOAP-ENV:Body>"))
        << body;
    // The nine prefixes in table order, and nothing encoded or typed.
    EXPECT_TRUE(
        std::regex_search(body, std::regex("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"[^\"]+\" xmlns:SOAP-ENC=\"[^\"]+\" "
                                           "xmlns:xsi=\"[^\"]+\" xmlns:xsd=\"[^\"]+\" xmlns:ns2=\"[^\"]+\" "
                                           "xmlns:ns3=\"[^\"]+\" xmlns:ns4=\"[^\"]+\" xmlns:ns5=\"[^\"]+\" "
                                           "xmlns:ns1=\"[^\"]+\">")))
        << body;
    EXPECT_EQ(std::string::npos, body.find("xsi:type"));
    EXPECT_EQ(std::string::npos, body.find("encodingStyle"));
    EXPECT_EQ(std::string::npos, body.find("href="));
    EXPECT_EQ(1, peer.Count("getClientVersion"));
}

TEST_F(ProxyTest, NullEmptyAndPlainMembersOnTheWire) {
    // Sent on the caller's command: the empty text stays an empty element.
    CCMDReSendMail cmd;
    cmd.m_req.venderSign = const_cast<char*>("");
    ASSERT_EQ(0, cmd.SendReq(proxy.get()));
    EXPECT_NE(std::string::npos,
              Body().find("<ns1:resendMail><ns1:venderSign/><ns1:userID>0</ns1:userID></ns1:resendMail>"))
        << Body();
    CCMDLoginUser login;
    const std::string shared = "same";
    // Both members point at the same buffer on purpose, because equal addresses are what could
    // make a SOAP serializer write one value and refer to it from the other.
    login.m_req.loginName = const_cast<char*>(shared.c_str());
    login.m_req.type = const_cast<char*>(shared.c_str());
    auto clone = login.Clone();  // texts copied one by one: no id/href pairs
    clone->SendReq(proxy.get());
    EXPECT_NE(std::string::npos,
              Body().find("<ns1:loginUser><ns1:venderSign xsi:nil=\"true\"/><ns1:loginName>same"
                          "</ns1:loginName><ns1:type>same</ns1:type><ns1:password xsi:nil=\"true\"/>"))
        << Body();
}

// The digest is handed over as ready-made text and must arrive with its letter case unchanged.
TEST_F(ProxyTest, StoredPasswordDigestGoesOutAsUpperCaseMd5) {
    CCMDLoginUser cmd;
    cmd.m_req.password = const_cast<char*>("5F9706BFAF87B74CDA08AE7B830DC6D0");
    cmd.SendReq(proxy.get());
    EXPECT_NE(std::string::npos, Body().find("<ns1:password>5F9706BFAF87B74CDA08AE7B830DC6D0</ns1:password>"));
}

// One row of the reply table. The name becomes part of the test name, so it must be unique and
// made of letters, digits or underscores.
struct ReplyCase {
    const char* name;
    soappeer::Mode mode;
    int result;
};

class ProxyReplyTest : public ProxyTest, public ::testing::WithParamInterface<ReplyCase> {};

// The count of 1 also holds for the fault rows: a failed call is not repeated behind the caller's
// back.
TEST_P(ProxyReplyTest, ResultOfTheCall) {
    peer.SetMode(GetParam().mode);
    CCMDGetClientVersion cmd;
    EXPECT_EQ(GetParam().result, cmd.SendReq(proxy.get()));
    EXPECT_EQ(1, peer.Count("getClientVersion"));
}

// SOAP 1.1 and 1.2 faults end in the same codes: Server and Receiver give SOAP_SVR_FAULT, Client
// and Sender give SOAP_CLI_FAULT. A fault without a code counts as a server fault, and one of no
// known kind stays plain SOAP_FAULT.
INSTANTIATE_TEST_SUITE_P(
    Forms, ProxyReplyTest,
    ::testing::Values(ReplyCase{"Soap11", soappeer::Mode::Normal, SOAP_OK},
                      ReplyCase{"Soap12", soappeer::Mode::Soap12, SOAP_OK},
                      ReplyCase{"TrailingElementAccepted", soappeer::Mode::TrailingElement, SOAP_OK},
                      ReplyCase{"FaultServer", soappeer::Mode::FaultServer, SOAP_SVR_FAULT},
                      ReplyCase{"FaultWithoutCode", soappeer::Mode::FaultNoCode, SOAP_SVR_FAULT},
                      ReplyCase{"Fault12Receiver", soappeer::Mode::Fault12Receiver, SOAP_SVR_FAULT},
                      ReplyCase{"FaultClient", soappeer::Mode::FaultClient, SOAP_CLI_FAULT},
                      ReplyCase{"Fault12Sender", soappeer::Mode::Fault12Sender, SOAP_CLI_FAULT},
                      ReplyCase{"FaultMustUnderstand", soappeer::Mode::FaultMustUnderstand, SOAP_MUSTUNDERSTAND},
                      ReplyCase{"MustUnderstandHeader", soappeer::Mode::MustUnderstandHeader, SOAP_MUSTUNDERSTAND},
                      ReplyCase{"FaultVersionMismatch", soappeer::Mode::FaultVersionMismatch, SOAP_VERSIONMISMATCH},
                      // The 2.8.124 runtime reports an envelope in a foreign namespace as a tag
                      // mismatch, not as a version mismatch.
                      ReplyCase{"ForeignEnvelope", soappeer::Mode::ForeignEnvelope, SOAP_TAG_MISMATCH},
                      ReplyCase{"FaultOther", soappeer::Mode::FaultOther, SOAP_FAULT}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST_F(ProxyTest, BrokenRepliesFail) {
    for (soappeer::Mode mode : {soappeer::Mode::BadXml, soappeer::Mode::Http500, soappeer::Mode::Cut}) {
        peer.SetMode(mode);
        // A new command per mode, so that a response left by the previous turn cannot satisfy the
        // check below.
        CCMDGetClientVersion cmd;
        EXPECT_NE(SOAP_OK, cmd.SendReq(proxy.get())) << static_cast<int>(mode);
        // Either no response object exists or its code is null, so a broken reply never looks like
        // one that carried a result code. The inner test avoids dereferencing a null out.
        EXPECT_EQ(nullptr, cmd.m_rsp.out == nullptr ? nullptr : cmd.m_rsp.out->code);
    }
}

// One member that does not parse as an integer rejects the complete reply with SOAP_TYPE, instead
// of leaving just that member unset.
TEST_F(ProxyTest, NonIntegerUserIdFailsTheReply) {
    peer.SetMode(soappeer::Mode::BadUserId);
    CCMDLoginUser cmd;
    EXPECT_EQ(SOAP_TYPE, cmd.SendReq(proxy.get()));
}

TEST_F(ProxyTest, FaultTextsReadable) {
    peer.SetMode(soappeer::Mode::FaultClient);
    CCMDGetClientVersion cmd;
    ASSERT_EQ(SOAP_CLI_FAULT, cmd.SendReq(proxy.get()));
    EXPECT_STREQ("peer fault", proxy->soap_fault_string());
    const char* detail = proxy->soap_fault_detail();
    ASSERT_NE(nullptr, detail);
    // A substring check, because the detail may come with its surrounding markup.
    EXPECT_NE(nullptr, std::strstr(detail, "peer detail"));

    // The same proxy and command are used again, so the texts read below must come from this
    // second fault and not from the first.
    peer.SetMode(soappeer::Mode::Fault12Receiver);
    ASSERT_EQ(SOAP_SVR_FAULT, cmd.SendReq(proxy.get()));
    EXPECT_STREQ("peer busy", proxy->soap_fault_string());
    const char* subcode = proxy->soap_fault_subcode();
    ASSERT_NE(nullptr, subcode);
    // The subcode is a qualified name whose prefix is the sender's choice, hence the search for
    // the local part.
    EXPECT_NE(nullptr, std::strstr(subcode, "Busy"));
}

TEST_F(ProxyTest, VersionReplyMembers) {
    CCMDGetClientVersion cmd;
    cmd.m_req.versionBuildNum = 5;
    ASSERT_EQ(0, cmd.SendReq(proxy.get()));
    ASSERT_NE(nullptr, cmd.m_rsp.out);
    EXPECT_STREQ("0", cmd.m_rsp.out->code);
    // The expected values come from the configuration the peer was started with, so editing the
    // demo file does not break this test.
    EXPECT_EQ(config.versionNum, cmd.m_rsp.out->versionNum);
    EXPECT_EQ(config.adress, cmd.m_rsp.out->adress);
    EXPECT_EQ(nullptr, cmd.m_rsp.out->versionSize);  // absent optional stays null
}

TEST_F(ProxyTest, RefusedConnectionIsTcpError) {
    // The port is read while the peer still runs; after Stop() the address names a port that was
    // just in use and no longer has this listener.
    const int port = peer.Port();
    peer.Stop();
    const std::string dead = "http://127.0.0.1:" + std::to_string(port) + "/x";
    CCMDGetClientVersion cmd;
    // Calls the proxy directly, since this overload takes an endpoint that replaces the one from
    // SetUp. The conditional turns SOAP_TCP_ERROR into 0 and any other result, success included,
    // into 1, which fails.
    EXPECT_EQ(0, proxy->getClientVersion(dead.c_str(), nullptr, &cmd.m_req, &cmd.m_rsp) == SOAP_TCP_ERROR ? 0 : 1);
}

}  // namespace
