// The signal hub: its signals, the names its argument types are registered
// under, queued delivery of each type, and the guard's connections.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QThread>
#include <memory>

#include "devices/r7records.h"
#include "im/imresponsepkgheader.h"
#include "panels/qml/fsuint32.h"
#include "shell/meetingrecords.h"
#include "shell/vlsignaler.h"
#include "shell/vlsignalerguard.h"
#include "top/velmoraappprivate.h"

namespace {

// Checks the signal hub by sending values through it and looking at what arrives. Receiver counts
// deliveries from the hub, while Carrier and CarrierSink do the same for argument types that are
// sent through signals of their own. The queued tests register the types first, emit from a second
// thread, and then run the event loop of the test's thread, where the receiving objects live. The
// guard tests look at how connections are recorded and removed. The hub is one shared instance, so
// a connection left behind by one test would still be there in the next.
class Receiver : public QObject {
    Q_OBJECT
public:
    int calls = 0;
    QString lastName;
public slots:
    void onStatus(const StatusChange& sc) {
        ++calls;
        // Joins the fields into one text, so a status 3 with sub-status 4 and the text x reads
        // "3/4/x".
        lastName = QString::number(sc.status) + "/" + QString::number(sc.subStatus) + "/" + sc.joinText1;
    }
    void onQuit() { ++calls; }
};

using R7::R7DeviceInfo;
using R7::R7DeviceInfoList;

// moc records the argument types as they are spelled here, and string-based connections compare
// that spelling and look the type up by it. The using declarations above allow the short R7 names,
// which are the ones that get registered.
class Carrier : public QObject {
    Q_OBJECT
signals:
    void device(R7DeviceInfo);
    void devices(R7DeviceInfoList);
    void header(ImResponsePkgHeader);
    void schedule(ScheduleResponse);
    void status(UIStatus);
    void number(FS_UINT32);
};

// Turns each argument into a short text, so one comparison of the list checks the values and the
// order of arrival together.
class CarrierSink : public QObject {
    Q_OBJECT
public:
    QStringList seen;
public slots:
    void onDevice(R7DeviceInfo d) { seen << QString("device %1 %2").arg(d.r7id).arg(QString::fromStdString(d.name)); }
    void onDevices(R7DeviceInfoList l) { seen << QString("devices %1").arg(l.speakers.size()); }
    void onHeader(ImResponsePkgHeader h) { seen << QString("header %1").arg(h.status); }
    void onSchedule(ScheduleResponse s) { seen << QString("schedule %1").arg(s.roomId); }
    void onStatus(UIStatus s) { seen << QString("status %1").arg(int(s)); }
    void onNumber(FS_UINT32 n) { seen << QString("number %1").arg(n); }
};

}  // namespace

TEST(SignalHub, HasTheFortyThreeSignalsInOrder) {
    // Compared by position, so a signal that is added, removed or moved in the hub needs the same
    // change here.
    const char* expected[] = {"sig_system_userQuitApp",
                              "sig_setting_messageChanged",
                              "sig_loginResponse",
                              "sig_logoutResponse",
                              "sig_r7DeviceShowed",
                              "sig_systemSettingShowed",
                              "sig_r7DeviceNameChanged",
                              "sig_r7StateChanged",
                              "sig_syncR7DeviceList",
                              "sig_microphoneSoundDigital",
                              "sig_r7DeviceDeleted",
                              "sig_r7_servicelost",
                              "sig_freeR7Count_change",
                              "sig_r7StartMeetingUIClosed",
                              "sig_systemTrayMenuShow",
                              "sig_r7lostConnect",
                              "sig_meeting_begin",
                              "sig_meeting_end",
                              "sig_meeting_roomIsLocked",
                              "sig_meeting_loginInRoom",
                              "sig_meeting_frontUserLogining",
                              "sig_meeting_cancelStart",
                              "sig_meeting_startRequest",
                              "sig_meeting_startResponse",
                              "sig_meeting_reconnectRequest",
                              "sig_meeting_reconnectResponse",
                              "sig_meeting_joinRequest",
                              "sig_meeting_joinResponse",
                              "sig_meeting_scheduleRequest",
                              "sig_meeting_scheduleResponse",
                              "sig_meeting_listRefreshRequest",
                              "sig_meeting_listRefreshResponse",
                              "sig_meeting_deleteRequest",
                              "sig_meeting_deleteResponse",
                              "sig_meeting_closeRequest",
                              "sig_shareContrl_state_change",
                              "sig_hostReleaseControl",
                              "sig_flustRecordTip",
                              "sig_ui_statusChange",
                              "sig_extralscreen_countChange",
                              "sig_meeting_stopResponse",
                              "sig_userAboutQuickWinClose",
                              "sig_contactsDelete"};
    const QMetaObject& mo = VLSignaler::staticMetaObject;
    std::vector<QByteArray> names;
    // methodOffset skips what is inherited from QObject. The range can still hold slots and
    // invokable methods, so the type is checked as well.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        if (mo.method(i).methodType() == QMetaMethod::Signal) names.push_back(mo.method(i).name());
    // Stops here when the count differs, since the loop below would otherwise read past the end of
    // expected.
    ASSERT_EQ(43u, names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(QByteArray(expected[i]), names[i]) << i;
    EXPECT_EQ(VLSignaler::getInstance(), VLSignaler::getInstance());
}

TEST(SignalHub, ArgumentTypesAreRegisteredUnderTheirNames) {
    // The names are looked up at run time, so the registration has to come first.
    VelmoraAppPrivate::registerMetaTypes();
    const char* names[] = {"DWORD",
                           "BYTE",
                           "UIStatus",
                           "StatusChange",
                           "MeetingRequest",
                           "ScheduleRequest",
                           "ScheduleResponse",
                           "MeetingResponse",
                           "FS_UINT32",
                           "R7DeviceInfoList",
                           "R7DeviceInfo",
                           "MeetingStopResponse",
                           "ImResponsePkgHeader"};
    // QMetaType::type gives UnknownType for a name that nobody registered.
    for (const char* name : names) EXPECT_NE(QMetaType::UnknownType, QMetaType::type(name)) << name;
    // One record type under two names.
    EXPECT_EQ(QMetaType::type("MeetingRequest"), QMetaType::type("MeetingStopResponse"));
    // The hub's reply header is the IM client's own record, not a second type
    // under the same name (Qt would keep whichever registered first).
    EXPECT_EQ(qMetaTypeId<Im::ImResponsePkgHeader>(), QMetaType::type("ImResponsePkgHeader"));
}

namespace {

// Emits fn on a thread of its own and waits for it to finish.
void EmitFromThread(const std::function<void()>& fn) {
    // The thread runs fn and ends without an event loop. Because of the wait, all signals have
    // been emitted when this returns, and fn may safely refer to the caller's local variables.
    std::unique_ptr<QThread> t(QThread::create(fn));
    t->start();
    t->wait();
}

}  // namespace

TEST(SignalHub, EachArgumentTypeArrivesQueuedFromAnotherThread) {
    // A queued connection copies its arguments into an event, for which Qt must know their types.
    VelmoraAppPrivate::registerMetaTypes();
    VLSignaler* hub = VLSignaler::getInstance();
    QSignalSpy status(hub, &VLSignaler::sig_ui_statusChange);
    QSignalSpy request(hub, &VLSignaler::sig_meeting_joinRequest);
    QSignalSpy stop(hub, &VLSignaler::sig_meeting_stopResponse);
    QSignalSpy response(hub, &VLSignaler::sig_meeting_joinResponse);
    QSignalSpy schedule(hub, &VLSignaler::sig_meeting_scheduleRequest);
    QSignalSpy control(hub, &VLSignaler::sig_hostReleaseControl);
    QSignalSpy r7(hub, &VLSignaler::sig_r7StateChanged);
    QSignalSpy digital(hub, &VLSignaler::sig_microphoneSoundDigital);

    Receiver receiver;
    QObject::connect(hub, &VLSignaler::sig_ui_statusChange, &receiver, &Receiver::onStatus, Qt::QueuedConnection);
    // The receiver is the context of the lambda: the call is queued to the thread that the
    // receiver lives in and is dropped if the receiver is destroyed first.
    QObject::connect(
        hub, &VLSignaler::sig_meeting_joinRequest, &receiver,
        [&](MeetingRequest r) {
            EXPECT_EQ(QString("123"), r.text1);
            ++receiver.calls;
        },
        Qt::QueuedConnection);
    QObject::connect(
        hub, &VLSignaler::sig_meeting_stopResponse, &receiver,
        [&](MeetingStopResponse r) {
            EXPECT_EQ(7, r.roomId);
            ++receiver.calls;
        },
        Qt::QueuedConnection);
    QObject::connect(
        hub, &VLSignaler::sig_meeting_joinResponse, &receiver,
        [&](MeetingResponse r) {
            EXPECT_EQ(QString("ok"), r.message);
            ++receiver.calls;
        },
        Qt::QueuedConnection);
    QObject::connect(
        hub, &VLSignaler::sig_meeting_scheduleRequest, &receiver,
        [&](ScheduleRequest r) {
            EXPECT_EQ(9u, r.roomId);
            ++receiver.calls;
        },
        Qt::QueuedConnection);
    // The largest values of both types are sent, so a signed or narrower type on the way would
    // show.
    QObject::connect(
        hub, &VLSignaler::sig_hostReleaseControl, &receiver,
        [&](DWORD a, DWORD b, BYTE c) {
            EXPECT_EQ(0xFFFFFFFFu, a);
            EXPECT_EQ(2u, b);
            EXPECT_EQ(255, c);
            ++receiver.calls;
        },
        Qt::QueuedConnection);
    // The id needs more than 32 bits: cut short, it would arrive as 0x23456789.
    QObject::connect(
        hub, &VLSignaler::sig_r7StateChanged, &receiver,
        [&](uint64_t id, R7::Base::R7StateType t) {
            EXPECT_EQ(0x123456789ull, id);
            EXPECT_EQ(R7::Base::R7_STATE_INMEETING, t);
            ++receiver.calls;
        },
        Qt::QueuedConnection);
    QObject::connect(
        hub, &VLSignaler::sig_microphoneSoundDigital, &receiver,
        [&](uint64_t, uint32_t d) {
            EXPECT_EQ(77u, d);
            ++receiver.calls;
        },
        Qt::QueuedConnection);
    // A string-based connection resolves the types by name.
    VLSignalerGuard guard;
    // This is the second connection from the same signal to onStatus, so one status change is
    // counted twice.
    ASSERT_TRUE(guard.connect(hub, SIGNAL(sig_ui_statusChange(const StatusChange&)), &receiver,
                              SLOT(onStatus(const StatusChange&)), Qt::QueuedConnection));

    EmitFromThread([hub] {
        // The constructor leaves the sub-status at its default, so it is set by hand to a value
        // that differs from the status.
        StatusChange sc(UiWelcome, true, false);
        sc.subStatus = 4;
        sc.joinText1 = "x";
        emit hub->sig_ui_statusChange(sc);
        MeetingRequest r;
        r.text1 = "123";
        emit hub->sig_meeting_joinRequest(r);
        MeetingStopResponse s;
        s.roomId = 7;
        emit hub->sig_meeting_stopResponse(s);
        MeetingResponse resp;
        resp.message = "ok";
        emit hub->sig_meeting_joinResponse(resp);
        ScheduleRequest sr;
        sr.roomId = 9;
        emit hub->sig_meeting_scheduleRequest(sr);
        emit hub->sig_hostReleaseControl(0xFFFFFFFFu, 2, 255);
        emit hub->sig_r7StateChanged(0x123456789ull, R7::Base::R7_STATE_INMEETING);
        emit hub->sig_microphoneSoundDigital(1, 77);
    });
    EXPECT_EQ(0, receiver.calls);  // nothing ran on the emitting thread
    // The receiver lives on this thread, so the queued calls run here, in the order in which they
    // were posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Eight signals were emitted. The status change arrives over two connections and the other
    // seven over one each, which makes 2 + 7 = 9.
    EXPECT_EQ(9, receiver.calls);
    EXPECT_EQ(QString("3/4/x"), receiver.lastName);
}

TEST(SignalHub, TypesCarriedElsewhereQueueByTheirRegisteredNames) {
    VelmoraAppPrivate::registerMetaTypes();
    Carrier carrier;
    CarrierSink sink;
    // Qt refuses a queued connection by name when an argument type is not registered, so a missing
    // registration already fails here and not at delivery.
    ASSERT_TRUE(QObject::connect(&carrier, SIGNAL(device(R7DeviceInfo)), &sink, SLOT(onDevice(R7DeviceInfo)),
                                 Qt::QueuedConnection));
    ASSERT_TRUE(QObject::connect(&carrier, SIGNAL(devices(R7DeviceInfoList)), &sink, SLOT(onDevices(R7DeviceInfoList)),
                                 Qt::QueuedConnection));
    ASSERT_TRUE(QObject::connect(&carrier, SIGNAL(header(ImResponsePkgHeader)), &sink,
                                 SLOT(onHeader(ImResponsePkgHeader)), Qt::QueuedConnection));
    ASSERT_TRUE(QObject::connect(&carrier, SIGNAL(schedule(ScheduleResponse)), &sink,
                                 SLOT(onSchedule(ScheduleResponse)), Qt::QueuedConnection));
    ASSERT_TRUE(
        QObject::connect(&carrier, SIGNAL(status(UIStatus)), &sink, SLOT(onStatus(UIStatus)), Qt::QueuedConnection));
    ASSERT_TRUE(
        QObject::connect(&carrier, SIGNAL(number(FS_UINT32)), &sink, SLOT(onNumber(FS_UINT32)), Qt::QueuedConnection));
    EmitFromThread([&carrier] {
        R7DeviceInfo d;
        d.r7id = 5;
        d.name = "room";
        emit carrier.device(d);
        R7DeviceInfoList l;
        // The sink reports the number of speakers, not their values, so these two entries read
        // "devices 2".
        l.speakers = {0, 2};
        emit carrier.devices(l);
        ImResponsePkgHeader h;
        h.status = 3;
        emit carrier.header(h);
        ScheduleResponse s;
        s.roomId = 11;
        emit carrier.schedule(s);
        emit carrier.status(UiThirdLogin);
        emit carrier.number(0xFEEDu);
    });
    // All six signals have been emitted, but nothing may arrive before this thread handles its
    // events.
    EXPECT_TRUE(sink.seen.isEmpty());
    QCoreApplication::processEvents();
    // The order is that of the emits. UiThirdLogin has the value 7, and 0xFEED is 65261 in
    // decimal.
    EXPECT_EQ(QStringList({"device 5 room", "devices 2", "header 3", "schedule 11", "status 7", "number 65261"}),
              sink.seen);
}

TEST(SignalHubGuard, RemovesItsConnectionsWhenDestroyed) {
    Receiver receiver;
    VLSignaler* hub = VLSignaler::getInstance();
    {
        VLSignalerGuard guard;
        // Sender and receiver are on the same thread and the default connection type is used, so
        // the slot runs inside the emit and no event loop is needed.
        ASSERT_TRUE(guard.connect(hub, SIGNAL(sig_system_userQuitApp()), &receiver, SLOT(onQuit())));
        // A failed connect returns false and is not recorded, which is why the count below is 2
        // after three calls.
        EXPECT_FALSE(guard.connect(hub, SIGNAL(no_such_signal()), &receiver, SLOT(onQuit())));
        // The compile-checked form is kept and removed the same way.
        ASSERT_TRUE(guard.connect(hub, &VLSignaler::sig_meeting_end, &receiver, &Receiver::onQuit));
        EXPECT_EQ(2u, guard.count());
        emit hub->sig_system_userQuitApp();
        emit hub->sig_meeting_end();
        EXPECT_EQ(2, receiver.calls);
    }
    // The hub outlives this test, so a connection that survived the guard would raise the count
    // here, and later emits would reach a receiver that is gone.
    emit hub->sig_system_userQuitApp();
    emit hub->sig_meeting_end();
    EXPECT_EQ(2, receiver.calls);
}

TEST(SignalHubGuard, SenderOrReceiverGoneFirstIsHarmless) {
    VLSignalerGuard guard;
    // Despite its name this object is on the receiving end of the second connection below; its
    // counter shows that the slot ran.
    auto sender = std::make_unique<Receiver>();
    auto receiver = std::make_unique<Receiver>();
    // A sender of the same class, so the signature resolves on it.
    ASSERT_TRUE(guard.connect(VLSignaler::getInstance(), SIGNAL(sig_meeting_end()), receiver.get(), SLOT(onQuit())));
    QObject* tmp = new QObject;
    ASSERT_TRUE(guard.connect(tmp, SIGNAL(destroyed()), sender.get(), SLOT(onQuit())));
    // Deleting the object emits destroyed(), which runs the slot one last time before Qt drops the
    // connection.
    delete tmp;  // the sender dies with the connection still recorded
    EXPECT_EQ(1, sender->calls);
    receiver.reset();
    // Qt removed this connection when the receiver was deleted, so the emit reaches nobody
    // although the guard still has it on record.
    emit VLSignaler::getInstance()->sig_meeting_end();
    // Both recorded connections are dead by now: one lost its receiver, the other its sender.
    // disconnectAll must cope with that and still empty the record.
    guard.disconnectAll();
    EXPECT_EQ(0u, guard.count());
    VLSignalerGuard empty;  // a guard with nothing to do
}

TEST(StatusChangeRecord, ConstructorsSetTheDefaults) {
    const StatusChange def;
    // Both fields start at 8, so a record that nobody filled in can be told from one that holds
    // the other states used here, such as 3 or 7.
    EXPECT_EQ(8, def.status);
    EXPECT_EQ(8, def.subStatus);
    EXPECT_FALSE(def.autoLogin || def.keepOpenOnClose || def.googleLogin || def.facebookLogin);
    const StatusChange one(UiWelcome);
    EXPECT_EQ(UiWelcome, one.status);
    // The one-argument form sets the status alone; the sub-status does not follow it.
    EXPECT_EQ(8, one.subStatus);
    const StatusChange three(UiJoinMeeting, true, true);
    // The second and third arguments set these two flags, in that order, and the sub-status again
    // keeps its default.
    EXPECT_TRUE(three.autoLogin && three.keepOpenOnClose);
    EXPECT_EQ(8, three.subStatus);
}

#include "signaler_test.moc"
