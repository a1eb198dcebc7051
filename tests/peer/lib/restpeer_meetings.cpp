/*
 * Answers the meeting calls of the local REST server out of memory, each reply being a JSON text
 * with code, message and data. Handle picks the method by path, and Add, Update and ChangeState
 * alter the stored meetings that Detail, Get and AppendMeetings read back. FindItem is the common
 * lookup: stored meetings first, then the m_otherItems callback, then the configured rooms. A
 * started meeting is copied to m_running and moves to m_held when stopped. The stored state is
 * guarded by m_lock, which FindItem takes itself, so it must be called without the lock. Rooms set
 * by SetRoomHistory are answered separately, with generated past meetings.
 */
#include "restpeer_meetings.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace restpeer {
namespace {

// Fixed base of the generated times, so a configured room gets the same start on every run: the
// first one hour after this base, the second two hours after it.
constexpr qint64 kFirstStartMs = 1700000000000LL;
constexpr qint64 kHourMs = 3600000;

// The code is sent as text, not as a number. A default QJsonValue is null, so "data" is then
// present in the reply with the value null.
std::string Envelope(const char* code, const QJsonValue& data, const char* message = "ok") {
    QJsonObject reply;
    reply.insert("code", code);
    reply.insert("message", message);
    reply.insert("data", data);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
}

// The refusal is only in the reply text; the HTTP status is not touched here.
std::string Bad(const char* message) { return Envelope("400", QJsonValue(), message); }

// A decimal text of the digits 0-9 only.
bool IsDecimal(const QString& text) {
    // Needed because all_of is true for an empty range, which would let an empty text pass as a
    // number.
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The scheduling windows send milliseconds as text or a "yyyy-MM-dd HH:mm:ss"
// time; anything else is kept as 0.
qint64 TimeMs(const QString& text) {
    // A number too large for 64 bits comes back from toLongLong as 0, the same value as an
    // unreadable time.
    if (IsDecimal(text)) return text.toLongLong();
    QDateTime at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) return 0;
    // A text without a zone is parsed as local time. This relabels the clock reading as UTC
    // without shifting it, so "10:00:00" becomes 10:00 UTC whatever zone the machine is in.
    at.setTimeSpec(Qt::UTC);
    return at.toMSecsSinceEpoch();
}

// A rule the list can give back: a frequency word first, then NAME=VALUE parts.
bool IsRuleText(const QString& rule) {
    // The frequency stands bare at the front: "WEEKLY;INTERVAL=1;BYDAY=MO,WE" passes,
    // "FREQ=WEEKLY" and "weekly" do not. The parts may come in any order. The pattern is static,
    // so it is compiled once.
    static const QRegularExpression pattern(
        QStringLiteral("^(DAILY|WEEKLY|MONTHLY|YEARLY)(;(INTERVAL|BYDAY|BYMONTH|BYMONTHDAY)=[-+0-9A-Z,]+)*$"));
    return pattern.match(rule).hasMatch();
}

// Null when no configured account has this id, which callers must expect. The pointer leads into
// the configuration's own list.
const conferencepeer::Account* AccountById(const conferencepeer::ConferencePeerConfig& config, int64_t id) {
    for (const auto& a : config.accounts)
        if (static_cast<int64_t>(a.id) == id) return &a;
    return nullptr;
}

// Hosts are listed by account name, not by e-mail address or id.
bool IsHostOf(const conferencepeer::Room& room, const std::string& name) {
    return std::find(room.hosts.begin(), room.hosts.end(), name) != room.hosts.end();
}

// Cuts one page out of the whole list, counting pages from 1. With 65 entries and 30 a page, (65 +
// 29) / 30 gives 3 pages, and page 3 holds the indexes 60 to 64. A page past the end is empty, not
// an error. pageSize must be above 0 because it divides; callers clamp it first.
QJsonObject Page(const QJsonArray& all, int pageNo, int pageSize) {
    QJsonArray page;
    for (int i = (pageNo - 1) * pageSize; i < all.size() && i < pageNo * pageSize; ++i) page.append(all[i]);
    const int total = all.size();
    const int pages = (total + pageSize - 1) / pageSize;
    QJsonObject data;
    data.insert("pageNo", pageNo);
    data.insert("pageSize", pageSize);
    data.insert("dataTotal", total);
    data.insert("pageTotal", pages);
    data.insert("prevPage", pageNo > 1);
    data.insert("nextPage", pageNo < pages);
    data.insert("pageData", page);
    return data;
}

}  // namespace

RestPeerMeetings::RestPeerMeetings(const conferencepeer::ConferencePeerConfig& config, const RestPeerOptions& options)
    : m_config(config), m_options(options) {}

// True means the reply has been filled in, also when it is a refusal. False leaves the request to
// the caller: the path is not one of these, or no room history has the number asked for.
bool RestPeerMeetings::Handle(const std::string& path, const QJsonObject& body, int64_t userId, std::string* reply) {
    if (path == "/cli/meeting/add")
        *reply = Add(body, userId);
    else if (path == "/cli/meeting/update")
        *reply = Update(body, userId);
    else if (path == "/cli/meeting/detail")
        *reply = Detail(body);
    else if (path == "/cli/meeting/records")
        return HistoryRecords(body, reply);
    else if (path == "/cli/meeting/get") {
        // The room history is asked first, so an id inside a history's range hides a stored
        // meeting or configured room with the same id.
        if (!HistoryGet(body, reply)) *reply = Get(body);
    } else
        return false;
    return true;
}

// A cancelled meeting counts too, because its entry stays in the map.
bool RestPeerMeetings::Overrides(uint32_t roomId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_meetings.count(roomId) != 0;
}

// Type 2 gives the meetings already held, in the order they were stopped. The other types choose
// from the stored meetings that are not cancelled.
void RestPeerMeetings::AppendMeetings(int type, QJsonArray& list) const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (type == 2) {
        for (const QJsonObject& held : m_held) list.append(held);
        return;
    }
    for (const auto& entry : m_meetings) {
        if (entry.second.cancelled) continue;
        const bool repeating = entry.second.item.value("isRepeat").toString() == QLatin1String("2");
        // Both sides must agree: type 3 takes only repeating meetings, and another type takes only
        // one-off ones.
        if ((type == 3) == repeating) list.append(entry.second.item);
    }
}

// Records addresses only for rooms that have an entry in m_invited, which Add creates; an
// invitation to another room is ignored. An address that differs only in case from a recorded one
// is not added again, and the first spelling stays.
void RestPeerMeetings::NoteInvitation(const QJsonObject& body) {
    const uint32_t roomId = static_cast<uint32_t>(body.value("roomId").toVariant().toLongLong());
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_invited.find(roomId);
    if (it == m_invited.end()) return;
    for (const QJsonValue& user : body.value("users").toArray()) {
        const QString address = user.toString().trimmed();
        if (!address.isEmpty() && !it->second.contains(address, Qt::CaseInsensitive)) it->second.append(address);
    }
}

// A count above 0 makes Get list that many generated guests in place of the recorded addresses.
// Zero or less drops the entry and brings the usual list back.
void RestPeerMeetings::SetInvitees(uint32_t roomId, int count) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (count > 0)
        m_invitees[roomId] = count;
    else
        m_invitees.erase(roomId);
}

// Hands out a copy, so callers may change the item freely and have to store it again for the
// change to last. The lock is released before m_otherItems is called, so the callback may use this
// object's locking methods.
bool RestPeerMeetings::FindItem(uint32_t roomId, QJsonObject* item) const {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_meetings.find(roomId);
        if (it != m_meetings.end()) {
            // The search has to end here. Going on would bring a cancelled meeting back to life
            // from a configured room with the same id.
            if (it->second.cancelled) return false;
            *item = it->second.item;
            return true;
        }
    }
    if (m_otherItems && m_otherItems(roomId, item)) return true;
    qint64 start = kFirstStartMs;
    for (const auto& room : m_config.rooms) {
        // Advanced before the id is compared, so the start depends on the room's place in the
        // configuration and not on which room is asked for.
        start += kHourMs;
        if (room.id != roomId) continue;
        const RecurringMeeting* rule = nullptr;
        // The loop does not stop at a match, so with several rules for one room the last one
        // counts.
        for (const auto& r : m_options.recurring)
            if (r.roomId == room.id) rule = &r;
        QJsonObject m;
        m.insert("roomId", static_cast<qint64>(room.id));
        m.insert("loginRoomNo", QString::number(room.number));
        m.insert("roomName", QString::fromStdString(room.name));
        m.insert("roomDesc", QString::fromStdString(room.description));
        m.insert("status", "1");
        m.insert("timeZoneCode", "085");
        m.insert("attendUrl", QString("https://rest.velmora.test/j/%1").arg(room.number));
        // The first host is the owner. Without a host that has an account the item carries no
        // owner; Update reads that as 0 and refuses a user with another id.
        if (!room.hosts.empty()) {
            if (const auto* owner = m_config.FindAccount(room.hosts.front())) {
                m.insert("owner", static_cast<qint64>(owner->id));
                m.insert("ownerDisplayName", QString::fromStdString(owner->displayName));
            }
        }
        m.insert("hopeStartTime", start);
        m.insert("hopeEndTime", start + kHourMs);
        m.insert("realStartTime", start);  // open room: running since then
        m.insert("isRepeat", rule != nullptr ? "2" : "1");
        if (rule != nullptr) m.insert("repeatRule", QString::fromStdString(rule->repeatRule));
        *item = m;
        return true;
    }
    return false;
}

// Moves a meeting through start, stop, remove and cancel. False means the room has no stored entry
// and the caller must answer, although m_running and m_held may already have changed: a configured
// room can be started and stopped this way too.
bool RestPeerMeetings::ChangeState(const std::string& path, uint32_t roomId, int64_t userId, std::string* reply) {
    QJsonObject known;
    // Must come before the lock below, since FindItem locks the same mutex and would otherwise
    // deadlock.
    const bool found = FindItem(roomId, &known);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_meetings.find(roomId);
    Meeting* own = it != m_meetings.end() ? &it->second : nullptr;
    // Fills the reply and returns true, so a branch can answer and leave in one statement.
    const auto answer = [reply](const char* code, const char* message = "ok") {
        *reply = Envelope(code, QJsonValue(), message);
        return true;
    };
    // Requires a meeting that FindItem knows, so a cancelled one cannot be started. Starting again
    // replaces the running copy and its start time.
    if (path == "/cli/meeting/start" && found) {
        known.insert("status", "1");
        known.insert("realStartTime", now);
        m_running[roomId] = known;
        if (own != nullptr && !own->cancelled) {
            own->item.insert("status", "1");
            own->item.insert("realStartTime", now);
        }
    } else if (path == "/cli/meeting/stop") {
        const auto running = m_running.find(roomId);
        if (running != m_running.end()) {
            // The held record is built from the copy made at the start, so an update made in
            // between does not show in it.
            QJsonObject held = running->second;
            held.insert("status", "2");
            held.insert("realEndTime", now);
            m_held.push_back(held);
            m_running.erase(running);
        }
        // A one-off meeting is over once held; a repeating one waits for its
        // next time.
        if (own != nullptr && !own->cancelled) {
            if (own->item.value("isRepeat").toString() == QLatin1String("2")) {
                own->item.insert("status", "0");
                own->item.remove("realStartTime");
            } else {
                // Marked rather than erased, so that FindItem keeps reporting the id as gone and
                // Overrides keeps reporting it as replaced.
                own->cancelled = true;
            }
        }
    } else if (path == "/cli/meeting/remove") {
        // Drops every held record of the room; a repeating meeting that was held three times loses
        // all three. When there is none, the general answers at the end apply.
        const auto from = std::remove_if(m_held.begin(), m_held.end(), [roomId](const QJsonObject& held) {
            return held.value("roomId").toVariant().toLongLong() == roomId;
        });
        if (from != m_held.end()) {
            m_held.erase(from, m_held.end());
            return answer("0");
        }
    } else if (path == "/cli/meeting/cancel" && own != nullptr) {
        // Checked before the owner, so a second cancel gets "20001" whoever sends it.
        if (own->cancelled) return answer("20001", "no such meeting");
        if (own->item.value("owner").toVariant().toLongLong() != userId) return answer("20003", "not the owner");
        own->cancelled = true;
        return answer("0");
    }
    if (own == nullptr) return false;
    // Stop is exempt because it has itself just set the flag on a one-off meeting, and that call
    // must still succeed.
    if (own->cancelled && path != "/cli/meeting/stop") return answer("20001", "no such meeting");
    return answer("0");
}

// Checks the whole request before taking any number, so a refused one uses up no room id. Room
// type "1" is an instant room and must come without times; "0" and "2" need both. isRepeatRule "2"
// needs a valid rule, while "1" must come without the repeatRule member, even an empty one.
std::string RestPeerMeetings::Add(const QJsonObject& body, int64_t userId) {
    const QString name = body.value("roomName").toString();
    const QString type = body.value("roomType").toString();
    const QString repeat = body.value("isRepeatRule").toString();
    if (!body.value("roomName").isString() || name.trimmed().isEmpty()) return Bad("roomName missing");
    if (!body.value("roomDesc").isString()) return Bad("roomDesc missing");
    if (type != QLatin1String("0") && type != QLatin1String("1") && type != QLatin1String("2"))
        return Bad("roomType is not \"0\", \"1\" or \"2\"");
    if (repeat != QLatin1String("1") && repeat != QLatin1String("2")) return Bad("isRepeatRule is not \"1\" or \"2\"");
    const bool repeating = repeat == QLatin1String("2");
    const QString rule = body.value("repeatRule").toString();
    if (repeating && !IsRuleText(rule)) return Bad("repeatRule is not a rule");
    if (!repeating && body.contains("repeatRule")) return Bad("repeatRule without isRepeatRule");
    const bool timed = type != QLatin1String("1");
    if (timed && (!body.value("startTime").isString() || !body.value("endTime").isString()))
        return Bad("startTime and endTime missing");
    if (!timed && (body.contains("startTime") || body.contains("endTime"))) return Bad("times on an instant room");
    // Leaving the time zone out is accepted and stored as an empty text; sending it empty, or as
    // something other than text, is refused.
    if (body.contains("timeZoneCode") && body.value("timeZoneCode").toString().isEmpty())
        return Bad("empty timeZoneCode");

    const auto* owner = AccountById(m_config, userId);
    QJsonObject m;
    uint32_t roomId = 0;
    int number = 0;
    {
        // Both numbers are taken under one lock, so two requests at the same time get different
        // pairs. The item is then built without holding the lock.
        std::lock_guard<std::mutex> guard(m_lock);
        roomId = m_nextRoomId++;
        number = m_nextNumber++;
    }
    m.insert("roomId", static_cast<qint64>(roomId));
    m.insert("loginRoomNo", QString::number(number));
    m.insert("roomName", name);
    m.insert("roomDesc", body.value("roomDesc").toString());
    // A scheduled meeting has not begun until someone starts it; an instant
    // room runs from now on.
    m.insert("status", timed ? "0" : "1");
    m.insert("timeZoneCode", body.value("timeZoneCode").toString());
    m.insert("attendUrl", QString("https://rest.velmora.test/j/%1").arg(number));
    m.insert("owner", static_cast<qint64>(userId));
    if (owner != nullptr) m.insert("ownerDisplayName", QString::fromStdString(owner->displayName));
    if (timed) {
        m.insert("hopeStartTime", TimeMs(body.value("startTime").toString()));
        m.insert("hopeEndTime", TimeMs(body.value("endTime").toString()));
    } else {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        m.insert("hopeStartTime", now);
        m.insert("hopeEndTime", now + kHourMs);
        m.insert("realStartTime", now);
    }
    m.insert("isRepeat", repeat);
    if (repeating) m.insert("repeatRule", rule);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_meetings[roomId].item = m;
        // Creates an empty list on purpose. The entry lets NoteInvitation record addresses for
        // this room and makes Get answer with them, instead of with the configured accounts.
        m_invited[roomId];
    }
    QJsonObject data;
    data.insert("roomId", static_cast<qint64>(roomId));
    data.insert("loginRoomNo", QString::number(number));
    // The reply spells this member "attendURL", while the stored item has "attendUrl"; the value
    // is the same.
    data.insert("attendURL", m.value("attendUrl"));
    return Envelope("0", data);
}

// Merges the request into a copy of the known item and stores the result. Optional members left
// out keep their old values; roomDesc, isRepeatRule and repeatRule must be sent each time.
std::string RestPeerMeetings::Update(const QJsonObject& body, int64_t userId) {
    if (!body.value("roomId").isDouble()) return Bad("roomId is not a number");
    const uint32_t roomId = static_cast<uint32_t>(body.value("roomId").toVariant().toLongLong());
    const QString repeat = body.value("isRepeatRule").toString();
    if (!body.value("roomDesc").isString()) return Bad("roomDesc missing");
    if (repeat != QLatin1String("1") && repeat != QLatin1String("2")) return Bad("isRepeatRule is not \"1\" or \"2\"");
    if (!body.value("repeatRule").isString()) return Bad("repeatRule missing");
    const QString rule = body.value("repeatRule").toString();
    const bool repeating = repeat == QLatin1String("2");
    // Unlike Add, a one-off meeting must send repeatRule here, and it must be empty.
    if (repeating ? !IsRuleText(rule) : !rule.isEmpty()) return Bad("repeatRule does not match isRepeatRule");
    for (const char* key : {"roomName", "startTime", "endTime", "timeZoneCode"}) {
        if (body.contains(key) && body.value(key).toString().isEmpty()) return Bad("an optional member is empty");
    }
    QJsonObject m;
    if (!FindItem(roomId, &m)) return Envelope("20001", QJsonValue(), "no such meeting");
    if (m.value("owner").toVariant().toLongLong() != userId) return Envelope("20003", QJsonValue(), "not the owner");
    if (body.contains("roomName")) m.insert("roomName", body.value("roomName"));
    if (body.contains("timeZoneCode")) m.insert("timeZoneCode", body.value("timeZoneCode"));
    if (body.contains("startTime")) m.insert("hopeStartTime", TimeMs(body.value("startTime").toString()));
    if (body.contains("endTime")) m.insert("hopeEndTime", TimeMs(body.value("endTime").toString()));
    m.insert("roomDesc", body.value("roomDesc"));
    m.insert("isRepeat", repeat);
    // The old rule has to go when a repeating meeting becomes a one-off, or the item would
    // contradict its isRepeat value.
    if (repeating)
        m.insert("repeatRule", rule);
    else
        m.remove("repeatRule");
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Creates the entry when the item came from the configuration or the callback. From then
        // on FindItem answers from this copy.
        m_meetings[roomId].item = m;
    }
    // Sent after the lock is released, so a slow connection does not hold up other requests.
    TellIm(1025, roomId, userId);
    return Envelope("0", QJsonValue());
}

// Sends one text line over a fresh loopback connection, for example "meeting 1025 42 1001" for
// room 42 and user 1001. Delivery is best effort: a failure is not reported and the update stands.
// A port of 0 or less turns the notices off.
void RestPeerMeetings::TellIm(int msgType, uint32_t roomId, int64_t userId) const {
    if (m_options.imEventsPort <= 0) return;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(m_options.imEventsPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        const std::string line =
            "meeting " + std::to_string(msgType) + " " + std::to_string(roomId) + " " + std::to_string(userId) + "\n";
        // Without MSG_NOSIGNAL, writing to a connection the other side has closed would raise
        // SIGPIPE, which ends the process by default.
        if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0) {
            // The IM server is gone: the notice is lost, as a push to an
            // offline user is.
        }
    }
    ::close(fd);
}

std::string RestPeerMeetings::Detail(const QJsonObject& body) const {
    // The id must be a JSON number; the same digits sent as text are refused.
    if (!body.value("roomId").isDouble()) return Bad("roomId is not a number");
    QJsonObject m;
    if (!FindItem(static_cast<uint32_t>(body.value("roomId").toVariant().toLongLong()), &m))
        return Envelope("20001", QJsonValue(), "no such meeting");
    return Envelope("0", m);
}

// Lists what belongs to a meeting: type 1 the accounts with a host mark, type 2 the invitees, type
// 3 the messages. The type must come as text. Invitees have three sources: a count from
// SetInvitees, else the addresses recorded for a room made by Add, else every account that is not
// a host.
std::string RestPeerMeetings::Get(const QJsonObject& body) const {
    if (!body.value("roomId").isDouble()) return Bad("roomId is not a number");
    if (!body.value("type").isString()) return Bad("type is not a text");
    const int type = body.value("type").toString().toInt();
    if (type < 1 || type > 3) return Bad("type is not 1, 2 or 3");
    // Out-of-range paging is clamped, not refused: page 0 becomes 1 and a size of 500 becomes 100.
    // A value that is not a number falls back to the default, so the text "50" gives a size of 30.
    const int pageNo = std::max(1, body.value("pageNo").toInt(1));
    const int pageSize = std::max(1, std::min(100, body.value("pageSize").toInt(30)));
    const uint32_t roomId = static_cast<uint32_t>(body.value("roomId").toVariant().toLongLong());
    QJsonObject meeting;
    if (!FindItem(roomId, &meeting)) return Envelope("20001", QJsonValue(), "no such meeting");
    const int64_t owner = meeting.value("owner").toVariant().toLongLong();
    const conferencepeer::Room* room = m_config.FindRoomById(roomId);
    // A configured room goes by its host list; for a meeting made at run time only the owner is
    // host.
    auto isHost = [&](const conferencepeer::Account& a) {
        return room != nullptr ? IsHostOf(*room, a.name) : static_cast<int64_t>(a.id) == owner;
    };
    int guests = 0;
    bool added = false;
    QStringList invited;
    {
        // Copies what is needed under the lock, so the lists below are built without it.
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_invitees.find(roomId);
        if (it != m_invitees.end()) guests = it->second;
        const auto own = m_invited.find(roomId);
        added = own != m_invited.end();
        if (added) invited = own->second;
    }
    if (type == 2 && added && guests == 0) {
        // Who was invited, by address: an account's names when it is one.
        QJsonArray list;
        for (const QString& address : invited) {
            QJsonObject item;
            item.insert("email", address);
            item.insert("remarkName", "");
            item.insert("userId", 0);
            item.insert("firstName", "");
            item.insert("lastName", "");
            for (const auto& a : m_config.accounts) {
                if (QString::fromStdString(a.email).compare(address, Qt::CaseInsensitive) != 0) continue;
                const QString display = QString::fromStdString(a.displayName);
                // Splits at the first blank: "Ann Lee Park" gives "Ann" and "Lee Park", and a
                // single word becomes the first name with an empty last name. An address without
                // an account keeps userId 0 and empty names.
                const int blank = display.indexOf(QLatin1Char(' '));
                item.insert("userId", static_cast<qint64>(a.id));
                item.insert("firstName", blank < 0 ? display : display.left(blank));
                item.insert("lastName", blank < 0 ? QString() : display.mid(blank + 1));
            }
            // The size is read before the append, so the first entry gets the base time and each
            // later one a second more.
            item.insert("createTime", kFirstStartMs + list.size() * 1000);
            list.append(item);
        }
        return Envelope("0", Page(list, pageNo, pageSize));
    }
    if (type == 2 && guests > 0) {
        QJsonArray list;
        for (int n = 1; n <= guests; ++n) {
            QJsonObject item;
            // Three guests get the ids 900001 to 900003.
            item.insert("userId", 900000 + n);
            item.insert("email", QString("guest%1@guests.velmora.test").arg(n));
            item.insert("remarkName", "");
            item.insert("firstName", "Guest");
            item.insert("lastName", QString::number(n));
            item.insert("createTime", kFirstStartMs + n * 1000);
            list.append(item);
        }
        return Envelope("0", Page(list, pageNo, pageSize));
    }
    QJsonArray all;
    for (const auto& a : m_config.accounts) {
        QJsonObject item;
        item.insert("userId", static_cast<qint64>(a.id));
        item.insert("email", QString::fromStdString(a.email));
        if (type == 1) {
            item.insert("name", QString::fromStdString(a.displayName));
            item.insert("isHost", isHost(a) ? "1" : "0");
            item.insert("activated", 1);
        } else if (type == 2) {
            if (isHost(a)) continue;
            const QString display = QString::fromStdString(a.displayName);
            const int blank = display.indexOf(QLatin1Char(' '));
            item.insert("remarkName", "");
            item.insert("firstName", blank < 0 ? display : display.left(blank));
            item.insert("lastName", blank < 0 ? QString() : display.mid(blank + 1));
            item.insert("createTime", kFirstStartMs + static_cast<qint64>(a.id) * 1000);
        } else {
            if (!isHost(a)) continue;
            // Each host has three messages a minute apart, with ids 1 to 3 that start anew for the
            // next host; two hosts give six messages.
            for (int n = 1; n <= 3; ++n) {
                QJsonObject msg = item;
                msg.insert("id", n);
                msg.insert("roomid", static_cast<qint64>(roomId));
                msg.insert("srcuserid", static_cast<qint64>(a.id));
                msg.insert("srcusername", QString::fromStdString(a.displayName));
                msg.insert("remarkName", "");
                msg.insert("content", QString("Message %1").arg(n));
                msg.insert("createTime", kFirstStartMs + n * 60000);
                msg.insert("userrole", 1);
                all.append(msg);
            }
            // Skips the shared append below, which would add the bare account item after its
            // messages.
            continue;
        }
        all.append(item);
    }
    return Envelope("0", Page(all, pageNo, pageSize));
}

// Replaces the whole list. Requests already being answered go on with the copy they took under the
// lock.
void RestPeerMeetings::SetRoomHistory(std::vector<RoomHistory> rooms) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_history = std::move(rooms);
}

// Generates the past meetings of one room number, newest first. False when no history has that
// number, so the caller can answer.
bool RestPeerMeetings::HistoryRecords(const QJsonObject& body, std::string* reply) const {
    const QString number = body.value("loginRoomNo").toString();
    RoomHistory room;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = std::find_if(m_history.begin(), m_history.end(), [&](const RoomHistory& h) {
            return QString::fromStdString(h.loginRoomNo) == number;
        });
        if (it == m_history.end()) return false;
        room = *it;
    }
    if (!body.value("loginRoomNo").isString()) {
        *reply = Bad("loginRoomNo is not a text");
        return true;
    }
    const int pageNo = std::max(1, body.value("pageNo").toInt(1));
    // The history sets its own upper limit: with maxPageSize 10, a request for 30 gets 10, and the
    // reply says so. The outer max keeps the divisor below above 0.
    const int pageSize = std::max(1, std::min(room.maxPageSize, body.value("pageSize").toInt(30)));
    // Meeting 0 starts 1000 days after the base and each further one a day earlier, so meeting 1
    // starts at day 999.
    const qint64 newestMs = kFirstStartMs + 1000LL * 24 * kHourMs;
    auto item = [&](int k) {
        QJsonObject m;
        const qint64 start = newestMs - static_cast<qint64>(k) * 24 * kHourMs;
        m.insert("roomId", static_cast<qint64>(room.firstRoomId) + k);
        m.insert("loginRoomNo", number);
        m.insert("roomName", QString("Past meeting %1").arg(k + 1));
        m.insert("roomDesc", QString("Agenda %1").arg(k + 1));
        m.insert("status", "2");
        m.insert("timeZoneCode", "085");
        m.insert("attendUrl", QString("https://rest.velmora.test/j/%1").arg(number));
        // The owner is text here but a number in the items of FindItem, so a reader meets both
        // forms.
        m.insert("owner", "1001");
        m.insert("ownerDisplayName", "Alice Demo");
        m.insert("hopeStartTime", start);
        m.insert("hopeEndTime", start + kHourMs);
        m.insert("realStartTime", start);
        // The real end is 25 minutes after the planned one, which makes the two distinguishable:
        // 85 minutes held against 60 planned.
        m.insert("realEndTime", start + kHourMs + 25 * 60000);
        m.insert("isRepeat", "1");
        return m;
    };
    using Paging = RoomHistory::Paging;
    const int total = room.meetings;
    const int pages = (total + pageSize - 1) / pageSize;
    QJsonArray page;
    for (int i = (pageNo - 1) * pageSize; i < pageNo * pageSize; ++i) {
        // Endless paging wraps round: with 3 meetings and 2 a page, page 2 holds meetings 2 and 0.
        // The test for total above 0 prevents a division by zero. In the other modes a page past
        // the end is empty.
        if (room.paging == Paging::Endless && total > 0)
            page.append(item(i % total));
        else if (i < total)
            page.append(item(i));
    }
    QJsonObject data;
    data.insert("pageNo", pageNo);
    data.insert("pageSize", pageSize);
    data.insert("dataTotal", total);
    // Only Honest and NextPastTotal give the real page count; the other modes answer 0. dataTotal
    // is the real number in each mode.
    data.insert("pageTotal", room.paging == Paging::Honest || room.paging == Paging::NextPastTotal ? pages : 0);
    data.insert("prevPage", pageNo > 1);
    // Outside Honest a next page is announced even after the last one, so a reader cannot rely on
    // this flag to stop.
    data.insert("nextPage", room.paging == Paging::Honest ? pageNo < pages : true);
    data.insert("pageData", page);
    *reply = Envelope("0", data);
    return true;
}

// Finds the history by id range: with firstRoomId 5000 and 3 meetings it covers 5000 to 5002.
// False hands the request on to Get.
bool RestPeerMeetings::HistoryGet(const QJsonObject& body, std::string* reply) const {
    const uint32_t roomId = static_cast<uint32_t>(body.value("roomId").toVariant().toLongLong());
    RoomHistory room;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = std::find_if(m_history.begin(), m_history.end(), [&](const RoomHistory& h) {
            return roomId >= h.firstRoomId && roomId < h.firstRoomId + static_cast<uint32_t>(h.meetings);
        });
        if (it == m_history.end()) return false;
        room = *it;
    }
    if (!body.value("type").isString()) {
        *reply = Bad("type is not a text");
        return true;
    }
    const int type = body.value("type").toString().toInt();
    const int pageNo = std::max(1, body.value("pageNo").toInt(1));
    const int pageSize = std::max(1, std::min(100, body.value("pageSize").toInt(30)));
    // The same index that HistoryRecords uses, so room 5002 is its "Past meeting 3".
    const int k = static_cast<int>(roomId - room.firstRoomId);
    QJsonArray all;
    if (type == 1) {
        // The first attendee is the host. User ids repeat from one meeting to the next, while
        // addresses and names carry the meeting's index.
        for (int j = 0; j < room.attendees; ++j) {
            QJsonObject a;
            a.insert("userId", 2000 + j);
            a.insert("email", QString("attendee%1.%2@demo.velmora.test").arg(k).arg(j));
            a.insert("name", QString("Attendee %1.%2").arg(k).arg(j));
            a.insert("isHost", j == 0 ? "1" : "0");
            a.insert("activated", 1);
            all.append(a);
        }
    } else if (type == 2) {
        for (int j = 0; j < room.invitees; ++j) {
            QJsonObject v;
            v.insert("userId", 3000 + j);
            v.insert("email", QString("invitee%1.%2@demo.velmora.test").arg(k).arg(j));
            // The names go round in threes: entry 0 has only a remark name, entry 1 only first and
            // last name, entry 2 neither, which leaves just the address to show.
            v.insert("remarkName", j % 3 == 0 ? QString("Remark %1.%2").arg(k).arg(j) : QString());
            v.insert("firstName", j % 3 == 1 ? QString("First%1").arg(j) : QString());
            v.insert("lastName", j % 3 == 1 ? QString("Last%1").arg(j) : QString());
            v.insert("createTime", kFirstStartMs);
            all.append(v);
        }
    } else if (type == 3) {
        for (int j = 0; j < room.messages; ++j) {
            QJsonObject m;
            // Message times come in mixed forms: the first is 0, the second 1700000060 in seconds,
            // the third 1700000120000 in milliseconds, and later ones are in seconds again.
            qint64 createTime = 1700000000LL + 60LL * j;
            if (j == 0) createTime = 0;
            if (j == 2) createTime *= 1000;
            m.insert("id", j + 1);
            m.insert("roomid", static_cast<qint64>(roomId));
            // Matches the attendee with the same index in the type 1 list, where index 0 is the
            // host; that sender alone gets userrole 1.
            m.insert("srcuserid", 2000 + j);
            m.insert("email", QString("attendee%1.%2@demo.velmora.test").arg(k).arg(j));
            m.insert("srcusername", QString("Attendee %1.%2").arg(k).arg(j));
            m.insert("remarkName", "");
            m.insert("content", QString("Message %1.%2").arg(k).arg(j));
            m.insert("createTime", createTime);
            m.insert("userrole", j == 0 ? 1 : 2);
            all.append(m);
        }
    } else {
        *reply = Bad("type is not 1, 2 or 3");
        return true;
    }
    *reply = Envelope("0", Page(all, pageNo, pageSize));
    return true;
}

// Serves plain bodies without the JSON envelope. An unknown path under "/raw/" still returns true,
// with status 404, so the request counts as handled; false is only for paths outside that prefix.
bool RestPeerMeetings::HandleRaw(const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind("/raw/", 0) != 0) return false;
    if (req.path == "/raw/page")
        res.set_content("<html><body>Velmora raw page</body></html>", "text/html");
    else if (req.path == "/raw/echo")
        res.set_content(req.body, "text/plain");
    else
        res.status = 404;
    return true;
}

}  // namespace restpeer
