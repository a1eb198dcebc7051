// The device manager end to end: the hardware store, the local REST server
// (the account's device list, seeded from the demo devices' owners) and the
// local device server (states, renaming, pushes).
#include "devices/brambledevicemgr.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "../support/eventwait.h"
#include "../support/restpeerharness.h"
#include "../support/restsignin.h"
#include "devices/bramblemodel.h"
#include "im/homerestenv.h"
#include "r7testsupport.h"
#include "rest/hardwarehttpapiactions.h"
#include "shell/loginusermgr.h"
#include "shell/vlsignaler.h"

namespace {

using r7test::kA;
using r7test::kB;
// An id that neither Alice's demo account nor the device server holds, so only the store knows it.
// In the expected rows kA reads 123456789 and kB 987654321, so this id sorts between them.
constexpr int kLocalOnly = 555000111;

// The REST peer, its thread pool and the login manager serve the whole suite, while each test gets
// a new device manager and a reset account. Tests write devices straight into the store, drive the
// manager, and then compare four places: store, rows, recorded requests and the account at the
// server.
class BrambleMgrTest : public r7test::R7Fixture {
protected:
    // The harness has to run before its pool is handed on. The login manager is created only if
    // none exists yet, as another suite in the same process may have made it, and this suite
    // leaves it alive.
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start());
        HomeRestEnv::setThreadPool(resttest::RestPeerHarness::pool);
        if (!LoginUserMgr::getInstance()) LoginUserMgr::createInstance();
    }
    // The pool pointer is taken back before the harness stops, so HomeRestEnv is not left pointing
    // at the pool of a stopped harness.
    static void TearDownTestSuite() {
        HomeRestEnv::setThreadPool(nullptr);
        resttest::RestPeerHarness::Stop();
    }
    // The request log, the account and the signed-in user are put back before the manager is
    // created, so it starts signed out and nothing from the test before can reach it.
    void SetUp() override {
        R7Fixture::SetUp();
        resttest::RestPeerHarness::Reset();
        rest()->ResetHardware();
        LoginUserMgr::getInstance()->setLoginUser(LoginUser());
        mgr = BrambleDeviceMgr::createInstance();
        model = mgr->brambleModel();
    }
    // The manager goes first, while the login user and the base fixture it was running with are
    // still there.
    void TearDown() override {
        BrambleDeviceMgr::destroyInstance();
        LoginUserMgr::getInstance()->setLoginUser(LoginUser());
        R7Fixture::TearDown();
    }

    static restpeer::RestPeer* rest() { return resttest::RestPeerHarness::peer; }
    // Both sign-ins must return 0, and the second must leave a key code, since the hardware
    // requests are made under it. An ASSERT in a helper leaves only the helper, so callers wrap
    // this in ASSERT_NO_FATAL_FAILURE to stop as well.
    static void signInAlice() {
        ASSERT_EQ(resttest::SignIn(resttest::RestPeerHarness::pool, "alice", "alice-demo"), 0);
        ASSERT_EQ(resttest::UcSignIn(resttest::RestPeerHarness::pool, "alice@demo.velmora.test", "alice-demo"), 0);
        ASSERT_FALSE(LoginUserMgr::getInstance()->loginUser()->ucKeyCode().isEmpty());
    }
    // Writes past the manager, so the model shows nothing of it until loadLocalDevices(). The add
    // time decides the order of the rows: 200 stands above 100.
    static void store(int id, const char* name, qlonglong addTime) {
        HardwareDetail d;
        d.setHardwareType(HardwareDetail::Bramble);
        d.setHardwareId(id);
        d.setHardwareName(QString::fromUtf8(name));
        d.setAddTimestamp(addTime);
        HardwareDB::getInstance()->insert(d);
    }
    static bool stored(int id) { return HardwareDB::getInstance()->contains(HardwareDetail::Bramble, id); }
    // The rows as "id:name:state", top first.
    QStringList rows() const {
        // Id, name and state are read through the model's roles, as a view would read them. For
        // example kA named Room A in state 3 gives "123456789:Room A:3".
        QStringList out;
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex at = model->index(i);
            out << QStringLiteral("%1:%2:%3")
                       .arg(at.data(BrambleModel::BrambleIdRole).toInt())
                       .arg(at.data(BrambleModel::BrambleNameRole).toString())
                       .arg(at.data(BrambleModel::BrambleStatusRole).toInt());
        }
        return out;
    }
    // The REST requests of one path since the test began.
    static std::vector<restpeer::RecordedRequest> restRequests(const char* path) {
        // The path is compared whole, behind the "/api" prefix, so "/uc/setting/hardware/add" does
        // not pick up the del requests. The matches are copied out, and a result does not grow
        // with later requests.
        std::vector<restpeer::RecordedRequest> out;
        for (const auto& r : rest()->Requests())
            if (r.path == std::string("/api") + path) out.push_back(r);
        return out;
    }
    // Sets type and id only. Tests build expected request bodies from it although the stored
    // devices also have names and times, so the comparisons hold only while a body leaves those
    // out.
    static HardwareDetail device(int id) {
        HardwareDetail d;
        d.setHardwareType(HardwareDetail::Bramble);
        d.setHardwareId(id);
        return d;
    }
    // What the account holds at the server, by a list request of its own.
    static QList<int> accountIds() {
        // The answer arrives through the event loop while WaitUntil runs, so the action, the
        // parameter and the captured locals can live on the stack. On a timeout the check fails
        // and the list comes back empty. The request made here is itself recorded by the peer.
        HardwareListHttpApiAction list;
        list.SetThreadPool(resttest::RestPeerHarness::pool);
        QList<int> ids;
        bool done = false;
        QObject::connect(&list, &CHttpApiAction::sigRequestResult, &list, [&](int, QVariant, QVariant resp) {
            ids = resp.value<HardwareListHttpApiResponse>().hardwares.value(HardwareDetail::Bramble).keys();
            done = true;
        });
        HardwareListHttpApiParam param;
        // The request runs under the current user's key code, so signInAlice() has to come first.
        param.keyCode = LoginUserMgr::getInstance()->loginUser()->ucKeyCode();
        list.Execute(&param);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return done; }));
        return ids;
    }
    // The form in which addDevice() takes a device. The state uses the same numbers as the status
    // role of the rows.
    static R7::R7DeviceInfo record(uint64_t id, const char* name, int state) {
        R7::R7DeviceInfo info;
        info.r7id = id;
        info.name = name;
        info.state = state;
        return info;
    }

    BrambleDeviceMgr* mgr = nullptr;
    // Fetched from mgr in SetUp and not to be used once destroyInstance() has run.
    BrambleModel* model = nullptr;
};

TEST_F(BrambleMgrTest, StartShowsStoredDevicesOfflineNewestFirstThenRefreshAndPushesTakeTheStates) {
    // Fatal mode aborts the run as soon as the model's signals and its rows disagree, so every
    // step below is also a check of the model.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    store(kA, "Room A", 100);
    store(kB, "Room B", 200);
    // Set before the load on purpose: the row must still read 0 afterwards, because loading from
    // the store asks no server for states.
    peer().device(kB)->state = 3;
    mgr->loadLocalDevices();
    EXPECT_EQ(rows(), QStringList({"987654321:Room B:0", "123456789:Room A:0"}));

    // The spy exists before refresh() is called, so a finish signal cannot slip past it.
    QSignalSpy finished(mgr, &BrambleDeviceMgr::sigSyncStatusFinished);
    ASSERT_TRUE(mgr->refresh());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() == 1; }));
    // Room B shows the 3 set above. This test sets no state for Room A, so its 1 is what the
    // device server starts it with. The order is unchanged.
    EXPECT_EQ(rows(), QStringList({"987654321:Room B:3", "123456789:Room A:1"}));

    // A pushed state changes that one row; the manager itself says nothing.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    peer().pushState(kA, 4);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return changed.count() == 1; }));
    // The first two arguments of dataChanged are the top left and bottom right index. Both being
    // in row 1 proves that Room B in row 0 was not announced as changed.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(rows(), QStringList({"987654321:Room B:3", "123456789:Room A:4"}));
    // Still the one finish from the refresh: a push updates the row without ending any operation.
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(BrambleMgrTest, RefreshWithoutTheDeviceServiceSaysSoAndStartsNothing) {
    store(kA, "Room A", 100);
    mgr->loadLocalDevices();
    // Taken offline only after the load, so there is a device that a refresh would otherwise ask
    // for.
    goOffline();
    QSignalSpy errors(mgr, &BrambleDeviceMgr::sigErrorMsg);
    // Both the false result and the message are checked without waiting, so the refusal must
    // happen within the call itself.
    EXPECT_FALSE(mgr->refresh());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toString(), QStringLiteral("Failed to connect to server, please try again later"));
}

TEST_F(BrambleMgrTest, SyncUploadsLocalOnlyDevicesInOneAddAndStoresServerOnlyOnesDeletingNothing) {
    ASSERT_NO_FATAL_FAILURE(signInAlice());
    // Alice's account holds both demo devices; the store kB and one of its own.
    store(kB, "Room B", 300);
    // With kA and kB in the account and kB and kLocalOnly in the store, a sync has one device to
    // upload, one to fetch and one to leave alone.
    store(kLocalOnly, "Desk", 200);
    mgr->loadLocalDevices();
    QSignalSpy reset(model, &QAbstractItemModel::rowsRemoved);
    mgr->syncDeviceList();
    // Storing the server's device and uploading the local one may finish in either order, so the
    // wait asks for both.
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return stored(kA) && !restRequests("/uc/setting/hardware/add").empty(); }));
    // The rows are waited for separately, as the model may be reloaded later than the store is
    // written.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return model->rowCount() == 3; }));
    const auto adds = restRequests("/uc/setting/hardware/add");
    ASSERT_EQ(adds.size(), 1u);
    // The body names kLocalOnly alone. kB is known on both sides and must not be sent again.
    EXPECT_EQ(adds[0].body, HardwareRequestBody({device(kLocalOnly)}));
    // The server's device reads offline, as every row after the reload.
    for (const QString& r : rows()) EXPECT_TRUE(r.endsWith(":0")) << r.toStdString();
    EXPECT_TRUE(stored(kB) && stored(kLocalOnly));
    // The server logs a request before it handles it: the account is read
    // once it holds the upload.
    const QList<int> want{kA, kLocalOnly, kB};
    // Each round of this wait sends a new list request and runs the wait inside accountIds(). The
    // expected ids are written in ascending order, as the comparison depends on order.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return accountIds() == want; })) << accountIds().size();
    EXPECT_TRUE(restRequests("/uc/setting/hardware/del").empty());
}

TEST_F(BrambleMgrTest, SyncWithNothingOnTheServerUploadsEveryLocalDevice) {
    // Passing false leaves the account without devices, so everything in the store counts as local
    // only.
    rest()->ResetHardware(false);
    ASSERT_NO_FATAL_FAILURE(signInAlice());
    store(kA, "Room A", 1);
    store(kB, "Room B", 2);
    // loadLocalDevices() was not called, so the upload has to come from the store and not from
    // rows already on show.
    mgr->syncDeviceList();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !restRequests("/uc/setting/hardware/add").empty(); }));
    // Both devices travel in one body, kA first, which is at once the order of ids and of add
    // times here.
    EXPECT_EQ(restRequests("/uc/setting/hardware/add")[0].body, HardwareRequestBody({device(kA), device(kB)}));
    const QList<int> want{kA, kB};
    EXPECT_TRUE(testsupport::WaitUntil([&] { return accountIds() == want; })) << accountIds().size();
}

TEST_F(BrambleMgrTest, DeleteSendsOneRequestThenDropsStoreRowAndTellsTheHub) {
    ASSERT_NO_FATAL_FAILURE(signInAlice());
    store(kA, "Room A", 1);
    store(kB, "Room B", 2);
    mgr->loadLocalDevices();
    QSignalSpy finished(mgr, &BrambleDeviceMgr::sigDeleteFinished);
    QSignalSpy hub(VLSignaler::getInstance(), &VLSignaler::sig_r7DeviceDeleted);
    QSignalSpy errors(mgr, &BrambleDeviceMgr::sigErrorMsg);
    // True means only that the delete was started. Its outcome comes with sigDeleteFinished.
    ASSERT_TRUE(mgr->delBramble(kA));
    // The store keeps the device until the server has answered.
    EXPECT_TRUE(stored(kA));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(restRequests("/uc/setting/hardware/del").size(), 1u);
    EXPECT_EQ(restRequests("/uc/setting/hardware/del")[0].body, HardwareRequestBody({device(kA)}));
    // Checked right after the finish signal, with no further wait: store and row must be done by
    // the time it is seen.
    EXPECT_FALSE(stored(kA));
    EXPECT_EQ(rows(), QStringList({"987654321:Room B:0"}));
    ASSERT_EQ(hub.count(), 1);
    // The hub signal carries the id as uint64_t, and the value has to be read as that very type.
    EXPECT_EQ(hub[0][0].value<uint64_t>(), kA);
    EXPECT_EQ(errors.count(), 0);
    // The account began with both demo devices, so kB alone shows that the server removed the one
    // asked for and no other.
    EXPECT_EQ(accountIds(), QList<int>({kB}));
}

// Each failed delete still ends with the finish signal, so the window's
// busy state ends; the row stays.
TEST_F(BrambleMgrTest, RefusedOrUnstoredDeletesStillFinish) {
    ASSERT_NO_FATAL_FAILURE(signInAlice());
    store(kA, "Room A", 1);
    mgr->loadLocalDevices();
    QSignalSpy finished(mgr, &BrambleDeviceMgr::sigDeleteFinished);
    QSignalSpy errors(mgr, &BrambleDeviceMgr::sigErrorMsg);

    // The fault is set only now, because the sign-in above needs ordinary answers.
    rest()->SetFault(restpeer::Fault::Status500);
    // Still true, as the request does go out. The failure shows up later as one error message
    // followed or preceded by the finish.
    ASSERT_TRUE(mgr->delBramble(kA));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_FALSE(errors[0][0].toString().isEmpty());
    EXPECT_TRUE(stored(kA));
    EXPECT_EQ(rows(), QStringList({"123456789:Room A:0"}));
    // Cleared before the second part, so that its result cannot be put down to the fault.
    rest()->SetFault(restpeer::Fault::None);

    // A device the store lacks: nothing is sent, the delete ends at once.
    const size_t sent = restRequests("/uc/setting/hardware/del").size();
    // kB is in the demo account but not in the store, so this shows that the store decides whether
    // a request is made.
    ASSERT_TRUE(mgr->delBramble(kB));
    // No wait here: the second finish has to be sent from within delBramble().
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(restRequests("/uc/setting/hardware/del").size(), sent);
}

TEST_F(BrambleMgrTest, RenameGoesToTheDeviceAndRowAndStoreFollowOnlyItsYes) {
    store(kA, "Room A", 1);
    store(kLocalOnly, "Desk", 2);
    mgr->loadLocalDevices();
    QSignalSpy finished(mgr, &BrambleDeviceMgr::sigSyncStatusFinished);
    ASSERT_TRUE(mgr->editBrambleName(kA, QStringLiteral("Hall")));
    // A rename ends with the same signal as a refresh, so whoever waits on it cannot tell the two
    // apart by the signal alone.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(peer().device(kA)->name, QStringLiteral("Hall"));
    // Desk stays on top by its later add time, 2 against 1, and the states stay 0 because no
    // refresh has run.
    EXPECT_EQ(rows(), QStringList({"555000111:Desk:0", "123456789:Hall:0"}));
    HardwareDetail kept;
    ASSERT_TRUE(HardwareDB::getInstance()->find(HardwareDetail::Bramble, kA, kept));
    EXPECT_EQ(kept.hardwareName(), QStringLiteral("Hall"));
    // Had the rename written a new add time, the row would move at the next load.
    EXPECT_EQ(kept.addTimestamp(), 1);
    // The REST API is not told.
    EXPECT_TRUE(rest()->Requests().empty());

    // A device the server does not know refuses: nothing changes, the
    // rename still ends.
    ASSERT_TRUE(mgr->editBrambleName(kLocalOnly, QStringLiteral("Nope")));
    // The finish arrives for the refusal too. Without it a caller would wait without end.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(rows(), QStringList({"555000111:Desk:0", "123456789:Hall:0"}));
    ASSERT_TRUE(HardwareDB::getInstance()->find(HardwareDetail::Bramble, kLocalOnly, kept));
    EXPECT_EQ(kept.hardwareName(), QStringLiteral("Desk"));
}

TEST_F(BrambleMgrTest, SignedOutAddAndDeleteTouchTheStoreOnly) {
    QSignalSpy errors(mgr, &BrambleDeviceMgr::sigErrorMsg);
    QSignalSpy finished(mgr, &BrambleDeviceMgr::sigDeleteFinished);
    store(kA, "Room A", 1);
    mgr->loadLocalDevices();
    // SetUp left nobody signed in. The message checked below is a notice and not a refusal: the
    // call returns true, and the device is stored and listed.
    EXPECT_TRUE(mgr->addDevice(QVariant::fromValue(record(kB, "Room B", 0))));
    EXPECT_TRUE(stored(kB));
    // The new device stands above Room A, whose add time is only 1.
    EXPECT_EQ(rows(), QStringList({"987654321:Room B:0", "123456789:Room A:0"}));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toString(),
              QStringLiteral("The device is not connected to the network,please set with Velmora mobile app."));
    EXPECT_TRUE(mgr->delBramble(kA));
    // With no server to wait for, the delete finishes inside the call, and store and row are gone
    // at once.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(stored(kA));
    EXPECT_EQ(rows(), QStringList({"987654321:Room B:0"}));
    // Gives queued work a turn, so that a request merely posted would have its chance to appear
    // before the log is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(rest()->Requests().empty());
}

TEST_F(BrambleMgrTest, SignedInAddGoesToTheAccountAndASecondAddOfTheIdKeepsOneRow) {
    rest()->ResetHardware(false);
    ASSERT_NO_FATAL_FAILURE(signInAlice());
    EXPECT_TRUE(mgr->addDevice(QVariant::fromValue(record(kA, "Room A", 1))));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return restRequests("/uc/setting/hardware/add").size() == 1; }));
    // The account was emptied at the start, so kA can only have come from this add.
    EXPECT_EQ(accountIds(), QList<int>({kA}));
    // The store holds the id already; the row is replaced, never doubled.
    EXPECT_TRUE(mgr->addDevice(QVariant::fromValue(record(kA, "Room A2", 2))));
    // Name and state both come from the second record, and the row is there without a wait.
    EXPECT_EQ(rows(), QStringList({"123456789:Room A2:2"}));
}

// Results of a request made under another key code (an earlier sign-in)
// change nothing.
TEST_F(BrambleMgrTest, ResultsForAnOlderKeyCodeAreDropped) {
    ASSERT_NO_FATAL_FAILURE(signInAlice());
    store(kA, "Room A", 1);
    mgr->loadLocalDevices();
    QSignalSpy finished(mgr, &BrambleDeviceMgr::sigDeleteFinished);
    QSignalSpy errors(mgr, &BrambleDeviceMgr::sigErrorMsg);
    HardwareDelHttpApiParam del;
    // Any text other than Alice's current key code will do. The slots are called directly, which
    // stands for answers that arrive after the user has changed.
    del.keyCode = QStringLiteral("an-older-key");
    del.hardwares = {device(kA)};
    // Result 0 reports success, so without the key check this would drop kA from store and rows
    // and send the finish signal.
    mgr->slotBrambleDelHttpRequestResult(0, QVariant::fromValue(del), QVariant());
    HardwareListHttpApiParam list;
    list.keyCode = del.keyCode;
    HardwareListHttpApiResponse listed;
    // kB is in neither store nor rows, so taking this list by mistake would show at once.
    listed.hardwares[HardwareDetail::Bramble].insert(kB, device(kB));
    mgr->slotBrambleListHttpRequestResult(0, QVariant::fromValue(list), QVariant::fromValue(listed));
    HardwareAddHttpApiParam add;
    add.keyCode = del.keyCode;
    // This one reports a failure, so that the error count staying at 0 also covers failed results.
    mgr->slotBrambleAddHttpRequestResult(-1, QVariant::fromValue(add), QVariant());
    EXPECT_TRUE(stored(kA));
    EXPECT_FALSE(stored(kB));
    EXPECT_EQ(rows(), QStringList({"123456789:Room A:0"}));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(errors.count(), 0);
}

}  // namespace
