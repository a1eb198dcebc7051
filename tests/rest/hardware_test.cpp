// The hardware record and actions: value semantics and signals, the exact
// add body, the list and change readers, and add, list and delete against the
// local REST server with a UI-thread receiver.
#include <QSignalSpy>
#include <QThread>

#include "parsedreply.h"
#include "rest/hardwarehttpapiactions.h"
#include "rest/httpapijson.h"
#include "ucpeerfixture.h"

namespace {

// Sets only type and id; name and time keep their defaults. Returning by value works because
// HardwareDetail, though a QObject, has a copy constructor of its own.
HardwareDetail Device(int id, HardwareDetail::HardwareType type = HardwareDetail::Bramble) {
    HardwareDetail d;
    d.setHardwareType(type);
    d.setHardwareId(id);
    return d;
}

TEST(HardwareDetailValue, CopyAndAssignSignalOnlyChanges) {
    HardwareDetail source;
    source.setHardwareType(HardwareDetail::Bramble);
    source.setHardwareId(7);
    source.setHardwareName(QStringLiteral("Room A"));
    source.setAddTimestamp(1700000000000LL);

    QObject parent;
    // Declared after its parent, so it is destroyed first and detaches itself; in the other order
    // the parent would try to delete an object on the stack.
    HardwareDetail target(&parent);
    // The first fill comes before the spies are attached, so its changes are not counted.
    target = source;
    QSignalSpy type(&target, &HardwareDetail::hardwareTypeChanged);
    QSignalSpy id(&target, &HardwareDetail::hardwareIdChanged);
    QSignalSpy name(&target, &HardwareDetail::hardwareNameChanged);
    QSignalSpy stamp(&target, &HardwareDetail::addTimestampChanged);
    // Reads the four counts anew at each call. The spies are not cleared, so the numbers add up
    // over the test.
    auto total = [&]() { return type.count() + id.count() + name.count() + stamp.count(); };

    target = target;
    EXPECT_EQ(total(), 0);
    HardwareDetail renamed(source);
    renamed.setHardwareName(QStringLiteral("Room B"));
    target = renamed;
    EXPECT_EQ(name.count(), 1);
    // A total equal to the name count proves that the three unchanged fields stayed silent
    // although they were assigned too.
    EXPECT_EQ(total(), 1);
    // Only the high half differs: still a change.
    renamed.setAddTimestamp(1700000000000LL + (1LL << 32));
    target = renamed;
    EXPECT_EQ(stamp.count(), 1);

    QSignalSpy copySignals(&source, &HardwareDetail::hardwareIdChanged);
    const HardwareDetail copy(target);
    // The parent is left behind although target has one. A copied parent would try to own this
    // stack object as well.
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.hardwareName(), QStringLiteral("Room B"));
    EXPECT_EQ(copy.addTimestamp(), target.addTimestamp());
}

// The server is sent this exact text: four-space indent, keys in alphabetical order, a final line
// break, and only type and id. Bramble goes out as 1, and an empty list is still a valid array.
TEST(HardwareBody, AddBodyIsQtIndentedSortedJson) {
    EXPECT_EQ(HardwareRequestBody({Device(7)}),
              "[\n    {\n        \"hardware_id\": 7,\n        \"hardware_type\": 1\n    }\n]\n");
    EXPECT_EQ(HardwareRequestBody({}), "[\n]\n");
}

// Type and id read text differently: type "1" counts as 1, while id "15" falls to 0. So Bramble
// gets id 9 twice and id 0 once, which leaves two entries, and the other three elements share one
// entry under type 0. Odd elements are kept with defaults, not skipped.
TEST(HardwareReaders, ListReplies) {
    HardwareListHttpApiResponse r;
    ReadHardwareList(Parse(R"({"code":"0","data":[
        {"hardware_type":1,"hardware_id":9,"hardware_name":"first"},
        {"hardware_type":"1","hardware_id":9,"hardware_name":"second"},
        {"hardware_type":1,"hardware_id":"15","hardware_name":5},
        {"hardware_name":"bare"},
        "junk",
        {"hardware_type":"x","hardware_id":2.5}]})"),
                     123, r);
    ASSERT_EQ(r.hardwares.size(), 2);
    const auto bramble = r.hardwares.value(HardwareDetail::Bramble);
    ASSERT_EQ(bramble.size(), 2);
    // The same id again replaces the earlier entry, so the order in the reply decides.
    EXPECT_EQ(bramble.value(9).hardwareName(), QStringLiteral("second"));
    EXPECT_EQ(bramble.value(0).hardwareName(), QString());  // "15" as text reads as 0
    // The time is the second argument of the reader, not something taken from the reply.
    EXPECT_EQ(bramble.value(9).addTimestamp(), 123);
    const auto unknown = r.hardwares.value(HardwareDetail::UnKnow);
    ASSERT_EQ(unknown.size(), 1);
    // "bare", the junk element and the last one all land on type 0 id 0; the last wins.
    EXPECT_EQ(unknown.value(0).hardwareName(), QString());

    // An object where the array belongs gives no devices, even though it looks like a single one.
    HardwareListHttpApiResponse none;
    ReadHardwareList(Parse(R"({"code":"0","data":{"hardware_id":1}})"), 1, none);
    EXPECT_TRUE(none.hardwares.isEmpty());
}

// The number 2 counts in either spelling, 2 or 2.0, while the text "2", other numbers and a
// missing field all give 1. The reply's code is not looked at, as the last row shows, so a caller
// has to check that separately.
TEST(HardwareReaders, ChangeDataIsTwoOnlyForTheNumberTwo) {
    const struct {
        const char* reply;
        int data;
    } cases[] = {
        {R"({"code":"0","data":2})", 2}, {R"({"code":"0","data":2.0})", 2}, {R"({"code":"0","data":0})", 1},
        {R"({"code":"0","data":1})", 1}, {R"({"code":"0","data":5})", 1},   {R"({"code":"0","data":"2"})", 1},
        {R"({"code":"0"})", 1},          {R"({"code":"7","data":2})", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadHardwareChangeData(Parse(c.reply)), c.data) << c.reply;
}

class HardwareTest : public uctest::UcPeerTest {
protected:
    // The accounts start without the configured devices.
    void SetUp() override {
        // The base comes first because the reset below works on the s_peer it provides.
        uctest::UcPeerTest::SetUp();
        s_peer->ResetHardware(false);
    }
    // A failed ASSERT leaves only this helper. The calling test is marked as failed but runs on.
    void SignInBoth() {
        ASSERT_EQ(SignIn("alice", "alice-demo"), 0);
        ASSERT_EQ(UcSignIn("alice@demo.velmora.test", "alice-demo"), 0);
    }
};

// Follows two devices through the server: both are added and listed, one is deleted, and the other
// is then refused to a second account. Each step builds on the one before, so the order cannot
// change.
TEST_F(HardwareTest, AddListDeleteReachAUiThreadReceiverAsItsOwnCopies) {
    SignInBoth();
    HardwareAddHttpApiAction add;
    HardwareListHttpApiAction list;
    HardwareDelHttpApiAction del;
    // The list type is spelt out because the three pointers have different types and a bare brace
    // list would not find their common base.
    for (CHttpApiAction* a : std::initializer_list<CHttpApiAction*>{&add, &list, &del}) a->SetThreadPool(s_pool);

    HardwareAddHttpApiParam addParam;
    addParam.keyCode = UcHttpApiKeyMgr::getInstance()->ucKeyCode();
    addParam.hardwares = {Device(123456789), Device(123456790)};
    auto results = uctest::RunSignalled(add, addParam);
    // Exactly one signal per request, so a result reported twice would fail here.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].onReceiverThread);
    EXPECT_EQ(results[0].code, 0);
    const auto addRequest = results[0].request.value<HardwareAddHttpApiParam>();
    EXPECT_EQ(addRequest.keyCode, addParam.keyCode);
    ASSERT_EQ(addRequest.hardwares.size(), 2);
    // A QObject belongs to the thread that created it, so a copy made on a pool thread would show
    // that thread here.
    EXPECT_EQ(addRequest.hardwares[0].thread(), QThread::currentThread());
    EXPECT_EQ(results[0].response.value<HardwareAddHttpApiResponse>().data, 1);
    auto sent = s_peer->Requests().back();
    EXPECT_EQ(sent.path, "/api/uc/setting/hardware/add");
    EXPECT_EQ(sent.body, HardwareRequestBody(addParam.hardwares));
    // The header holds the bare key with no scheme word before it, and is looked up by its
    // lower-case name.
    EXPECT_EQ(sent.headers.find("authorization")->second, UcHttpApiKeyMgr::getInstance()->ucKeyCode().toStdString());

    HardwareListHttpApiParam listParam;
    results = uctest::RunSignalled(list, listParam);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, 0);
    const auto listed = results[0].response.value<HardwareListHttpApiResponse>();
    const auto bramble = listed.hardwares.value(HardwareDetail::Bramble);
    ASSERT_EQ(bramble.size(), 2);
    // The add body carried no name, so this one was made up by the server from the type and id.
    EXPECT_EQ(bramble.value(123456789).hardwareName(), QStringLiteral("Bramble 123456789"));
    for (const HardwareDetail& d : bramble) EXPECT_EQ(d.thread(), QThread::currentThread());
    EXPECT_EQ(s_peer->Requests().back().method, "GET");

    HardwareDelHttpApiParam delParam;
    delParam.hardwares = {Device(123456789)};
    results = uctest::RunSignalled(del, delParam);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, 0);
    results = uctest::RunSignalled(list, listParam);
    ASSERT_EQ(results.size(), 1u);
    const auto after =
        results[0].response.value<HardwareListHttpApiResponse>().hardwares.value(HardwareDetail::Bramble);
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after.contains(123456790));

    // Another account cannot take the device over.
    ASSERT_EQ(SignIn("bob", "bob-demo"), 0);
    ASSERT_EQ(UcSignIn("bob@demo.velmora.test", "bob-demo"), 0);
    // This device is still alice's, since only 123456789 was deleted above, so bob's request meets
    // a real conflict.
    addParam.hardwares = {Device(123456790)};
    results = uctest::RunSignalled(add, addParam);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, 30002);
}

TEST_F(HardwareTest, FailuresAndCancelling) {
    SignInBoth();
    HardwareListHttpApiAction list;
    list.SetThreadPool(s_pool);
    HardwareListHttpApiParam listParam;

    s_peer->SetFault(restpeer::Fault::NumericCode);
    auto results = uctest::RunSignalled(list, listParam);
    ASSERT_EQ(results.size(), 1u);
    // -3 stands for a reply that arrived but was not in the expected form, as opposed to the -1
    // below for a failed HTTP status.
    EXPECT_EQ(results[0].code, -3);

    s_peer->SetFault(restpeer::Fault::Status500);
    results = uctest::RunSignalled(list, listParam);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, -1);
    EXPECT_TRUE(results[0].response.value<HardwareListHttpApiResponse>().hardwares.isEmpty());

    // A cancelled task says nothing.
    s_peer->ClearRequests();
    s_peer->SetFault(restpeer::Fault::Stall);
    int emitted = 0;
    QObject receiver;
    // The receiver ties the call to this thread: a signal sent from a pool thread is queued here
    // and not run there, so the counter needs no lock.
    QObject::connect(&list, &CHttpApiAction::sigRequestResult, &receiver, [&](int, QVariant, QVariant) { ++emitted; });
    list.Execute(&listParam);
    // Waits until the request has reached the server and is still pending, so that Cancel meets a
    // task in flight and not one that has not started.
    ASSERT_TRUE(uctest::WaitUntil([&]() { return !s_peer->Requests().empty() && list.PendingTaskCount() == 1; }));
    list.Cancel();
    // Lifted only after Cancel, otherwise the reply could arrive in time and be reported as a
    // normal result.
    s_peer->SetFault(restpeer::Fault::None);
    ASSERT_TRUE(uctest::WaitUntil([&]() { return list.PendingTaskCount() == 0; }));
    // A signal might still be waiting in this thread's queue. Without this turn of the event loop
    // the count could be 0 merely because nothing had been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(emitted, 0);
}

}  // namespace
