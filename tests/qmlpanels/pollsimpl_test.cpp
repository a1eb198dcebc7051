// The polls service against the local REST server: launching (and the room's
// notice 6529), listing page by page, loading and answering a poll, and what
// a participant who is not signed in, or not in a meeting, gets.
#include "panels/qml/pollsimpl.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <algorithm>
#include <memory>

#include "collectedwrappers.h"
#include "eventwait.h"
#include "im/homerestenv.h"
#include "im/vlmeetingstatus.h"
#include "panels/qml/pollslaunchmodel.h"
#include "panels/qml/pollslistitemmodeldata.h"
#include "panels/qml/pollslistmodel.h"
#include "panels/qml/pollsoptionitemmodeldata.h"
#include "panels/qml/pollsoptionmodel.h"
#include "panels/qml/qmlpanelsenv.h"
#include "panelsroom.h"
#include "rest/httpapiaction.h"
#include "restpeerharness.h"
#include "restsignin.h"
#include "shell/loginusermgr.h"

namespace {

// The tests call PollsImpl, wait for its signals or its loading flag, then compare its models with
// the requests the local peer recorded and the messages the room container gathered. The peer, the
// thread pool and the singletons last for the whole suite, while the container, the service and
// the peer's polls are renewed for each test. SetUp leaves the client in a meeting but signed out,
// so a test that needs an account calls SignIn first. Actions handed to the collector land in a
// shared list that TearDown waits on and disposes of.
constexpr DWORD kAlice = 1001;  // the demo account alice
constexpr uint kRoom = 5001;    // the demo room

class PollsImplTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start());
        HomeRestEnv::setThreadPool(resttest::RestPeerHarness::pool);
        // The collector only stores the pointer and frees nothing, so a test can still inspect the
        // actions after the service that made them is gone.
        HomeRestEnv::setCollector([](VelmoraGcData* data) { s_collected.push_back(data); });
        VlMeetingStatus::createInstance();
        LoginUserMgr::createInstance();
    }
    static void TearDownTestSuite() {
        // The environment lets go of the pool before the harness stops, so it does not keep a
        // pointer to a pool that has ended.
        HomeRestEnv::setThreadPool(nullptr);
        HomeRestEnv::setCollector(nullptr);
        LoginUserMgr::destroyInstance();
        VlMeetingStatus::destroyInstance();
        resttest::RestPeerHarness::Stop();
    }

    void SetUp() override {
        resttest::RestPeerHarness::Reset();
        // The first poll launched in a test gets id 57 and the next ones count up from there; the
        // expected ids in the tests rest on this.
        peer()->ResetPolls(57);
        // The singletons outlive a test, so the sign-in and meeting state of the previous one is
        // cleared before this test's own values are set. The reset has to precede the setters.
        LoginUserMgr::getInstance()->logout();
        VlMeetingStatus::getInstance()->reset();
        VlMeetingStatus::getInstance()->setIsInMeeting(true);
        VlMeetingStatus::getInstance()->setCurRoomId(kRoom);
        room.AddUser(kAlice, u"Alice Demo", true, u"alice@demo.velmora.test");
        room.AddUser(1002, u"Bob Demo");
        QmlPanelsEnv::setContainer(&room);
        polls = std::make_unique<PollsImpl>();
    }
    void TearDown() override {
        // The service goes first, while the container is still installed. Its destruction marks
        // its actions, and the loop below depends on that.
        polls.reset();
        QmlPanelsEnv::setContainer(nullptr);
        // Every action ends up with the collector, marked.
        for (VelmoraGcData* data : s_collected) {
            // With the last use at zero the grace period counts as over, so the wait below lasts
            // only as long as a request is still running.
            data->setLastUseTime(0);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return data->isNeedDelete(); }, 10000 * testsupport::kWaitScale));
        }
        testgc::DisposeCollected(s_collected);
    }

    static restpeer::RestPeer* peer() { return resttest::RestPeerHarness::peer; }
    void SignIn() {
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on,
        // already marked as failed.
        ASSERT_EQ(0, resttest::SignIn(resttest::RestPeerHarness::pool, "alice", "alice-demo"));
        ASSERT_EQ(0, resttest::UcSignIn(resttest::RestPeerHarness::pool, "alice@demo.velmora.test", "alice-demo"));
    }
    bool WaitIdle() {
        // This returns at once when nothing is loading, so it is of use only after a call that has
        // already raised the flag.
        return testsupport::WaitUntil([&] { return !polls->loading(); }, 10000 * testsupport::kWaitScale);
    }
    // The requests to a voting path since the last reset, in order.
    std::vector<restpeer::RecordedRequest> Voting(const std::string& path) const {
        std::vector<restpeer::RecordedRequest> out;
        for (const auto& r : peer()->Requests()) {
            // The path is matched as a substring: "/uc/voting/" finds requests of every voting
            // kind, "/uc/voting/list" only those for the list.
            if (r.path.find(path) != std::string::npos) out.push_back(r);
        }
        return out;
    }
    // The value of a query parameter of a recorded request ("" without it).
    static QString Param(const restpeer::RecordedRequest& r, const char* name) {
        const auto it = r.params.find(name);
        return it == r.params.end() ? QString() : QString::fromStdString(it->second);
    }

    // Fills the launch form: topic, type and the option texts in order.
    void Form(const QString& topic, int type, const QStringList& options) {
        polls->loadPollLaunch();
        PollsLaunchModel* form = polls->pollLaunchModel();
        form->setTheme(topic);
        form->setPollType(type);
        for (int i = 0; i < options.size(); ++i)
            form->setData(form->index(i), options.at(i), PollsLaunchModel::OptionContentRole);
    }
    // Launches and waits for the result; the poll id, or -1.
    int Launch(const QString& topic, int type, const QStringList& options) {
        Form(topic, type, options);
        // The spy is created before the launch, so a result reported early is not missed, and it
        // is new for each call, so a count of one means this launch.
        QSignalSpy result(polls.get(), &PollsImpl::launchPollResult);
        polls->launchPoll();
        // A wait that runs out gives -2, which keeps it apart from the -1 that the signal itself
        // carries for a launch that failed.
        if (!testsupport::WaitUntil([&] { return result.count() == 1; }, 10000 * testsupport::kWaitScale)) return -2;
        return result.at(0).at(1).toInt();
    }

    // The list is static because the collector is installed once for the suite, before a fixture
    // object exists.
    static inline std::vector<VelmoraGcData*> s_collected;
    PanelsContainer room;
    std::unique_ptr<PollsImpl> polls;
};

TEST_F(PollsImplTest, OutsideAMeetingNothingIsSent) {
    SignIn();
    peer()->ClearRequests();
    // The account is signed in, so the meeting flag is the only thing that holds the requests
    // back.
    VlMeetingStatus::getInstance()->setIsInMeeting(false);
    QSignalSpy loading(polls.get(), &PollsImpl::loadingChanged);
    // The calls return true although nothing is sent, so a caller cannot learn from the return
    // value whether a request went out.
    EXPECT_TRUE(polls->loadPollsList());
    EXPECT_TRUE(polls->launchPoll());
    EXPECT_TRUE(polls->loadPoll(1));
    EXPECT_TRUE(polls->loadPollResult(1));
    EXPECT_TRUE(polls->polling(1));
    EXPECT_EQ(0, loading.count());
    EXPECT_TRUE(Voting("/uc/voting/").empty());
}

TEST_F(PollsImplTest, ALaunchIsAnnouncedToTheRoomAndListed) {
    SignIn();
    // The returned list is dropped here; the comparison after the launch is meant to see only what
    // the launch itself sends.
    room.Sent();
    QSignalSpy counts(polls.get(), &PollsImpl::noPollCountChanged);
    // The second and fourth options are left empty: the sent ones are
    // numbered without gaps.
    ASSERT_EQ(57, Launch("Lunch?", 2, {"Soup", "", "Salad", ""}));
    EXPECT_FALSE(polls->loading());
    const auto adds = Voting("/uc/voting/add");
    ASSERT_EQ(1u, adds.size());
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(adds[0].body)).object();
    EXPECT_EQ(QStringLiteral("Lunch?"), body.value("voting_topic_name").toString());
    EXPECT_EQ(static_cast<int>(kRoom), body.value("room_id").toInt());
    EXPECT_EQ(static_cast<qint64>(kAlice), body.value("user_id").toVariant().toLongLong());
    EXPECT_EQ(QStringLiteral("alice@demo.velmora.test"), body.value("create_email").toString());
    EXPECT_EQ(QStringLiteral("Alice Demo"), body.value("create_username").toString());
    // The count covers the filled options only. Of the four rows, index 0 becomes option 1 and
    // index 2 becomes option 2.
    EXPECT_EQ(2, body.value("option_count").toInt());
    const QJsonArray options = body.value("voting_options").toArray();
    ASSERT_EQ(2, options.size());
    EXPECT_EQ(1, options.at(0).toObject().value("option_num").toInt());
    EXPECT_EQ(QStringLiteral("Soup"), options.at(0).toObject().value("option_content").toString());
    EXPECT_EQ(2, options.at(1).toObject().value("option_num").toInt());
    EXPECT_EQ(QStringLiteral("Salad"), options.at(1).toObject().value("option_content").toString());

    EXPECT_EQ(std::vector<std::string>({"6529 VoteID=57"}), room.Sent());
    PollsListItemModelData* row = polls->pollsListModel()->findModelInfo(57);
    ASSERT_NE(nullptr, row);
    // A value of 1 marks a poll the local user has not answered; after an answer it is 2.
    EXPECT_EQ(1, row->polled());
    EXPECT_EQ(1, polls->noPollCount());
    // The signal may come more than once during a launch, so only its last value is compared.
    ASSERT_GE(counts.count(), 1);
    EXPECT_EQ(1, counts.last().at(0).toInt());
}

TEST_F(PollsImplTest, ALaunchThatFailsAnnouncesNothing) {
    struct Case {
        const char* name;
        bool signIn;
        QString topic;
        QStringList options;
    };
    // A guest has no REST sign-in; the server refuses a poll of one option.
    const std::vector<Case> cases = {
        {"guest without sign-in", false, "Lunch?", {"Soup", "Salad"}},
        {"refused by the service", true, "Lunch?", {"Soup"}},
    };
    // The guest case must stay first: SetUp leaves the client signed out, and nothing in this loop
    // signs out again after the second case.
    for (const Case& c : cases) {
        if (c.signIn) SignIn();
        room.Sent();
        EXPECT_EQ(-1, Launch(c.topic, 1, c.options)) << c.name;
        EXPECT_FALSE(polls->loading()) << c.name;
        EXPECT_TRUE(room.Sent().empty()) << c.name;
        EXPECT_EQ(0, polls->pollsListModel()->count()) << c.name;
    }
}

TEST_F(PollsImplTest, TheListIsLoadedPageByPage) {
    SignIn();
    // With 20 rows to a page, 23 polls make two pages, of 20 and 3 rows, with ids 57 to 79.
    for (int i = 0; i < 23; ++i) ASSERT_EQ(57 + i, Launch(QStringLiteral("poll %1").arg(i), 1, {"a", "b"}));
    // A fresh service: the rows come from the list alone.
    polls = std::make_unique<PollsImpl>();
    peer()->ClearRequests();
    QSignalSpy finished(polls.get(), &PollsImpl::pollsListLoadFinish);
    polls->loadPollsList();
    EXPECT_TRUE(polls->loading());
    // A single call fetches both pages. The finish signal comes once per page, so the end of the
    // first page alone does not satisfy the wait.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() == 2; }, 10000 * testsupport::kWaitScale));
    ASSERT_TRUE(WaitIdle());
    const auto lists = Voting("/uc/voting/list");
    ASSERT_EQ(2u, lists.size());
    EXPECT_EQ(QStringLiteral("1"), Param(lists[0], "page_no"));
    EXPECT_EQ(QStringLiteral("20"), Param(lists[0], "page_size"));
    EXPECT_EQ(QString::number(kRoom), Param(lists[0], "room_id"));
    EXPECT_EQ(QStringLiteral("2"), Param(lists[1], "page_no"));
    // Both pages are kept: each poll once, all unanswered.
    EXPECT_EQ(23, polls->pollsListModel()->count());
    EXPECT_EQ(23, polls->noPollCount());
    for (int i = 0; i < 23; ++i) EXPECT_NE(nullptr, polls->pollsListModel()->findModelInfo(57 + i)) << i;
    // The options are there although no detail was loaded, so the list reply is enough to fill
    // them.
    PollsOptionModel* options = polls->pollsListModel()->optionModelOf(57);
    ASSERT_NE(nullptr, options);
    EXPECT_EQ(2, options->count());
}

TEST_F(PollsImplTest, OverlappingLoadsListEachPollOnce) {
    SignIn();
    // With 22 polls each load needs two pages, so the two overlapping loads below make four list
    // requests.
    for (int i = 0; i < 22; ++i) ASSERT_EQ(57 + i, Launch(QStringLiteral("poll %1").arg(i), 1, {"a", "b"}));
    QSignalSpy loading(polls.get(), &PollsImpl::loadingChanged);
    polls->loadPollsList();
    polls->loadPollsList();
    polls->appendPoll(57);  // known already: no second row
    // Both conditions are needed: the fourth request is recorded before its reply has been
    // handled, and the flag alone does not show that all pages were asked for.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Voting("/uc/voting/list").size() == 4 && !polls->loading(); },
                                       10000 * testsupport::kWaitScale));
    EXPECT_EQ(22, polls->pollsListModel()->count());
    EXPECT_EQ(22, polls->noPollCount());
    // `loading` went down once, after the last reply.
    int lowered = 0;
    for (const auto& args : loading)
        if (!args.at(0).toBool()) ++lowered;
    EXPECT_EQ(1, lowered);
}

TEST_F(PollsImplTest, AnAnswerTurnsThePollIntoItsResults) {
    SignIn();
    ASSERT_EQ(57, Launch("Which days?", 2, {"Mon", "Tue", "Wed"}));
    polls->loadPoll(57);
    ASSERT_TRUE(WaitIdle());
    PollsOptionModel* options = polls->pollsListModel()->optionModelOf(57);
    ASSERT_NE(nullptr, options);
    ASSERT_EQ(3, options->count());
    EXPECT_EQ(QStringLiteral("Which days?"), polls->pollsListModel()->findModelInfo(57)->theme());
    // Model rows count from 0 and option numbers from 1, so rows 1 and 2, Tue and Wed, are sent as
    // 2 and 3.
    options->setData(options->index(1), true, PollsOptionModel::SelectRole);
    options->setData(options->index(2), true, PollsOptionModel::SelectRole);
    QSignalSpy answered(polls.get(), &PollsImpl::pollingResult);
    peer()->ClearRequests();
    polls->polling(57);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return answered.count() == 1; }, 10000 * testsupport::kWaitScale));
    EXPECT_EQ(QVariantList({true, 57}), answered.at(0));
    const auto answers = Voting("/uc/voting/answer");
    ASSERT_EQ(1u, answers.size());
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(answers[0].body)).object();
    EXPECT_EQ(QJsonArray({2, 3}), body.value("option_nums").toArray());
    // A missing field and an empty one both read as an empty string here, so the check holds in
    // either case.
    EXPECT_EQ(QString(), body.value("username").toString());
    EXPECT_EQ(1, body.value("login_status").toInt());
    PollsListItemModelData* row = polls->pollsListModel()->findModelInfo(57);
    EXPECT_EQ(2, row->polled());
    // The total counts voters, not choices: one person chose two options, so the options hold 0, 1
    // and 1 votes while the total is 1.
    EXPECT_EQ(1, row->totalVotes());
    EXPECT_EQ(0, polls->noPollCount());
    // The option model is looked up again, so the test does not rely on the earlier pointer
    // outliving the switch to results.
    options = polls->pollsListModel()->optionModelOf(57);
    const int voteStates[] = {1, 2, 2};  // 2: chosen by the local user
    const int votes[] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QVariant(voteStates[i]), options->data(options->index(i), PollsOptionModel::VoteStateRole)) << i;
        EXPECT_EQ(QVariant(votes[i]), options->data(options->index(i), PollsOptionModel::CurVotesRole)) << i;
        EXPECT_EQ(QVariant(1), options->data(options->index(i), PollsOptionModel::TotalVotesRole)) << i;
    }
    // A second answer is refused and leaves the results.
    polls->polling(57);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return answered.count() == 2; }, 10000 * testsupport::kWaitScale));
    EXPECT_EQ(QVariantList({false, -1}), answered.at(1));
    EXPECT_EQ(2, row->polled());
}

TEST_F(PollsImplTest, ADetailOfAnUnlistedPollAddsNothing) {
    SignIn();
    ASSERT_EQ(57, Launch("Lunch?", 1, {"a", "b"}));
    // A new service starts with an empty list while the server still knows poll 57, so the detail
    // request has a poll to find but no row to fill.
    polls = std::make_unique<PollsImpl>();
    polls->loadPoll(57);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(0, polls->pollsListModel()->count());
}

TEST_F(PollsImplTest, LoginStatusSaysWhetherTheParticipantIsTheSignedInAccount) {
    struct Case {
        const char* name;
        DWORD localId;
        bool signIn;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"the signed-in account", kAlice, true, "1"},
        {"another participant", 1002, true, "2"},
        {"nobody signed in", kAlice, false, "2"},
    };
    for (const Case& c : cases) {
        // Each case starts signed out; otherwise the last one would inherit the sign-in of the
        // case before it.
        LoginUserMgr::getInstance()->logout();
        if (c.signIn) SignIn();
        room.users.SetLocalUserID(c.localId);
        peer()->ClearRequests();
        // Poll ids start at 57, so poll 1 was not launched here; only the parameters of the
        // request matter.
        polls->loadPoll(1);
        ASSERT_TRUE(WaitIdle()) << c.name;
        const auto details = Voting("/uc/voting/detail");
        ASSERT_EQ(1u, details.size()) << c.name;
        EXPECT_EQ(QString::fromLatin1(c.expected), Param(details[0], "login_status")) << c.name;
        EXPECT_EQ(QString::number(c.localId), Param(details[0], "user_id")) << c.name;
    }
}

TEST_F(PollsImplTest, TheCollectorFreesAnActionOnlyAfterItsRequestEnds) {
    SignIn();
    // The fault is set after signing in, because the sign-in needs answers from the same peer.
    peer()->SetFault(restpeer::Fault::Stall);
    polls->loadPollsList();
    // The request must have reached the peer before the service is destroyed, so that one action
    // is certainly busy at that moment.
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return !Voting("/uc/voting/list").empty(); }, 10000 * testsupport::kWaitScale));
    polls.reset();  // marks its four actions
    ASSERT_EQ(4u, s_collected.size());
    for (VelmoraGcData* data : s_collected) data->setLastUseTime(0);  // the grace period is over
    const auto pending =
        std::count_if(s_collected.begin(), s_collected.end(), [](VelmoraGcData* d) { return !d->isNeedDelete(); });
    EXPECT_EQ(1, pending);  // the list action, whose request is still out
    // The stall is lifted before TearDown, which waits for the list action's request to end.
    peer()->SetFault(restpeer::Fault::None);
}

}  // namespace
