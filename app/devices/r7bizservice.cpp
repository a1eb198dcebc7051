/*
 * Turns calls on a Bramble device into requests of one shared microservice object, and the answers
 * into Qt signals. A request first names its device with setR7Id, is sent, and returns whether it
 * went out; the result comes later in a callback. Control, join and exit answers update
 * MeetingStator before they are signalled, and its current id decides which later replies are
 * passed on. init reads the configured address and hands it to start, which connects, logs in and
 * installs the handler for server calls. Local-device queries send one request per stored id and
 * gather the replies into one signal.
 */
#include "devices/r7bizservice.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>

#include "config/iconfconfig.h"
#include "database/hardwaredb.h"
#include "devices/meetingstator.h"
#include "im/vlmeetingstatus.h"
#include "shell/configmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/shellservices.h"
#include "shell/uithread.h"
#include "shell/velmoratrace.h"
#include "shell/vlsignaler.h"
#include "vlclock/vldelaytimer.h"
#include "widgets/messageboxmanage.h"

namespace R7 {

namespace {
constexpr int kHardwareTypeR7 = 1;
// How long an added device's information waits for the caller's check.
constexpr int kAddCheckWaitMs = 30000;

bool ok(R7ResponeStatus s) { return s == R7_RESPONSE_SUCCESS; }

// Replies for another device than the controlled one are dropped.
bool concernsControlled(uint64_t r7id) {
    // Id 0 means that no device is controlled, and then every reply passes. With 123456789
    // controlled, a reply for 987654321 is dropped; after clearR7 it would pass.
    const uint64_t current = MeetingStator::getInstance()->currentR7Id64();
    return current == 0 || current == r7id;
}
}  // namespace

class R7BizServicePrivate {
public:
    explicit R7BizServicePrivate(R7BizService* q) : q(q) {}

    // One local-device query: its own count and records, so that queries
    // running at once do not mix.
    struct Query {
        int expected = 0;
        int replies = 0;
        // Set when a request could not be sent. The query then never completes, though replies to
        // its earlier requests may still arrive and be counted.
        bool failed = false;
        QVector<R7DeviceInfo> records;
    };
    bool queryLocalDevices(bool reportFree, bool isStartMeeting);
    void serverCall(const R7PkgHeader& h);

    R7BizService* q;
    // Follows the microservice's state handler. isConnected reports it, but the requests here do
    // not test it before sending.
    bool connected = false;
    R7MicroService microservice;
    // Server and session id of the last control granted without leaveAfterwards. They go out with
    // the next control or drop request and are 0 until then.
    quint32 controlServerId = 0;
    quint32 controlSessionId = 0;
};

R7BizService* R7BizService::getInstance() {
    static R7BizService instance;
    return &instance;
}

R7BizService::R7BizService() : d(std::make_unique<R7BizServicePrivate>(this)) {
    d->microservice.setConnectedStateHandler([this](bool up) { setR7ConnectedState(up); });
    // A restored control takes the normal path, without a check code and with user id 0, so
    // MeetingStator and signal_getR7Control follow as for a user's request.
    d->microservice.setRestoreControlHandler([this](quint64 id) { getR7Control(id, false, QString(), 0); });
}

R7BizService::~R7BizService() = default;

R7MicroService* R7BizService::microservice() { return &d->microservice; }

void R7BizService::init() {
    VL_ASSERT_UI_THREAD();
    LoginParam login;
    IConfConfig* config = ShellServices::coreConfig();
    if (config) config->ReadLoginParam(login);
    const QString address = GuiCommon::wstringToQString(login.R7ServiceAddr);
    if (address.isEmpty()) {
        // No device service configured: nothing to reach, nothing to report.
        qCDebug(lcMeeting, "R7BizService::init no device service address configured");
        return;
    }
    // The last colon divides host and port, so the host part may itself hold colons. For
    // "host:7000" colon is 4, giving left(4) as the host and 7000 as the port. "host" gives colon
    // -1 and "host:0" gives port 0; both end in the message box.
    const int colon = address.lastIndexOf(':');
    bool portOk = false;
    const int port = colon < 0 ? 0 : address.mid(colon + 1).toInt(&portOk, 10);
    if (colon < 0 || !portOk || port < 1 || port > 65535) {
        // No usable address: say so once and make no attempts.
        MessageBoxInfo info;
        info.id = 4;
        info.callback = [](MessageBoxReply) {};
        info.title = CVLLanguageManager::getInstance()->text("VL10522", "Velmora");
        info.text = CVLLanguageManager::getInstance()->text("VL10434", QString::fromUtf8("设置Bramble服务信息失败"));
        MessageboxManage::getInstance()->showInformation(info);
        return;
    }
    start(address.left(colon), port);
}

// True means that the port was in range and the connection was begun, not that the service was
// reached; that shows later through setR7ConnectedState. The address has to be set before
// connectService, which depends on it.
bool R7BizService::start(const QString& host, int port) {
    VL_ASSERT_UI_THREAD();
    if (port < 1 || port > 65535) return false;
    d->microservice.setServiceAddress(host, port);
    d->microservice.connectService(ConfigMgr::isWindows() ? 3 : 4);
    d->microservice.userLogin([](R7ResponeStatus) {});
    d->microservice.setServerCallHandler([this](R7PkgHeader h, const QByteArray&) { d->serverCall(h); });
    return true;
}

void R7BizServicePrivate::serverCall(const R7PkgHeader& h) {
    if (h.command == 273) {
        if (h.status == 0) return;
        // A lost control matters only for the device controlled now, so a late message about an
        // earlier one is ignored. MeetingStator is not changed here; only the signal goes out.
        const uint64_t current = MeetingStator::getInstance()->currentR7Id64();
        if (current != 0 && current == h.r7id) emit q->signal_server_lostR7Control(h.r7id);
    } else if (h.command == 276) {
        // Passed on for any device, controlled or not.
        emit q->signal_server_inviteR7Control(h.r7id);
    }
}

bool R7BizService::isConnected() const { return d->connected; }

void R7BizService::setR7ConnectedState(bool state) {
    if (state != d->connected) qCDebug(lcMeeting) << "R7BizService::setR7ConnectedState" << state;
    d->connected = state;
}

// ---- control and meeting ---------------------------------------------------

bool R7BizService::getR7Control(uint64_t r7id, bool leaveAfterwards, const QString& checkCode, uint64_t userId) {
    VL_ASSERT_UI_THREAD();
    qCDebug(velmoraTrace) << "d->microservice.setR7Id:" << r7id;
    R7MicroService& m = d->microservice;
    m.setR7Id(r7id);
    m.setServerId(d->controlServerId);
    m.setSessionId(d->controlSessionId);
    m.setCheckCode(checkCode);
    m.setUserId(userId);
    return m.getR7Control([this, r7id, leaveAfterwards](R7ResponeStatus s, User::GetR7ControlRsp rsp,
                                                        unsigned int sessionId, unsigned int serverId) {
        qCDebug(velmoraTrace) << "getR7Control status:" << s;
        // Here control is taken just to end the device's meeting: success leads to r7exitMeeting
        // with meeting id 0. MeetingStator does not record the control and signal_getR7Control is
        // not emitted, so a caller must not wait for it.
        if (leaveAfterwards) {
            if (ok(s)) r7exitMeeting(r7id, 0);
            return;
        }
        if (ok(s)) {
            d->controlServerId = serverId;
            d->controlSessionId = sessionId;
            // Recorded before the signal, so that a listener which starts a join or a setting at
            // once already finds this device as the current one.
            MeetingStator::getInstance()->setR7Control(r7id);
        }
        emit signal_getR7Control(r7id, ok(s), rsp);
    });
}

bool R7BizService::dropR7Control(uint64_t r7id) {
    VL_ASSERT_UI_THREAD();
    qCDebug(velmoraTrace) << "d->microservice.setR7Id:" << r7id;
    R7MicroService& m = d->microservice;
    m.setR7Id(r7id);
    m.setServerId(d->controlServerId);
    m.setSessionId(d->controlSessionId);
    return m.dropR7Control(
        [r7id](R7ResponeStatus s) { qCDebug(velmoraTrace) << "dropR7Control response: status:" << s << "," << r7id; });
}

bool R7BizService::r7joinMeeting(uint64_t r7id, uint64_t userId, uint32_t meetingId) {
    VL_ASSERT_UI_THREAD();
    qCDebug(velmoraTrace) << "call r7joinMeeting";
    d->microservice.setR7Id(r7id);
    return d->microservice.joinMeeting(userId, meetingId, [this, r7id](R7ResponeStatus s) {
        qCDebug(velmoraTrace) << "r7joinMeeting response: status:" << s << "," << r7id;
        if (ok(s)) {
            // setR7Meeting takes effect only if control of the same id was recorded, so a
            // successful getR7Control must come before the join.
            MeetingStator::getInstance()->setR7Meeting(r7id);
        } else {
            // A refused join also forgets the recorded control, so another attempt has to begin
            // with getR7Control. No drop request is sent to the device here.
            MeetingStator::getInstance()->clearR7();
        }
        emit signal_r7joinMeeting(ok(s), r7id);
    });
}

bool R7BizService::r7exitMeeting(uint64_t r7id, uint32_t meetingId) {
    VL_ASSERT_UI_THREAD();
    qCDebug(velmoraTrace) << "call r7exitMeeting " << r7id << " " << meetingId;
    d->microservice.setR7Id(r7id);
    const bool sent = d->microservice.leaveMeeting(meetingId, [this, r7id, meetingId](R7ResponeStatus s) {
        qCDebug(velmoraTrace) << "r7exitMeeting response: status:" << s << ",r7id:" << r7id
                              << ",meetingid:" << meetingId;
        // Must come before clearR7, which sets the current id to 0: after that, a reply for any
        // device would pass the check.
        if (!concernsControlled(r7id)) return;
        if (ok(s)) MeetingStator::getInstance()->clearR7();
        emit signal_r7exitMeeting(ok(s));
    });
    if (!sent) return false;
    // Control is given up right behind the leave request, without waiting for its answer. If the
    // leave request did not go out, control is kept and the caller gets false.
    dropR7Control(r7id);
    return true;
}

// ---- settings, chat and tests ----------------------------------------------

bool R7BizService::setR7DeviceName(uint64_t r7id, const QString& name) {
    // The header names the renamed device too.
    d->microservice.setR7Id(r7id);
    // The reply is not checked against the controlled device, so a device that is merely listed
    // can be renamed as well. The name is captured because the answer brings only a status; on
    // failure the signal still carries the name that was asked for.
    return d->microservice.setR7Name(r7id, name, [this, r7id, name](R7ResponeStatus s) {
        qCDebug(velmoraTrace) << "-----------setR7DeviceName::callbackFunc----------";
        emit signal_deviceNameSeted(r7id, name, ok(s));
    });
}

bool R7BizService::openR7Camera(uint64_t r7id, bool open) {
    d->microservice.setR7Id(r7id);
    return d->microservice.controlR7SoundVideo(open, Base::R7_SV_CAMERA, [this, r7id](R7ResponeStatus s) {
        // The check uses the device controlled when the answer arrives, not when the call was
        // made. If control has moved to another device meanwhile, no signal comes at all, so a
        // caller must not block its controls until one does. The setting and chat calls below that
        // use concernsControlled behave alike.
        if (concernsControlled(r7id)) emit signal_openR7Camera(r7id, ok(s));
    });
}

bool R7BizService::openR7Microphone(uint64_t r7id, bool open) {
    d->microservice.setR7Id(r7id);
    return d->microservice.controlR7SoundVideo(open, Base::R7_SV_MICROPHONE, [this, r7id](R7ResponeStatus s) {
        qCDebug(velmoraTrace) << "openR7Microphone status:" << s;
        if (concernsControlled(r7id)) emit signal_openR7Microphone(ok(s));
    });
}

bool R7BizService::r7SyncMessage(uint64_t r7id, qint64 time, const QString& content, const QString& fromName,
                                 const QString& toName) {
    VL_ASSERT_UI_THREAD();
    d->microservice.setR7Id(r7id);
    return d->microservice.syncChatMessage(time, content, fromName, toName, [this, r7id](R7ResponeStatus s) {
        qCDebug(velmoraTrace) << "r7SyncChatMesssage status:" << s;
        if (concernsControlled(r7id)) emit signal_r7SyncMessage(ok(s));
    });
}

bool R7BizService::r7SyncWindow(uint64_t r7id, qint64 time) {
    d->microservice.setR7Id(r7id);
    return d->microservice.syncChatWindow(time, [this, r7id](R7ResponeStatus s) {
        qCDebug(velmoraTrace) << "r7SyncChatWindow status:" << s;
        if (concernsControlled(r7id)) emit signal_r7SyncWindow(ok(s));
    });
}

bool R7BizService::r7SwitchVideoNormalLayout(uint64_t r7id) {
    d->microservice.setR7Id(r7id);
    return d->microservice.setLayout(Base::R7_LAYOUT_NORMAL, [this, r7id](R7ResponeStatus s) {
        qCDebug(velmoraTrace) << "r7SwitchVideoNormalLayout status:" << s;
        // The tile call answers with this same signal, which carries only success; a listener that
        // needs the layout must remember what it asked for.
        if (concernsControlled(r7id)) emit signal_r7SwitchVideoLayout(ok(s));
    });
}

bool R7BizService::r7SwitchVideoTileLayout(uint64_t r7id) {
    d->microservice.setR7Id(r7id);
    return d->microservice.setLayout(Base::R7_LAYOUT_TILE, [this, r7id](R7ResponeStatus s) {
        qCDebug(velmoraTrace) << "r7SwtichVideoTileLayout status:" << s;
        if (concernsControlled(r7id)) emit signal_r7SwitchVideoLayout(ok(s));
    });
}

bool R7BizService::r7SyncTimeZone(const QString& timeZone, uint64_t r7id) {
    d->microservice.setR7Id(r7id);
    return d->microservice.setR7Timezone(timeZone, [this, r7id](R7ResponeStatus s) {
        qCDebug(velmoraTrace) << "r7SyncTimeZone status:" << s;
        if (concernsControlled(r7id)) emit signal_r7SyncTimeZoon(ok(s));
    });
}

bool R7BizService::setR7ResolutionReq(uint64_t r7id, const QString& resolution) {
    qCDebug(velmoraTrace) << "bool R7BizService::setR7ResolutionReq:" << resolution;
    d->microservice.setR7Id(r7id);
    return d->microservice.setR7Resolution(resolution, [this, r7id](R7ResponeStatus s, User::SetR7ResolutionRsp) {
        qCDebug(velmoraTrace) << "setR7ResolutionReq:" << s;
        if (concernsControlled(r7id)) emit signal_setR7Resolution(ok(s));
    });
}

bool R7BizService::setR7ZoomCamera(uint64_t r7id, int scaling, int x, int y, int width, int height) {
    qCDebug(velmoraTrace) << "bool R7BizService::setR7ZoomCamera scaling:" << scaling << " x:" << x << " y:" << y;
    d->microservice.setR7Id(r7id);
    return d->microservice.setR7ZoomCamera(scaling, x, y, width, height, [this, r7id](R7ResponeStatus s) {
        qCDebug(velmoraTrace) << "setR7ZoomCamera:" << s;
        if (concernsControlled(r7id)) emit signal_setR7ZoomCamera(ok(s));
    });
}

bool R7BizService::testR7deviceAudio(uint64_t r7id, R7::R7MediaType type) {
    d->microservice.setR7Id(r7id);
    return d->microservice.testR7Device(type, [this, r7id, type](R7ResponeStatus s) {
        qCDebug(velmoraTrace) << "testR7deviceAudio:" << s;
        // The type is handed back because the answer has only a status, and the listener must tell
        // which audio test ended.
        if (concernsControlled(r7id)) emit signal_testR7deviceAudio(ok(s), type);
    });
}

bool R7BizService::setR7audioDevice(uint64_t r7id, int curMic, int curSpeaker) {
    d->microservice.setR7Id(r7id);
    return d->microservice.setR7Device(curMic, curSpeaker, [this, r7id](R7ResponeStatus s, User::R7DeviceInfoList l) {
        qCDebug(velmoraTrace) << "setR7audioDevice:" << s;
        R7DeviceInfoList list;
        toR7DeviceInfoList(l, list);
        // The list comes from the device's answer, not from curMic and curSpeaker.
        if (concernsControlled(r7id)) emit signal_setR7audioDevice(ok(s), list);
    });
}

bool R7BizService::getR7DeviceInfoList() {
    // The controlled device's list; with none there is nobody to ask.
    const uint64_t controlled = MeetingStator::getInstance()->currentR7Id64();
    if (controlled == 0) return false;
    d->microservice.setR7Id(controlled);
    return d->microservice.getR7DeviceInfoList([this](R7ResponeStatus s, User::R7DeviceInfoList l) {
        qCDebug(velmoraTrace) << "getR7DeviceInfoList:" << s;
        R7DeviceInfoList list;
        toR7DeviceInfoList(l, list);
        emit signal_getR7DeviceInfoList(list);
    });
}

bool R7BizService::setVolumn(uint64_t r7id, int volume) {
    d->microservice.setR7Id(r7id);
    return d->microservice.setVolume(volume, [this, r7id, volume](R7ResponeStatus s) {
        qCDebug(velmoraTrace) << "R7BizService::setVolumn:" << s;
        // Hands back the requested volume, as the answer itself does not contain one.
        if (concernsControlled(r7id)) emit signal_setVolumn(ok(s), volume);
    });
}

bool R7BizService::setShowAllVideoInfo(uint64_t r7id, bool show) {
    d->microservice.setR7Id(r7id);
    return d->microservice.setR7VideoInfo(show, [this, r7id, show](R7ResponeStatus s) {
        if (concernsControlled(r7id)) emit signal_setShowAllVideoInfo(ok(s), show);
    });
}

// ---- local devices ---------------------------------------------------------

QVector<int> R7BizService::localR7DeviceIds() const {
    HardwareDB* db = HardwareDB::getInstance();
    // An empty list makes the local-device queries return false without sending anything.
    if (!db) return {};
    return db->devicesOfType(kHardwareTypeR7).keys().toVector();
}

bool R7BizService::deleteLocalR7Device(uint64_t r7id) {
    // Only the entry in the local store goes; the device is sent nothing.
    if (HardwareDB* db = HardwareDB::getInstance()) db->remove(kHardwareTypeR7, static_cast<int>(r7id));
    return true;
}

bool R7BizService::getLocalR7Device() { return d->queryLocalDevices(false, false); }

bool R7BizService::getLocalFreeR7Device(bool isStartMeeting) { return d->queryLocalDevices(true, isStartMeeting); }

// Asks every stored device for its information and reports once, when the last reply is in. False
// means that no device is stored; a request that cannot be sent is announced by sig_meeting_end
// instead. The Query is shared by the callbacks and lives until the last of them is gone.
bool R7BizServicePrivate::queryLocalDevices(bool reportFree, bool isStartMeeting) {
    const QVector<int> ids = q->localR7DeviceIds();
    if (ids.isEmpty()) return false;
    auto query = std::make_shared<Query>();
    // Fixed before the first request, so that an early reply cannot be taken for the last one.
    query->expected = ids.size();
    QPointer<R7BizService> service = q;
    auto complete = [this, query, reportFree, isStartMeeting] {
        // Stored before the signal, so MeetingStator knows these records when a listener goes on
        // to use one of the devices. This happens for both kinds of query.
        MeetingStator::getInstance()->setR7DeviceInfos(query->records);
        if (reportFree) {
            QVector<R7DeviceInfo> free = query->records;
            // Keeps states 1 and 2: of devices in states 0, 1, 2 and 3, the second and third
            // remain. The list may end up empty and is signalled all the same.
            free.erase(std::remove_if(free.begin(), free.end(),
                                      [](const R7DeviceInfo& r) { return r.state != 1 && r.state != 2; }),
                       free.end());
            emit q->signal_localFreeR7Device(free, isStartMeeting);
        } else {
            emit q->signal_localR7Device(QVariant::fromValue(query->records));
        }
    };
    for (int id : ids) {
        // The store's int keys are widened as MeetingStator does it, so the ids compare equal to
        // its current id.
        microservice.setR7Id(MeetingStator::widen(id));
        const bool sent = microservice.getR7Info([query, complete](R7ResponeStatus s, User::GetR7InfoRsp rsp) {
            ++query->replies;
            if (ok(s)) {
                R7DeviceInfo info;
                info.setFromInfoRsp(rsp);
                query->records.append(info);
            } else {
                qCDebug(velmoraTrace) << "r7 get info fail, " << rsp.r7id();
            }
            // Failed replies count too, or one unreachable device would hold up the report: with 3
            // ids and one failure, replies reaches 3 and complete runs with 2 records.
            if (!query->failed && query->replies == query->expected) complete();
        });
        if (!sent) {
            // One unsent request ends the whole query: the remaining ids are not asked and no
            // partial list is reported.
            query->failed = true;
            emit VLSignaler::getInstance()->sig_meeting_end();
            if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setMeetingUIStatus(1);
            break;
        }
    }
    return true;
}

// Works in two steps: the state answer is announced with signal_deviceAdded, then the information
// request waits for signal_deviceAddedCheck or the timeout, and its result ends the flow with
// signal_deviceInfo.
bool R7BizService::addR7Device(uint64_t r7id) {
    d->microservice.setR7Id(r7id);
    return d->microservice.getR7State([this, r7id](R7ResponeStatus s, User::GetR7StateRsp rsp) {
        // The information request follows the caller's check, or 30 s.
        auto timer = std::make_shared<QPointer<VLDelayTimer>>(new VLDelayTimer(this));
        auto connection = std::make_shared<QMetaObject::Connection>();
        // Shared by both triggers, the check and the timeout, so that whichever comes second does
        // nothing and the information is requested once.
        auto done = std::make_shared<bool>(false);
        auto next = [this, r7id, timer, connection, done] {
            if (*done) return;
            *done = true;
            QObject::disconnect(*connection);
            // Deleted later rather than at once, because this may be running inside the timer's
            // own timeout signal. The QPointer is null if the timer is already gone.
            if (*timer) (*timer)->deleteLater();
            // Set again because up to 30 s have passed, in which other calls may have pointed the
            // microservice at another device.
            d->microservice.setR7Id(r7id);
            d->microservice.getR7Info([this](R7ResponeStatus st, User::GetR7InfoRsp info) {
                R7DeviceInfo record;
                record.setFromInfoRsp(info);
                emit signal_deviceInfo(ok(st), record);
            });
        };
        *connection = connect(this, &R7BizService::signal_deviceAddedCheck, this, next);
        (*timer)->setSingleShot(true);
        connect(*timer, &VLDelayTimer::timeout, this, next);
        (*timer)->start(kAddCheckWaitMs);
        // Emitted last, with the check connected and the timer running, so a listener that answers
        // with signal_deviceAddedCheck from within its slot is heard.
        emit signal_deviceAdded(static_cast<qlonglong>(r7id), ok(s), rsp.valid());
    });
}

}  // namespace R7
