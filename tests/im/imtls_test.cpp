// The IM connection over TLS against the local IM server: sign-in and
// reconnect through a checked certificate, and certificates the client must
// refuse before any request byte leaves it.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "im/imcommand.h"
#include "imtesthelpers.h"
#include "velmora_test_paths.h"

using namespace imtest;

namespace {

const QString kTlsDir = QString::fromStdString(testpaths::TlsDir());

struct TlsFixture {
    ImPeer peer{demoConfig()};
    Client client{1001};

    TlsFixture(const QString& keyFile, const QString& caFile) {
        QString error;
        EXPECT_TRUE(peer.start(0));
        EXPECT_TRUE(peer.startTls(0, keyFile, &error)) << error.toStdString();
        client.service->setServerInfo(credentialOf("alice-demo"), "127.0.0.1", peer.tlsPort());
        client.service->setTls({true, caFile});
        client.service->setReconnectInterval(20);
        client.service->setRequestTimeout(2000);
    }
    // Connects and writes the login at once, before the handshake is done.
    void startLogin(int* result) {
        client.service->connectToServer(3);
        client.service->userLogin(credentialOf("alice-demo"), 3, false,
                                  [result](Im::ImResponseStatus s, const Im::User::UserLoginRsp& r) {
                                      *result = s == 0 ? r.result_code() : 1000 + s;
                                  });
    }
};

TEST(ImTls, SignInAndReconnectThroughACheckedCertificate) {
    TlsFixture f(kTlsDir + "/server.pem", kTlsDir + "/ca.pem");
    int result = -1;
    f.startLogin(&result);
    ASSERT_TRUE(waitFor([&] { return result != -1; }));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(f.peer.isSignedIn(1001));
    EXPECT_EQ(f.peer.requestCount(ImCommand::Login), 1);

    int states = 0;
    f.client.service->getUserState({1002}, [&](Im::ImResponseStatus s, const Im::User::UserStateInfos& r) {
        EXPECT_EQ(s, 0);
        EXPECT_EQ(r.state_info_size(), 1);
        ++states;
    });
    ASSERT_TRUE(waitFor([&] { return states == 1; }));

    // A lost connection is made again over TLS and signs in with the stored credential.
    QSignalSpy relogins(f.client.service.get(), &ImMicroservice::sgl_userLogin);
    f.peer.cutAll();
    ASSERT_TRUE(waitFor([&] { return relogins.count() == 1; }));
    EXPECT_TRUE(relogins.at(0).at(0).toBool());
    EXPECT_TRUE(relogins.at(0).at(2).toBool());
    EXPECT_EQ(f.peer.tlsConnectionCount(), 2);
    EXPECT_EQ(f.peer.requestCount(ImCommand::Login), 2);
}

// Each attempt fails in the handshake like a refused connection: reconnect
// tries again, and the server never gets a byte of the login.
TEST(ImTls, RefusedCertificatesSendNothing) {
    struct Case {
        const char* name;
        QString keyFile;
        QString caFile;
    };
    const Case cases[] = {
        {"authority not trusted", kTlsDir + "/server.pem", QString()},
        {"certificate for another host", kTlsDir + "/otherhost.pem", kTlsDir + "/ca.pem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsFixture f(c.keyFile, c.caFile);
        qRegisterMetaType<QAbstractSocket::SocketError>();
        QSignalSpy errors(f.client.service.get(), &NetworkService::sig_socketError);
        int result = -1;
        f.startLogin(&result);
        ASSERT_TRUE(waitFor([&] { return f.peer.tlsConnectionCount() >= 3; }));
        EXPECT_TRUE(f.client.service->isReconnecting());
        EXPECT_FALSE(f.client.service->isConnected());
        EXPECT_EQ(result, -1);
        EXPECT_EQ(f.peer.receivedBytes(), 0);
        EXPECT_EQ(f.peer.requestCount(ImCommand::Login), 0);
        EXPECT_FALSE(f.peer.isSignedIn(1001));
        EXPECT_TRUE(f.client.traced("server certificate refused"));
        bool handshakeFailed = false;
        for (const QList<QVariant>& e : errors) {
            handshakeFailed |=
                e.at(0).value<QAbstractSocket::SocketError>() == QAbstractSocket::SslHandshakeFailedError;
        }
        EXPECT_TRUE(handshakeFailed);
    }
}

}  // namespace
