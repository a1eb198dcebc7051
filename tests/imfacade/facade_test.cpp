// The IM facade against the local IM server: its signal table, the address
// parsing of init, the password digest, unsent and timed-out requests and
// the logout that must leave no session behind.
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTcpSocket>

#include "imfacadefixture.h"

using namespace imfacade;

namespace {

// Starts at methodOffset() to leave out what the class inherits, such as the destroyed() signal of
// QObject, and keeps the order of declaration. Qt's moc lists a signal with a default argument a
// second time without it, so such a signal takes two rows.
QStringList signalsOf(const QMetaObject* mo) {
    QStringList out;
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal) out << QString::fromLatin1(m.methodSignature());
    }
    return out;
}

}  // namespace

// Starts no server of its own: several tests here work without one, and the others call
// startPeer() themselves.
class FacadeTest : public ImWorld {};

TEST_F(FacadeTest, OneInstanceWhoseSignalsKeepTheirNamesAndOrder) {
    EXPECT_EQ(ImBizService::getInstance(), ImBizService::getInstance());
    // The names are in Qt's normalised form, without blanks and parameter names. Because the lists
    // are compared in order, a signal that is moved, renamed, added or given another parameter
    // type fails the test. Connections made by signature text would break on such a change only at
    // run time.
    const QStringList expected = {
        "sgl_requestTimeout(uint32_t,uint16_t)",
        "sgl_userLogin(bool,Im::User::UserLoginRsp,bool)",
        "sgl_userLogin(bool,Im::User::UserLoginRsp)",
        "sgl_userLoginOut(bool)",
        "sgl_userKicked(bool,Im::User::UserKickReq&)",
        "sgl_queryUserIdByEmail(bool,Im::User::UserQueryIdRsp&)",
        "sgl_queryUserInfo(bool,Im::User::UserGetInfoRsp&)",
        "sgl_modifyUserInfo(bool)",
        "sgl_userSetState(bool)",
        "sgl_getUserState(bool,Im::User::UserStateInfos&)",
        "sgl_userSyncState(bool,Im::User::UserStateInfos&)",
        "sgl_friendImport(uint32_t,Im::ImResponseStatus,Im::User::FriendImportRsp&,bool)",
        "sgl_queryFriendRelation(bool,Im::User::FriendGetRelationRsp&)",
        "sgl_modifyFriendRelation(bool,Im::User::FriendModRelationRsp&,Im::Base::FriendStateType)",
        "sgl_queryFriendInfo(uint32_t,bool,Im::User::FriendGetInfoRsp&)",
        "sgl_modifyFriendInfo(bool,Im::ImResponsePkgHeader)",
        "sgl_getFriendList(bool,Im::User::FriendGetListRsp&)",
        "sgl_modifyFriendList()",
        "sgl_createGroup(bool,Im::User::GroupCreateRsp&)",
        "sgl_deleteGroup(bool)",
        "sgl_modifyGroupMember(bool)",
        "sgl_modifyGroupInfo(bool)",
        "sgl_getGroupInfo(bool,Im::User::GroupGetInfoRsp&)",
        "sgl_getGroupMember(bool,Im::User::GroupGetMemberRsp&)",
        "sgl_getGroupList(bool,Im::User::GroupGetListRsp&)",
        "sgl_sendMeetingMessage(bool,Im::User::IMMsgData&)",
        "sgl_sendChatMsg(uint32_t,bool,Im::User::IMMsgData&)",
        "sgl_reciveChatMsg(bool,Im::User::IMMsgData&,uint16_t)",
        "sgl_getUnreadMsg(bool,Im::User::MsgGetUnreadRsp&)",
        "sgl_setUnreadMsg2read(bool)",
        "sgl_getChatMsg(uint32_t,bool,Im::User::IMMsgDataList&)",
        "sgl_getNotifyMsg(bool,Im::User::IMMsgDataList&)",
        "sgl_recvMeetingMsg(bool,Im::Base::MsgType,Im::User::Meeting2Info)",
        "sgl_createMeetingNotify(bool)",
        "sgl_deleteMeetingNotify(bool)",
        "sgl_modifyMeetingMember(bool)",
        "sgl_inviteMeetingNotify(bool,Im::User::IMMsgData&)",
    };
    EXPECT_EQ(signalsOf(&ImBizService::staticMetaObject), expected);
}

TEST_F(FacadeTest, InitSplitsTheAddressAtTheLastColon) {
    struct Case {
        const char* address;
        const char* host;
        int port;
        bool traced;
    };
    // In "a:b:c:7" the last colon separates port 7 from host "a:b:c". A missing or unreadable port
    // becomes 0. The order matters: "nocolon" changes nothing, so it is expected to show host "h"
    // and port 0 from the case before it.
    const Case cases[] = {
        {"h:5000", "h", 5000, false}, {"a:b:c:7", "a:b:c", 7, false}, {"h:", "h", 0, false},
        {"h:x1", "h", 0, false},      {"nocolon", "h", 0, true},  // the address before stays
    };
    m_user = kAlice;
    ImMicroservice* c = ImBizService::getInstance()->connection();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.address);
        // Otherwise a trace from an earlier case would count for this one.
        m_logger.lines.clear();
        configure(QString::fromLatin1(k.address), "alice-demo");
        ImBizService::getInstance()->init();
        EXPECT_EQ(c->host(), QString::fromLatin1(k.host));
        EXPECT_EQ(c->port(), k.port);
        // Only the address without a colon is reported in the log; a bad port is taken as 0
        // silently.
        EXPECT_EQ(m_logger.saw("ImBizService::init"), k.traced);
    }
}

TEST_F(FacadeTest, PasswordDigestIsMadeWhenAskedAndNeverTraced) {
    m_user = kAlice;
    // An address without a colon makes init() write to the log, as the address test shows, so
    // there is something to search below.
    configure(QStringLiteral("nocolon"), "password");
    EXPECT_EQ(ImBizService::getInstance()->loginPasswordDigest(), QByteArray("5f933566e6a228758725650790720349"));
    ImBizService::getInstance()->init();
    // Neither the digest nor the password itself may appear, since the digest is what the login
    // sends in the password's place.
    for (const std::string& line : m_logger.lines) {
        EXPECT_EQ(line.find("5f933566e6a228758725650790720349"), std::string::npos) << line;
        EXPECT_EQ(line.find("password"), std::string::npos) << line;
    }
}

// A password the user did not ask to remember is not in the record: the
// sign-in hands its credential over, which signs in to the server and serves
// until logout.
TEST_F(FacadeTest, TheHandedCredentialSignsInWithoutASavedPasswordUntilLogout) {
    startPeer();
    ImBizService* im = ImBizService::getInstance();
    const QByteArray nothing("d41d8cd98f00b204e9800998ecf8427e");  // MD5 of the empty record
    const QByteArray alice = ImPeer::md5Hex("alice-demo");
    m_user = kAlice;
    configure(peerAddress(), "");
    EXPECT_EQ(im->loginPasswordDigest(), nothing);
    // From here on the digest handed over takes precedence over the one made from the record.
    im->setLoginCredential(alice);
    EXPECT_EQ(im->loginPasswordDigest(), alice);
    // The signal is listed with two and with three arguments; the signature text picks the one
    // with three.
    QSignalSpy login(im, SIGNAL(sgl_userLogin(bool, Im::User::UserLoginRsp, bool)));
    im->init();
    ASSERT_TRUE(waitFor([&] { return login.count() > 0; }));
    EXPECT_TRUE(login.at(0).at(0).toBool());
    EXPECT_EQ(login.at(0).at(1).value<Im::User::UserLoginRsp>().result_code(), 0);
    // The server's own view, in addition to the reply: the handed digest was accepted for this
    // user.
    EXPECT_TRUE(m_peer->isSignedIn(kAlice));
    for (const std::string& line : m_logger.lines) EXPECT_EQ(line.find(alice.toStdString()), std::string::npos) << line;
    im->logout();
    // Logout drops the handed credential, so the digest comes from the record again and the next
    // user cannot sign in with this one.
    EXPECT_EQ(im->loginPasswordDigest(), nothing);
}

// The login sends a digest that stands for the password: with the TLS
// setting (a fresh profile's, see the configuration tests) it reaches the IM
// server over TLS; the plain-TCP setting for a server without TLS is
// written to the log.
TEST_F(FacadeTest, TlsSignsInThroughTheCertificateAndPlainTcpIsLogged) {
    startPeer();
    QString error;
    // Port 0 lets the system choose a free one, which tlsPort() returns later. The plain port
    // stays open beside it, so both cases run against the same server.
    ASSERT_TRUE(m_peer->startTls(0, QString::fromStdString(testpaths::TlsDir("/server.pem")), &error))
        << error.toStdString();
    ImBizService* im = ImBizService::getInstance();
    const char* const inClear = "the login digest is sent in clear";
    m_user = kAlice;
    struct Case {
        const char* name;
        bool tls;
    };
    for (const Case& k : {Case{"tls", true}, Case{"plain tcp", false}}) {
        SCOPED_TRACE(k.name);
        m_logger.lines.clear();
        // The counter runs over both cases, so only its increase tells whether this login came
        // over TLS.
        const int tlsBefore = m_peer->tlsConnectionCount();
        if (k.tls) {
            // The CA file in the third argument goes with the TLS setting; the call without it
            // below configures plain TCP.
            configure(QStringLiteral("127.0.0.1:%1").arg(m_peer->tlsPort()), "alice-demo",
                      QString::fromStdString(testpaths::TlsDir("/ca.pem")));
        } else {
            configure(peerAddress(), "alice-demo");
        }
        QSignalSpy login(im, SIGNAL(sgl_userLogin(bool, Im::User::UserLoginRsp, bool)));
        im->init();
        ASSERT_TRUE(waitFor([&] { return login.count() > 0; }));
        EXPECT_TRUE(login.at(0).at(0).toBool());
        EXPECT_EQ(m_peer->tlsConnectionCount() - tlsBefore, k.tls ? 1 : 0);
        // The warning has to appear for plain TCP and must be absent with TLS, where it would be
        // wrong.
        EXPECT_EQ(m_logger.saw(inClear), !k.tls);
        // Ends the session so that the next case makes a new connection with its own settings.
        im->logout();
    }
}

TEST_F(FacadeTest, UnsentLoginGivesOneFailedLoginSignal) {
    m_user = kAlice;
    configure(QStringLiteral("nocolon"), "alice-demo");
    // With the connection stopped and an address that init() cannot use, the login request cannot
    // be sent.
    ImBizService::getInstance()->connection()->stop();
    QSignalSpy login(ImBizService::getInstance(), SIGNAL(sgl_userLogin(bool, Im::User::UserLoginRsp, bool)));
    ImBizService::getInstance()->init();
    // Counted straight after init() without running the event loop: the failure is reported inside
    // the call, and once only.
    ASSERT_EQ(login.count(), 1);
    EXPECT_FALSE(login.at(0).at(0).toBool());
    EXPECT_EQ(login.at(0).at(1).value<Im::User::UserLoginRsp>().result_code(), 1);
    EXPECT_FALSE(login.at(0).at(2).toBool());
}

TEST_F(FacadeTest, TimeOutGivesTheFailedReplyThenTheTimeOutSignal) {
    startPeer();
    signIn(kAlice, "alice-demo");
    ImBizService* im = ImBizService::getInstance();
    // Set after the sign-in, which needs the normal time. The server is then told to keep silent,
    // so the query can only end by timing out.
    im->connection()->setRequestTimeout(50);
    m_peer->shaping().silent = true;
    QStringList order;
    // The starting values 99, true and -1 differ from the expected 0, false and 0, so the checks
    // cannot pass unless the slot has really run.
    quint32 replyId = 99;
    bool replyOk = true;
    int replyRows = -1;
    auto a = QObject::connect(im, &ImBizService::sgl_queryFriendInfo,
                              [&](uint32_t id, bool ok, Im::User::FriendGetInfoRsp& rsp) {
                                  order << "reply";
                                  replyId = id;
                                  replyOk = ok;
                                  replyRows = rsp.friend_info_size();
                              });
    quint32 timedOutId = 0;
    quint16 timedOutCommand = 0;
    quint32 sent = 0;
    // Only this query's time-out: a request of the sign-in still under way
    // on a slow machine times out at 50 ms too.
    auto b = QObject::connect(im, &ImBizService::sgl_requestTimeout, [&](uint32_t id, uint16_t command) {
        // "sent" is filled in when the query returns; the time-out comes later from the event loop
        // and by then finds the right id to compare with.
        if (id != sent) return;
        order << "timeout";
        timedOutId = id;
        timedOutCommand = command;
    });
    sent = im->queryFriendInfo({kBob});
    // An id of 0 means that the request was not sent, and no time-out would follow.
    ASSERT_NE(sent, 0u);
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }));
    // The slots hold references to local variables, so they are disconnected before the test ends.
    QObject::disconnect(a);
    QObject::disconnect(b);
    EXPECT_EQ(order, QStringList({"reply", "timeout"}));
    // The failed reply carries id 0 and an empty list; only the time-out signal after it names the
    // request. A listener that matches replies by id therefore has to handle the time-out signal
    // too.
    EXPECT_EQ(replyId, 0u);
    EXPECT_FALSE(replyOk);
    EXPECT_EQ(replyRows, 0);
    EXPECT_EQ(timedOutId, sent);
    EXPECT_EQ(timedOutCommand, 0x207);
}

TEST_F(FacadeTest, RepliesReportTheirOwnCall) {
    startPeer();
    signIn(kAlice, "alice-demo");
    ImBizService* im = ImBizService::getInstance();
    QList<bool> lasts;
    QList<int> types;
    auto a =
        QObject::connect(im, &ImBizService::sgl_friendImport,
                         [&](uint32_t, Im::ImResponseStatus, Im::User::FriendImportRsp&, bool last) { lasts << last; });
    auto b = QObject::connect(
        im, &ImBizService::sgl_modifyFriendRelation,
        [&](bool, Im::User::FriendModRelationRsp&, Im::Base::FriendStateType type) { types << int(type); });
    Im::FriendImportInfo e;
    e.email = "x@demo.velmora.test";
    // Both imports go out before any reply is read. Each reply must bring back the flag of its own
    // call, so keeping only the latest flag would give true twice instead of false, true.
    ASSERT_NE(im->friendImport({e}, true, false), 0u);
    ASSERT_NE(im->friendImport({e}, true, true), 0u);
    // The same check for relation changes: the reply signal repeats the type that was asked for, 3
    // and then 1, although both requests are under way together.
    ASSERT_TRUE(im->modifyFriendRelation({9999}, Im::Base::FRIEND_STATE_TYPE_3));
    ASSERT_TRUE(im->modifyFriendRelation({9998}, Im::Base::FRIEND_STATE_TYPE_1));
    ASSERT_TRUE(waitFor([&] { return lasts.size() == 2 && types.size() == 2; }));
    QObject::disconnect(a);
    QObject::disconnect(b);
    EXPECT_EQ(lasts, QList<bool>({false, true}));
    EXPECT_EQ(types, QList<int>({3, 1}));
}

TEST_F(FacadeTest, LogoutSendsTheLogoutAndLeavesNoSessionForTheNextUser) {
    startPeer();
    signIn(kAlice, "alice-demo");
    ASSERT_TRUE(m_peer->isSignedIn(kAlice));
    ImBizService::getInstance()->logout();
    // Two things are awaited: the logout request has arrived, and the server has ended the
    // session.
    ASSERT_TRUE(waitFor([&] { return m_peer->requestCount(0x102) == 1 && !m_peer->isSignedIn(kAlice); }));
    // Pins the exact bytes of the request body, so a change in its fields or values shows here.
    EXPECT_EQ(m_peer->lastRequestBody(0x102).toHex(' '), QByteArray("08 03 10 01"));
    // The end of the connection after a logout must not be treated as a loss that calls for a new
    // connection.
    EXPECT_FALSE(ImBizService::getInstance()->connection()->isReconnecting());

    // Clears the user and the local databases, so that Bob begins without anything of alice's.
    m_user = 0;
    clearDatabases();
    signIn(kBob, "bob-demo");
    EXPECT_TRUE(m_peer->isSignedIn(kBob));
    // A cut connection is remade for Bob only.
    m_peer->cutAll();
    QSignalSpy relogin(ImBizService::getInstance(), SIGNAL(sgl_userLogin(bool, Im::User::UserLoginRsp, bool)));
    ASSERT_TRUE(waitFor([&] { return m_peer->isSignedIn(kBob); }));
    // If the logout had left her credential or a pending reconnection behind, alice would be
    // signed in again after the cut.
    EXPECT_FALSE(m_peer->isSignedIn(kAlice));
}

// The login names the machine by the program's one MAC address, the one the
// other services send too, not by an interface of the IM client's own choice.
TEST_F(FacadeTest, LoginCarriesTheProgramsMacAddress) {
    // Set before the sign-in, because the login request takes the address from this hook when it
    // is built.
    ImShellHooks::instance().macAddress = [] { return QStringLiteral("02:00:5E:10:00:01"); };
    startPeer();
    signIn(kAlice, "alice-demo");
    Im::User::UserLoginReq sent;
    ASSERT_TRUE(sent.ParseFromString(m_peer->lastRequestBody(0x100).toStdString()));
    EXPECT_EQ(sent.mac_address(), "02:00:5E:10:00:01");
}

TEST_F(FacadeTest, InitForAnotherAccountReconnects) {
    startPeer();
    signIn(kAlice, "alice-demo");
    // No logout in between: the service itself has to give up alice's connection when the account
    // changes. The single session counted below shows that hers was replaced and not kept beside
    // Bob's.
    signIn(kBob, "bob-demo");
    EXPECT_TRUE(m_peer->isSignedIn(kBob));
    EXPECT_FALSE(m_peer->isSignedIn(kAlice));
    EXPECT_EQ(m_peer->sessionCount(), 1);
}

// The REST server's news of a changed meeting reaches the meeting's owner as
// the IM meeting notice about that room; a line that is no notice is dropped.
TEST_F(FacadeTest, MeetingNewsOfTheOtherServersArePushedAsNotices) {
    startPeer();
    ASSERT_TRUE(m_peer->startEvents(0));
    signIn(kAlice, "alice-demo");
    // The spy stores the message type and the meeting as variants, which requires both types to be
    // registered before it is created.
    ImMicroservice::registerMetaTypes();
    QSignalSpy notices(ImBizService::getInstance(), &ImBizService::sgl_recvMeetingMsg);
    // A plain socket plays the part of the REST server, which sends its news as lines of text.
    QTcpSocket rest;
    rest.connectToHost(QHostAddress::LocalHost, m_peer->eventsPort());
    ASSERT_TRUE(rest.waitForConnected(5000));
    // Exactly one of the four lines may become a notice for alice. 9999 is no type she should see,
    // "news" is no notice, and the last two lines differ only in the user named at the end. The
    // lines to be dropped come before the good one, so one let through by mistake would arrive
    // first.
    rest.write("meeting 9999 7001 1001\nnews\nmeeting 1025 7001 1002\nmeeting 1025 7001 1001\n");
    ASSERT_TRUE(waitFor([&] { return notices.count() == 1; }));
    EXPECT_TRUE(notices.first().at(0).toBool());
    // The type comes from the first number of the line and the room, 7001, from the second.
    EXPECT_EQ(notices.first().at(1).value<Im::Base::MsgType>(), Im::Base::MSG_TYPE_MEETING_1025);
    EXPECT_EQ(notices.first().at(2).value<Im::User::Meeting2Info>().room_id(), 7001u);
}
