// The version check against the local account web service: what is sent,
// which response code each answer gives, the time-out on a hand-moved
// clock, and that a reply of an ended check is dropped.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>

#include "actions/confdatacontainer.h"
#include "config/confconfig.h"
#include "shell/singletonreciver.h"
#include "soappeer.h"
#include "support/eventwait.h"
#include "upgrade/getclientversionservice.h"
#include "upgrade/vlclientupgrade.h"
#include "velmora_test_paths.h"
#include "vlclock/vlmanualclock.h"
#include "webservice/webservice.h"

namespace {

// The local service and a container whose web service speaks to it.
struct Rig {
    soappeer::SoapPeerConfig peerConfig;
    // Members are destroyed in reverse order, so the service outlives the web service that speaks
    // to it, and the configuration outlives the container that was given its address.
    soappeer::SoapPeer peer;
    CConfConfig config;
    CConfDataContainer container;
    CWebService ws;
};

// Runs real requests through one vlClientUpgrade and reads its answers as sgl_upGradeResponse
// codes. StartPeer may be called repeatedly in a test; each call builds a new service and
// container while the query object stays the same.
class VersionQuery : public ::testing::Test {
protected:
    // Starts the service with the demo offer, changed by `edit`.
    void StartPeer(const std::function<void(soappeer::SoapPeerConfig&)>& edit = {}) {
        // Ends an earlier rig first, so a loop can call this once per case.
        StopPeer();
        rig = std::make_unique<Rig>();
        std::string error;
        ASSERT_TRUE(rig->peerConfig.Load(testpaths::DemoConfig(), &error)) << error;
        rig->peerConfig.offeredBuild = 200;
        rig->peerConfig.versionNum = "2.0.1";
        rig->peerConfig.adress = "https://127.0.0.1/velmora.run";
        rig->peerConfig.upgrade = "0";
        rig->peerConfig.explains = "notes";
        // Applied after the defaults, so that a test's change wins, and before Start, which is
        // handed the configuration.
        if (edit) edit(rig->peerConfig);
        ASSERT_TRUE(rig->peer.Start(rig->peerConfig, 0, 0, &error)) << error;
        rig->config.InitConfig();
        rig->container.Init(nullptr, nullptr, &rig->config, nullptr, nullptr, nullptr);
        rig->ws.m_dwRetryCount = 0;
        ASSERT_EQ(1, rig->ws.Init("http://127.0.0.1:" + std::to_string(rig->peer.Port()) + "/ParlaneApi/plService"));
        rig->container.SetGlobalWebService(&rig->ws);
        GetClientVersionService::getInstance()->setContainer(&rig->container);
    }
    void StopPeer() {
        // The singleton was given a pointer to the rig's container, so it has to let go before the
        // rig is destroyed.
        GetClientVersionService::getInstance()->withdraw();
        rig.reset();
    }
    void TearDown() override {
        // The query goes first, while the service and container it works with still exist.
        query.reset();
        StopPeer();
    }
    // Runs one check with these inputs; the response codes it gave.
    QList<int> Check(const vlClientUpgrade::Inputs& inputs) {
        // Listens before start(), so an answer given during the call is not missed.
        QSignalSpy codes(singletonReciver::getInstance(), &singletonReciver::sgl_upGradeResponse);
        query->setInputs([inputs] { return inputs; });
        // Expected true even for inputs that cannot be sent: their refusal arrives as response
        // code 1, not as a failed start.
        EXPECT_TRUE(query->start());
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !codes.isEmpty(); }));
        // Nothing else comes after the answer.
        QCoreApplication::processEvents();
        // Returns every code rather than the first, so a check that answered twice fails the
        // comparison with a one-element list.
        QList<int> out;
        for (const QList<QVariant>& c : codes) out << c.at(0).toInt();
        return out;
    }
    // The defaults form a query that is sent, so a test names only what it changes. Static, so
    // that lambdas without a capture can call it.
    static vlClientUpgrade::Inputs Inputs(const char* product = "VLWIN001", const char* build = "120",
                                          int language = 1) {
        vlClientUpgrade::Inputs in;
        in.productId = QString::fromLatin1(product);
        in.buildNum = QString::fromLatin1(build);
        in.language = language;
        return in;
    }
    // Refers to the current rig; a reference kept across another StartPeer would dangle.
    soappeer::SoapPeer& peer() { return rig->peer; }

    std::unique_ptr<Rig> rig;
    std::unique_ptr<vlClientUpgrade> query = std::make_unique<vlClientUpgrade>();
};

TEST_F(VersionQuery, InputsDecideWhatIsSentOrThatNothingIs) {
    StartPeer();
    struct Case {
        const char* product;
        const char* build;
        int language;
        bool sent;
        const char* clientType;
        const char* languageSent;
    };
    // Sent rows show the mapping: VLWIN001 gives client type 0 and VLMAC001 gives 1, language 1
    // gives en and 2 gives zh. Each refused row spoils one input: the product's case, a letter in
    // the build, an empty build, or language 3.
    const Case cases[] = {
        {"VLWIN001", "120", 1, true, "0", "en"}, {"VLMAC001", "120", 2, true, "1", "zh"},
        {"vlwin001", "120", 1, false, "", ""},   {"VLWIN001", "12a", 1, false, "", ""},
        {"VLWIN001", "", 1, false, "", ""},      {"VLWIN001", "120", 3, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " / " + c.build + " / " + std::to_string(c.language));
        // The service's count runs on through all rows, so each row compares with the value just
        // before it.
        const int before = peer().Count("getClientVersion");
        const QList<int> codes = Check(Inputs(c.product, c.build, c.language));
        if (c.sent) {
            // Code 2 comes from the upgrade field "0" that StartPeer offers.
            EXPECT_EQ(QList<int>{2}, codes);
            EXPECT_EQ(before + 1, peer().Count("getClientVersion"));
            const auto fields = peer().LastFields();
            EXPECT_EQ(c.clientType, fields.at("clientType"));
            EXPECT_EQ(c.languageSent, fields.at("language"));
            EXPECT_EQ("120", fields.at("versionBuildNum"));
        } else {
            EXPECT_EQ(QList<int>{1}, codes);
            // An unchanged count shows that the refusal was made locally, without a request.
            EXPECT_EQ(before, peer().Count("getClientVersion"));
        }
    }
}

TEST_F(VersionQuery, TheUpgradeFieldGivesTheCodeAndTheRecordIsKept) {
    struct Case {
        const char* upgrade;
        int code;
    };
    // The rows fit reading the field as a number: empty and x count as 0 and give 2, while " 1"
    // counts as 1 and gives 3. Only "2" gives code 1 here.
    for (const Case& c : {Case{"0", 2}, Case{"", 2}, Case{"1", 3}, Case{"2", 1}, Case{" 1", 3}, Case{"x", 2}}) {
        SCOPED_TRACE(std::string("upgrade '") + c.upgrade + "'");
        StartPeer([&](soappeer::SoapPeerConfig& p) { p.upgrade = c.upgrade; });
        EXPECT_EQ(QList<int>{c.code}, Check(Inputs()));
        const UpgradeData data = singletonReciver::getInstance()->upgradeData();
        EXPECT_EQ(QStringLiteral("2.0.1"), data.versionNum);
        EXPECT_EQ(QStringLiteral("https://127.0.0.1/velmora.run"), data.adress);
        // The record keeps the field as it was sent, so " 1" still has its space although the code
        // was worked out from it.
        EXPECT_EQ(QString::fromLatin1(c.upgrade), data.upgrade);
        EXPECT_EQ(QStringLiteral("notes"), data.explains);
        EXPECT_EQ(QStringLiteral("0"), data.code);
        EXPECT_TRUE(data.checksum.isEmpty());
    }
}

TEST_F(VersionQuery, ServiceCodesAndAFailedRequest) {
    StartPeer();
    UpgradeData before;
    // A marker: if an error answer replaced the stored record, this version would be gone.
    before.versionNum = "kept";
    singletonReciver::getInstance()->setUpgradeData(before);
    struct Case {
        const char* code;
        int response;
    };
    // 999 gives the same code 1 as a failed request, while 666 and 5 both give 4. None of them may
    // touch the stored record.
    for (const Case& c : {Case{"666", 4}, Case{"999", 1}, Case{"5", 4}}) {
        SCOPED_TRACE(c.code);
        peer().SetVersionCode(c.code);
        EXPECT_EQ(QList<int>{c.response}, Check(Inputs()));
        EXPECT_EQ(QStringLiteral("kept"), singletonReciver::getInstance()->upgradeData().versionNum);
    }
    // The service cannot be reached: no usable answer, not "no update".
    peer().Stop();
    EXPECT_EQ(QList<int>{1}, Check(Inputs()));
}

TEST_F(VersionQuery, NoReplyIn15SecondsGivesOneAndALateReplyIsDropped) {
    StartPeer();
    // Puts the check's time-out under the test's control, while the service's late reply still
    // arrives in real time.
    VLManualClock clock;
    peer().SetMode(soappeer::Mode::Late, 400);
    QSignalSpy codes(singletonReciver::getInstance(), &singletonReciver::sgl_upGradeResponse);
    QSignalSpy replies(GetClientVersionService::getInstance(), &GetClientVersionService::sgl_getClientVersionResult);
    query->setInputs([] { return Inputs(); });
    ASSERT_TRUE(query->start());
    // The request has to be at the service before the clock moves, so that the time-out falls
    // while a reply is really outstanding.
    ASSERT_TRUE(peer().WaitCount("getClientVersion", 1));
    // One millisecond short of the limit must give nothing; the single millisecond below completes
    // it and must give the answer.
    clock.advance(vlClientUpgrade::kTimeoutMs - 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(codes.isEmpty());
    clock.advance(1);
    // No events are processed after the advance, so the time-out has to be delivered from within
    // it.
    ASSERT_EQ(1, codes.size());
    EXPECT_EQ(1, codes.at(0).at(0).toInt());
    // The reply comes after all; it changes nothing.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !replies.isEmpty(); }));
    // Its queued delivery was posted before the spy saw it.
    QCoreApplication::processEvents();
    EXPECT_EQ(1, codes.size());
    EXPECT_TRUE(singletonReciver::getInstance()->upgradeData().versionNum.isEmpty());
}

TEST_F(VersionQuery, ASecondCheckSupersedesTheFirstsReply) {
    StartPeer();
    // Never advanced here, so the first check cannot time out on a slow machine and add a code of
    // its own.
    VLManualClock clock;
    peer().SetMode(soappeer::Mode::Late, 300);
    QSignalSpy codes(singletonReciver::getInstance(), &singletonReciver::sgl_upGradeResponse);
    QSignalSpy replies(GetClientVersionService::getInstance(), &GetClientVersionService::sgl_getClientVersionResult);
    query->setInputs([] { return Inputs(); });
    ASSERT_TRUE(query->start());
    ASSERT_TRUE(peer().WaitCount("getClientVersion", 1));
    // The second check ends at once (nothing to send) ...
    query->setInputs([] { return Inputs("vlwin001"); });
    ASSERT_TRUE(query->start());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !codes.isEmpty(); }));
    // ... and the first one's offer, when it comes, is not taken for it.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !replies.isEmpty(); }));
    // Its queued delivery was posted before the spy saw it.
    QCoreApplication::processEvents();
    // Taking the late offer as well would leave two codes here and a stored version 2.0.1 below.
    ASSERT_EQ(1, codes.size());
    EXPECT_EQ(1, codes.at(0).at(0).toInt());
    EXPECT_TRUE(singletonReciver::getInstance()->upgradeData().versionNum.isEmpty());
}

}  // namespace
