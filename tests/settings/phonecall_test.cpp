// The call-in numbers against the local REST server after the user-centre
// sign-in: what is asked in and outside a meeting, how the answer becomes the
// country list and the number lists, and what a failure leaves.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QUrlQuery>

#include "../support/eventwait.h"
#include "../support/restpeerharness.h"
#include "../support/restsignin.h"
#include "im/homerestenv.h"
#include "im/vlmeetingstatus.h"
#include "settings/phonecallcountrymodel.h"
#include "settings/phonecallimpl.h"
#include "settings/phonecallphonenummodel.h"
#include "shell/loginusermgr.h"
#include "shell/vlerrormessage.h"

namespace {

using restpeer::PhoneCountry;

// The server and the two singletons live for the whole suite, while the sign-in, the phone list
// and the meeting status are set anew for each test. A test sets the status or the server's
// answer, lets load() fetch, and then reads the page's models as plain strings.
class PhoneCallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start());
        LoginUserMgr::createInstance();
        VlMeetingStatus::createInstance();
    }
    static void TearDownTestSuite() {
        VlMeetingStatus::destroyInstance();
        LoginUserMgr::destroyInstance();
        resttest::RestPeerHarness::Stop();
    }
    void SetUp() override {
        resttest::RestPeerHarness::Reset();
        HomeRestEnv::setThreadPool(s_pool);
        // Two sign-ins are made in order, the second one at the user centre with the e-mail
        // address as the name. Both return 0 on success, and a failure stops the test before it
        // could be mistaken for a phone list error.
        ASSERT_EQ(0, resttest::SignIn(s_pool, "alice", "alice-demo", "alice@demo.velmora.test"));
        ASSERT_EQ(0, resttest::UcSignIn(s_pool, "alice@demo.velmora.test", "alice-demo"));
        s_peer->SetPhoneList(restpeer::DefaultPhoneList());
        VlMeetingStatus* status = VlMeetingStatus::getInstance();
        // The meeting status is one object for the whole suite, so values left by an earlier test
        // would otherwise change what the next page asks for.
        status->setIsInMeeting(false);
        status->setHostUserId(0);
        status->setCurRoomId(0);
        s_peer->ClearRequests();
    }
    void TearDown() override { HomeRestEnv::setThreadPool(nullptr); }

    // Asks and waits for the answer; the page is busy in between.
    static void load(PhoneCallImpl& impl) {
        QSignalSpy busy(&impl, &PhoneCallImpl::loadingChanged);
        impl.loadMeetingPhone();
        ASSERT_GE(busy.count(), 1);
        EXPECT_TRUE(busy.at(0).at(0).toBool());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !impl.loading(); }));
    }
    // Joins role 257, the country code, and role 258, the country name, into one string a row,
    // such as "DE:Deutschland". Row order is kept, so the comparison also covers the order of the
    // list.
    static QStringList countries(PhoneCallImpl& impl) {
        QStringList out;
        PhoneCallCountryModel* model = impl.countryModel();
        for (int i = 0; i < model->rowCount(); ++i)
            out << model->data(model->index(i), 257).toString() + ":" + model->data(model->index(i), 258).toString();
        return out;
    }
    // A country for which the page has no number model gives the single word "null". That keeps it
    // apart from a model that exists but has no rows, which would give an empty list.
    static QStringList numbers(PhoneCallImpl& impl, const QString& country) {
        QStringList out;
        PhoneCallPhoneNumModel* model = impl.phoneModelByCountry(country);
        if (model == nullptr) return {"null"};
        for (int i = 0; i < model->rowCount(); ++i) out << model->data(model->index(i), 257).toString();
        return out;
    }
    // Picks the phone list requests out of what the server recorded, so unrelated traffic does not
    // disturb the count.
    static std::vector<restpeer::RecordedRequest> asked() {
        std::vector<restpeer::RecordedRequest> hits;
        for (const auto& r : s_peer->Requests())
            if (r.path.find("/uc/setting/phone/list") != std::string::npos) hits.push_back(r);
        return hits;
    }

    // These are references to the harness's own pointers, not copies. They are bound before
    // Start() has run and still see the server and the pool that it puts there later.
    static inline restpeer::RestPeer*& s_peer = resttest::RestPeerHarness::peer;
    static inline CThreadPool*& s_pool = resttest::RestPeerHarness::pool;
};

TEST_F(PhoneCallTest, OutsideAMeetingAsksForNoRoomAndInsideForTheHostAndRoom) {
    struct Case {
        bool inMeeting;
        uint host;
        uint room;
        std::string userId;
        std::string roomId;
    };
    // Both rows carry the same host and room, and only the meeting flag differs. The zeros
    // expected in the first row show that the flag decides, not whether ids happen to be present.
    const Case cases[] = {{false, 1001, 5001, "0", "0"}, {true, 1001, 5001, "1001", "5001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inMeeting);
        s_peer->ClearRequests();
        VlMeetingStatus* status = VlMeetingStatus::getInstance();
        status->setIsInMeeting(c.inMeeting);
        status->setHostUserId(c.host);
        status->setCurRoomId(c.room);
        PhoneCallImpl impl;
        load(impl);
        const auto hits = asked();
        ASSERT_EQ(1u, hits.size());
        // The whole parameter map is compared, so an additional parameter fails the test just as a
        // missing one does.
        const std::multimap<std::string, std::string> want{{"room_id", c.roomId}, {"user_id", c.userId}};
        EXPECT_EQ(want, hits[0].params);
        EXPECT_EQ((QStringList{"NZ:New Zealand", "DE:Deutschland"}), countries(impl));
    }
}

TEST_F(PhoneCallTest, TheAnswerBecomesCountriesAndOneNumberListPerCountryName) {
    struct Case {
        const char* what;
        std::vector<PhoneCountry> list;
        QStringList countries;
        std::vector<std::pair<QString, QStringList>> numbers;
    };
    // The number lists are keyed by country name, not by code. US with "+1 1" and UM with "+1 2"
    // and "+1 3" share the name United States, so they stay two countries but fill one list of
    // three numbers in the order received.
    const Case cases[] = {
        {"the server's order",
         {{"DE", "Deutschland", {"+49 1"}}, {"AT", "Austria", {"+43 1", "+43 2"}}},
         {"DE:Deutschland", "AT:Austria"},
         {{"Deutschland", {"+49 1"}}, {"Austria", {"+43 1", "+43 2"}}}},
        {"one name twice: both listed, one number list",
         {{"US", "United States", {"+1 1"}}, {"UM", "United States", {"+1 2", "+1 3"}}},
         {"US:United States", "UM:United States"},
         {{"United States", {"+1 1", "+1 2", "+1 3"}}}},
        {"a country without numbers",
         {{"FR", "France", {}}, {"IT", "Italia", {"+39 1"}}},
         {"FR:France", "IT:Italia"},
         {{"France", {"null"}}, {"Italia", {"+39 1"}}, {"Nowhere", {"null"}}}},
        {"markup stays text", {{"X", "<b>X</b>", {"<i>1</i>"}}}, {"X:<b>X</b>"}, {{"<b>X</b>", {"<i>1</i>"}}}},
        {"an empty list", {}, {}, {{"Deutschland", {"null"}}}},
    };
    // One page goes through all the answers, so a country or number left over from the row before
    // would be noticed. The tester aborts the run if the model's signals and its rows ever
    // disagree.
    PhoneCallImpl impl;
    QAbstractItemModelTester tester(impl.countryModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_peer->SetPhoneList(c.list);
        load(impl);
        EXPECT_EQ(c.countries, countries(impl));
        for (const auto& n : c.numbers) EXPECT_EQ(n.second, numbers(impl, n.first)) << n.first.toStdString();
        // Takes the name behind the colon of the first expected country, Deutschland from
        // "DE:Deutschland". When there is no number model for it, as for France, the block is
        // passed over.
        if (PhoneCallPhoneNumModel* model = impl.phoneModelByCountry(c.countries.value(0).section(':', 1))) {
            QAbstractItemModelTester numberTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
            // The page is the model's QObject parent, so the model is deleted together with the
            // page and callers must not keep it longer.
            EXPECT_EQ(model->parent(), &impl);
        }
    }
}

// A failure says so in words and ends the busy state; the lists stay.
TEST_F(PhoneCallTest, AFailureKeepsTheListsAndEndsTheBusyState) {
    PhoneCallImpl impl;
    // A good answer comes first, so that there are lists which the failures below could damage.
    load(impl);
    ASSERT_EQ(2, impl.countryModel()->rowCount());
    QSignalSpy errors(&impl, &PhoneCallImpl::sigErrorMsg);
    struct Case {
        const char* what;
        uint room;
        restpeer::Fault fault;
    };
    // Two different kinds of failure: the server answers but refuses the unknown room, and the
    // request itself fails with status 500. In the second row room 0 also means outside a meeting,
    // as set below.
    for (const Case& c : {Case{"unknown room (20001)", 999999, restpeer::Fault::None},
                          Case{"server error", 0, restpeer::Fault::Status500}}) {
        SCOPED_TRACE(c.what);
        errors.clear();
        VlMeetingStatus* status = VlMeetingStatus::getInstance();
        status->setIsInMeeting(c.room != 0);
        status->setHostUserId(1001);
        status->setCurRoomId(c.room);
        s_peer->SetFault(c.fault);
        load(impl);
        s_peer->SetFault(restpeer::Fault::None);
        // The error signal is waited for separately from the end of the busy state, so the test
        // does not rely on which of the two comes first.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return errors.count() == 1; }));
        EXPECT_FALSE(errors.at(0).at(0).toString().isEmpty());
        EXPECT_EQ((QStringList{"NZ:New Zealand", "DE:Deutschland"}), countries(impl));
        EXPECT_EQ((QStringList{"+49 30 888 0003"}), numbers(impl, "Deutschland"));
    }
    EXPECT_EQ(VLErrorMessage::WebServiceResultToMsg(20001).isEmpty(), false);
}

TEST_F(PhoneCallTest, WithoutARestPoolThePageIsNotLeftBusy) {
    // Takes away the pool that SetUp provided. No wait follows the call, because nothing could
    // answer later: the page has to be idle again by the time loadMeetingPhone() returns.
    HomeRestEnv::setThreadPool(nullptr);
    PhoneCallImpl impl;
    impl.loadMeetingPhone();
    EXPECT_FALSE(impl.loading());
    EXPECT_EQ(0, impl.countryModel()->rowCount());
}

}  // namespace
