#include "restpeer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>

#include "httplistenthread.h"
#include "restpeer_account.h"
#include "restpeer_meetings.h"

namespace restpeer {
namespace {

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Two digits a byte, high half first, so 0x0A gives "0A". The upper case matters: CryptoAuth
// encodes this text itself, and lower-case digits would give another result.
std::string Hex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// 32 upper-case hex digits. The login compares them without regard to case.
std::string Md5Of(const std::string& text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), out, &size, EVP_md5(), nullptr);
    return Hex(out, size);
}

// The inner cast keeps bytes above 127 from reaching toupper as negative numbers, for which its
// behaviour is undefined.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Base64(const std::string& data) {
    // Four characters for each group of three bytes begun, and one more for the NUL that
    // EVP_EncodeBlock writes. Five bytes need 4 * 2 + 1 = 9.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    // The returned count leaves out the NUL, so the resize cuts it off: 9 becomes 8 in the
    // example.
    out.resize(static_cast<size_t>(n));
    return out;
}

// The text is twice as long as the number of bytes asked for: RandomToken(16) gives 32 characters.
std::string RandomToken(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    RAND_bytes(raw.data(), static_cast<int>(raw.size()));
    return Hex(raw.data(), raw.size());
}

// Holds null when OpenSSL cannot make the key; the callers test for that before they build a
// certificate.
KeyPtr MakeKey() { return KeyPtr(EVP_EC_gen("P-256"), EVP_PKEY_free); }

// The context names both issuer and subject because some values are computed from them: "hash" for
// the subject key identifier is taken from the public key of `cert`, which must therefore be set
// already.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext != nullptr) {
        // X509_add_ext stores a copy, so the extension made here is still ours to free.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

// With a null issuer the certificate names itself as issuer and is signed with its own key, which
// is how the root is made. The order counts: the public key comes before the extensions that hash
// it, and the signature comes last because it covers all the other fields.
X509Ptr MakeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool isCa) {
    X509Ptr cert(X509_new(), X509_free);
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof(serial));
    // With the top bit cleared (0xFF becomes 0x7F) the number stays below 2^63, and its DER form
    // needs no leading zero byte.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof(serial), nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starts an hour in the past, so that a client whose clock runs a little behind still accepts
    // it. The end is a week ahead, which a process left running longer would outlive.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (isCa) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        // Clients connect to the bare address, and host name checks match that against an IP
        // entry, not against the common name.
        AddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:rest.velmora.test");
    }
    // Anything changed in the certificate after this line would make the signature invalid.
    X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256());
    return cert;
}

// Creates the file or replaces what is there. False when it cannot be opened or the PEM text
// cannot be written.
bool WritePem(X509* cert, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    const bool ok = PEM_write_X509(f, cert) == 1;
    std::fclose(f);
    return ok;
}

// An unset and an empty TMPDIR both mean "/tmp". Returns an empty string on failure, which Start
// reports as an error.
std::string MakeTempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-restpeer-XXXXXX";
    // mkdtemp overwrites the six X in place, so it needs a writable buffer that ends in NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) != nullptr ? std::string(buffer.data()) : std::string();
}

// Anything but a JSON object counts as a failure, an array or an empty body included; the object
// returned is then empty, so its fields read as their defaults.
QJsonObject ParseObject(const std::string& body, bool* ok) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    *ok = error.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

std::string Json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The usual reply form. `code` is a string, "0" for success, and a default QJsonValue as `data`
// goes out as null. Refusals built here leave the HTTP status alone, so a client has to read
// `code` to notice them.
std::string Envelope(const char* code, const QJsonValue& data, const char* message = "ok") {
    QJsonObject reply;
    reply.insert("code", code);
    reply.insert("message", message);
    reply.insert("data", data);
    return Json(reply);
}

// What the server remembers of a login. keyCode is also the key in the sessions map, so the two
// must change together. `name` is what Local compares with the hosts of a room.
struct Session {
    int64_t userId = 0;
    std::string keyCode;
    std::string timeKey;
    std::string name;
};

// A seeded meeting as the list, the detail and get give it.
QJsonObject SeedItem(const SeedMeeting& seed) {
    // The rule alone decides: a seed with an empty one is a single meeting.
    const bool repeating = !seed.repeatRule.empty();
    QJsonObject m;
    m.insert("roomId", static_cast<qint64>(seed.roomId));
    m.insert("loginRoomNo", QString::fromStdString(seed.number));
    m.insert("roomName", QString::fromStdString(seed.name));
    m.insert("roomDesc", QString::fromStdString(seed.description));
    m.insert("status", QString::fromStdString(seed.status));
    m.insert("timeZoneCode", "085");
    m.insert("attendUrl", QString("https://rest.velmora.test/j/%1").arg(QString::fromStdString(seed.number)));
    // Sent as a string here, whereas Meetings writes the owner of a configured room as a number.
    m.insert("owner", QString::number(seed.ownerId));
    m.insert("ownerDisplayName", QString::fromStdString(seed.ownerName));
    m.insert("hopeStartTime", static_cast<qint64>(seed.hopeStartMs));
    m.insert("hopeEndTime", static_cast<qint64>(seed.hopeEndMs));
    m.insert("realStartTime", static_cast<qint64>(seed.realStartMs));
    m.insert("realEndTime", static_cast<qint64>(seed.realEndMs));
    m.insert("isRepeat", repeating ? "2" : "1");
    if (repeating) m.insert("repeatRule", QString::fromStdString(seed.repeatRule));
    return m;
}

}  // namespace

// Settings missing from "rest" keep the value they had, while the recurring meetings and devices
// are appended, so parsing twice into the same options lists them twice. A failed range check
// leaves the settings read before it changed.
bool RestPeerOptions::Parse(const std::string& json, std::string* error) {
    bool ok = false;
    const QJsonObject root = ParseObject(json, &ok);
    if (!ok) {
        if (error) *error = "configuration is not a JSON object";
        return false;
    }
    const QJsonObject rest = root.value("rest").toObject();
    if (rest.contains("apiPrefix")) apiPrefix = rest.value("apiPrefix").toString().toStdString();
    if (rest.contains("localPrefix")) localPrefix = rest.value("localPrefix").toString().toStdString();
    if (rest.contains("vendorSign")) vendorSign = rest.value("vendorSign").toString().toStdString();
    if (rest.contains("analyticsToken")) analyticsToken = rest.value("analyticsToken").toString().toStdString();
    seedHardware = rest.value("seedHardware").toBool(seedHardware);
    cryptoAuthPos1 = rest.value("cryptoAuthPos1").toInt(cryptoAuthPos1);
    cryptoAuthPos2 = rest.value("cryptoAuthPos2").toInt(cryptoAuthPos2);
    // The positions cut the 40 hex digits of a SHA-1 into three parts, so they must satisfy 0 <=
    // pos1 < pos2 <= 40. With 8 and 20 the parts are 8, 12 and 20 digits long.
    if (cryptoAuthPos1 < 0 || cryptoAuthPos1 >= cryptoAuthPos2 || cryptoAuthPos2 > 40) {
        if (error) *error = "rest.cryptoAuthPos1/2 out of range";
        return false;
    }
    for (const QJsonValue& v : rest.value("recurring").toArray()) {
        const QJsonObject o = v.toObject();
        RecurringMeeting m;
        m.roomId = static_cast<uint32_t>(o.value("roomId").toInt());
        m.repeatRule = o.value("repeatRule").toString().toStdString();
        recurring.push_back(m);
    }
    for (const QJsonValue& v : root.value("devices").toArray()) {
        const QJsonObject o = v.toObject();
        // Read as a double so that a too large id such as 3000000000 arrives whole and is dropped
        // by the range check. A missing id reads as 0 and is dropped too; a bad device is skipped
        // and does not fail the parse.
        const qint64 id = static_cast<qint64>(o.value("id").toDouble());
        // Ids stay 32-bit at the REST API.
        if (!o.value("owner").isString() || id <= 0 || id > INT32_MAX) continue;
        hardware.push_back({o.value("owner").toString().toStdString(), static_cast<int>(id),
                            o.value("name").toString().toStdString()});
    }
    return true;
}

// Mixes three digests or keys into one text: the SHA-1 of the key code, with the MD5 of the
// decimal user id put in at pos1 and the upper-case time key at pos2, all in Base64. With a time
// key of 8 digits that is 40 + 32 + 8 = 80 characters, or 108 after encoding. A client has to
// arrive at exactly this string.
std::string RestPeer::CryptoAuth(int64_t userId, const std::string& keyCode, const std::string& timeKey, int pos1,
                                 int pos2) {
    // Without a complete session there is nothing to digest, and the result is empty.
    if (userId == 0 || keyCode.empty() || timeKey.empty()) return std::string();
    auto digest = [](const std::string& data, const EVP_MD* md) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_Digest(data.data(), data.size(), out, &size, md, nullptr);
        return Hex(out, size);
    };
    const std::string a = digest(keyCode, EVP_sha1());
    const std::string m = digest(std::to_string(userId), EVP_md5());
    // With positions 8 and 20: digits 0 to 7, the MD5, digits 8 to 19, the time key, digits 20 to
    // 39. Positions past 40 would make substr throw; Parse checks those it reads, but values set
    // directly in the options come here unchecked.
    const std::string joined = a.substr(0, static_cast<size_t>(pos1)) + m +
                               a.substr(static_cast<size_t>(pos1), static_cast<size_t>(pos2 - pos1)) + Upper(timeKey) +
                               a.substr(static_cast<size_t>(pos2));
    return Base64(joined);
}

// The state behind RestPeer, kept on the heap so that the handlers can hold a reference to it.
// Declaration order matters: `config` and `options` come before `meetings`, which is initialised
// from them, and the servers come before their threads, which are therefore destroyed first.
struct RestPeer::Impl {
    conferencepeer::ConferencePeerConfig config;
    RestPeerOptions options;
    std::unique_ptr<httplib::Server> plain;
    std::unique_ptr<httplib::SSLServer> tls;
    HttpListenThread plainThread;
    HttpListenThread tlsThread;
    // Both ports are 0 until Start has bound them, and -1 when binding failed.
    int port = 0;
    int tlsPort = 0;
    std::string caFile;
    // The folder Start made for the CA when none was given; removed by Stop.
    std::string ownedDir;

    // Guards stopping, fault, requests, seeded and sessions. It is mutable because const readers
    // such as Requests and Meetings take it too.
    mutable std::mutex lock;
    // Signalled when the fault changes or Stop begins; handlers held up by Stall and SlowBody wait
    // on it.
    std::condition_variable wake;
    mutable std::condition_variable recorded;  // a request was recorded
    bool stopping = false;
    Fault fault = Fault::None;
    std::vector<RecordedRequest> requests;
    std::vector<SeedMeeting> seeded;
    std::map<std::string, Session> sessions;  // by key code
    RestPeerMeetings meetings{config, options};
    std::unique_ptr<AccountRoutes> account;  // the "/uc/" paths and "/users"

    Impl(conferencepeer::ConferencePeerConfig c, RestPeerOptions o) : config(std::move(c)), options(std::move(o)) {
        // Takes the members config and options, because the parameters `c` and `o` have already
        // been moved from.
        account = std::make_unique<AccountRoutes>(config, options.cryptoAuthPos1, options.cryptoAuthPos2,
                                                  options.analyticsToken, options.providerCheckUrl,
                                                  options.providerClientIds);
        if (options.seedHardware) account->SeedHardware(options.hardware);
        // Lets the meetings table look up a seeded meeting by its room id. The callback takes
        // `lock`, which is not recursive, so a method of `meetings` that reaches it must not be
        // called with the lock held; note that Meetings holds it across Overrides.
        meetings.SetOtherItems([this](uint32_t roomId, QJsonObject* item) {
            std::lock_guard<std::mutex> guard(lock);
            for (const SeedMeeting& seed : seeded) {
                if (seed.roomId != roomId) continue;
                *item = SeedItem(seed);
                return true;
            }
            return false;
        });
    }

    void Handle(const httplib::Request& req, httplib::Response& res);
    bool ApplyTransportFault(Fault f, httplib::Response& res);
    void Api(const std::string& path, const httplib::Request& req, httplib::Response& res);
    void Local(const std::string& path, const httplib::Request& req, httplib::Response& res);
    QJsonArray Meetings(int type) const;
    // Call with `lock` held, since it reads `fault`. Under CrLfKeyCode the key code is 16 hex
    // digits followed by a line break and a header-like line, which shows whether a client copies
    // it into a request header as it stands.
    std::string NewKeyCode() const {
        return fault == Fault::CrLfKeyCode ? RandomToken(8) + "\r\nX-Injected: 1" : RandomToken(16);
    }
};

RestPeer::RestPeer(conferencepeer::ConferencePeerConfig config, RestPeerOptions options)
    : m_impl(std::make_unique<Impl>(std::move(config), std::move(options))) {}

// Also runs after an explicit Stop, so Stop has to bear being called twice.
RestPeer::~RestPeer() { Stop(); }

int RestPeer::Port() const { return m_impl->port; }
int RestPeer::TlsPort() const { return m_impl->tlsPort; }
std::string RestPeer::CaFile() const { return m_impl->caFile; }

// Dates are relative to today, so the lists always hold upcoming and past meetings whenever the
// program runs. Ids count up from 6001 in row order; adding a row in the middle shifts the ids and
// numbers of those after it.
std::vector<SeedMeeting> DemoSeedMeetings(int64_t ownerId, const std::string& ownerName) {
    const QDate today = QDate::currentDate();
    // Clock times are meant in the local zone of this machine, so "today" and 17:00 agree with a
    // client running on it.
    auto ms = [](const QDate& day, int hour, int minute) {
        return QDateTime(day, QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch();
    };
    struct Row {
        int list;
        const char* name;
        const char* status;
        QDate day;
        int hour, minute;
        const char* rule;
    };
    // Covers today, tomorrow, next year, a held and a missed meeting of yesterday, and a repeating
    // one. The last row has list 1, yet Meetings shows it under type 3 because it has a rule.
    const Row rows[] = {
        {1, "Team stand-up", "0", today, 17, 0, ""},
        {1, "Design review", "0", today.addDays(1), 10, 30, ""},
        {1, "Late call", "0", today.addDays(1), 23, 45, ""},
        {1, "Annual planning", "0", today.addYears(1), 9, 0, ""},
        {2, "Retrospective", "2", today.addDays(-1), 15, 0, ""},
        {2, "Missed sync", "3", today.addDays(-1), 11, 0, ""},
        {1, "Weekly one-to-one", "0", today, 12, 0, "WEEKLY;INTERVAL=1;BYDAY=MO"},
    };
    std::vector<SeedMeeting> list;
    uint32_t id = 6001;
    for (const Row& row : rows) {
        SeedMeeting m;
        m.listType = row.list;
        m.roomId = id;
        // Id 6001 gets the number 866001.
        m.number = std::to_string(860000 + id);
        m.name = row.name;
        m.ownerId = ownerId;
        m.ownerName = ownerName;
        m.status = row.status;
        m.hopeStartMs = ms(row.day, row.hour, row.minute);
        m.hopeEndMs = m.hopeStartMs + 3600000;
        // Status "2" is the held meeting: planned for 15:00, it really ran from 15:02 to 15:42.
        // The others keep real times of zero, so Meetings sorts them by their planned start.
        if (std::string(row.status) == "2") {
            m.realStartMs = m.hopeStartMs + 120000;
            m.realEndMs = m.realStartMs + 2400000;
        }
        m.repeatRule = row.rule;
        list.push_back(m);
        ++id;
    }
    return list;
}

// True puts back the configured devices, even when seedHardware was off at construction; false
// hands over an empty list.
void RestPeer::ResetHardware(bool seeded) {
    m_impl->account->SeedHardware(seeded ? m_impl->options.hardware : std::vector<HardwareSeed>());
}

void RestPeer::SetImEventsPort(int port) { m_impl->options.imEventsPort = port; }

void RestPeer::SetRoomHistory(std::vector<RoomHistory> rooms) { m_impl->meetings.SetRoomHistory(std::move(rooms)); }

// Replaces the whole list. Seeds that a client cancelled, refused or removed come back only when
// they are given again.
void RestPeer::SetSeededMeetings(std::vector<SeedMeeting> meetings) {
    std::lock_guard<std::mutex> lock(m_impl->lock);
    m_impl->seeded = std::move(meetings);
}

void RestPeer::SetSeededInvitees(uint32_t roomId, int count) { m_impl->meetings.SetInvitees(roomId, count); }

// Holds for requests that arrive from now on, because Handle copies the fault on arrival. The
// notification releases requests held by Stall, which then answer 503.
void RestPeer::SetFault(Fault fault) {
    std::lock_guard<std::mutex> lock(m_impl->lock);
    m_impl->fault = fault;
    m_impl->wake.notify_all();
}

// Returns a copy, so a test can go through it while further requests arrive.
std::vector<RecordedRequest> RestPeer::Requests() const {
    std::lock_guard<std::mutex> lock(m_impl->lock);
    return m_impl->requests;
}

// `count` is the total since the last ClearRequests, not the number of new ones. A request is
// recorded before it is answered, so true does not mean that its reply has gone out. False after
// `ms` milliseconds.
bool RestPeer::WaitForRequests(size_t count, int ms) const {
    std::unique_lock<std::mutex> lock(m_impl->lock);
    return m_impl->recorded.wait_for(lock, std::chrono::milliseconds(ms),
                                     [&] { return m_impl->requests.size() >= count; });
}

void RestPeer::ClearRequests() {
    std::lock_guard<std::mutex> lock(m_impl->lock);
    m_impl->requests.clear();
}

void RestPeer::ResetPolls(int nextId) {
    if (m_impl->account) m_impl->account->ResetPolls(nextId);
}

void RestPeer::SetPhoneList(std::vector<PhoneCountry> countries) {
    if (m_impl->account) m_impl->account->SetPhoneList(std::move(countries));
}

// Makes the CA and the server certificate, writes the CA file, sets up both servers, binds both
// ports and only then starts the accept loops, so ports and CaFile are settled once it returns
// true. A failure part way leaves its traces to Stop.
bool RestPeer::Start(std::string* error, int port, int tlsPort) {
    Impl& d = *m_impl;
    std::string dir = d.options.certDir.empty() ? MakeTempDir() : d.options.certDir;
    if (dir.empty()) {
        if (error) *error = "no folder for the test CA";
        return false;
    }
    // Noted before the steps that can fail, so that Stop or the destructor also removes the folder
    // after a failed start.
    if (d.options.certDir.empty()) d.ownedDir = dir;
    KeyPtr caKey = MakeKey();
    KeyPtr serverKey = MakeKey();
    if (!caKey || !serverKey) {
        if (error) *error = "key generation failed";
        return false;
    }
    // Only the certificate of the CA is written out; its key is gone when Start returns, so
    // nothing further can be signed by this CA.
    X509Ptr ca = MakeCert(caKey.get(), "Velmora test CA", nullptr, nullptr, true);
    X509Ptr server = MakeCert(serverKey.get(), "rest.velmora.test", ca.get(), caKey.get(), false);
    d.caFile = dir + "/velmora-test-ca.pem";
    if (!WritePem(ca.get(), d.caFile)) {
        if (error) *error = "cannot write " + d.caFile;
        return false;
    }
    d.plain = std::make_unique<httplib::Server>();
    // OpenSSL's context takes its own references to certificate and key, so the local pointers may
    // go at the end of Start.
    d.tls = std::make_unique<httplib::SSLServer>(server.get(), serverKey.get());
    if (!d.tls->is_valid()) {
        if (error) *error = "TLS listener not valid";
        return false;
    }
    // Both listeners get the same catch-all handler, so a route behaves alike over HTTP and TLS;
    // Handle does the routing. The captured reference is to the Impl, which outlives the servers
    // it owns.
    for (httplib::Server* s : {d.plain.get(), static_cast<httplib::Server*>(d.tls.get())}) {
        auto handler = [&d](const httplib::Request& req, httplib::Response& res) { d.Handle(req, res); };
        s->Get(".*", handler);
        s->Post(".*", handler);
        // One MiB; the library refuses a larger body itself, so it is neither handled nor
        // recorded.
        s->set_payload_max_length(1024 * 1024);
        // A reply's head and body go out at once, not held for the client's
        // delayed acknowledgement of the head.
        s->set_tcp_nodelay(true);
        // The library drops a connection whose handshake or request takes
        // over 5 s; on a loaded machine, under the sanitizers, a client can
        // take that long, and the test then sees "SSL handshake failed".
        s->set_read_timeout(60, 0);
        s->set_write_timeout(60, 0);
        s->set_socket_options(ListenAlone);
    }
    // Qt's network access manager writes a POST body as a second segment and
    // holds it (Nagle) until the head is acknowledged; acknowledging the head
    // at once keeps a local exchange from costing the 40 ms of a delayed
    // acknowledgement.
    d.tls->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        if (req.ssl != nullptr) {
            const int fd = SSL_get_fd(req.ssl);
            const int on = 1;
            // Set anew for each request, since the kernel can leave quick acknowledgement again by
            // itself. This handler runs after the head is parsed and before the body is read,
            // which is the moment the client is waiting for.
            if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        }
        // Lets the request go on to the ordinary handlers; Handled would end it here.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Port 0 lets the system choose and yields the number taken. bind_to_port only says yes or no,
    // so its failure is turned into -1, the value bind_to_any_port also gives, and one test below
    // covers both.
    d.port =
        port == 0 ? d.plain->bind_to_any_port("127.0.0.1") : (d.plain->bind_to_port("127.0.0.1", port) ? port : -1);
    d.tlsPort = tlsPort == 0 ? d.tls->bind_to_any_port("127.0.0.1")
                             : (d.tls->bind_to_port("127.0.0.1", tlsPort) ? tlsPort : -1);
    if (d.port <= 0 || d.tlsPort <= 0) {
        if (error) *error = "cannot listen on 127.0.0.1";
        return false;
    }
    if (!d.plainThread.Start(d.plain.get()) || !d.tlsThread.Start(d.tls.get())) {
        if (error) *error = "the accept loop on 127.0.0.1 ended at once";
        return false;
    }
    return true;
}

// Wakes held-up handlers, ends both listener threads, then removes what Start made. `stopping`
// stays set afterwards.
void RestPeer::Stop() {
    Impl& d = *m_impl;
    {
        std::lock_guard<std::mutex> lock(d.lock);
        // Must come before the threads are stopped: the library waits for its running handlers,
        // and one in Stall would otherwise wait for a wake-up that never comes. Changing it under
        // the lock keeps a handler from missing the signal between its check and its wait.
        d.stopping = true;
        d.wake.notify_all();
    }
    d.plainThread.Stop();
    d.tlsThread.Stop();
    // Only the folder made here goes, with the one file written into it.
    if (!d.ownedDir.empty()) {
        // The file goes first, because rmdir removes only an empty folder.
        std::remove(d.caFile.c_str());
        ::rmdir(d.ownedDir.c_str());
        // Makes a second Stop skip the removal.
        d.ownedDir.clear();
    }
}

// True means the reply is settled and Handle must not go on. False is for Fault::None and for the
// faults that are played out later, in Api and NewKeyCode. `f` is the fault as it stood when the
// request arrived.
bool RestPeer::Impl::ApplyTransportFault(Fault f, httplib::Response& res) {
    switch (f) {
        case Fault::Stall: {
            std::unique_lock<std::mutex> guard(lock);
            // Waiting gives up the lock, so other requests and SetFault itself can go on. It ends
            // when another fault is set or the peer stops.
            wake.wait(guard, [this]() { return stopping || fault != Fault::Stall; });
            res.status = 503;
            return true;
        }
        case Fault::SlowBody: {
            // Shared with the callback, because the library asks for the body only after this
            // function has returned.
            auto text = std::make_shared<std::string>(Envelope("0", QJsonObject()));
            res.set_content_provider(
                text->size(), "application/json", [this, text](size_t offset, size_t, httplib::DataSink& sink) {
                    {
                        std::unique_lock<std::mutex> guard(lock);
                        // wait_for returns the value of the condition, so it is true only when the
                        // peer is stopping, and the transfer is then broken off. Otherwise one
                        // byte goes out every 400 ms: the 37 bytes of this reply take about 15 s.
                        if (wake.wait_for(guard, std::chrono::milliseconds(400), [this]() { return stopping; }))
                            return false;
                    }
                    sink.write(text->data() + offset, 1);
                    return true;
                });
            return true;
        }
        case Fault::Status401:
            res.status = 401;
            res.set_content("{\"code\":\"401\"}", "application/json");
            return true;
        case Fault::Status404:
            res.status = 404;
            res.set_content("{\"code\":\"404\"}", "application/json");
            return true;
        case Fault::Status500:
            res.status = 500;
            res.set_content("{\"code\":\"500\"}", "application/json");
            return true;
        case Fault::CutMidBody: {
            auto text = std::make_shared<std::string>(Envelope("0", QJsonObject()));
            res.set_content_provider(text->size(), "application/json",
                                     [text](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The head announced the full length, but the first call
                                         // sends only half, 18 of 37 bytes. Refusing the second
                                         // call makes the library drop the connection with the
                                         // body incomplete.
                                         if (offset > 0) return false;
                                         sink.write(text->data(), text->size() / 2);
                                         return true;
                                     });
            return true;
        }
        case Fault::NonJson:
            res.set_content("<html>service unavailable</html>", "text/html");
            return true;
        case Fault::NumericCode:
            // Here the code is the number 0, where Envelope writes the string "0".
            res.set_content("{\"code\":0,\"message\":\"ok\",\"data\":{}}", "application/json");
            return true;
        // Well-formed JSON of some 200 kB with 100000 arrays inside one another, so it tries a
        // parser's depth limit, not its syntax checks.
        case Fault::DeepNesting: {
            const size_t depth = 100000;
            std::string text = "{\"code\":\"0\",\"data\":";
            text.append(depth, '[');
            text.append(depth, ']');
            text += "}";
            res.set_content(text, "application/json");
            return true;
        }
        // A valid empty object of 64 MiB: a brace, blanks and a closing brace. It is produced
        // piece by piece from one block of 65536 blanks, so the server never holds the whole body.
        case Fault::HugeBody: {
            const size_t size = 64u * 1024u * 1024u;
            res.set_content_provider(size, "application/json",
                                     [size](size_t offset, size_t length, httplib::DataSink& sink) {
                                         static const std::string blanks(65536, ' ');
                                         // At most what is asked for, one block, or what is left.
                                         // The first call sends just the opening brace; the
                                         // library then asks again from offset 1.
                                         size_t n = std::min({length, blanks.size(), size - offset});
                                         if (offset == 0) {
                                             sink.write("{", 1);
                                             return true;
                                         }
                                         // The last piece gives up one blank for the closing
                                         // brace, so the total is exactly the announced size. With
                                         // full blocks before it, the last one starts at 67043329
                                         // and is 65534 blanks and the brace.
                                         if (offset + n == size) {
                                             sink.write(blanks.data(), n - 1);
                                             sink.write("}", 1);
                                             return true;
                                         }
                                         sink.write(blanks.data(), n);
                                         return true;
                                     });
            return true;
        }
        default:
            return false;
    }
}

// The entry for both listeners, run on the library's threads and possibly for several requests at
// once. The request is recorded first, so tests also see those that are then refused, stalled or
// unknown.
void RestPeer::Impl::Handle(const httplib::Request& req, httplib::Response& res) {
    Fault current;
    {
        std::lock_guard<std::mutex> guard(lock);
        RecordedRequest record;
        record.method = req.method;
        record.path = req.path;
        record.params.insert(req.params.begin(), req.params.end());
        for (const auto& h : req.headers) {
            std::string name = h.first;
            // Header names may come in any case; stored in lower case, a test finds them under one
            // spelling.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            record.headers.emplace(name, h.second);
        }
        record.body = req.body;
        requests.push_back(std::move(record));
        // Copied under the same lock as the recording. A later SetFault does not change how this
        // request is treated by ApplyTransportFault.
        current = fault;
    }
    // Sent after the lock is released, so a waiting test does not wake only to block on it.
    recorded.notify_all();
    if (ApplyTransportFault(current, res)) return;
    // Comes before the content type check, so the requests it takes need not be JSON.
    if (RestPeerMeetings::HandleRaw(req, res)) return;
    // An exact comparison that also holds for GET: a missing header or "application/json;
    // charset=utf-8" gets 415.
    if (req.get_header_value("Content-Type") != "application/json") {
        res.status = 415;
        return;
    }
    const std::string& path = req.path;
    if (account->HandleOutside(path, req, res)) return;
    // The added slash keeps a prefix "/api" from matching "/apix/y". The slash stays in the path
    // passed on: "/api/cli/user/login" becomes "/cli/user/login".
    if (path.rfind(options.apiPrefix + "/", 0) == 0)
        Api(path.substr(options.apiPrefix.size()), req, res);
    else if (path.rfind(options.localPrefix + "/", 0) == 0)
        Local(path.substr(options.localPrefix.size()), req, res);
    else
        res.status = 404;
}

// Gathers one list from three sources: seeded meetings, configured rooms and the meetings table.
// Type 2 is the held meetings, type 3 the repeating ones, type 1 the upcoming and running ones.
// Takes the lock itself, so call it without.
QJsonArray RestPeer::Impl::Meetings(int type) const {
    QJsonArray list;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (const SeedMeeting& seed : seeded) {
            const bool repeating = !seed.repeatRule.empty();
            // A seed with a rule belongs to type 3 whatever its listType says; the others go by
            // listType.
            if (repeating ? type != 3 : seed.listType != type) continue;
            // An edited seeded meeting is listed from the meetings table.
            if (meetings.Overrides(seed.roomId)) continue;
            list.append(SeedItem(seed));
        }
    }
    qint64 start = 1700000000000LL;
    for (const auto& room : config.rooms) {
        // Counted up before any room is skipped, so the time of a room depends on its place in the
        // configuration and not on the type asked for. The first room starts at 1700003600000.
        start += 3600000;
        const RecurringMeeting* rule = nullptr;
        // Without a break, the last rule given for a room wins.
        for (const auto& r : options.recurring)
            if (r.roomId == room.id) rule = &r;
        // Rooms with a rule appear only under type 3, those without one not there. None is ever
        // listed as held, and an edited room is left to the meetings table.
        if ((type == 3) != (rule != nullptr) || type == 2 || meetings.Overrides(room.id)) continue;
        QJsonObject m;
        m.insert("roomId", static_cast<qint64>(room.id));
        m.insert("loginRoomNo", QString::number(room.number));
        m.insert("roomName", QString::fromStdString(room.name));
        m.insert("roomDesc", QString::fromStdString(room.description));
        m.insert("status", "1");
        m.insert("timeZoneCode", "085");
        m.insert("attendUrl", QString("https://rest.velmora.test/j/%1").arg(room.number));
        if (!room.hosts.empty()) {
            // The first host is the owner. With no hosts, or a host that has no account, both
            // owner fields are left out.
            if (const auto* owner = config.FindAccount(room.hosts.front())) {
                m.insert("owner", static_cast<qint64>(owner->id));
                m.insert("ownerDisplayName", QString::fromStdString(owner->displayName));
            }
        }
        m.insert("hopeStartTime", start);
        m.insert("hopeEndTime", start + 3600000);
        m.insert("realStartTime", start);  // the configured rooms are open, so running since then
        m.insert("isRepeat", rule != nullptr ? "2" : "1");
        if (rule != nullptr) m.insert("repeatRule", QString::fromStdString(rule->repeatRule));
        list.append(m);
    }
    meetings.AppendMeetings(type, list);
    // As a service lists them: upcoming meetings soonest first, held ones
    // latest first (a missed one by its planned start); the client groups
    // them by day in the order given.
    std::vector<QJsonObject> items;
    for (const QJsonValue& item : list) items.push_back(item.toObject());
    const auto when = [type](const QJsonObject& m) {
        // Read through a variant because these times in milliseconds do not fit the int that toInt
        // returns.
        const qint64 real = m.value("realStartTime").toVariant().toLongLong();
        return type == 2 && real != 0 ? real : m.value("hopeStartTime").toVariant().toLongLong();
    };
    // Stable, so meetings with the same time keep the order of the sources above.
    std::stable_sort(items.begin(), items.end(), [&](const QJsonObject& a, const QJsonObject& b) {
        return type == 2 ? when(a) > when(b) : when(a) < when(b);
    });
    QJsonArray sorted;
    for (const QJsonObject& item : items) sorted.append(item);
    return sorted;
}

// Handles a path already freed of its prefix, in a fixed order: account routes, login, session
// check, then the meeting calls. Whatever stands below the session check can rely on a known user.
void RestPeer::Impl::Api(const std::string& path, const httplib::Request& req, httplib::Response& res) {
    const auto forcedS06 = [this]() {
        std::lock_guard<std::mutex> guard(lock);
        const bool forced = fault == Fault::S06Once || fault == Fault::S06Forever;
        // Tested and cleared under one lock, so of two requests at the same time only one gets the
        // single S06.
        if (fault == Fault::S06Once) fault = Fault::None;
        return forced;
    };
    if (account->HandleApi(path, req, res, forcedS06)) return;
    bool ok = false;
    // Parsed before the path is looked at, so a call without a JSON object in its body gets code
    // "400" even on an unknown path.
    const QJsonObject body = ParseObject(req.body, &ok);
    if (!ok) {
        res.set_content(Envelope("400", QJsonValue(), "bad body"), "application/json");
        return;
    }
    if (path == "/cli/user/login") {
        if (body.value("venderSign").toString().toStdString() != options.vendorSign) {
            res.set_content(Envelope("10002", QJsonValue(), "unknown client"), "application/json");
            return;
        }
        // The client signs in by name or e-mail with the upper-case MD5 of
        // the password; older tools send the clear password.
        const std::string loginName = body.value("loginName").toString().toStdString();
        const auto* account = config.FindAccount(loginName);
        // Tried only when no account has that name; the null test makes the first matching e-mail
        // win.
        for (const auto& a : config.accounts)
            if (account == nullptr && a.email == loginName) account = &a;
        const QString sent = body.value("password").toString();
        bool passwordOk = account != nullptr &&
                          (account->password == sent.toStdString() ||
                           QString::fromStdString(Md5Of(account->password)).compare(sent, Qt::CaseInsensitive) == 0);
        // An account made by the external-account hand-over signs in by its
        // e-mail with the digest the hand-over gave out.
        int64_t externalId = 0;
        std::string externalDigest;
        // Considered only when no configured account matched, which therefore takes precedence. An
        // empty password is never compared.
        const bool external = account == nullptr && !sent.isEmpty() &&
                              this->account->ExternalAccountOf(loginName, &externalId, &externalDigest) &&
                              QString::fromStdString(externalDigest).compare(sent, Qt::CaseInsensitive) == 0;
        passwordOk = passwordOk || external;
        if (!passwordOk) {
            // The service's "account or password wrong", which the client words for the user.
            res.set_content(Envelope("63", QJsonValue(), "wrong name or password"), "application/json");
            return;
        }
        Session s;
        s.userId = external ? externalId : static_cast<int64_t>(account->id);
        s.name = external ? loginName : account->name;
        // Taken before NewKeyCode, which reads the fault, and held while the session is stored.
        std::lock_guard<std::mutex> guard(lock);
        s.keyCode = NewKeyCode();
        s.timeKey = RandomToken(4);
        // Each login adds a session; earlier ones of the same user stay usable.
        sessions[s.keyCode] = s;
        QJsonObject data;
        data.insert("userId", static_cast<qint64>(s.userId));
        data.insert("keyCode", QString::fromStdString(s.keyCode));
        data.insert("displayName", QString::fromStdString(external ? loginName : account->displayName));
        data.insert("serviceAppId", 7);
        data.insert("serviceAddrs", "127.0.0.1");
        data.insert("time_key", QString::fromStdString(s.timeKey));
        res.set_content(Envelope("0", data), "application/json");
        return;
    }
    // Decided before the session is looked up, so such a path gives 404 and not 401.
    if (path.rfind("/cli/", 0) != 0) {
        res.status = 404;
        return;
    }
    // The header carries the bare key code, with no scheme word before it.
    const std::string keyCode = req.get_header_value("Authorization");
    Session session;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = sessions.find(keyCode);
        if (it == sessions.end()) {
            res.status = 401;
            return;
        }
        const std::string expected = RestPeer::CryptoAuth(it->second.userId, it->second.keyCode, it->second.timeKey,
                                                          options.cryptoAuthPos1, options.cryptoAuthPos2);
        // Under these faults even a correct digest is answered with S06. CrLfKeyCode belongs here
        // so that the renewed key code carries the line break.
        const bool forced = fault == Fault::S06Once || fault == Fault::S06Forever || fault == Fault::CrLfKeyCode;
        if (forced || req.get_header_value("PrivateAuth") != expected) {
            if (fault == Fault::S06Once) fault = Fault::None;
            // Copied first, because erase makes `it` invalid. The session moves to a new key code
            // with its user and name; the old code is unknown from then on, so using it again
            // gives 401, not another S06.
            Session renewed = it->second;
            sessions.erase(it);
            renewed.keyCode = NewKeyCode();
            renewed.timeKey = RandomToken(4);
            sessions[renewed.keyCode] = renewed;
            // Not an Envelope: the new keys stand beside `code`, not inside `data`. The call
            // itself was not carried out, so the client has to sign it anew and repeat it.
            QJsonObject reply;
            reply.insert("code", "S06");
            reply.insert("message", "key expired");
            reply.insert("key_code", QString::fromStdString(renewed.keyCode));
            reply.insert("time_key", QString::fromStdString(renewed.timeKey));
            res.set_content(Json(reply), "application/json");
            return;
        }
        // A copy, so the lock can be released before the handlers below, several of which take it
        // themselves.
        session = it->second;
    }
    // The meetings table comes first; only paths it declines reach the code below.
    if (std::string reply; meetings.Handle(path, body, session.userId, &reply)) {
        res.set_content(reply, "application/json");
        return;
    }
    if (path == "/cli/meeting/list" || path == "/cli/meeting/records") {
        const int pageNo = std::max(1, body.value("pageNo").toInt(1));
        // Kept within 1 to 100, 30 when missing. It can never be 0, which the division for the
        // page count needs.
        const int pageSize = std::max(1, std::min(100, body.value("pageSize").toInt(30)));
        QJsonArray all;
        if (path == "/cli/meeting/list") {
            all = Meetings(body.value("type").toInt(1));
        } else {
            // A room's records are its held meetings, nobody else's.
            const QString number = body.value("loginRoomNo").toString();
            for (const QJsonValue& m : Meetings(2))
                if (m.toObject().value("loginRoomNo").toString() == number) all.append(m);
        }
        QJsonArray page;
        // Of 65 entries with 30 to a page, page 3 holds indexes 60 to 64, and page 4 is empty but
        // still a success.
        for (int i = (pageNo - 1) * pageSize; i < all.size() && i < pageNo * pageSize; ++i) page.append(all[i]);
        const int total = all.size();
        // Rounds up: (65 + 29) / 30 gives 3. An empty list has 0 pages.
        const int pages = (total + pageSize - 1) / pageSize;
        QJsonObject data;
        bool pageNoOne = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            pageNoOne = fault == Fault::PageNoOne;
        }
        // Under PageNoOne only this number is wrong; the entries and the prevPage and nextPage
        // flags still belong to the page asked for.
        data.insert("pageNo", pageNoOne ? 1 : pageNo);
        data.insert("pageSize", pageSize);
        data.insert("dataTotal", total);
        data.insert("pageTotal", pages);
        data.insert("prevPage", pageNo > 1);
        data.insert("nextPage", pageNo < pages);
        data.insert("pageData", page);
        res.set_content(Envelope("0", data), "application/json");
        return;
    }
    static const char* const kStates[] = {"/cli/meeting/start",  "/cli/meeting/join",   "/cli/meeting/stop",
                                          "/cli/meeting/remove", "/cli/meeting/refuse", "/cli/meeting/cancel"};
    for (const char* state : kStates) {
        if (path != state) continue;
        // Through a variant the id may come as a number or as a string of digits.
        const qint64 roomId = body.value("roomId").toVariant().toLongLong();
        // Meetings known to the table are changed there; only for the others does the search go on
        // to seeds and configured rooms.
        if (std::string reply; meetings.ChangeState(path, static_cast<uint32_t>(roomId), session.userId, &reply)) {
            res.set_content(reply, "application/json");
            return;
        }
        bool seededRoom = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (auto it = seeded.begin(); it != seeded.end(); ++it) {
                if (it->roomId != static_cast<uint32_t>(roomId)) continue;
                seededRoom = true;
                // These three take the seed out of the lists; start, join and stop are
                // acknowledged without any change to it. The loop must end after the erase, since
                // the iterator is no longer valid.
                if (path == "/cli/meeting/cancel" || path == "/cli/meeting/refuse" || path == "/cli/meeting/remove") {
                    seeded.erase(it);
                }
                break;
            }
        }
        // A configured room is acknowledged but not altered, so it stays listed even after a
        // cancel.
        if (!seededRoom && config.FindRoomById(static_cast<DWORD>(roomId)) == nullptr) {
            res.set_content(Envelope("20001", QJsonValue(), "no such meeting"), "application/json");
            return;
        }
        res.set_content(Envelope("0", QJsonValue()), "application/json");
        return;
    }
    if (path == "/cli/meeting/invite") {
        // A batch naming an address of the reserved "fail.invalid" domain is
        // refused ("the operation failed"), so that tests can fail chosen
        // batches. As a mail service does, a batch with a text that is no
        // address ("abc", "a@b") is refused as a whole, with the service's
        // code for "enter a valid e-mail address".
        static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        for (const QJsonValue& user : body.value("users").toArray()) {
            if (user.toString().endsWith("@fail.invalid")) {
                res.set_content(Envelope("21", QJsonValue(), "invitation refused"), "application/json");
                return;
            }
            if (!address.match(user.toString()).hasMatch()) {
                res.set_content(Envelope("46", QJsonValue(), "not an e-mail address"), "application/json");
                return;
            }
        }
        // Reached only when every address has passed. The reply's data is the number of users, 0
        // for an empty list.
        meetings.NoteInvitation(body);
        res.set_content(Envelope("0", body.value("users").toArray().size()), "application/json");
        return;
    }
    res.status = 404;
}

// Finds the session by a "key_code" header, not by Authorization, and asks for no digest, so the
// S06 renewal does not happen here. The session is checked before the body, so an unknown key
// gives 401 whatever was sent.
void RestPeer::Impl::Local(const std::string& path, const httplib::Request& req, httplib::Response& res) {
    if (path != "/room/create") {
        res.status = 404;
        return;
    }
    Session session;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = sessions.find(req.get_header_value("key_code"));
        if (it == sessions.end()) {
            res.status = 401;
            return;
        }
        session = it->second;
    }
    bool ok = false;
    const QJsonObject body = ParseObject(req.body, &ok);
    if (!ok || !body.value("room_name").isString() || !body.value("timezone_code").isString()) {
        res.set_content(Envelope("400", QJsonValue(), "bad body"), "application/json");
        return;
    }
    // The new meeting is one of the configured rooms, so that the local
    // conference server lets it be entered: the user's own, else the first.
    const conferencepeer::Room* chosen = nullptr;
    // Goes through all rooms but keeps the first one the user hosts. The pointer leads into
    // config.rooms and is valid only while that list is left alone.
    for (const auto& room : config.rooms) {
        for (const auto& host : room.hosts)
            if (host == session.name && chosen == nullptr) chosen = &room;
    }
    if (chosen == nullptr && !config.rooms.empty()) chosen = &config.rooms.front();
    // Only possible when no rooms are configured at all.
    if (chosen == nullptr) {
        res.set_content(Envelope("30001", QJsonValue(), "no room free"), "application/json");
        return;
    }
    // Nothing is stored: the same user asking twice gets the same room both times, and the name
    // sent is not used.
    QJsonObject data;
    data.insert("room_id", static_cast<qint64>(chosen->id));
    data.insert("login_room_no", chosen->number);
    data.insert("attend_url", QString("https://rest.velmora.test/j/%1").arg(chosen->number));
    res.set_content(Envelope("0", data), "application/json");
}

// Writes a self-signed CA that has signed neither listener's certificate, so a client that trusts
// this file alone must refuse the TLS connection. Its key is dropped on return.
bool WriteUnrelatedCa(const std::string& path, std::string* error) {
    KeyPtr key = MakeKey();
    if (!key) {
        if (error) *error = "key generation failed";
        return false;
    }
    X509Ptr ca = MakeCert(key.get(), "Unrelated test CA", nullptr, nullptr, true);
    if (!WritePem(ca.get(), path)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace restpeer
