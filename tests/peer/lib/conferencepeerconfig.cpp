/*
 * Turns a JSON text into a checked ConferencePeerConfig and answers lookups on it. Load reads a
 * file of limited size and passes its bytes to Parse, which fills a fresh object section by
 * section and replaces the current one only after the last check has passed. The helpers share one
 * convention: they return false after writing a message to an optional error string, and callers
 * give up at the first failure. Accounts must be read before rooms, because a room's hosts are
 * checked against the account names. The digest methods derive repeatable values from configured
 * secrets and ids, and change nothing.
 */
#include "conferencepeerconfig.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>
#include <cmath>
#include <set>

namespace conferencepeer {

namespace {

// Counted in UTF-8 bytes, not characters: 128 letters of two bytes each make 256 and are refused.
constexpr int kMaxText = 255;
// 1048576 bytes. The limit also keeps the size within int, which Parse casts it to.
constexpr int kMaxConfigBytes = 1 << 20;

// Always returns false, so a caller can report and leave in one statement. A null `error` drops
// the message.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// A string member: absent gives `fallback`; anything but a short string fails.
bool Text(const QJsonObject& o, const char* key, std::string& out, std::string* error, bool required = false) {
    // An absent key is told apart from a JSON null, which is no string and fails. When the key is
    // absent and optional, `out` is not touched, so whatever the caller put there beforehand stays
    // as the default.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return required ? Fail(error, std::string("missing \"") + key + "\"") : true;
    if (!v.isString()) return Fail(error, std::string("\"") + key + "\" is not a string");
    const QByteArray utf8 = v.toString().toUtf8();
    if (utf8.size() > kMaxText) return Fail(error, std::string("\"") + key + "\" is too long");
    out = utf8.toStdString();
    return true;
}

// An integer member within [low, high].
bool Int(const QJsonObject& o, const char* key, long long low, long long high, long long& out, std::string* error,
         bool required = false) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return required ? Fail(error, std::string("missing \"") + key + "\"") : true;
    const double d = v.toDouble();
    if (!v.isDouble() || !std::isfinite(d) || std::trunc(d) != d)
        return Fail(error, std::string("\"") + key + "\" is not an integer");
    // The range is checked on the double: converting one outside the range of
    // long long is undefined.
    if (d < static_cast<double>(low) || d > static_cast<double>(high))
        return Fail(error, std::string("\"") + key + "\" is out of range");
    // The value is now whole and within the caller's bounds. Callers narrow it without another
    // check, so the bounds they pass must fit the target type, as 0xFFFF does for a WORD.
    out = static_cast<long long>(d);
    return true;
}

// Configured ids end just below kFirstGuestId, so they cannot collide with ids handed out to
// guests from there upwards.
bool ReadAccount(const QJsonObject& o, Account& a, std::string* error) {
    long long id = 0;
    if (!Int(o, "id", 1, ConferencePeerConfig::kFirstGuestId - 1, id, error, true)) return false;
    a.id = static_cast<DWORD>(id);
    if (!Text(o, "name", a.name, error, true) || !Text(o, "password", a.password, error) ||
        !Text(o, "displayName", a.displayName, error) || !Text(o, "email", a.email, error))
        return false;
    // "Required" in Text only means that the key is present; an empty string gets through it and
    // is caught here.
    if (a.name.empty()) return Fail(error, "an account has an empty name");
    if (a.displayName.empty()) a.displayName = a.name;
    return true;
}

bool ReadRoom(const QJsonObject& o, Room& r, std::string* error) {
    long long n = 0;
    if (!Int(o, "id", 1, 0x7FFFFFFF, n, error, true)) return false;
    r.id = static_cast<DWORD>(n);
    if (!Int(o, "number", 1, 0x7FFFFFFF, n, error, true)) return false;
    r.number = static_cast<int>(n);
    // Int leaves `n` alone when the key is absent, so it is loaded with the field's default first.
    // Without this, a room lacking "verifyMode" would take over its own number from the read
    // above.
    n = r.verifyMode;
    if (!Int(o, "verifyMode", 0, 3, n, error)) return false;
    r.verifyMode = static_cast<int>(n);
    n = r.maxUsers;
    if (!Int(o, "maxUsers", 1, ConferencePeerConfig::kMaxUsersLimit, n, error)) return false;
    r.maxUsers = static_cast<int>(n);
    if (!Text(o, "name", r.name, error, true) || !Text(o, "password", r.password, error) ||
        !Text(o, "description", r.description, error) || !Text(o, "joinLink", r.joinLink, error))
        return false;
    const QJsonValue hosts = o.value(QLatin1String("hosts"));
    if (!hosts.isUndefined()) {
        if (!hosts.isArray()) return Fail(error, "\"hosts\" is not a list");
        for (const QJsonValue& h : hosts.toArray()) {
            if (!h.isString()) return Fail(error, "a host is not a string");
            // Only the type is checked here. Whether the name belongs to an account is decided in
            // Parse, which knows the whole account list.
            r.hosts.push_back(h.toString().toStdString());
        }
    }
    const QJsonValue groups = o.value(QLatin1String("groups"));
    if (!groups.isUndefined()) {
        if (!groups.isArray()) return Fail(error, "\"groups\" is not a list");
        for (const QJsonValue& g : groups.toArray()) {
            // toString gives an empty string for a value of another type, so converting before the
            // type check is harmless.
            const std::string theme = g.toString().toStdString();
            if (!g.isString() || theme.empty() || theme.size() > 255)
                return Fail(error, "a breakout room's theme is not a text of 1 to 255 bytes");
            r.groups.push_back(theme);
        }
        if (r.groups.size() > static_cast<size_t>(ConferencePeerConfig::kMaxGroupRooms))
            return Fail(error, "too many breakout rooms");
    }
    return true;
}

}  // namespace

// Lower-case hex MD5, 32 characters, of the secret, a colon and the decimal id; user 7 hashes the
// secret followed by ":7". The same secret and id always give the same text.
std::string ConferencePeerConfig::ExternalAccountDigest(DWORD userId) const {
    const QByteArray text = QByteArray::fromStdString(externalAccountSecret + ":" + std::to_string(userId));
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toStdString();
}

namespace {

// An absent optional key or an empty text leaves `out` as the caller set it.
bool GuidText(const QJsonObject& o, const char* key, GUID& out, std::string* error, bool required) {
    std::string text;
    if (!Text(o, key, text, error, required)) return false;
    if (text.empty()) return true;
    const QUuid id(QString::fromStdString(text));
    // QUuid yields the null id for text it cannot parse, so a null result alone does not tell a
    // bad text from a real null GUID. The braced all-zero spelling is the one form accepted for
    // the latter.
    if (id.isNull() && text != "{00000000-0000-0000-0000-000000000000}")
        return Fail(error, std::string("\"") + key + "\" is not a GUID");
    out.Data1 = id.data1;
    out.Data2 = id.data2;
    out.Data3 = id.data3;
    for (int i = 0; i < 8; ++i) out.Data4[i] = id.data4[i];
    return true;
}

// Appends to `out` as it goes and may leave it partly filled on failure. Parse passes a list
// inside its temporary object, which is then dropped.
bool ReadFileLists(const QJsonObject& files, std::vector<RoomFileList>& out, std::string* error) {
    const QJsonValue lists = files.value(QLatin1String("lists"));
    if (lists.isUndefined()) return true;
    if (!lists.isArray()) return Fail(error, "\"lists\" is not a list");
    for (const QJsonValue& lv : lists.toArray()) {
        if (!lv.isObject()) return Fail(error, "a file list is not an object");
        const QJsonObject l = lv.toObject();
        RoomFileList list;
        long long n = 0;
        if (!Int(l, "roomId", 1, 0x7FFFFFFF, n, error, true)) return false;
        list.roomId = static_cast<DWORD>(n);
        const QJsonValue entries = l.value(QLatin1String("entries"));
        if (!entries.isUndefined() && !entries.isArray()) return Fail(error, "\"entries\" is not a list");
        // toArray on an absent value gives an empty array, so a list without "entries" is kept as
        // a room with no files.
        for (const QJsonValue& ev : entries.toArray()) {
            if (!ev.isObject()) return Fail(error, "a file entry is not an object");
            const QJsonObject e = ev.toObject();
            FileListEntry entry;
            if (!GuidText(e, "guid", entry.guid, error, true) || !GuidText(e, "parent", entry.parent, error, false) ||
                !Text(e, "name", entry.name, error))
                return false;
            // `n` still holds the room id, or the previous entry's creator id. It is cleared so
            // that a missing "type" means 0 rather than that leftover.
            n = 0;
            if (!Int(e, "type", 0, 0xFFFF, n, error)) return false;
            entry.type = static_cast<WORD>(n);
            n = 0;
            if (!Int(e, "creatorId", 0, 0x7FFFFFFF, n, error)) return false;
            entry.creatorId = static_cast<DWORD>(n);
            list.entries.push_back(entry);
        }
        out.push_back(list);
    }
    return true;
}

// Returns the 16 raw bytes of the MD5. Callers start `what` with "room:" or "user:", which keeps
// the hashed texts of the two uses distinct under one key.
QByteArray WhiteboardDigest(const std::string& key, const std::string& what) {
    return QCryptographicHash::hash(QByteArray::fromStdString(key + ":" + what), QCryptographicHash::Md5);
}

}  // namespace

// The same key and room id always give the same GUID, so nothing needs to be stored per room.
GUID ConferencePeerConfig::WhiteboardGuid(DWORD roomId) const {
    const QByteArray d = WhiteboardDigest(whiteboard.key, "room:" + std::to_string(roomId));
    // Read as unsigned: a plain char of 0x80 or more could be negative, and its sign bits would
    // spoil the values put together below.
    const auto* b = reinterpret_cast<const unsigned char*>(d.constData());
    GUID g{};
    // Lowest byte first, whatever the machine's byte order: digest bytes 01 02 03 04 give
    // 0x04030201.
    g.Data1 = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
              (static_cast<DWORD>(b[3]) << 24);
    g.Data2 = static_cast<WORD>(b[4] | (b[5] << 8));
    g.Data3 = static_cast<WORD>(b[6] | (b[7] << 8));
    for (int i = 0; i < 8; ++i) g.Data4[i] = b[8 + i];
    return g;
}

// Uses the first 4 of the digest's 16 bytes. The colon between the ids keeps pairs apart: room 1
// with user 23 hashes "user:1:23", room 12 with user 3 hashes "user:12:3".
DWORD ConferencePeerConfig::WhiteboardCheckCode(DWORD roomId, DWORD userId) const {
    const QByteArray d =
        WhiteboardDigest(whiteboard.key, "user:" + std::to_string(roomId) + ":" + std::to_string(userId));
    const auto* b = reinterpret_cast<const unsigned char*>(d.constData());
    return static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
           (static_cast<DWORD>(b[3]) << 24);
}

// On failure this object keeps its former contents.
bool ConferencePeerConfig::Parse(std::string_view json, std::string* error) {
    if (json.size() > static_cast<size_t>(kMaxConfigBytes)) return Fail(error, "the file is too large");
    QJsonParseError parseError{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(json.data(), static_cast<int>(json.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Fail(error, "not JSON: " + parseError.errorString().toStdString());
    if (!doc.isObject()) return Fail(error, "the top level is not an object");
    const QJsonObject root = doc.object();

    // Starts from the defaults, not from this object, so a key absent from the new text does not
    // inherit a value from an earlier load.
    ConferencePeerConfig parsed;
    const QJsonValue conf = root.value(QLatin1String("conference"));
    if (!conf.isUndefined()) {
        if (!conf.isObject()) return Fail(error, "\"conference\" is not an object");
        const QJsonObject c = conf.toObject();
        long long n = parsed.frontAppId;
        if (!Text(c, "nodeId", parsed.nodeId, error) || !Text(c, "roomServerNodeId", parsed.roomServerNodeId, error))
            return false;
        if (!Int(c, "frontAppId", 1, 0xFFFF, n, error)) return false;
        parsed.frontAppId = static_cast<WORD>(n);
        n = parsed.roomAppId;
        if (!Int(c, "roomAppId", 1, 0xFFFF, n, error)) return false;
        parsed.roomAppId = static_cast<WORD>(n);
        n = parsed.securityType;
        if (!Int(c, "securityType", 0, 2, n, error)) return false;
        parsed.securityType = static_cast<BYTE>(n);
    }

    const QJsonValue wb = root.value(QLatin1String("whiteboard"));
    if (!wb.isUndefined()) {
        if (!wb.isObject()) return Fail(error, "\"whiteboard\" is not an object");
        const QJsonObject w = wb.toObject();
        long long n = parsed.whiteboard.appId;
        if (!Int(w, "appId", 1, 0xFFFF, n, error)) return false;
        parsed.whiteboard.appId = static_cast<WORD>(n);
        n = parsed.whiteboard.chunkSize;
        if (!Int(w, "chunkSize", 1, WhiteboardSettings::kMaxChunk, n, error)) return false;
        parsed.whiteboard.chunkSize = static_cast<DWORD>(n);
        if (!Text(w, "key", parsed.whiteboard.key, error)) return false;
        // Tested after the default has had its chance, so it is the resulting key that must not be
        // empty.
        if (parsed.whiteboard.key.empty()) return Fail(error, "the whiteboard key is empty");
    }

    const QJsonValue fs = root.value(QLatin1String("files"));
    if (!fs.isUndefined()) {
        if (!fs.isObject()) return Fail(error, "\"files\" is not an object");
        const QJsonObject f = fs.toObject();
        long long n = parsed.files.appId;
        if (!Int(f, "appId", 1, 0xFFFF, n, error)) return false;
        parsed.files.appId = static_cast<WORD>(n);
        n = parsed.files.securityType;
        if (!Int(f, "securityType", 0, 2, n, error)) return false;
        parsed.files.securityType = static_cast<BYTE>(n);
        n = parsed.files.serverAppId;
        if (!Int(f, "serverAppId", 1, 0xFFFF, n, error)) return false;
        parsed.files.serverAppId = static_cast<WORD>(n);
        if (!ReadFileLists(f, parsed.files.lists, error)) return false;
    }

    if (!Text(root, "externalAccountSecret", parsed.externalAccountSecret, error)) return false;

    // `names` serves twice: it catches duplicate accounts here and validates the rooms' hosts
    // further down.
    std::set<std::string> names;
    std::set<DWORD> ids;
    const QJsonValue accounts = root.value(QLatin1String("accounts"));
    if (!accounts.isUndefined() && !accounts.isArray()) return Fail(error, "\"accounts\" is not a list");
    for (const QJsonValue& v : accounts.toArray()) {
        if (!v.isObject()) return Fail(error, "an account is not an object");
        Account a;
        if (!ReadAccount(v.toObject(), a, error)) return false;
        // insert reports false in `second` when the value was already present, so the test and the
        // recording are one step.
        if (!names.insert(a.name).second) return Fail(error, "account \"" + a.name + "\" is listed twice");
        if (!ids.insert(a.id).second) return Fail(error, "account id " + std::to_string(a.id) + " is listed twice");
        parsed.accounts.push_back(a);
    }

    std::set<DWORD> roomIds;
    std::set<int> numbers;
    const QJsonValue rooms = root.value(QLatin1String("rooms"));
    if (!rooms.isUndefined() && !rooms.isArray()) return Fail(error, "\"rooms\" is not a list");
    for (const QJsonValue& v : rooms.toArray()) {
        if (!v.isObject()) return Fail(error, "a room is not an object");
        Room r;
        if (!ReadRoom(v.toObject(), r, error)) return false;
        if (!roomIds.insert(r.id).second) return Fail(error, "room id " + std::to_string(r.id) + " is listed twice");
        if (!numbers.insert(r.number).second)
            return Fail(error, "room number " + std::to_string(r.number) + " is listed twice");
        // Exact, case-sensitive match. If the text has no "accounts", a room that names a host
        // fails.
        for (const std::string& h : r.hosts)
            if (!names.count(h)) return Fail(error, "host \"" + h + "\" is no account");
        parsed.rooms.push_back(r);
    }
    *this = std::move(parsed);
    return true;
}

bool ConferencePeerConfig::Load(const std::string& path, std::string* error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return Fail(error, "cannot read " + path);
    // Checked before reading, so an oversized file is not pulled into memory; Parse checks again
    // on the bytes actually read.
    if (file.size() > kMaxConfigBytes) return Fail(error, "the file is too large");
    const QByteArray bytes = file.readAll();
    // The view does not own the bytes, so `bytes` has to live until Parse returns.
    return Parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error);
}

// Case-sensitive; null when no account has the name. The pointer leads into `accounts`, so do not
// keep it across a successful Parse or a change to that list.
const Account* ConferencePeerConfig::FindAccount(const std::string& name) const {
    for (const Account& a : accounts)
        if (a.name == name) return &a;
    return nullptr;
}

// Parse refuses duplicate ids, so the first match is the only one. The pointer is valid no longer
// than the one from FindAccount.
const Room* ConferencePeerConfig::FindRoomById(DWORD id) const {
    for (const Room& r : rooms)
        if (r.id == id) return &r;
    return nullptr;
}

// Ids and numbers are separate sets, each unique in itself: one room's number may equal another
// room's id, so the two lookups are not interchangeable.
const Room* ConferencePeerConfig::FindRoomByNumber(int number) const {
    for (const Room& r : rooms)
        if (r.number == number) return &r;
    return nullptr;
}

}  // namespace conferencepeer
