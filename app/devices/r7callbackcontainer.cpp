/*
 * Matches replies from the device service to the callbacks registered for them. Registering stores
 * a callback under a fresh packet id and returns that id, which the request has to carry, because
 * call() uses the packet id of the reply header to find the callback again. call() picks the table
 * and message type from the header's command, parses the body, runs the callback once and then
 * drops it. Three further commands are pushes that need no registration and go out as VLSignaler
 * signals instead. Nothing here locks or times out, so calls belong on one thread and an
 * unanswered entry stays until remove().
 */
#include "devices/r7callbackcontainer.h"

#include <QDebug>
#include <QSet>

#include "shell/logcategories.h"
#include "shell/velmoratrace.h"
#include "shell/vlsignaler.h"

namespace {

// The length is passed explicitly, so a body may contain zero bytes and needs no terminator. False
// means the message could not be read, and its fields may then be only partly filled.
template <class Msg>
bool parseBody(Msg* msg, std::string_view body) {
    return msg->ParseFromArray(body.data(), static_cast<int>(body.size()));
}

// What the log says of one reply table: no registration for an id, a body
// that does not parse, and a callback called (not every table says that).
const R7Texts kControlTexts{"r7 could not find get r7 control callback by",
                            "r7 parse get r7 control callback body data error:", "r7 call r7 control callback of"};
const R7Texts kStateTexts{"r7 could not find get r7 state callback by",
                          "r7 parse get r7 state callback body data error:", "r7 call r7 state callback of"};
// The null third text makes runThenForget skip its log line after the callback.
const R7Texts kInfoTexts{"r7 could not find get r7 info callback by",
                         "r7 parse get r7 info callback body data error:", nullptr};
const R7Texts kNameTexts{"r7 could not find get r7 name callback by",
                         "r7 parse get r7 name callback body data error:", "r7 call r7 name callback of"};
const R7Texts kResolutionTexts{
    "r7 could not find get r7 resolution callback by",
    "r7 parse get r7 resolution callback body data error:", "r7 call r7 resolution callback of"};
const R7Texts kSetListTexts{"SetR7DeviceInfoListCallbacks not contains callback by", "parse R7DeviceInfoList failed",
                            "SetR7DeviceInfoListCallbacks callback by"};
const R7Texts kGetListTexts{"GetR7DeviceInfoListCallbacks not contains callback by", "parse R7DeviceInfoList failed",
                            nullptr};

}  // namespace

// The tables of the callbacks waiting for a reply, one per reply kind, and
// the packet-id counter they share.
class R7CallbackContainerPrivate {
public:
    // The id the next registration gets. As all tables draw from this one counter, an id names one
    // registration across all of them until the counter wraps or is set back, which is why a
    // single running set can serve every table.
    quint32 counter = 1;
    // Expires with the container, so a callback that ends it is noticed.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    // The ids whose callbacks are running now.
    QSet<quint32> running;
    // For replies where only the status matters; call() hands these callbacks no body.
    QHash<quint32, R7CallbackContainer::StatusCallback> StatusCallbacks;
    QHash<quint32, R7CallbackContainer::ControlCallback> GetR7ControlCallbacks;
    QHash<quint32, R7CallbackContainer::StateCallback> GetR7StateCallbacks;
    QHash<quint32, R7CallbackContainer::InfoCallback> GetR7InfoCallbacks;
    QHash<quint32, R7CallbackContainer::NameCallback> GetR7NameCallbacks;
    QHash<quint32, R7CallbackContainer::ResolutionCallback> SetR7ResolutionCallbacks;
    // Set and get replies share a callback type but arrive as different commands, 341 and 343, so
    // each has its own table.
    QHash<quint32, R7CallbackContainer::DeviceListCallback> SetR7DeviceInfoListCallbacks;
    QHash<quint32, R7CallbackContainer::DeviceListCallback> GetR7DeviceInfoListCallbacks;
};

R7CallbackContainer::R7CallbackContainer() : d(std::make_unique<R7CallbackContainerPrivate>()) {}

// Defined here, where R7CallbackContainerPrivate is complete, since unique_ptr needs the full type
// to delete it. Callbacks still waiting are destroyed without being called.
R7CallbackContainer::~R7CallbackContainer() = default;

// Only looks at the counter; the id is not reserved until a callback is added.
quint32 R7CallbackContainer::nextPacketId() const { return d->counter; }

// An id of 0 is turned into 1, keeping the rule that no registration gets 0.
void R7CallbackContainer::setNextPacketId(quint32 id) { d->counter = id == 0 ? 1 : id; }

// Hands out the current id and moves the counter on. With the counter at 4294967295 that id is
// returned, the increment overflows to 0, and the next id becomes 1.
quint32 R7CallbackContainer::take() {
    const quint32 id = d->counter++;
    // The counter wraps past 0: 0 marks the packets the device sends itself.
    if (d->counter == 0) d->counter = 1;
    return id;
}

// Generates one add function per table. The id is returned only after the callback is stored, so a
// request sent with it can be answered at once and still find its entry.
#define R7_ADD(fn, type, table, text)          \
    quint32 R7CallbackContainer::fn(type cb) { \
        const quint32 id = take();             \
        table.insert(id, std::move(cb));       \
        qCDebug(velmoraTrace) << text << id;   \
        return id;                             \
    }
R7_ADD(addStatusCallback, StatusCallback, d->StatusCallbacks, "r7 add status callback")
R7_ADD(addGetR7ControlCallback, ControlCallback, d->GetR7ControlCallbacks, "r7 add get r7 control callback")
R7_ADD(addGetR7StateCallback, StateCallback, d->GetR7StateCallbacks, "r7 add get r7 state callback")
R7_ADD(addGetR7InfoCallback, InfoCallback, d->GetR7InfoCallbacks, "r7 add get r7 info callback")
R7_ADD(addGetR7NameCallback, NameCallback, d->GetR7NameCallbacks, "r7 add get r7 name callback")
R7_ADD(addSetR7ResolutionCallback, ResolutionCallback, d->SetR7ResolutionCallbacks, "r7 add set r7 resolution callback")
R7_ADD(addSetR7DeviceInfoListCallback, DeviceListCallback, d->SetR7DeviceInfoListCallbacks,
       "addSetR7DeviceInfoListCallback")
R7_ADD(addGetR7deviceInfoListCallback, DeviceListCallback, d->GetR7DeviceInfoListCallbacks,
       "addGetR7deviceInfoListCallback")
#undef R7_ADD

void R7CallbackContainer::remove(quint32 packetid) {
    // The caller gives only an id, not its kind, so each table is tried; removing a missing key
    // from a QHash does nothing. The callback is dropped without being called. Doing this from
    // inside the running callback is harmless, because a copy is what runs.
    d->StatusCallbacks.remove(packetid);
    d->GetR7ControlCallbacks.remove(packetid);
    d->GetR7StateCallbacks.remove(packetid);
    d->GetR7InfoCallbacks.remove(packetid);
    d->GetR7NameCallbacks.remove(packetid);
    d->SetR7ResolutionCallbacks.remove(packetid);
    d->SetR7DeviceInfoListCallbacks.remove(packetid);
    d->GetR7DeviceInfoListCallbacks.remove(packetid);
}

bool R7CallbackContainer::contains(quint32 packetid) const {
    // Also true while the callback of this id is running, as its entry is removed only afterwards.
    return d->StatusCallbacks.contains(packetid) || d->GetR7ControlCallbacks.contains(packetid) ||
           d->GetR7StateCallbacks.contains(packetid) || d->GetR7InfoCallbacks.contains(packetid) ||
           d->GetR7NameCallbacks.contains(packetid) || d->SetR7ResolutionCallbacks.contains(packetid) ||
           d->SetR7DeviceInfoListCallbacks.contains(packetid) || d->GetR7DeviceInfoListCallbacks.contains(packetid);
}

int R7CallbackContainer::size() const {
    return d->StatusCallbacks.size() + d->GetR7ControlCallbacks.size() + d->GetR7StateCallbacks.size() +
           d->GetR7InfoCallbacks.size() + d->GetR7NameCallbacks.size() + d->SetR7ResolutionCallbacks.size() +
           d->SetR7DeviceInfoListCallbacks.size() + d->GetR7DeviceInfoListCallbacks.size();
}

// Keeps values below 3 and folds the rest into the failed status, so callbacks see no unknown
// codes: 2 stays 2, while 3 and 7 both become R7_RESPONSE_FAILED.
R7::R7ResponeStatus R7CallbackContainer::statusOf(qint16 received) {
    return received < 3 ? static_cast<R7::R7ResponeStatus>(received) : R7::R7_RESPONSE_FAILED;
}

bool R7CallbackContainer::callStatusCallback(quint32 packetid, R7::R7ResponeStatus status) {
    auto it = d->StatusCallbacks.find(packetid);
    // The second test turns away a repeated reply that arrives while the first is still being
    // handled, for example from an event loop run inside the callback.
    if (it == d->StatusCallbacks.end() || d->running.contains(packetid)) {
        qCDebug(velmoraTrace) << "R7CallbackContainerPrivate::callStatusCallback r7 could not find status callback by "
                                 "packetId:"
                              << packetid;
        return false;
    }
    // Copied out of the table, because the callback may add or remove entries, which can
    // invalidate the iterator, or destroy the container.
    const StatusCallback cb = it.value();
    runThenForget(
        d->StatusCallbacks, packetid, [&] { cb(status); }, nullptr);
    return true;
}

// Runs a registration's callback, then forgets it. The entry stays while the
// callback runs (it may look itself up or register more); a reply to the same
// id arriving from inside the callback finds nothing, and a callback that
// ends the container leaves nothing behind to touch.
template <class Table, class Run>
void R7CallbackContainer::runThenForget(Table& table, quint32 packetid, Run run, const char* calledText) {
    // Held on the stack, so it can still be asked after the container, and with it d and the
    // table, has gone.
    const std::weak_ptr<int> alive = d->alive;
    d->running.insert(packetid);
    run();
    // Must come before any use of d or table: both are dangling once the callback has destroyed
    // the container.
    if (alive.expired()) return;
    d->running.remove(packetid);
    if (calledText) qCDebug(velmoraTrace) << calledText << packetid;
    table.remove(packetid);
}

// Parses the body as Msg and calls the callback with status, message and any extra values taken
// from the header. False means no callback was waiting; a failed status or an unreadable body
// still reaches the callback and returns true, so the requester is told.
template <class Msg, class Table, class... Extra>
bool R7CallbackContainer::callTyped(Table& table, const R7Texts& texts, quint32 packetid, R7::R7ResponeStatus status,
                                    std::string_view body, Extra... extra) {
    auto it = table.find(packetid);
    if (it == table.end() || d->running.contains(packetid)) {
        qCDebug(velmoraTrace) << texts.notFound << packetid;
        return false;
    }
    const auto cb = it.value();
    Msg msg;
    if (!parseBody(&msg, body)) {
        // The body is logged as hex since it is binary. A status that already reports a failure is
        // kept; only success is replaced.
        qCWarning(lcMeeting) << texts.parseError << QByteArray(body.data(), int(body.size())).toHex();
        // A body that does not parse is no success, whatever the header says.
        if (status == R7::R7_RESPONSE_SUCCESS) status = R7::R7_RESPONSE_FAILED;
    }
    runThenForget(
        table, packetid, [&] { cb(status, std::move(msg), extra...); }, texts.called);
    return true;
}

// Returns true when a callback was run or a push was emitted, whatever status a reply carried.
bool R7CallbackContainer::call(const R7::R7PkgHeader& h, std::string_view body) {
    const R7::R7ResponeStatus status = statusOf(h.status);
    // Logs the raw number, which statusOf has already folded into the failed status.
    if (h.status >= 3)
        qCWarning(lcMeeting, "R7CallbackContainer::call r7 response's header package's status error:%d", h.status);
    if (status != 0) {
        qCDebug(velmoraTrace, "R7CallbackContainer::call pkgHeader.command=%d and pkgHeader.status = %d.", h.command,
                h.status);
    }
    // The commands handled as replies are odd and look up h.packetid; the pushes 320, 344 and 346
    // are even and ignore it. A new reply command needs a case here, or its callback is never
    // called.
    switch (h.command) {
        case 3:
        case 257:
        case 261:
        case 263:
        case 275:
        case 277:
        case 289:
        case 291:
        case 305:
        case 307:
        case 309:
        case 311:
        case 313:
        case 315:
        case 317:
        case 325:
        case 329:
        case 335:
        case 337:
        case 339:
        case 349:
            return callStatusCallback(h.packetid, status);
        case 273:
            // The control callback also needs the session and server ids, which come in the header
            // and not in the body, so they are passed on as extra arguments.
            return callTyped<R7::User::GetR7ControlRsp>(d->GetR7ControlCallbacks, kControlTexts, h.packetid, status,
                                                        body, static_cast<unsigned int>(h.sessionid),
                                                        static_cast<unsigned int>(h.serverid));
        case 319:
            return callTyped<R7::User::GetR7InfoRsp>(d->GetR7InfoCallbacks, kInfoTexts, h.packetid, status, body);
        case 327:
            return callTyped<R7::User::GetR7StateRsp>(d->GetR7StateCallbacks, kStateTexts, h.packetid, status, body);
        case 331:
            return callTyped<R7::User::GetR7NameRsp>(d->GetR7NameCallbacks, kNameTexts, h.packetid, status, body);
        case 333:
            return callTyped<R7::User::SetR7ResolutionRsp>(d->SetR7ResolutionCallbacks, kResolutionTexts, h.packetid,
                                                           status, body);
        case 341:
            return callTyped<R7::User::R7DeviceInfoList>(d->SetR7DeviceInfoListCallbacks, kSetListTexts, h.packetid,
                                                         status, body);
        case 343:
            return callTyped<R7::User::R7DeviceInfoList>(d->GetR7DeviceInfoListCallbacks, kGetListTexts, h.packetid,
                                                         status, body);
        // A push has no callback to inform of a failure, so an unreadable body or a non-zero
        // status is logged and dropped, and no signal goes out. The header's r7id tells listeners
        // which device it concerns.
        case 320: {
            R7::User::SyncR7StateReq push;
            if (!parseBody(&push, body)) {
                qCWarning(lcMeeting) << "parse r7 state body data error:"
                                     << QByteArray(body.data(), int(body.size())).toHex();
                return false;
            }
            if (status != 0) {
                qCWarning(lcMeeting, "synchronise R7 state fail!");
                return false;
            }
            emit VLSignaler::getInstance()->sig_r7StateChanged(h.r7id, push.state());
            return true;
        }
        case 344: {
            R7::User::R7DeviceInfoList push;
            if (!parseBody(&push, body)) {
                qCWarning(lcMeeting) << "parse R7DeviceInfoList failed:"
                                     << QByteArray(body.data(), int(body.size())).toHex();
                return false;
            }
            if (status != 0) {
                qCWarning(lcMeeting, "syncR7DeviceList failed");
                return false;
            }
            // Converted from the protobuf message first, so that listeners receive the program's
            // own record type.
            R7::R7DeviceInfoList list;
            R7::toR7DeviceInfoList(push, list);
            emit VLSignaler::getInstance()->sig_syncR7DeviceList(h.r7id, list);
            return true;
        }
        case 346: {
            R7::User::R7SoundDigitalReq push;
            if (!parseBody(&push, body)) {
                qCWarning(lcMeeting) << "parse R7SoundDigitalReq failed:"
                                     << QByteArray(body.data(), int(body.size())).toHex();
                return false;
            }
            if (status != 0) {
                qCWarning(lcMeeting, "R7SoundDigitalReq failed");
                return false;
            }
            emit VLSignaler::getInstance()->sig_microphoneSoundDigital(h.r7id, static_cast<uint32_t>(push.digital()));
            return true;
        }
        // An unlisted command leaves the tables untouched, so a callback registered under its
        // packet id keeps waiting.
        default:
            qCDebug(velmoraTrace).noquote() << "r7 reponse is skip!! : " << R7::R7PkgHeaderCodec::dump(h);
            return false;
    }
}
