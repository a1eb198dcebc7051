// https endpoints: the server's certificate and host name are checked in
// the handshake, before any byte of the request reaches the server.
#include <gtest/gtest.h>

#include "soappeer.h"
#include "velmora_test_paths.h"
#include "webservice/webservice.h"
#include "webservice/webservicecommands.h"

namespace {

// Runs one version request against a local TLS server for each certificate case and checks how far
// the connection got. A case names the server's certificate, whether the client is given the test
// CA, and the outcome that follows. The peer starts first, because its port is needed for the
// endpoint; its counters are read after the synchronous call returns.
struct TlsCase {
    const char* name;
    const char* serverPem;  // in the test TLS folder
    bool trustTestCa;
    bool succeeds;
};

class HttpsTest : public ::testing::TestWithParam<TlsCase> {};

TEST_P(HttpsTest, CertificateDecidesBeforeTheBodyIsSent) {
    const TlsCase& c = GetParam();
    soappeer::SoapPeerConfig config;
    std::string error;
    ASSERT_TRUE(config.Load(testpaths::DemoConfig(), &error)) << error;
    // Only the certificate changes; the rest of the demo configuration stays, so it alone decides
    // the server's side.
    config.tlsKeyFile = testpaths::TlsDir("/") + c.serverPem;
    soappeer::SoapPeer peer;
    ASSERT_TRUE(peer.Start(config, 0, 0, &error)) << error;

    CWebService ws;
    ws.m_dwRetryCount = 2;
    if (c.trustTestCa) ws.SetCaFile(testpaths::TlsDir("/ca.pem"));
    ASSERT_EQ(1, ws.Init("https://127.0.0.1:" + std::to_string(peer.TlsPort()) + "/ParlaneApi/plService"));
    CCMDGetClientVersion cmd;
    cmd.m_req.language = const_cast<char*>("en");
    cmd.m_req.versionBuildNum = 5;
    const int result = ws.SyncRequest(&cmd);
    if (c.succeeds) {
        ASSERT_EQ(SOAP_OK, result);
        ASSERT_NE(nullptr, cmd.m_rsp.out);
        EXPECT_STREQ("0", cmd.m_rsp.out->code);
        EXPECT_EQ(1, peer.Count("getClientVersion"));
    } else {
        EXPECT_EQ(SOAP_SSL_ERROR, result);
        // Zero requests alone could hide a partly sent one, so the received total must be zero
        // too.
        EXPECT_EQ(0, peer.TotalCount());
        EXPECT_EQ(0u, peer.ReceivedTotal());
    }
}

// Each failing case differs from the first in one thing, either the CA or the certificate. The
// names become test name suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Certificates, HttpsTest,
                         ::testing::Values(TlsCase{"TrustedForThisHost", "server.pem", true, true},
                                           TlsCase{"IssuerNotTrusted", "server.pem", false, false},
                                           TlsCase{"TrustedForAnotherHost", "otherhost.pem", true, false}),
                         [](const ::testing::TestParamInfo<TlsCase>& info) { return std::string(info.param.name); });

}  // namespace
