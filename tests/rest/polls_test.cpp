// Poll data objects and poll actions: the option model under Qt's model
// tester, value semantics and signals, exact paths and bodies, the readers'
// edge cases, and a poll run between two clients on the local REST server.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QThread>

#include "parsedreply.h"
#include "rest/httpapijson.h"
#include "rest/votinghttpapiactions.h"
#include "ucpeerfixture.h"

namespace {

// Builds a poll option in one expression. The voting status keeps its default, so a test that
// needs another one sets it afterwards.
VotingOption Option(int num, const char* text, int users = 0) {
    VotingOption o;
    o.setOptionNum(num);
    o.setOptionCotent(QString::fromUtf8(text));
    o.setVotingUserNum(users);
    return o;
}

TEST(VotingOptionModelTest, PassesTheModelTesterThroughAddsAndClears) {
    VotingOptionModel model;
    // The tester follows the model's signals and checks its structure on every change. In Fatal
    // mode an inconsistency aborts the process, so no EXPECT is needed for it. It must be attached
    // before the first add to see all changes.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy count(&model, &VotingOptionModel::countChanged);
    model.addModelData(Option(1, "yes"));
    model.addModelData(QVector<VotingOption>{Option(2, "no"), Option(3, "maybe")});
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.count(), 3);
    // An empty vector changes nothing and must not signal. The two adds before it, one with a
    // single option and one with two, account for the count of 2: one signal per call, not per
    // row.
    model.addModelData(QVector<VotingOption>());
    EXPECT_EQ(count.count(), 2);
    model.clearModelData();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.count(), 0);  // the count follows the rows
    // Adding after a clear starts from nothing, so the count is 1 and not 4.
    model.addModelData(Option(4, "again"));
    EXPECT_EQ(model.count(), 1);
}

// Reaches an index past the rows, which index() never gives.
struct ProbeModel : VotingOptionModel {
    using QAbstractItemModel::createIndex;
};

TEST(VotingOptionModelTest, RolesAndBounds) {
    ProbeModel model;
    VotingOption voted = Option(2, "no", 5);
    voted.setVotingStatus(VotingOption::VS_VOTED);
    model.addModelData(QVector<VotingOption>{Option(1, "yes", 3), voted});
    // Called through the base class, where roleNames() is public whatever access the derived class
    // gives it.
    const QHash<int, QByteArray> roles = static_cast<const QAbstractItemModel&>(model).roleNames();
    // Qt::UserRole is 256, so the four roles run from 257 to 260. The numbers are written out to
    // catch a change in the order of the roles.
    EXPECT_EQ(roles.value(257), "optionNum");
    EXPECT_EQ(roles.value(258), "optionName");
    EXPECT_EQ(roles.value(259), "votingUserNum");
    EXPECT_EQ(roles.value(260), "votingStatus");
    const QModelIndex second = model.index(1, 0);
    EXPECT_EQ(model.data(second, 257).toInt(), 2);
    EXPECT_EQ(model.data(second, 258).toString(), QStringLiteral("no"));
    EXPECT_EQ(model.data(second, 259).toInt(), 5);
    // The status travels as its own enum type and not as a plain int, so the type name is checked
    // along with the value.
    const QVariant status = model.data(second, 260);
    EXPECT_STREQ(status.typeName(), "VotingOption::VotingStatus");
    EXPECT_EQ(status.value<VotingOption::VotingStatus>(), VotingOption::VS_VOTED);
    // 256 and 261 lie just outside the role range on either side, and both must give an invalid
    // QVariant.
    for (int role : {256, 261}) EXPECT_FALSE(model.data(second, role).isValid()) << role;
    EXPECT_FALSE(model.data(model.index(-1, 0), 257).isValid());
    // index() already refuses row -1, but this index is valid in itself and points one past the
    // two rows. Only a bounds check inside data() can turn it away.
    EXPECT_FALSE(model.data(model.createIndex(2, 0), 257).isValid());
    // The model is a flat list: a row has no children, so rowCount() must be 0 for any valid
    // parent. Tree-walking code would otherwise descend without end.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

TEST(VotingDetailTest, DefaultsSettersAndStatusValues) {
    VotingDetail detail;
    EXPECT_EQ(detail.votingTopicId(), 0);
    EXPECT_TRUE(detail.createTime().isNull());
    EXPECT_EQ(detail.votingStatus(), VotingDetail::VS_NOTVOTING);
    ASSERT_NE(detail.optionModel(), nullptr);
    EXPECT_EQ(detail.optionModel()->rowCount(), 0);
    QSignalSpy id(&detail, &VotingDetail::votingTopicIdChanged);
    // The id is 0 from the start, so setting 0 is no change and emits nothing. The first 5 signals
    // and the second does not, which makes one signal in all.
    detail.setVotingTopicId(0);
    detail.setVotingTopicId(5);
    detail.setVotingTopicId(5);
    EXPECT_EQ(id.count(), 1);
    // The setter stores the value as given, without clamping or mapping it.
    for (int value : {0, 3}) {
        detail.setVotingStatus(static_cast<VotingDetail::VotingStatus>(value));
        EXPECT_EQ(static_cast<int>(detail.votingStatus()), value);
    }
}

TEST(VotingDetailTest, OptionModelIsCopiedNeverShared) {
    VotingDetail detail;
    // Kept to show later that the setter copies rows into this same object. Anything that holds
    // the pointer stays bound to the right model when the options are replaced.
    VotingOptionModel* own = detail.optionModel();
    own->addModelData(
        QVector<VotingOption>{Option(1, "a"), Option(2, "b"), Option(3, "c"), Option(4, "d"), Option(5, "e")});
    QSignalSpy changed(&detail, &VotingDetail::optionModelChanged);
    // Null and the detail's own model are both ignored without a signal. Copying a model onto
    // itself could otherwise clear the rows before they were read.
    detail.setOptionModel(nullptr);
    detail.setOptionModel(own);
    EXPECT_EQ(changed.count(), 0);

    VotingOptionModel three;
    three.addModelData(QVector<VotingOption>{Option(1, "x"), Option(2, "y"), Option(3, "z")});
    // The three new rows replace the five old ones; an append would have given 8.
    detail.setOptionModel(&three);
    EXPECT_EQ(detail.optionModel(), own);
    EXPECT_EQ(own->rowCount(), 3);
    EXPECT_EQ(own->count(), 3);
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the detail's own model, not the one passed to the setter, which the
    // caller still owns.
    EXPECT_EQ(changed.at(0).at(0).value<VotingOptionModel*>(), own);

    VotingOptionModel empty;
    // An empty source is a real change here: it clears the rows and signals a second time,
    // although adding an empty vector to a model does nothing.
    detail.setOptionModel(&empty);
    EXPECT_EQ(own->rowCount(), 0);
    EXPECT_EQ(own->count(), 0);
    EXPECT_EQ(changed.count(), 2);

    detail.setOptionModel(&three);
    // The copy gets a model of its own, parented to the copy and so destroyed with it. The row
    // added below must show up in the copy alone, giving 4 rows there and still 3 in the source.
    const VotingDetail copy(detail);
    EXPECT_NE(copy.optionModel(), detail.optionModel());
    EXPECT_EQ(copy.optionModel()->parent(), &copy);
    copy.optionModel()->addModelData(Option(9, "only in the copy"));
    EXPECT_EQ(detail.optionModel()->rowCount(), 3);
    EXPECT_EQ(copy.optionModel()->rowCount(), 4);

    VotingDetail target;
    target = detail;
    // The spies are attached after the first assignment, so they count only the two that follow.
    QSignalSpy targetAny(&target, &VotingDetail::votingTopicIdChanged);
    QSignalSpy targetModel(&target, &VotingDetail::optionModelChanged);
    target = target;
    EXPECT_EQ(targetModel.count(), 0);
    target = detail;  // equal but distinct: only the model signals
    EXPECT_EQ(targetAny.count(), 0);
    // The option setter does not compare rows, so three equal rows from another object still
    // signal. The id setter compares values and stays silent.
    EXPECT_EQ(targetModel.count(), 1);
}

TEST(VotingRequests, PathsAndBodies) {
    VotingListHttpApiParam list;
    // The defaults are part of the contract: page 1, 20 to a page and login_status 2 are sent even
    // when the caller sets nothing.
    EXPECT_EQ(VotingListPath(list), "/uc/voting/list?page_no=1&page_size=20&room_id=0&user_id=0&login_status=2");
    // This id is 2 to the power 32. Squeezed into 32 bits anywhere on the way, it would come out
    // as 0 in the path.
    list.user_id = 4294967296LL;
    EXPECT_EQ(VotingListPath(list),
              "/uc/voting/list?page_no=1&page_size=20&room_id=0&user_id=4294967296&login_status=2");
    VotingDetailHttpApiParam detail;
    detail.voting_topic_id = 8;
    detail.user_id = 4294967296LL;
    detail.login_status = 1;
    EXPECT_EQ(VotingDetailPath(detail), "/uc/voting/detail?voting_topic_id=8&user_id=4294967296&login_status=1");

    VotingAddHttpApiParam add;
    add.voting_topic_name = QStringLiteral("Lunch?");
    add.room_id = 5001;
    add.user_id = 1001;
    add.create_email = QStringLiteral("a@x");
    add.create_username = QStringLiteral("A \"B\"");
    add.voting_options = {Option(1, "yes"), Option(2, "no")};
    // The whole text is fixed: keys in alphabetical order, four spaces of indent, a newline at the
    // end and quotes in a name escaped. option_count was not set above, so its 1 is a default and
    // not the number of options listed.
    EXPECT_EQ(VotingAddRequestBody(add),
              "{\n    \"create_email\": \"a@x\",\n    \"create_username\": \"A \\\"B\\\"\",\n"
              "    \"option_count\": 1,\n    \"room_id\": 5001,\n    \"user_id\": 1001,\n"
              "    \"voting_options\": [\n        {\n            \"option_content\": \"yes\",\n"
              "            \"option_num\": 1\n        },\n        {\n            \"option_content\": \"no\",\n"
              "            \"option_num\": 2\n        }\n    ],\n    \"voting_topic_name\": \"Lunch?\"\n}\n");

    VotingAnswerHttpApiParam answer;
    answer.voting_topic_id = 8;
    // The numbers are out of order on purpose of the check: the body must keep them as 3, 1 and
    // not sort them.
    answer.option_nums = {3, 1};
    answer.user_id = 1002;
    answer.email = QStringLiteral("b@x");
    answer.username = QStringLiteral("B");
    EXPECT_EQ(VotingAnswerRequestBody(answer),
              "{\n    \"email\": \"b@x\",\n    \"login_status\": 2,\n    \"option_nums\": [\n        3,\n        1\n"
              "    ],\n    \"user_id\": 1002,\n    \"username\": \"B\",\n    \"voting_topic_id\": 8\n}\n");
}

TEST(VotingReaders, PollRecords) {
    VotingDetail detail;
    // Attached before the read to show that the option list is set in one step, with one signal
    // however many options it holds.
    QSignalSpy model(&detail, &VotingDetail::optionModelChanged);
    ReadVotingDetailReply(Parse(R"({"code":"0","data":{"voting_topic_id":8,"voting_topic_name":"Q",
        "create_time":1700000000999,"voting_status":2,"option_count":2,"total_voting_user_num":"3",
        "voting_options":[{"option_num":1,"option_content":"yes","voting_user_num":2,"voting_status":2},
                          "junk"]}})"),
                          detail);
    EXPECT_EQ(detail.votingTopicId(), 8);
    // The reply gives milliseconds, and 1700000000999 is cut to the second 1700000000. The result
    // is in local time, which the next check confirms, since comparing two QDateTime values looks
    // only at the moment.
    EXPECT_EQ(detail.createTime(), QDateTime::fromSecsSinceEpoch(1700000000, Qt::LocalTime));
    EXPECT_EQ(detail.createTime().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(detail.votingStatus(), VotingDetail::VS_VOTED);
    EXPECT_EQ(detail.totalVotingUserNum(), 0);  // a text reads as 0
    EXPECT_EQ(model.count(), 1);
    const auto& rows = detail.optionModel()->optionModelData();
    // The "junk" entry is not skipped: it becomes an option with default values, so there are two
    // rows and the second has number 0. Row positions therefore match the positions in the reply.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].votingStatus(), VotingOption::VS_VOTED);
    EXPECT_EQ(rows[1].optionNum(), 0);

    VotingDetail textTime;
    ReadVotingDetailReply(Parse(R"({"code":"0","data":{"create_time":"1700000000999","voting_options":[]}})"),
                          textTime);
    // A time sent as text reads as 0, which is the start of the epoch and not a null date. The UTC
    // on the expected side does not matter, as QDateTime compares moments.
    EXPECT_EQ(textTime.createTime(), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(textTime.optionModel()->rowCount(), 0);

    VotingListHttpApiResponse list;
    ReadVotingListReply(Parse(R"({"code":"0","data":{"pageNo":1,"nextPage":true,"prevPage":"true","pageData":[
        {"voting_topic_id":8,"voting_options":[{"option_num":1,"voting_status":2}]}, 5]}})"),
                        list);
    EXPECT_TRUE(list.nextPage);
    // Only a JSON true counts, so the text "true" leaves prevPage false.
    EXPECT_FALSE(list.prevPage);
    ASSERT_EQ(list.pageData.size(), 2);
    // Status 2 on an option means voted when the detail reader sees it, but the list reader does
    // not take it over and the option keeps its default.
    EXPECT_EQ(list.pageData[0].optionModel()->optionModelData()[0].votingStatus(), VotingOption::VS_NOTVOTING);
    // The bare 5 still yields a poll, one with defaults only. Its time is null, unlike the epoch
    // date that an unreadable create_time gives.
    EXPECT_TRUE(list.pageData[1].createTime().isNull());

    VotingAddHttpApiResponse add;
    // The code is a number here and the id is read all the same, so this reader does not judge the
    // code. The list action, by contrast, ends with -3 under the NumericCode fault further down.
    ReadVotingAddReply(Parse(R"({"code":0,"data":{"voting_topic_id":12}})"), add);
    EXPECT_EQ(add.voting_topic_id, 12);
}

class PollTest : public uctest::UcPeerTest {
protected:
    // One client: its signed-in account's user-centre pair.
    struct Client {
        qint64 userId = 0;
        QString email;
        // The pair whose key code goes out in the authorization header of the poll requests, as
        // the two-client test checks at its end.
        UcHttpApiKeyMgr::KeyPair uc;
        UcHttpApiKeyMgr::KeyPair cli;
    };
    // Signs in twice, then copies the user id and both key pairs out of the key manager. The
    // manager is a single shared object that the next Connect overwrites, so a client lives on
    // only in this copy.
    static Client Connect(const char* name, const char* password, const char* email) {
        Client c;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a Client.
        EXPECT_EQ(SignIn(name, password), 0);
        EXPECT_EQ(UcSignIn(email, password), 0);
        UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
        c.userId = keys->userId();
        c.email = QString::fromLatin1(email);
        c.uc = keys->ucKeyPair();
        c.cli = keys->keyPair();
        return c;
    }
    // The two clients share one process here, so each takes its keys in turn.
    static void Use(const Client& c) {
        // Puts one client's id and both key pairs back into the shared manager. It has to be
        // called before running an action as that client, or the request goes out with the other
        // one's keys.
        UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
        keys->setUserId(c.userId);
        keys->setKeyPair(c.cli.keyCode, c.cli.privateAuth);
        keys->setUcKeyPair(c.uc.keyCode, c.uc.privateAuth);
    }
};

TEST_F(PollTest, PollBetweenTwoClients) {
    const Client alice = Connect("alice", "alice-demo", "alice@demo.velmora.test");
    const Client bob = Connect("bob", "bob-demo", "bob@demo.velmora.test");
    VotingAddHttpApiAction add;
    VotingAnswerHttpApiAction answer;
    VotingListHttpApiAction list;
    VotingDetailHttpApiAction detail;
    // The list type is spelled out because the four pointers have different types, from which a
    // braced list could not be deduced.
    for (CHttpApiAction* a : std::initializer_list<CHttpApiAction*>{&add, &answer, &list, &detail})
        a->SetThreadPool(s_pool);

    // Bob connected last, so the manager holds his keys until this call.
    Use(alice);
    VotingAddHttpApiParam launch;
    launch.voting_topic_name = QStringLiteral("Lunch at noon?");
    launch.room_id = 5001;
    launch.user_id = alice.userId;
    launch.create_email = alice.email;
    launch.create_username = QStringLiteral("Alice Demo");
    launch.voting_options = {Option(1, "yes"), Option(2, "no")};
    auto results = uctest::RunSignalled(add, launch);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].code, 0);
    // The server picks the poll id. The detail request and both votes refer to the poll by it.
    const int pollId = results[0].response.value<VotingAddHttpApiResponse>().voting_topic_id;
    EXPECT_GT(pollId, 0);
    EXPECT_EQ(results[0].request.value<VotingAddHttpApiParam>().voting_options.size(), 2);

    // Bob, told of the poll, lists his room's polls from page 1 and votes.
    Use(bob);
    VotingListHttpApiParam page;
    page.room_id = 5001;
    page.user_id = bob.userId;
    page.login_status = 1;
    results = uctest::RunSignalled(list, page);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].code, 0);
    auto listed = results[0].response.value<VotingListHttpApiResponse>();
    ASSERT_EQ(listed.pageData.size(), 1);
    // A QObject belongs to the thread that created it. The poll handed to the receiver, and the
    // option model inside it, must belong to the receiving thread and not to a pool thread, or its
    // signals and child objects would be tied to the wrong thread.
    EXPECT_EQ(listed.pageData[0].thread(), QThread::currentThread());
    EXPECT_EQ(listed.pageData[0].optionModel()->thread(), QThread::currentThread());
    EXPECT_EQ(listed.pageData[0].votingTopicName(), QStringLiteral("Lunch at noon?"));
    EXPECT_EQ(listed.pageData[0].votingStatus(), VotingDetail::VS_NOTVOTING);

    VotingAnswerHttpApiParam vote;
    vote.voting_topic_id = pollId;
    // Votes go by option number and not by row: number 2 is "no", which sits at index 1 in the
    // model checked below.
    vote.option_nums = {2};
    vote.user_id = bob.userId;
    vote.email = bob.email;
    vote.username = QStringLiteral("Bob Demo");
    vote.login_status = 1;
    results = uctest::RunSignalled(answer, vote);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].code, 0);
    const auto voted = results[0].response.value<VotingAnswerHttpApiResponse>();
    // The answer brings back the whole updated poll, so a client can show the new counts without
    // asking for the detail.
    EXPECT_EQ(voted.votingDetail.votingStatus(), VotingDetail::VS_VOTED);
    EXPECT_EQ(voted.votingDetail.totalVotingUserNum(), 1);
    ASSERT_EQ(voted.votingDetail.optionModel()->rowCount(), 2);
    EXPECT_EQ(voted.votingDetail.optionModel()->optionModelData()[1].votingStatus(), VotingOption::VS_VOTED);
    EXPECT_EQ(voted.votingDetail.thread(), QThread::currentThread());
    // A second vote, or a vote in another account's name, is refused.
    EXPECT_EQ(uctest::RunSignalled(answer, vote).at(0).code, 50003);
    // The keys in use are still Bob's, so the id in the body does not match the account that signs
    // the request.
    vote.user_id = alice.userId;
    EXPECT_EQ(uctest::RunSignalled(answer, vote).at(0).code, 40003);

    // Alice votes too and sees both counts.
    Use(alice);
    vote.user_id = alice.userId;
    vote.option_nums = {1};
    ASSERT_EQ(uctest::RunSignalled(answer, vote).at(0).code, 0);
    VotingDetailHttpApiParam one;
    one.voting_topic_id = pollId;
    one.user_id = alice.userId;
    one.login_status = 1;
    results = uctest::RunSignalled(detail, one);
    ASSERT_EQ(results.size(), 1u);
    const auto seen = results[0].response.value<VotingDetailHttpApiResponse>().votingDetail;
    // One vote from each client makes 2 in total and 1 on each option. Option 1 at index 0 is
    // marked as voted because this request is made for Alice, who chose it.
    EXPECT_EQ(seen.totalVotingUserNum(), 2);
    EXPECT_EQ(seen.optionModel()->optionModelData()[0].votingUserNum(), 1);
    EXPECT_EQ(seen.optionModel()->optionModelData()[1].votingUserNum(), 1);
    EXPECT_EQ(seen.optionModel()->optionModelData()[0].votingStatus(), VotingOption::VS_VOTED);
    // The latest request is the detail call. It carries Alice's key code, which shows that the
    // switch between clients reached the wire.
    const auto sent = s_peer->Requests().back();
    EXPECT_EQ(sent.headers.find("authorization")->second, alice.uc.keyCode.toStdString());
}

TEST_F(PollTest, ListPagesUntilNextPageIsFalse) {
    const Client alice = Connect("alice", "alice-demo", "alice@demo.velmora.test");
    VotingAddHttpApiAction add;
    VotingListHttpApiAction list;
    add.SetThreadPool(s_pool);
    list.SetThreadPool(s_pool);
    // Five polls at two to a page make three pages of 2, 2 and 1, so the last page is only partly
    // filled.
    for (int i = 0; i < 5; ++i) {
        VotingAddHttpApiParam launch;
        launch.voting_topic_name = QStringLiteral("Poll %1").arg(i);
        launch.room_id = 5002;
        launch.user_id = alice.userId;
        launch.voting_options = {Option(1, "a"), Option(2, "b")};
        ASSERT_EQ(uctest::RunSignalled(add, launch).at(0).code, 0);
    }
    VotingListHttpApiParam page;
    page.room_id = 5002;
    page.page_size = 2;
    page.user_id = alice.userId;
    QStringList names;
    // The page number goes up after each round, and the loop ends on the first reply whose
    // nextPage is false.
    for (bool more = true; more; ++page.page_no) {
        const auto results = uctest::RunSignalled(list, page);
        ASSERT_EQ(results.size(), 1u);
        const auto response = results[0].response.value<VotingListHttpApiResponse>();
        for (const VotingDetail& d : response.pageData) names << d.votingTopicName();
        more = response.nextPage;
        // Stops the test if the server keeps announcing another page; page 3 is the last that five
        // polls can need.
        ASSERT_LE(page.page_no, 3);
    }
    // Five names with the right first and last one show that the pages join up in the order the
    // polls were created.
    EXPECT_EQ(names.size(), 5);
    EXPECT_EQ(names.first(), QStringLiteral("Poll 0"));
    EXPECT_EQ(names.last(), QStringLiteral("Poll 4"));
}

TEST_F(PollTest, FailedExchangeAndCancelledTask) {
    // Only the keys left in the manager are needed here, so the returned client is dropped.
    Connect("alice", "alice-demo", "alice@demo.velmora.test");
    VotingListHttpApiAction list;
    list.SetThreadPool(s_pool);
    VotingListHttpApiParam page;
    s_peer->SetFault(restpeer::Fault::Status500);
    auto results = uctest::RunSignalled(list, page);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, -1);
    // A failed exchange still delivers a response object of the right type, holding defaults only,
    // so a receiver can unpack it without looking at the code first.
    const auto empty = results[0].response.value<VotingListHttpApiResponse>();
    EXPECT_EQ(empty.pageNo, 0);
    EXPECT_FALSE(empty.nextPage);
    EXPECT_TRUE(empty.pageData.isEmpty());

    s_peer->SetFault(restpeer::Fault::NumericCode);
    results = uctest::RunSignalled(list, page);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, -3);

    // The runs above have left requests in the record. Without this, the wait below would end
    // before the new request was sent.
    s_peer->ClearRequests();
    s_peer->SetFault(restpeer::Fault::Stall);
    int emitted = 0;
    QObject receiver;
    // With receiver as context, a signal sent from another thread is queued for this one, so
    // emitted is only touched here.
    QObject::connect(&list, &CHttpApiAction::sigRequestResult, &receiver, [&](int, QVariant, QVariant) { ++emitted; });
    list.Execute(&page);
    // Waits until the server has the request, so the cancel hits a task in the middle of its
    // exchange and not one still in the queue.
    ASSERT_TRUE(uctest::WaitUntil([&]() { return !s_peer->Requests().empty(); }));
    list.Cancel();
    // The stall is lifted only after the cancel, so that no ordinary reply can finish the task
    // first.
    s_peer->SetFault(restpeer::Fault::None);
    ASSERT_TRUE(uctest::WaitUntil([&]() { return list.PendingTaskCount() == 0; }));
    // Delivers any result still queued for this thread. Without it, a count of 0 could just mean
    // that the signal had not been handled yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(emitted, 0);
}

}  // namespace
