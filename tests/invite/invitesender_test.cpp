// The e-mail invitation sender against the local REST server: batches of
// 100, one at a time, failures per batch, the end flag, the start text and
// zone, and results that belong to no awaited batch.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <vector>

#include "../entry/launchlink.h"
#include "../support/collectedwrappers.h"
#include "../support/eventwait.h"
#include "../support/restpeerharness.h"
#include "../support/restsignin.h"
#include "actions/confdatacontainer.h"
#include "attendees/attendeeservices.h"
#include "attendees/inviteui.h"
#include "conference/confrecords.h"
#include "config/confconfig.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "contacts/invitebycontactsimpl.h"
#include "database/cvelmoradb.h"
#include "database/timezonedata.h"
#include "database/timezonetables.h"
#include "entry/weburlmeet.h"
#include "home/vlschedulemeetingdetailmgr.h"
#include "im/homerestenv.h"
#include "im/vlmeetingstatus.h"
#include "invite/emailinputtextedit.h"
#include "invite/invitebyemailimpl.h"
#include "invite/meetinginviteemailimpl.h"
#include "invite/meetinginviteuserimpl.h"
#include "invite/vlmeetingee.h"
#include "invite/vlmeetinginviteemailhttp.h"
#include "meeting/cmeetingmanager.h"
#include "shell/homeside.h"
#include "shell/loginusermgr.h"
#include "shell/vlerrormessage.h"

namespace {

constexpr uint kRoom = 3000000001u;  // above the signed 32-bit range
constexpr int kWaitMs = 20000;

QStringList addresses(int count, int failAt = -1) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << (i == failAt ? QStringLiteral("x%1@fail.invalid").arg(i) : QStringLiteral("guest%1@demo.test").arg(i));
    return list;
}

// One server, thread pool and database serve the whole suite, while the sign-in and the sender are
// made anew for each test.
class InviteSenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The shipped store (time zones), copied into a home of this
        // process's own: CTest runs the cases side by side.
        const QByteArray home = qgetenv("HOME") + "/p" + QByteArray::number(QCoreApplication::applicationPid());
        QDir().mkpath(QString::fromLocal8Bit(home));
        // The variables must be changed before the store is opened, or its files would land in the
        // home shared with the other processes.
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        CVelmoraDb::setShippedPath(QString::fromStdString(testpaths::BinDir("/database/velmora.db")));
        ASSERT_TRUE(CVelmoraDb::getInstance()->open());
        TimeZoneData::reloadIfLoaded();
        // A fatal failure inside Start() ends only that function; the wrapper carries it on, so
        // the set-up stops here too.
        ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start());
        HomeRestEnv::setThreadPool(resttest::RestPeerHarness::pool);
        // Objects handed to the collector are kept in a list and disposed of together at the end
        // of the suite.
        HomeRestEnv::setCollector([](VelmoraGcData* data) { s_collected.push_back(data); });
        // The login manager is a singleton that may already exist, so it is created only when
        // missing.
        if (LoginUserMgr::getInstance() == nullptr) LoginUserMgr::createInstance();
    }
    static void TearDownTestSuite() {
        CVelmoraDb::getInstance()->close();
        testgc::DisposeCollected(s_collected);
        // The pool and the collector are detached before the server harness is stopped, so the
        // REST environment isn't left pointing to them.
        HomeRestEnv::setThreadPool(nullptr);
        HomeRestEnv::setCollector(nullptr);
        resttest::RestPeerHarness::Stop();
    }
    void SetUp() override {
        resttest::RestPeerHarness::Reset();
        // Done for each test, since one of them signs the user out.
        ASSERT_EQ(resttest::SignIn(resttest::RestPeerHarness::pool, "alice", "alice-demo",
                                   QStringLiteral("alice@demo.velmora.test")),
                  0);
        // Forgets the requests of the sign-in, so that a test counts only its own.
        resttest::RestPeerHarness::peer->ClearRequests();
        m_sender = std::make_unique<MeetingInviteEmailImpl>();
    }
    void TearDown() override { m_sender.reset(); }

    // Picks the invitation requests out of everything the server received, in order of arrival,
    // and parses their bodies.
    static std::vector<QJsonObject> invites() {
        // The ending "/cli/meeting/invite" is 19 characters long. The length is checked first
        // because the unsigned subtraction would wrap on a shorter path and compare() would throw.
        std::vector<QJsonObject> bodies;
        for (const auto& r : resttest::RestPeerHarness::peer->Requests())
            if (r.path.size() >= 19 && r.path.compare(r.path.size() - 19, 19, "/cli/meeting/invite") == 0)
                bodies.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object());
        return bodies;
    }
    static std::vector<int> batchSizes() {
        std::vector<int> sizes;
        for (const QJsonObject& body : invites()) sizes.push_back(body.value("users").toArray().size());
        return sizes;
    }

    static inline std::vector<VelmoraGcData*> s_collected;
    std::unique_ptr<MeetingInviteEmailImpl> m_sender;
};

// The sender cuts the list into runs of up to 100 and keeps the order. A batch fails as a whole
// when one of its addresses is refused, and each failed batch gives one error. The end flag is
// true as soon as one batch got through.
TEST_F(InviteSenderTest, BatchesOfAHundredAndTheEndFlag) {
    const QDateTime start(QDate(2019, 1, 5), QTime(9, 30), Qt::UTC);
    const struct {
        const char* name;
        QStringList emails;
        // In the case where only the second succeeds, index 7 spoils the first hundred and index 3
        // the last fifty, which gives two errors and still a successful end. In "all fail" index 0
        // and index 49 spoil both batches.
        std::vector<int> sizes;
        int errors;
        bool success;
    } cases[] = {
        {"250 addresses", addresses(250), {100, 100, 50}, 0, true},
        {"exactly 100", addresses(100), {100}, 0, true},
        {"only the second of three succeeds",
         addresses(250, 7).mid(0, 100) + addresses(100) + addresses(50, 3),
         {100, 100, 50},
         2,
         true},
        {"all fail", addresses(150, 0).mid(0, 100) + addresses(50, 49), {100, 50}, 2, false},
        // The client sends what was typed; the service refuses a batch
        // holding a text that is no address, and the user is told.
        {"a typed word is sent as is and refused", {"abc"}, {1}, 1, false},
        {"no dot in the domain", {"ann@x"}, {1}, 1, false},
        {"an address and a word", {"ann@x.org", "abc"}, {2}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are per case, so the requests of the case before are dropped.
        resttest::RestPeerHarness::peer->ClearRequests();
        QSignalSpy finished(m_sender.get(), &MeetingInviteEmailImpl::sigInviteFinished);
        QSignalSpy errors(m_sender.get(), &MeetingInviteEmailImpl::sigErrorMsg);
        m_sender->sendEmail(kRoom, c.emails, start, defaultTimeZoneCode());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() > 0; }, kWaitMs));
        // Gives a second end signal the chance to arrive; exactly one is allowed.
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toBool(), c.success);
        EXPECT_EQ(errors.count(), c.errors);
        EXPECT_EQ(batchSizes(), c.sizes);
        // Strung together, the batches must give the typed list again, with nothing lost, doubled
        // or moved.
        QStringList sent;
        for (const QJsonObject& body : invites()) {
            // Read as a 64-bit number, because the room id would turn negative in a signed 32-bit
            // one.
            EXPECT_EQ(body.value("roomId").toVariant().toLongLong(), static_cast<qint64>(kRoom));
            for (const QJsonValue& user : body.value("users").toArray()) sent << user.toString();
        }
        EXPECT_EQ(sent, c.emails);
    }
}

// The server holds back its answer to the first batch. As long as it does, neither the second
// batch nor the end signal may appear.
TEST_F(InviteSenderTest, EachBatchWaitsForTheAnswerBefore) {
    resttest::RestPeerHarness::peer->SetFault(restpeer::Fault::Stall);
    QSignalSpy finished(m_sender.get(), &MeetingInviteEmailImpl::sigInviteFinished);
    m_sender->sendEmail(kRoom, addresses(250), QDateTime::currentDateTimeUtc(), defaultTimeZoneCode());
    // Waits until the first request has reached the server, so the check after it can't pass
    // merely because nothing was sent yet.
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return resttest::RestPeerHarness::peer->Requests().size() == 1; }, kWaitMs));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(invites().size(), 1u);
    EXPECT_EQ(finished.count(), 0);
    // Releases the held answer; the remaining two batches then follow by themselves.
    resttest::RestPeerHarness::peer->SetFault(restpeer::Fault::None);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() > 0; }, kWaitMs));
    EXPECT_EQ(batchSizes(), (std::vector<int>{100, 100, 50}));
}

// One moment written in different zones. 14:05 UTC in July is 15:05 in London and 10:05 in New
// York, both on summer time, and 23:05 in Tokyo. A winter date wouldn't show whether London's
// summer hour is applied.
TEST_F(InviteSenderTest, StartTextAndZoneOfTheMeeting) {
    const QDateTime start(QDate(2019, 7, 5), QTime(14, 5), Qt::UTC);
    const struct {
        const char* name;
        // A time zone code from the database. With an unknown one the invitation still goes out
        // with a start text, but names no zone.
        QString code;
        const char* startTime;
        const char* zone;  // null: left out
    } cases[] = {
        {"an unknown code", QStringLiteral("no-such-code"), "2019-07-05 15:05:00", nullptr},
        {"London", QStringLiteral("085"), "2019-07-05 15:05:00", "Europe/London"},
        {"New York in summer", QStringLiteral("035"), "2019-07-05 10:05:00", "America/New_York"},
        {"Tokyo", QStringLiteral("235"), "2019-07-05 23:05:00", "Asia/Tokyo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resttest::RestPeerHarness::peer->ClearRequests();
        QSignalSpy finished(m_sender.get(), &MeetingInviteEmailImpl::sigInviteFinished);
        m_sender->sendEmail(kRoom, {"ann@x.org"}, start, c.code);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() > 0; }, kWaitMs));
        ASSERT_EQ(invites().size(), 1u);
        const QJsonObject body = invites()[0];
        EXPECT_EQ(body.value("startTime").toString(), QString::fromLatin1(c.startTime));
        // Checks that the key itself is missing, which an empty string in its place wouldn't
        // satisfy.
        EXPECT_EQ(body.contains("timeZoneInfo"), c.zone != nullptr);
        if (c.zone != nullptr) {
            EXPECT_EQ(body.value("timeZoneInfo").toString(), QString::fromLatin1(c.zone));
        }
    }
}

TEST_F(InviteSenderTest, NothingToSendFinishesAtOnceAndStrayResultsAreDropped) {
    QSignalSpy finished(m_sender.get(), &MeetingInviteEmailImpl::sigInviteFinished);
    m_sender->sendEmail(kRoom, {}, QDateTime::currentDateTimeUtc(), defaultTimeZoneCode());
    // Checked without running the event loop: with no addresses the end comes inside the call, and
    // as not successful.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());

    // A result of a batch nobody waits for changes nothing.
    finished.clear();
    VlMeetingInviteEmail stray;
    stray.param.roomId = kRoom;
    stray.param.users = {QStringLiteral("someone@else.org")};
    // Handed straight to the slot, as a late answer would be. It carries the right room but users
    // of no pending batch, and must neither end a run nor start one.
    m_sender->slotSendEmailActionResult(0, QVariant::fromValue(stray));
    EXPECT_EQ(finished.count(), 0);
}

// 150 addresses make two batches. The user signs out while the first is unanswered, so the run
// ends with false and the second batch of 50 is never sent.
TEST_F(InviteSenderTest, SigningOutEndsTheRunWithFalse) {
    resttest::RestPeerHarness::peer->SetFault(restpeer::Fault::Stall);
    QSignalSpy finished(m_sender.get(), &MeetingInviteEmailImpl::sigInviteFinished);
    m_sender->sendEmail(kRoom, addresses(150), QDateTime::currentDateTimeUtc(), defaultTimeZoneCode());
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return resttest::RestPeerHarness::peer->Requests().size() == 1; }, kWaitMs));
    LoginUserMgr::getInstance()->logout();
    // The answer is let go only after the sign-out, so it reaches a sender whose user is already
    // gone.
    resttest::RestPeerHarness::peer->SetFault(restpeer::Fault::None);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() > 0; }, kWaitMs));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(invites().size(), 1u);
}

// Users are invited by REST for the addresses and by IM for the ids. The end signal must come
// once, after both channels are through, whatever the meeting state is.
TEST_F(InviteSenderTest, InvitingUsersRunsBothChannelsToTheEnd) {
    if (VlMeetingStatus::getInstance() == nullptr) VlMeetingStatus::createInstance();
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    CConfConfig config;
    config.InitConfig();
    CConfDataContainer container;
    container.Init(nullptr, nullptr, &config, nullptr, nullptr, nullptr);
    RoomInfo room;
    room.RoomID = kRoom;
    room.LoginRoomNo = 123456;
    container.SetCurrentRoom(room);
    MeetingInviteUserImpl inviter;
    inviter.setContainer(&container);
    // A short limit, so that a channel waiting for an IM answer couldn't hold the test up for
    // long.
    inviter.setImTimeoutMs(500);
    const QList<quint64> ids = {1, 2, 3};
    const struct {
        const char* name;
        bool inMeeting;
        // The room the user is in. Only the last case has it equal to the room of the invitation.
        uint currentRoom;
        QStringList emails;
        QList<quint64> ids;
        // The addresses go to the service in each case, in or out of the meeting, again in batches
        // of up to 100.
        std::vector<int> sizes;
        int errors;
    } cases[] = {
        {"not in the meeting", false, 0, addresses(250), ids, {100, 100, 50}, 0},
        {"in another meeting", true, 4242, addresses(20, 3), ids, {20}, 1},
        // No IM connection here: the IM channel ends at once, the REST one after its answers.
        {"in that meeting, IM not sent", true, kRoom, addresses(120), ids, {100, 20}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is set before the call, since the inviter works from it and the room.
        status->setIsInMeeting(c.inMeeting);
        status->setCurRoomId(c.currentRoom);
        resttest::RestPeerHarness::peer->ClearRequests();
        QSignalSpy finished(&inviter, &MeetingInviteUserImpl::sigInviteFinished);
        QSignalSpy errors(&inviter, &MeetingInviteUserImpl::sigErrorMsg);
        inviter.inviteUsers(kRoom, c.emails, c.ids, QDateTime::currentDateTimeUtc(), QStringLiteral("no-such-key"));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() > 0; }, kWaitMs));
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // A single end signal although two channels were at work.
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(errors.count(), c.errors);
        EXPECT_EQ(batchSizes(), c.sizes);
        // The zone key is unknown, so none of the bodies may name a zone.
        for (const QJsonObject& body : invites()) EXPECT_FALSE(body.contains("timeZoneInfo"));
    }
    // The status object outlives this test, so it is put back to "not in a meeting".
    status->setIsInMeeting(false);
    status->setCurRoomId(0);

    // Nothing to send: finished before the call returns.
    QSignalSpy finished(&inviter, &MeetingInviteUserImpl::sigInviteFinished);
    inviter.inviteUsers(kRoom, {}, {}, QDateTime::currentDateTimeUtc(), QString());
    EXPECT_EQ(finished.count(), 1);
}

// The service's refusals reach the inviter as their own sentences: an
// address that is not one asks for a valid address, a refused batch says
// the operation failed; neither is the unknown-error sentence.
TEST_F(InviteSenderTest, RefusalsAreToldInTheServicesWords) {
    MeetingInviteUserImpl inviter;
    // The sentence for an unknown error. It is kept to prove that the codes below have sentences
    // of their own.
    const QString unknown = VLErrorMessage::WebServiceResultToMsg(31);
    const struct {
        const char* address;
        // The code whose sentence the user should see: 46 where the text is no address, 21 where
        // the service refuses the batch.
        int code;
    } cases[] = {{"abc", 46}, {"a@b", 46}, {"x@fail.invalid", 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        QSignalSpy finished(&inviter, &MeetingInviteUserImpl::sigInviteFinished);
        QSignalSpy errors(&inviter, &MeetingInviteUserImpl::sigErrorMsg);
        inviter.inviteUsers(kRoom, {QString::fromLatin1(c.address)}, {}, QDateTime::currentDateTimeUtc(), QString());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() > 0; }, kWaitMs));
        ASSERT_EQ(errors.count(), 1);
        const QString text = errors.at(0).at(0).toString();
        EXPECT_EQ(text, VLErrorMessage::WebServiceResultToMsg(c.code));
        // The comparison above would also hold if the code had no entry and both sides fell back
        // to the unknown-error sentence; this excludes that.
        EXPECT_NE(text, unknown);
    }
}

// A contact list of `count` people: ids 1.., "Person N", "pN@demo.test",
// appended in one batch (one insertion for a model tester to check, not one
// per row).
void fillContacts(ImContactsModel& model, int count, int firstId = 1) {
    // Sized once at the start, because the batch holds pointers into it and a growing vector would
    // move its rows. The rows are gone when this function returns.
    std::vector<ImContactsModelData> rows(static_cast<size_t>(count));
    QList<const ImContactsModelData*> batch;
    for (int n = 0; n < count; ++n) {
        // Ids run on from firstId, so a second call with a higher start adds people without
        // repeating an id.
        const int i = firstId + n;
        ImContactsModelData& row = rows[static_cast<size_t>(n)];
        row.setUserId(static_cast<qulonglong>(i));
        row.setRemarkName(QStringLiteral("Person %1").arg(i));
        row.setEmail(QStringLiteral("p%1@demo.test").arg(i));
        batch << &row;
    }
    model.appendContacts(batch);
}

// The ids in the order of the model's rows, which for the picked contacts is the order of picking.
QList<qulonglong> ids(const ImContactsModel& model) {
    QList<qulonglong> list;
    for (const ImContactsModelData* row : model.dataList()) list << row->userId();
    return list;
}

// The ids marked as selected, in row order. For the full list that is the list's order and not the
// order of picking.
QList<qulonglong> selectedIds(const ImContactsModel& model) {
    QList<qulonglong> list;
    for (const ImContactsModelData* row : model.dataList())
        if (row->selected()) list << row->userId();
    return list;
}

// Three models have to agree: the full list, the search result and the picks. A pick marks the
// contact in the full list and appends a row to the picks.
TEST_F(InviteSenderTest, PickingContactsAndInvitingThemInPickOrder) {
    ImContactsModel all;
    // Watches each change of the model and aborts on a broken one, such as a row count that
    // doesn't fit the announced insertion.
    QAbstractItemModelTester allTester(&all, QAbstractItemModelTester::FailureReportingMode::Fatal);
    fillContacts(all, 30);
    InviteByContactsImpl page;
    QAbstractItemModelTester pickedTester(page.selectContactsModel(),
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester searchTester(page.searchContactsModel(),
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Connected after the testers are in place, so they see the changes that follow from it.
    page.setAllContactsModel(&all);

    EXPECT_TRUE(page.addSelectContacts(25));
    EXPECT_TRUE(page.addSelectContacts(25));  // already picked: unchanged
    // An id missing from the full list can't be picked.
    EXPECT_FALSE(page.addSelectContacts(999));
    // The search ignores case and looks for the whole text: "Person 10" contains "Person 1", while
    // "Person 21" doesn't.
    page.searchContacts(QStringLiteral("PERSON 1"));  // 1, 10..19
    EXPECT_EQ(ids(*page.searchContactsModel()), QList<qulonglong>({1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    // With true only the found contacts are taken. Contact 25 was picked before and stays in front
    // of them.
    page.selectAllContacts(true);
    EXPECT_EQ(ids(*page.selectContactsModel()), QList<qulonglong>({25, 1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    // The same twelve contacts as in the picks, but here 25 comes last, by its place in the list.
    EXPECT_EQ(selectedIds(all), QList<qulonglong>({1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 25}));
    // Eleven and not twelve, since 25 is picked but isn't among the found ones.
    EXPECT_EQ(page.searchContactsModel()->selectCount(), 11);

    page.cancelAllSelectContacts(true);  // picks outside the result stay
    EXPECT_EQ(ids(*page.selectContactsModel()), QList<qulonglong>({25}));
    EXPECT_EQ(selectedIds(all), QList<qulonglong>({25}));
    EXPECT_TRUE(selectedIds(*page.searchContactsModel()).isEmpty());

    page.searchContacts(QString());
    // An empty search text clears the result instead of listing everybody.
    EXPECT_EQ(page.searchContactsModel()->rowCount(), 0);

    // A refresh that drops a picked contact drops the pick.
    page.addSelectContacts(3);
    page.addSelectContacts(30);
    all.removeContact(30);
    // Signals the end of a contact update. The picks are compared with the list, 30 is gone from
    // it, and 25 and 3 keep their order.
    page.slotUpdateContantEnd();
    EXPECT_EQ(ids(*page.selectContactsModel()), QList<qulonglong>({25, 3}));

    // States reach the picked and the found rows only.
    ImUserStateMap states;
    states.insert(3, static_cast<Im::ImUserStateType>(1));
    // No contact has this id, so the entry must simply be passed over.
    states.insert(777, static_cast<Im::ImUserStateType>(2));
    page.slotContactsStateChange(states);
    ImContactsModelData row;
    ASSERT_TRUE(page.selectContactsModel()->findContact(3, row));
    EXPECT_EQ(row.ustate(), 1);

    // The invitation in pick order.
    resttest::RestPeerHarness::peer->ClearRequests();
    QSignalSpy finished(&page, &InviteByContactsImpl::inviteFinish);
    ASSERT_TRUE(page.invite(kRoom, QDateTime::currentDateTimeUtc(), QString()));
    // The answer arrives through the event loop, so right after the call the page still has to be
    // loading.
    EXPECT_TRUE(page.inviteLoading());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() > 0; }, kWaitMs));
    EXPECT_FALSE(page.inviteLoading());
    ASSERT_EQ(invites().size(), 1u);
    // Contact 25 was picked before 3, so its address comes first, against the order of the list.
    EXPECT_EQ(invites()[0].value("users").toArray(), QJsonArray({"p25@demo.test", "p3@demo.test"}));

    // Reset, then more than 2000 picks are taken.
    page.loadInvitation();
    // Starting a new invitation forgets the old picks and takes their marks off the full list.
    EXPECT_EQ(page.selectContactsModel()->rowCount(), 0);
    EXPECT_TRUE(selectedIds(all).isEmpty());
    // Ids 100 to 2199 join the 29 people left from before, 2129 in all, with no id twice.
    fillContacts(all, 2100, 100);
    // With false the whole list is meant, with no regard to the search.
    page.selectAllContacts(false);
    EXPECT_EQ(page.selectContactsModel()->rowCount(), all.rowCount());
    page.cancelAllSelectContacts(false);
    EXPECT_EQ(page.selectContactsModel()->rowCount(), 0);
    EXPECT_TRUE(selectedIds(all).isEmpty());
}

// An invitation that went out, by address or to picked contacts, reloads an
// open details window of that meeting, so that its invitee list and count
// show the people just invited; the details of another meeting stay.
TEST_F(InviteSenderTest, AnInvitationThatWentOutReloadsTheOpenDetailsOfItsMeeting) {
    ImContactsModel all;
    fillContacts(all, 3);
    VlScheduleMeetingDetailMgr* details = VlScheduleMeetingDetailMgr::createInstance();
    // The details window has to count as open before the first invitation, since only an open one
    // is reloaded.
    details->setShowState(true);
    // The top's entry, as the program installs it.
    static struct Home : IHomeSide {
        void refreshMeetingInvitees(unsigned int roomId) override {
            // The instance is looked up at the time of the call, because the details may have been
            // destroyed since.
            if (VlScheduleMeetingDetailMgr* open = VlScheduleMeetingDetailMgr::getInstance())
                open->refreshIfShowing(roomId);
        }
    } home;
    HomeSide::install(&home);
    struct Case {
        const char* name;
        uint shownRoom;
        // Reloads expected for each invitation; two are sent in each case.
        int reloads;
    };
    for (const Case& c : {Case{"this meeting", kRoom, 1}, Case{"another meeting", kRoom + 1, 0}}) {
        SCOPED_TRACE(c.name);
        details->setRoomId(c.shownRoom);
        // Created after the room was set, so that change isn't counted. From here on, this signal
        // stands for a reload.
        QSignalSpy reloaded(details, &VlScheduleMeetingDetailMgr::roomIdChanged);

        InviteByEmailImpl byAddress;
        QSignalSpy addressDone(&byAddress, &InviteByEmailImpl::sigInviteFinish);
        ASSERT_TRUE(byAddress.sendInviteEmail(kRoom, QStringLiteral("dave@demo.test"), QDateTime::currentDateTimeUtc(),
                                              QStringLiteral("035")));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return addressDone.count() > 0; }, kWaitMs));
        ASSERT_TRUE(addressDone.first().at(0).toBool());
        // The reload has already happened when the page reports the end, so no further waiting is
        // needed.
        EXPECT_EQ(reloaded.count(), c.reloads);

        InviteByContactsImpl byContacts;
        byContacts.setAllContactsModel(&all);
        ASSERT_TRUE(byContacts.addSelectContacts(2));
        QSignalSpy contactsDone(&byContacts, &InviteByContactsImpl::inviteFinish);
        ASSERT_TRUE(byContacts.invite(kRoom, QDateTime::currentDateTimeUtc(), QString()));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return contactsDone.count() > 0; }, kWaitMs));
        // The same spy counts on from the first invitation: 2 for the shown meeting, 0 for the
        // other one.
        EXPECT_EQ(reloaded.count(), 2 * c.reloads);
        if (c.reloads > 0) {
            EXPECT_EQ(reloaded.last().at(0).toUInt(), kRoom);
        }
    }
    // The entry is taken out before the details it leads to are destroyed.
    HomeSide::install(nullptr);
    VlScheduleMeetingDetailMgr::destroyInstance();
}

// Gives the invite panel and the meeting manager a current room, and fixes the system's time zone
// so the expected times don't depend on the machine.
class InviteUISendTest : public InviteSenderTest {
protected:
    void SetUp() override {
        InviteSenderTest::SetUp();
        m_config.InitConfig();
        m_container.Init(nullptr, nullptr, &m_config, nullptr, nullptr, nullptr);
        RoomInfo room;
        room.RoomID = kRoom;
        room.LoginRoomNo = 88000001;
        room.StartTime = QDateTime(QDate(2019, 1, 5), QTime(9, 30), Qt::UTC).toSecsSinceEpoch();
        m_container.SetCurrentRoom(room);
        AttendeeServices::setContainer(&m_container);
        setSystemTimeZoneIdProvider([] { return QByteArray("Asia/Tokyo"); });
    }
    // The container is a member of this fixture, so the global pointer to it and the zone provider
    // are withdrawn before it goes away.
    void TearDown() override {
        setSystemTimeZoneIdProvider(nullptr);
        AttendeeServices::setContainer(nullptr);
        InviteSenderTest::TearDown();
    }
    // One invitation went out, to the room, for `users`, with the room's
    // start in the user's own zone and that zone's id.
    static void ExpectOneInvitationOf(const QStringList& users) {
        // A fatal check, as the body is read right after it. It ends only this function and not
        // the calling test, which is why the function returns nothing.
        ASSERT_EQ(invites().size(), 1u);
        const QJsonObject body = invites()[0];
        EXPECT_EQ(body.value("roomId").toVariant().toLongLong(), static_cast<qint64>(kRoom));
        QStringList sent;
        for (const QJsonValue& user : body.value("users").toArray()) sent << user.toString();
        EXPECT_EQ(sent, users);
        // The room starts at 09:30 UTC, and Tokyo is nine hours ahead all year.
        EXPECT_EQ(body.value("startTime").toString(), QStringLiteral("2019-01-05 18:30:00"));
        EXPECT_EQ(body.value("timeZoneInfo").toString(), QStringLiteral("Asia/Tokyo"));
    }
    CConfConfig m_config;
    CConfDataContainer m_container;
};

// A click on the send button checks the typed text first. A valid one is sent and the panel closes
// and empties; with a wrong one the panel stays as it is, for the user to correct.
TEST_F(InviteUISendTest, TypedAddressesAreInvitedByTheServiceOrRefused) {
    const struct {
        const char* name;
        const char* typed;
        bool sent;  // else refused: the panel stays open with the text
        QStringList users;
    } cases[] = {
        {"one address, not yet a chip", "ann@x.org", true, {"ann@x.org"}},
        {"two chips", "ann@x.org;bo@y.org;", true, {"ann@x.org", "bo@y.org"}},
        {"not an address", "abc", false, {}},
        {"a chip and then no address", "ann@x.org;abc", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resttest::RestPeerHarness::peer->ClearRequests();
        InviteUI panel;
        panel.show();
        QSignalSpy finished(panel.inviter(), &MeetingInviteUserImpl::sigInviteFinished);
        // With no text there is nothing to send, so the button starts disabled.
        EXPECT_FALSE(panel.sendButton()->isEnabled());
        QTest::keyClicks(panel.meetingee()->editor(), QString::fromLatin1(c.typed));
        // Any text enables the button, even "abc"; whether it is an address is decided only on the
        // click.
        EXPECT_TRUE(panel.sendButton()->isEnabled());
        panel.sendButton()->click();
        EXPECT_EQ(panel.isVisible(), !c.sent);
        if (!c.sent) {
            EXPECT_FALSE(panel.meetingee()->text().isEmpty());
            // One wrong text holds back the whole input: the valid chip in front of "abc" isn't
            // sent either.
            EXPECT_EQ(finished.count(), 0);
            continue;
        }
        // Text and chips are cleared with the click, before the service has answered.
        EXPECT_TRUE(panel.meetingee()->text().isEmpty());
        EXPECT_TRUE(panel.meetingee()->addresses().isEmpty());
        // The panel is hidden by now, but its inviter is still at work, so the panel has to live
        // until the end signal.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() > 0; }, kWaitMs));
        ExpectOneInvitationOf(c.users);
    }
}

// The people a launch link names are invited by the service to the meeting
// the link opened once the contacts are known: the link's addresses in its
// order (an empty entry left out), the room's start in the user's zone;
// only once.
TEST_F(InviteUISendTest, ALaunchLinksInviteesAreInvitedToTheMeeting) {
    if (VlMeetingStatus::getInstance() == nullptr) VlMeetingStatus::createInstance();
    VlMeetingStatus::getInstance()->setIsInMeeting(true);
    WebUrlMeet link;
    link.setHost(std::make_unique<SignedInLinkHost>());
    // The double comma leaves an empty entry between the two addresses. The first belongs to a
    // known contact and the second to nobody in the list, and both are invited by address.
    link.webUrlProcess(linkOf(QStringLiteral("cmd=7;inviteEmail=p1@demo.test,,guest@else.test")));
    ASSERT_TRUE(link.isWebUrlMeeting());
    ImContactsMgr* contacts = ImContactsMgr::createInstance();
    // The contacts are filled in before the manager is told of them, as it acts on the update.
    fillContacts(*contacts->allContactsModel(), 2);
    CMeetingManager manager;
    manager.SetContainer(&m_container);
    manager.setWebUrlMeet(&link);
    resttest::RestPeerHarness::peer->ClearRequests();

    manager.slotUpdateContacts();
    ASSERT_NE(manager.meetingInviteUserImpl(), nullptr);
    // The spy can be attached after the call: the answer is handled in the event loop, which first
    // runs in the wait below.
    QSignalSpy finished(manager.meetingInviteUserImpl(), &MeetingInviteUserImpl::sigInviteFinished);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() > 0; }, kWaitMs));
    ExpectOneInvitationOf({"p1@demo.test", "guest@else.test"});
    // The link is used up by the first update, and that is what keeps the second one from inviting
    // again.
    EXPECT_FALSE(link.isWebUrlMeeting());

    manager.slotUpdateContacts();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Still the one request from before, since the list isn't cleared between the two updates.
    EXPECT_EQ(invites().size(), 1u);
    // The meeting status and the contacts manager are shared by the process and are put back for
    // the tests that follow.
    VlMeetingStatus::getInstance()->setIsInMeeting(false);
    ImContactsMgr::destroyInstance();
}

}  // namespace
