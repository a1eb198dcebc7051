// The add-device flow against the local device server: the validity query,
// the information query and the hand-over to the device manager, with every
// failure's text; and the list window's logic object around the manager.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "../support/eventwait.h"
#include "devices/addbrambledeviceimpl.h"
#include "devices/brambledeviceimpl.h"
#include "devices/brambledevicemgr.h"
#include "devices/bramblemodel.h"
#include "r7testsupport.h"
#include "shell/loginusermgr.h"

namespace {

using r7test::kA;
using r7test::kB;

// One limit for all the waits in these tests, stretched by kWaitScale. Callers assert the result,
// so a condition that isn't met in time ends the case.
bool waitFor(const std::function<bool()>& done) {
    return testsupport::WaitUntil(done, 20000 * testsupport::kWaitScale);
}

// Adds a device manager and a signed-out user to the device server fixture. The manager is created
// after the base set-up and destroyed before the base tear-down, so it never outlives what the
// base provides.
class AddDeviceTest : public r7test::R7Fixture {
protected:
    void SetUp() override {
        R7Fixture::SetUp();
        if (!LoginUserMgr::getInstance()) LoginUserMgr::createInstance();
        // A default LoginUser replaces any account left from before, so the cases run signed out
        // and work with the local device list.
        LoginUserMgr::getInstance()->setLoginUser(LoginUser());
        mgr = BrambleDeviceMgr::createInstance();
    }
    void TearDown() override {
        BrambleDeviceMgr::destroyInstance();
        R7Fixture::TearDown();
    }
    // Reads the ids through the model in row order, so a comparison checks the order of the list
    // as well as its content.
    QStringList ids() const {
        QStringList out;
        BrambleModel* m = mgr->brambleModel();
        for (int i = 0; i < m->rowCount(); ++i) out << m->index(i).data(BrambleModel::BrambleIdRole).toString();
        return out;
    }
    BrambleDeviceMgr* mgr = nullptr;
};

// One add per case: the toasts the dialog shows (text, closes), the rows
// after it, and the spinner off at the end. The failing information query
// that follows a refused or not-valid id adds no second text over the first.
TEST_F(AddDeviceTest, AddAnswersTable) {
    // In toasts the flag says whether the dialog closes and the text is what it shows; a success
    // is true with no text. managerErrors come from the manager's own signal, so a device can be
    // added and still bring a warning.
    struct Case {
        const char* name;
        std::function<void(AddDeviceTest&)> prepare;
        QString id;
        QList<QPair<bool, QString>> toasts;
        QStringList managerErrors;
        QStringList rows;
    };
    const QString stored = QStringLiteral("该设备ID已添加");
    const Case cases[] = {
        {"a free device closes the dialog without a toast and is listed on top",
         [](AddDeviceTest&) { r7test::R7Fixture::setLocalDevices({}); },
         QStringLiteral("123456789"),
         {{true, QString()}},
         {},
         {"123456789"}},
        {"an id the service does not know",
         [](AddDeviceTest&) {},
         QStringLiteral("111222333"),
         {{false, QStringLiteral("无效设备ID,请重新输入")}},
         {},
         {}},
        {"a failed validity query",
         [](AddDeviceTest& t) { t.peer().shaping().refuseReplies = 2; },
         QStringLiteral("987654321"),
         {{false, QStringLiteral("添加设备失败")}},
         {},
         {}},
        {"an offline device is added with the manager's warning",
         [](AddDeviceTest& t) { t.peer().device(kB)->state = 0; },
         QStringLiteral("987654321"),
         {{true, QString()}},
         {QStringLiteral("The device is not connected to the network,please set with Velmora mobile app.")},
         {"987654321"}},
        {"an id already stored is refused before the service is asked",
         [](AddDeviceTest&) { r7test::R7Fixture::setLocalDevices({static_cast<int>(kA)}); },
         QStringLiteral("123456789"),
         {{false, stored}},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty stored list, and the manager loads it so that rows from
        // the previous case go away.
        setLocalDevices({});
        mgr->loadLocalDevices();
        // Runs after the manager has loaded its list. In the last case the stored id therefore
        // never becomes a row, which is why its expected rows are empty although the id is refused
        // as already added.
        c.prepare(*this);
        AddBrambleDeviceImpl impl;
        QSignalSpy toasts(&impl, &AddBrambleDeviceImpl::sigToastMsg);
        QSignalSpy errors(mgr, &BrambleDeviceMgr::sigErrorMsg);
        impl.addDevice(c.id);
        // The first toast alone isn't the end: the information query may still be running, so the
        // spinner must be off too.
        ASSERT_TRUE(waitFor([&] { return toasts.count() >= c.toasts.size() && !impl.loading(); }));
        // Gives late answers and queued signals time to arrive, so that a second, unwanted toast
        // would be in the list compared below.
        sync();
        QCoreApplication::processEvents();
        QList<QPair<bool, QString>> got;
        for (const auto& t : toasts) got << qMakePair(t[0].toBool(), t[1].toString());
        EXPECT_EQ(got, c.toasts);
        QStringList errorTexts;
        for (const auto& e : errors) errorTexts << e[0].toString();
        EXPECT_EQ(errorTexts, c.managerErrors);
        EXPECT_EQ(ids(), c.rows);
        EXPECT_FALSE(impl.loading());
        // The peer is shared by all cases of the loop, so refused replies and the offline state of
        // kB must be undone before the next one.
        peer().shaping() = BramblePeer::Shaping();
        peer().device(kB)->state = 1;
    }
}

TEST_F(AddDeviceTest, ServiceDownSaysNetworkErrorButAStoredIdIsRefusedFirst) {
    setLocalDevices({static_cast<int>(kA)});
    goOffline();
    AddBrambleDeviceImpl impl;
    QSignalSpy toasts(&impl, &AddBrambleDeviceImpl::sigToastMsg);
    impl.addDevice(QStringLiteral("987654321"));
    impl.addDevice(QStringLiteral("123456789"));
    // Neither call needs a wait: offline, both are answered before addDevice() returns. The order
    // of the two texts shows that the stored list is looked at before the connection.
    ASSERT_EQ(toasts.count(), 2);
    EXPECT_EQ(toasts[0][1].toString(), QStringLiteral("网络异常"));
    EXPECT_EQ(toasts[1][1].toString(), QStringLiteral("该设备ID已添加"));
    EXPECT_FALSE(impl.loading());
}

// The validity answer never comes: the request's time-out answers it as a
// failure, and the spinner stops.
TEST_F(AddDeviceTest, AnUnansweredValidityQueryEndsWithTheTimeOut) {
    // With the timers held, time moves only when the test advances the clock, so the time-out
    // comes without a real wait.
    holdTimers();
    peer().shaping().holdReplies = true;
    AddBrambleDeviceImpl impl;
    QSignalSpy toasts(&impl, &AddBrambleDeviceImpl::sigToastMsg);
    impl.addDevice(QStringLiteral("987654321"));
    EXPECT_TRUE(impl.loading());
    // The request has to be out before the clock moves; otherwise the time would pass before there
    // is anything to time out.
    ASSERT_TRUE(waitSent(1));
    VLManualClock::current()->advance(31000);
    ASSERT_TRUE(waitFor([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts[0][1].toString(), QStringLiteral("添加设备失败"));
    EXPECT_FALSE(impl.loading());
    // Lets go of the answers kept back, so that none stays held in the peer after the case.
    peer().shaping().holdReplies = false;
    peer().releaseHeld();
}

TEST_F(AddDeviceTest, ALateInformationAnswerAfterNotValidAddsNothingUntilTheIdIsTriedAgain) {
    AddBrambleDeviceImpl impl;
    QSignalSpy toasts(&impl, &AddBrambleDeviceImpl::sigToastMsg);
    R7::R7DeviceInfo info;
    info.r7id = kB;
    info.name = "Room B";
    info.state = 1;
    // The signals are sent by hand to fix their order: first the answer that kB isn't valid, then
    // information that would otherwise be enough to list it. Only the first may show a text, and
    // no row may appear.
    emit service()->signal_deviceAdded(static_cast<qlonglong>(kB), true, false);
    emit service()->signal_deviceInfo(true, info);
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts[0][1].toString(), QStringLiteral("无效设备ID,请重新输入"));
    EXPECT_TRUE(ids().isEmpty());
    // Trying the id anew clears its mark: this time it is added.
    impl.addDevice(QStringLiteral("987654321"));
    ASSERT_TRUE(waitFor([&] { return toasts.count() == 2; }));
    EXPECT_TRUE(toasts[1][0].toBool());
    EXPECT_EQ(ids(), QStringList({"987654321"}));
}

TEST_F(AddDeviceTest, ListLogicKeepsLoadingUntilEachOperationEnds) {
    setLocalDevices({static_cast<int>(kA)});
    mgr->loadLocalDevices();
    BrambleDeviceImpl impl;
    QSignalSpy loading(&impl, &BrambleDeviceImpl::loadingChanged);
    impl.refresh();
    EXPECT_TRUE(impl.loading());
    ASSERT_TRUE(waitFor([&] { return !impl.loading(); }));
    impl.editBrambleName(kA, QStringLiteral("Hall"));
    EXPECT_TRUE(impl.loading());
    ASSERT_TRUE(waitFor([&] { return !impl.loading(); }));
    // The new name is checked at the server's end, so the edit has really been sent and isn't just
    // shown in the list.
    EXPECT_EQ(peer().device(kA)->name, QStringLiteral("Hall"));
    // Signed out: the delete ends at once.
    impl.delBramble(kA);
    EXPECT_FALSE(impl.loading());
    // Three operations, refresh, rename and delete, each turn the spinner on and off: 3 x 2 = 6.
    // The delete gives both changes as well, though it ends before the call returns.
    EXPECT_EQ(loading.count(), 6);
    // Without the device service: the manager's text, the spinner off.
    goOffline();
    // Created only now, so it counts just the error of the refresh below and none from the earlier
    // operations.
    QSignalSpy errors(&impl, &BrambleDeviceImpl::sigErrorMsg);
    impl.refresh();
    EXPECT_FALSE(impl.loading());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toString(), QStringLiteral("Failed to connect to server, please try again later"));
}

TEST(BrambleDeviceImplAlone, WithoutAManagerNothingWaitsAndADeleteSaysItFailed) {
    // The case depends on no manager being left by an earlier test, which the fixture's tear-down
    // sees to.
    ASSERT_EQ(BrambleDeviceMgr::getInstance(), nullptr);
    BrambleDeviceImpl impl;
    QSignalSpy errors(&impl, &BrambleDeviceImpl::sigErrorMsg);
    impl.refresh();
    impl.editBrambleName(1, QStringLiteral("x"));
    impl.delBramble(1);
    EXPECT_FALSE(impl.loading());
    // Three calls but one error: refresh and rename end silently without a manager, and only the
    // delete tells the user.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toString(), QStringLiteral("Failed to remove,please try again"));
}

}  // namespace
