/*
 * Answers the account side of the local REST server: sign-in, key renewal, profile, company, plan
 * and call-in data, each account's devices and the polls of a meeting. A request enters through
 * HandleOutside for "/users", or through HandleApi, which serves the two sign-in paths directly
 * and puts every other "/uc/" path through Authorise before passing it on with a copy of its
 * session. Sign-in creates the session that later requests name by key code, so it has to come
 * first. Sessions, external accounts, devices, polls and the phone list are shared between
 * requests and guarded by m_lock, a plain mutex that must not be taken twice on one thread.
 * Service errors travel as a "code" in the JSON body, while an unknown key, an unknown path and
 * refusals on "/users" use the HTTP status.
 */
#include "restpeer_account.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>

#include "restpeer.h"

namespace restpeer {
namespace {

// The one company there is: company/detail refuses any other id. UserLogin sends it as the text
// "31", Settings as a JSON number.
constexpr int kDemoCompanyId = 31;

// Writes two digits per byte, high half first: the byte 0x3F becomes "3F", or "3f" with upper
// false.
std::string Hex(const unsigned char* bytes, size_t size, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The result has two characters per random byte, so Token(16) gives 32 upper-case hex digits and
// Token(4) gives 8.
std::string Token(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    RAND_bytes(raw.data(), static_cast<int>(raw.size()));
    return Hex(raw.data(), raw.size(), true);
}

// Gives lower-case hex. ThirdSync hands it out as it is; UserLogin has to compare without regard
// to case because clients send upper case.
std::string Md5Hex(const std::string& text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), out, &size, EVP_md5(), nullptr);
    return Hex(out, size, false);
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Builds the envelope shared by these replies. "code" is a JSON string even for success ("0"), and
// a default QJsonValue() passed as data appears as null.
std::string Reply(const char* code, const QJsonValue& data, const char* message = "ok") {
    QJsonObject reply;
    reply.insert("code", code);
    reply.insert("message", message);
    reply.insert("data", data);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
}

// Leaves res.status alone, so a refusal sent this way is told by the "code" in the body and not by
// an HTTP error.
void Send(httplib::Response& res, const char* code, const QJsonValue& data, const char* message = "ok") {
    res.set_content(Reply(code, data, message), "application/json");
}

// ok says only that the text is valid JSON. Callers must still test for an object or an array;
// object() on anything else yields an empty object, so reading fields before that test does no
// harm.
QJsonDocument ParseBody(const std::string& body, bool* ok) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    *ok = error.error == QJsonParseError::NoError;
    return doc;
}

// A whole decimal query value; false when missing or not one.
bool QueryInt64(const httplib::Request& req, const char* key, int64_t* out) {
    // On every false return *out keeps its old value. Voting relies on this: it presets defaults
    // and ignores the result for optional parameters.
    if (!req.has_param(key)) return false;
    const std::string text = req.get_param_value(key);
    // At most 18 characters, sign included, always fit in 64 bits (the largest value has 19
    // digits), so std::stoll below cannot throw for range.
    if (text.empty() || text.size() > 18) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and would make std::stoll throw.
    if (i == text.size()) return false;
    for (size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return false;
    *out = std::stoll(text);
    return true;
}

// Cuts at the first blank: "Ana Maria Silva" gives "Ana" and "Maria Silva". Without a blank, find
// returns npos, so the whole name becomes the first name and the last name is empty.
void Split(const std::string& displayName, std::string* first, std::string* last) {
    const size_t blank = displayName.find(' ');
    *first = displayName.substr(0, blank);
    *last = blank == std::string::npos ? std::string() : displayName.substr(blank + 1);
}

}  // namespace

// The two positions go to RestPeer::CryptoAuth in Authorise and must match those the client uses,
// or each of its requests is answered with S06. An empty analyticsToken closes "/users" to
// everyone, whereas an empty providerCheckUrl turns the check in ThirdSync off.
AccountRoutes::AccountRoutes(const conferencepeer::ConferencePeerConfig& config, int cryptoAuthPos1, int cryptoAuthPos2,
                             std::string analyticsToken, std::string providerCheckUrl,
                             std::map<int, std::string> providerClientIds)
    : m_config(config),
      m_pos1(cryptoAuthPos1),
      m_pos2(cryptoAuthPos2),
      m_analyticsToken(std::move(analyticsToken)),
      m_providerCheckUrl(std::move(providerCheckUrl)),
      m_providerClientIds(std::move(providerClientIds)) {}

// Asks the provider about the token and accepts it only if the answer names both this e-mail and
// the client id set for the account type. With the default ids, type 2 needs "aud" to be
// "velmora-demo-google"; a token issued to another client fails even when the e-mail fits. It
// waits on the network, so call it without m_lock held, as ThirdSync does.
bool AccountRoutes::ProviderVouches(const std::string& token, const std::string& email, int type) const {
    const auto id = m_providerClientIds.find(type);
    // A type with no client id is refused before any request goes out. That includes 0, which
    // toInt() in ThirdSync yields for a type that is not a number.
    if (token.empty() || id == m_providerClientIds.end()) return false;
    httplib::Client client(m_providerCheckUrl);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    const auto reply = client.Get("/tokeninfo", httplib::Params{{"access_token", token}}, httplib::Headers());
    // No answer within the timeouts counts as a refusal, the same as any status but 200.
    if (!reply || reply->status != 200) return false;
    bool ok = false;
    const QJsonObject info = ParseBody(reply->body, &ok).object();
    return ok && info.value("email").toString().toStdString() == email &&
           info.value("aud").toString().toStdString() == id->second;
}

// Matches the exact spelling, case included. The test for an empty e-mail keeps it from matching
// an account configured without one. The pointer leads into m_config.accounts and is not the
// caller's to free.
const conferencepeer::Account* AccountRoutes::AccountByEmail(const std::string& email) const {
    for (const auto& account : m_config.accounts)
        if (!email.empty() && account.email == email) return &account;
    return nullptr;
}

// Looks up an account that ThirdSync made earlier; configured accounts are not found here. It
// takes m_lock itself, so the caller must not hold it, and on false both outputs stay as they
// were.
bool AccountRoutes::ExternalAccountOf(const std::string& email, int64_t* userId, std::string* md5Password) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_external.find(email);
    if (email.empty() || it == m_external.end()) return false;
    *userId = it->second.userId;
    *md5Password = it->second.md5Password;
    return true;
}

// The caller must hold m_lock, as this writes to m_sessions. The key code is both the returned
// value and the map key that Authorise looks up. Older sessions of the same user stay in place, so
// one account can be signed in several times at once.
std::string AccountRoutes::NewSession(int64_t userId, const std::string& email, std::string* timeKey) {
    Session s;
    s.userId = userId;
    s.email = email;
    s.keyCode = Token(16);
    s.timeKey = Token(4);
    *timeKey = s.timeKey;
    m_sessions[s.keyCode] = s;
    return s.keyCode;
}

// Returns whether the path was its own, not whether the request succeeded: a refusal also returns
// true, because the response is then complete. The checks run in the order TLS (403), token (401),
// body and Accept header (400), and the first to fail decides the answer.
bool AccountRoutes::HandleOutside(const std::string& path, const httplib::Request& req, httplib::Response& res) {
    if (path != "/users") return false;
    // The analytics service is reached over TLS only.
    if (req.ssl == nullptr) {
        res.status = 403;
        return true;
    }
    if (m_analyticsToken.empty() || req.get_header_value("Authorization") != "Bearer " + m_analyticsToken) {
        res.status = 401;
        res.set_content("{\"type\":\"error.list\",\"errors\":[{\"code\":\"token_unauthorized\"}]}", "application/json");
        return true;
    }
    bool ok = false;
    const QJsonDocument doc = ParseBody(req.body, &ok);
    if (!ok || !doc.isObject() || !doc.object().value("user_id").isString() ||
        req.get_header_value("Accept") != "application/json") {
        res.status = 400;
        res.set_content("{\"type\":\"error.list\",\"errors\":[{\"code\":\"parameter_invalid\"}]}", "application/json");
        return true;
    }
    QJsonObject user;
    user.insert("type", "user");
    user.insert("user_id", doc.object().value("user_id"));
    res.set_content(QJsonDocument(user).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    return true;
}

// False means the path lies outside "/uc/" and the caller may try elsewhere; true means res is
// filled in, even if only with an error status.
bool AccountRoutes::HandleApi(const std::string& path, const httplib::Request& req, httplib::Response& res,
                              const std::function<bool()>& forcedS06) {
    if (path.rfind("/uc/", 0) != 0) return false;
    // The two sign-in paths come before Authorise because a client has no key code yet when it
    // calls them. They also leave forcedS06 uncalled, so a fault meant for one authorised request
    // is not used up by a sign-in.
    if (path == "/uc/user/login") {
        UserLogin(req, res);
        return true;
    }
    if (path == "/uc/user/thirdsync") {
        ThirdSync(req, res);
        return true;
    }
    Session session;
    // An empty forcedS06 counts as no fault. On false, Authorise has already written the answer,
    // so nothing may be added to it.
    if (!Authorise(req, res, forcedS06 ? forcedS06() : false, &session)) return true;
    // This narrower prefix must be tested before "/uc/setting/", which would otherwise send the
    // device paths to Settings and end in 404.
    if (path.rfind("/uc/setting/hardware/", 0) == 0)
        Hardware(path, req, session, res);
    else if (path.rfind("/uc/setting/", 0) == 0 || path == "/uc/plan/list")
        Settings(path, req, session, res);
    else if (path.rfind("/uc/voting/", 0) == 0)
        Voting(path, req, session, res);
    else
        res.status = 404;
    return true;
}

// On true, *session is a copy that stays usable after the lock is released, even if another
// request renews the session meanwhile. On false, res holds the full answer: 401 for an unknown
// key code, or S06 with new keys when the code is known but PrivateAuth is wrong or the fault is
// forced.
bool AccountRoutes::Authorise(const httplib::Request& req, httplib::Response& res, bool forced, Session* session) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The header holds the bare key code, with no "Bearer" in front as on "/users".
    auto it = m_sessions.find(req.get_header_value("Authorization"));
    if (it == m_sessions.end()) {
        res.status = 401;
        return false;
    }
    // Recomputed from the stored keys on each request, so the client must work out PrivateAuth
    // afresh whenever it receives a new key pair.
    const std::string expected =
        RestPeer::CryptoAuth(it->second.userId, it->second.keyCode, it->second.timeKey, m_pos1, m_pos2);
    if (forced || req.get_header_value("PrivateAuth") != expected) {
        // Copied before the erase, which invalidates the iterator. The new session keeps the user
        // and e-mail but gets both keys new; the old key code is gone, so using it again gives 401
        // and not another S06.
        Session renewed = it->second;
        m_sessions.erase(it);
        std::string timeKey;
        const std::string keyCode = NewSession(renewed.userId, renewed.email, &timeKey);
        QJsonObject reply;
        reply.insert("code", "S06");
        reply.insert("message", "key expired");
        // The fresh keys sit at the top level of the reply, beside "code", whereas UserLogin puts
        // them inside "data". That is why Send is not used here.
        reply.insert("key_code", QString::fromStdString(keyCode));
        reply.insert("time_key", QString::fromStdString(timeKey));
        res.set_content(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(), "application/json");
        return false;
    }
    *session = it->second;
    return true;
}

// Finds the account, checks the password and opens a session. An unknown name and a wrong password
// get the same code, 10001.
void AccountRoutes::UserLogin(const httplib::Request& req, httplib::Response& res) {
    bool ok = false;
    const QJsonDocument doc = ParseBody(req.body, &ok);
    if (!ok || !doc.isObject()) {
        Send(res, "400", QJsonValue(), "bad body");
        return;
    }
    const QJsonObject body = doc.object();
    // The client sends the name its user signed in with, as to its sign-in
    // route: a demo account's name or its e-mail.
    const std::string loginName = body.value("email").toString().toStdString();
    // The account name is tried first and the e-mail second, so if a text is one account's name
    // and another's e-mail, the name wins.
    const auto* account = m_config.FindAccount(loginName);
    if (account == nullptr) account = AccountByEmail(loginName);
    // The client sends the upper-case MD5 of the password, as to its sign-in
    // route; older tools send the clear password.
    const QString sent = body.value("password").toString();
    const bool passwordOk = account != nullptr &&
                            (account->password == sent.toStdString() ||
                             QString::fromStdString(Md5Hex(account->password)).compare(sent, Qt::CaseInsensitive) == 0);
    // Past this point account is not null, since passwordOk is false without an account.
    if (!passwordOk) {
        Send(res, "10001", QJsonValue(), "wrong e-mail or password");
        return;
    }
    std::string timeKey;
    std::string keyCode;
    {
        // NewSession needs the lock. The session stores the account's configured e-mail, even when
        // the user signed in by name and the reply below repeats that name.
        std::lock_guard<std::mutex> guard(m_lock);
        keyCode = NewSession(account->id, account->email, &timeKey);
    }
    std::string first;
    std::string last;
    Split(account->displayName, &first, &last);
    QJsonObject data;
    // The answer names the user as the client signed in: the client takes
    // the keys only for the name it sent.
    data.insert("email", QString::fromStdString(loginName));
    data.insert("first_name", QString::fromStdString(first));
    data.insert("last_name", QString::fromStdString(last));
    data.insert("country", "NZ");
    data.insert("time_zone", "085");
    data.insert("mobile_phone", "+64 21 000 0000");
    data.insert("organization", "Velmora Demo Ltd");
    data.insert("key_code", QString::fromStdString(keyCode));
    data.insert("organization_id", QString::number(kDemoCompanyId));
    data.insert("time_key", QString::fromStdString(timeKey));
    Send(res, "0", data);
}

// Signs in by e-mail alone, creating an external account the first time an unknown address
// appears. The reply carries the MD5 of the account's password or, for an external account, its
// derived digest.
void AccountRoutes::ThirdSync(const httplib::Request& req, httplib::Response& res) {
    bool ok = false;
    const QJsonDocument doc = ParseBody(req.body, &ok);
    const QJsonObject body = doc.object();
    const std::string email = body.value("email").toString().toStdString();
    // "type" must be a JSON string such as "2"; the number 2 is answered with 400.
    if (!ok || !doc.isObject() || email.empty() || !body.value("type").isString()) {
        Send(res, "400", QJsonValue(), "bad body");
        return;
    }
    // The e-mail is the client's word: only the provider's token proves it.
    if (!m_providerCheckUrl.empty() &&
        !ProviderVouches(req.get_header_value("X-Provider-Token"), email, body.value("type").toString().toInt())) {
        Send(res, "10003", QJsonValue(), "external account not verified");
        return;
    }
    // Taken after the provider has answered, so a slow provider does not hold up other requests.
    // It is kept from the lookup to the new session: otherwise two first sign-ins with one e-mail
    // could both find nothing and both create an account.
    std::lock_guard<std::mutex> guard(m_lock);
    int64_t userId = 0;
    std::string digest;
    bool first = false;
    // A configured account takes precedence over an external one, and its is_first_login is always
    // 0.
    if (const auto* account = AccountByEmail(email)) {
        userId = account->id;
        digest = Md5Hex(account->password);
    } else {
        auto it = m_external.find(email);
        if (it == m_external.end()) {
            ExternalAccount made;
            // Ids count up from kFirstExternalId: with two accounts already made, the third gets
            // kFirstExternalId + 2. They stay unique only as long as entries are not removed from
            // m_external.
            made.userId =
                conferencepeer::ConferencePeerConfig::kFirstExternalId + static_cast<int64_t>(m_external.size());
            // Derived from the shared secret, so the IM server can check it.
            made.md5Password = m_config.ExternalAccountDigest(static_cast<DWORD>(made.userId));
            it = m_external.emplace(email, made).first;
            first = true;
        }
        userId = it->second.userId;
        digest = it->second.md5Password;
    }
    std::string timeKey;
    QJsonObject data;
    data.insert("key_code", QString::fromStdString(NewSession(userId, email, &timeKey)));
    data.insert("email", QString::fromStdString(email));
    data.insert("md5_password", QString::fromStdString(digest));
    // Names and time zone are passed back just as sent, and Qt leaves a key out when its value is
    // missing from the body. "country" goes through toString(), so it is present even then, as an
    // empty text.
    data.insert("first_name", body.value("first_name"));
    data.insert("last_name", body.value("last_name"));
    data.insert("country", body.value("country").toString());
    data.insert("time_zone", body.value("time_zone_gmt"));
    data.insert("is_first_login", first ? 1 : 0);
    Send(res, "0", data);
}

// Answers from the configuration, fixed demo values and the session. It is entered without m_lock,
// which it takes only to copy the phone list.
void AccountRoutes::Settings(const std::string& path, const httplib::Request& req, const Session& s,
                             httplib::Response& res) {
    // Stays null for an external account. The profile then has empty names, and userinfo shows the
    // e-mail in place of a display name.
    const conferencepeer::Account* account = nullptr;
    for (const auto& a : m_config.accounts)
        if (a.id == static_cast<DWORD>(s.userId)) account = &a;
    std::string first;
    std::string last;
    if (account != nullptr) Split(account->displayName, &first, &last);
    if (path == "/uc/setting/company/detail") {
        int64_t id = 0;
        // A missing or malformed id gives 400; a well-formed id other than kDemoCompanyId gives
        // 40004.
        if (!QueryInt64(req, "company_id", &id)) {
            Send(res, "400", QJsonValue(), "company_id missing");
            return;
        }
        if (id != kDemoCompanyId) {
            Send(res, "40004", QJsonValue(), "no such company");
            return;
        }
        QJsonObject data;
        data.insert("company_id", kDemoCompanyId);
        data.insert("company_name", "Velmora Demo Ltd");
        data.insert("web_site", "https://demo.velmora.test");
        data.insert("office_number", "+64 9 000 0000");
        data.insert("address", "1 Demo Street, Auckland");
        data.insert("company_size", "11-50");
        data.insert("industry", "Software");
        Send(res, "0", data);
    } else if (path == "/uc/setting/profile/detail") {
        QJsonObject data;
        data.insert("email", QString::fromStdString(s.email));
        data.insert("first_name", QString::fromStdString(first));
        data.insert("last_name", QString::fromStdString(last));
        data.insert("country_area_code", "64");
        data.insert("timezone_code", "085");
        data.insert("mobile_phone", "+64 21 000 0000");
        data.insert("organization", "Velmora Demo Ltd");
        data.insert("user_type", "1");
        data.insert("agent_id", 0);
        data.insert("organization_id", kDemoCompanyId);
        data.insert("pid", 0);
        data.insert("status", 1);
        data.insert("userId", static_cast<qint64>(s.userId));
        data.insert("create_time", static_cast<qint64>(1600000000123LL));
        data.insert("last_login_time", static_cast<qint64>(NowMs()));
        Send(res, "0", data);
    } else if (path == "/uc/setting/userinfo") {
        QJsonObject data;
        data.insert("user_id", static_cast<qint64>(s.userId));
        data.insert("email", QString::fromStdString(s.email));
        data.insert("name", QString::fromStdString(account != nullptr ? account->displayName : s.email));
        data.insert("phone", "+64 21 000 0000");
        data.insert("company_id", kDemoCompanyId);
        data.insert("company_industry", "Software");
        data.insert("company_size", "11-50");
        data.insert("company_website", "https://demo.velmora.test");
        data.insert("company_name", "Velmora Demo Ltd");
        data.insert("meetings_plan", "Pro");
        data.insert("rooms_plan", "Rooms 5");
        data.insert("signed_up_at", static_cast<qint64>(1600000000123LL));
        data.insert("active_time", static_cast<qint64>(NowMs()));
        Send(res, "0", data);
    } else if (path == "/uc/setting/phone/list") {
        int64_t userId = 0;
        int64_t roomId = 0;
        if (!QueryInt64(req, "user_id", &userId) || !QueryInt64(req, "room_id", &roomId)) {
            Send(res, "400", QJsonValue(), "user_id and room_id wanted");
            return;
        }
        // Room 0 stands for no particular meeting and skips the lookup; any other id must be a
        // configured room.
        if (roomId != 0 && m_config.FindRoomById(static_cast<DWORD>(roomId)) == nullptr) {
            Send(res, "20001", QJsonValue(), "no such meeting");
            return;
        }
        std::vector<PhoneCountry> list;
        {
            // Copies the list so that SetPhoneList can replace it while this reply is being built
            // from the old one.
            std::lock_guard<std::mutex> guard(m_lock);
            list = m_phoneList;
        }
        QJsonArray countries;
        for (const PhoneCountry& country : list) {
            QJsonArray numbers;
            for (const std::string& number : country.numbers) numbers.append(QString::fromStdString(number));
            QJsonObject entry;
            entry.insert("country_code", QString::fromStdString(country.code));
            entry.insert("country_name", QString::fromStdString(country.name));
            entry.insert("phone_num_list", numbers);
            countries.append(entry);
        }
        Send(res, "0", countries);
    } else if (path == "/uc/plan/list") {
        // The two plans differ in shape on purpose of neither field being uniform: total_price is
        // text in the first and a number in the second, and the second has no service_category_id,
        // next_billing_date or expiration_date. A reader of this list has to cope with both.
        QJsonArray plans;
        QJsonObject meetings;
        meetings.insert("plan_id", 1);
        meetings.insert("service_category_id", 1);
        meetings.insert("count", 1);
        meetings.insert("type", 1);
        meetings.insert("status", 1);
        meetings.insert("charge_status", 1);
        meetings.insert("room_id", 0);
        meetings.insert("next_billing_date", static_cast<qint64>(1767225600000LL));
        meetings.insert("expiration_date", static_cast<qint64>(1798761600000LL));
        meetings.insert("total_price", "19.99");
        meetings.insert("service_name", "Meetings");
        meetings.insert("plan_name", "Pro");
        meetings.insert("billing_cycle", "monthly");
        plans.append(meetings);
        QJsonObject rooms;
        rooms.insert("plan_id", 2);
        rooms.insert("count", 5);
        rooms.insert("type", 2);
        rooms.insert("status", 1);
        rooms.insert("charge_status", 0);
        rooms.insert("room_id", static_cast<qint64>(5001));
        rooms.insert("total_price", 120);
        rooms.insert("service_name", "Rooms");
        rooms.insert("plan_name", "Rooms 5");
        rooms.insert("billing_cycle", "yearly");
        plans.append(rooms);
        QJsonObject data;
        // These page figures are fixed: the query's paging parameters are not read, and both plans
        // come back as page 1 of 1.
        data.insert("pageNo", 1);
        data.insert("pageSize", 20);
        data.insert("dataTotal", plans.size());
        data.insert("pageTotal", 1);
        data.insert("prevPage", false);
        data.insert("nextPage", false);
        data.insert("pageData", plans);
        Send(res, "0", data);
    } else {
        res.status = 404;
    }
}

// Replaces all device lists, so devices added or removed through Hardware are forgotten, and an
// empty seeds leaves every account with none. The map runs from owner id to device type to device
// id to name; seeds go in as type 1, and one whose owner is not configured is skipped.
void AccountRoutes::SeedHardware(const std::vector<HardwareSeed>& seeds) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_hardware.clear();
    for (const HardwareSeed& seed : seeds)
        if (const conferencepeer::Account* owner = m_config.FindAccount(seed.owner))
            m_hardware[static_cast<int64_t>(owner->id)][1][seed.id] = seed.name;
}

// Holds m_lock to the end, so the ownership check and the change that follows are one step for
// other requests.
void AccountRoutes::Hardware(const std::string& path, const httplib::Request& req, const Session& s,
                             httplib::Response& res) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Creates an empty entry for an account seen for the first time, which then lists no devices.
    auto& own = m_hardware[s.userId];
    if (path == "/uc/setting/hardware/list") {
        QJsonArray list;
        for (const auto& type : own) {
            for (const auto& device : type.second) {
                QJsonObject o;
                o.insert("hardware_type", type.first);
                o.insert("hardware_id", device.first);
                o.insert("hardware_name", QString::fromStdString(device.second));
                list.append(o);
            }
        }
        Send(res, "0", list);
        return;
    }
    const bool add = path == "/uc/setting/hardware/add";
    if (!add && path != "/uc/setting/hardware/del") {
        res.status = 404;
        return;
    }
    bool ok = false;
    const QJsonDocument doc = ParseBody(req.body, &ok);
    if (!ok || !doc.isArray()) {
        Send(res, "400", QJsonValue(), "bad body");
        return;
    }
    // The whole body is read before anything changes, so one malformed device causes 400 and
    // leaves the account's list as it was.
    std::vector<std::pair<int, int>> devices;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        if (!o.value("hardware_type").isDouble() || !o.value("hardware_id").isDouble()) {
            Send(res, "400", QJsonValue(), "bad device");
            return;
        }
        devices.emplace_back(o.value("hardware_type").toInt(), o.value("hardware_id").toInt());
    }
    if (add) {
        // A device belongs to one account at a time.
        for (const auto& d : devices) {
            // Every requested device is checked against all other accounts before the first is
            // added: if the second of two is taken, neither is added. The account's own entry is
            // skipped, so adding a device again is no error.
            for (const auto& other : m_hardware) {
                if (other.first == s.userId) continue;
                const auto type = other.second.find(d.first);
                if (type != other.second.end() && type->second.count(d.second) != 0) {
                    Send(res, "30002", QJsonValue(), "device belongs to another account");
                    return;
                }
            }
        }
        // emplace keeps an existing entry, so a seeded device added again retains its configured
        // name. A new device 7 is named "Bramble 7".
        for (const auto& d : devices) own[d.first].emplace(d.second, "Bramble " + std::to_string(d.second));
    } else {
        for (const auto& d : devices) {
            // Uses find and not [], so removing an unknown type creates no empty entry. Devices
            // the account does not have are passed over, and the reply is still a success.
            auto type = own.find(d.first);
            if (type != own.end()) type->second.erase(d.second);
        }
    }
    Send(res, "0", 1);
}

// Describes the poll as seen by userId: voting_status is 2 where that user is among the voters and
// 1 otherwise, for the poll and for each option. The total counts people, not choices: one user
// picking two options gives a total of 1, with 1 on each option. Voting calls this with m_lock
// held.
std::string AccountRoutes::PollJson(const Poll& poll, int64_t userId) const {
    QJsonObject o;
    o.insert("voting_topic_id", poll.id);
    o.insert("voting_topic_name", QString::fromStdString(poll.name));
    o.insert("create_email", QString::fromStdString(poll.createEmail));
    o.insert("create_username", QString::fromStdString(poll.createUserName));
    o.insert("create_time", static_cast<qint64>(poll.createTimeMs));
    o.insert("voting_status", poll.voters.count(userId) != 0 ? 2 : 1);
    o.insert("option_count", poll.optionCount);
    o.insert("total_voting_user_num", static_cast<int>(poll.voters.size()));
    QJsonArray options;
    for (const auto& option : poll.options) {
        QJsonObject item;
        item.insert("option_num", option.num);
        item.insert("option_content", QString::fromStdString(option.content));
        item.insert("voting_user_num", static_cast<int>(option.voters.size()));
        item.insert("voting_status", option.voters.count(userId) != 0 ? 2 : 1);
        options.append(item);
    }
    o.insert("voting_options", options);
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

std::vector<PhoneCountry> DefaultPhoneList() {
    return {{"NZ", "New Zealand", {"+64 9 888 0001", "+64 4 888 0002"}}, {"DE", "Deutschland", {"+49 30 888 0003"}}};
}

// Takes the lock under which Settings copies the list, so a reply shows either the old list or the
// new one, not a mixture.
void AccountRoutes::SetPhoneList(std::vector<PhoneCountry> countries) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_phoneList = std::move(countries);
}

// Clearing the polls and restarting the ids under one lock keeps a reused id from meeting an old
// poll with the same number.
void AccountRoutes::ResetPolls(int nextId) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_polls.clear();
    m_nextPollId = nextId;
}

// "add" and "answer" read a JSON body, "detail" and "list" read the query, which is why the user
// check appears once for each kind.
void AccountRoutes::Voting(const std::string& path, const httplib::Request& req, const Session& s,
                           httplib::Response& res) {
    // Parses PollJson's text back into an object so that it is nested as JSON in the reply and not
    // as a quoted string.
    auto pollValue = [this](const Poll& poll, int64_t userId) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(PollJson(poll, userId))).object();
    };
    // A participant who says it is the signed-in account must be that account.
    auto sameAccount = [&s](int64_t userId, int loginStatus) { return loginStatus != 1 || userId == s.userId; };
    // Held for the whole call: the iterators and pointers into m_polls below would dangle if
    // another request added a poll or ResetPolls cleared them.
    std::lock_guard<std::mutex> guard(m_lock);
    if (path == "/uc/voting/add" || path == "/uc/voting/answer") {
        bool ok = false;
        const QJsonDocument doc = ParseBody(req.body, &ok);
        const QJsonObject body = doc.object();
        if (!ok || !doc.isObject()) {
            Send(res, "400", QJsonValue(), "bad body");
            return;
        }
        if (path == "/uc/voting/add") {
            const int roomId = body.value("room_id").toInt();
            const QJsonArray options = body.value("voting_options").toArray();
            const std::string name = body.value("voting_topic_name").toString().toStdString();
            if (m_config.FindRoomById(static_cast<DWORD>(roomId)) == nullptr) {
                Send(res, "20001", QJsonValue(), "no such meeting");
                return;
            }
            // A missing or non-array voting_options reads as an empty array and is refused here
            // too.
            if (name.empty() || options.size() < 2) {
                Send(res, "50001", QJsonValue(), "a poll needs a question and two options");
                return;
            }
            Poll poll;
            poll.id = m_nextPollId++;
            poll.roomId = roomId;
            poll.name = name;
            poll.createEmail = body.value("create_email").toString().toStdString();
            poll.createUserName = body.value("create_username").toString().toStdString();
            poll.createTimeMs = NowMs();
            // A missing or non-numeric option_count becomes 1, which makes the poll single-choice
            // when answers are checked.
            poll.optionCount = body.value("option_count").toInt(1);
            for (const QJsonValue& v : options) {
                PollOption option;
                option.num = v.toObject().value("option_num").toInt();
                option.content = v.toObject().value("option_content").toString().toStdString();
                poll.options.push_back(option);
            }
            m_polls.push_back(poll);
            QJsonObject data;
            data.insert("voting_topic_id", poll.id);
            Send(res, "0", data);
            return;
        }
        // Going through QVariant accepts the id as a number or as text, 42 or "42"; a missing one
        // becomes 0.
        const int64_t userId = body.value("user_id").toVariant().toLongLong();
        // A missing login_status counts as 2, for which the user id is not compared with the
        // session.
        if (!sameAccount(userId, body.value("login_status").toInt(2))) {
            Send(res, "40003", QJsonValue(), "user is not the signed-in account");
            return;
        }
        auto poll = std::find_if(m_polls.begin(), m_polls.end(),
                                 [&](const Poll& p) { return p.id == body.value("voting_topic_id").toInt(); });
        if (poll == m_polls.end()) {
            Send(res, "50002", QJsonValue(), "no such poll");
            return;
        }
        const QJsonArray nums = body.value("option_nums").toArray();
        // No choice at all is refused, and so are two choices in a single-choice poll: with
        // optionCount 1, [1,2] gets 50004.
        if (nums.isEmpty() || (poll->optionCount <= 1 && nums.size() != 1)) {
            Send(res, "50004", QJsonValue(), "wrong number of options chosen");
            return;
        }
        if (poll->voters.count(userId) != 0) {
            Send(res, "50003", QJsonValue(), "already voted");
            return;
        }
        // All choices are checked before any is counted. With options 1 and 2, the answer [1,9]
        // gets 50005, option 1 gains no vote and the user may still vote.
        for (const QJsonValue& n : nums) {
            const bool known = std::any_of(poll->options.begin(), poll->options.end(),
                                           [&](const PollOption& o) { return o.num == n.toInt(); });
            if (!known) {
                Send(res, "50005", QJsonValue(), "no such option");
                return;
            }
        }
        for (const QJsonValue& n : nums)
            for (auto& o : poll->options)
                if (o.num == n.toInt()) o.voters.insert(userId);
        // Marks the user as having voted, which the 50003 check above looks for. It comes before
        // the reply is built so that the poll sent back already shows status 2.
        poll->voters.insert(userId);
        Send(res, "0", pollValue(*poll, userId));
        return;
    }
    int64_t userId = 0;
    int64_t loginStatus = 2;
    // Optional, so the result is ignored and 2 stays in place. user_id is required: without it the
    // answer is 40003, and this holds for unknown voting paths too, as their 404 comes later.
    QueryInt64(req, "login_status", &loginStatus);
    if (!QueryInt64(req, "user_id", &userId) || !sameAccount(userId, static_cast<int>(loginStatus))) {
        Send(res, "40003", QJsonValue(), "user is not the signed-in account");
        return;
    }
    if (path == "/uc/voting/detail") {
        int64_t id = 0;
        QueryInt64(req, "voting_topic_id", &id);
        auto poll = std::find_if(m_polls.begin(), m_polls.end(), [&](const Poll& p) { return p.id == id; });
        if (poll == m_polls.end()) {
            Send(res, "50002", QJsonValue(), "no such poll");
            return;
        }
        Send(res, "0", pollValue(*poll, userId));
        return;
    }
    if (path != "/uc/voting/list") {
        res.status = 404;
        return;
    }
    int64_t pageNo = 1;
    int64_t pageSize = 20;
    int64_t roomId = 0;
    QueryInt64(req, "page_no", &pageNo);
    QueryInt64(req, "page_size", &pageSize);
    QueryInt64(req, "room_id", &roomId);
    // Brings odd values into range: page 0 or -3 becomes 1, page size 0 becomes 1 and 1000 becomes
    // 500. The size must be at least 1 because it is a divisor below.
    pageNo = std::max<int64_t>(1, pageNo);
    pageSize = std::max<int64_t>(1, std::min<int64_t>(500, pageSize));
    std::vector<const Poll*> room;
    for (const auto& p : m_polls)
        if (p.roomId == roomId) room.push_back(&p);
    const int64_t total = static_cast<int64_t>(room.size());
    // Rounds up: 41 polls at 20 a page give (41 + 19) / 20 = 3 pages, and no polls give 0.
    const int64_t pages = (total + pageSize - 1) / pageSize;
    QJsonArray page;
    // Page 3 of those 41 polls starts at index 40 and holds one poll. A page past the end starts
    // beyond total and comes back empty, with nextPage false.
    for (int64_t i = (pageNo - 1) * pageSize; i < total && i < pageNo * pageSize; ++i)
        page.append(pollValue(*room[static_cast<size_t>(i)], userId));
    QJsonObject data;
    data.insert("pageNo", static_cast<qint64>(pageNo));
    data.insert("pageSize", static_cast<qint64>(pageSize));
    data.insert("dataTotal", static_cast<qint64>(total));
    data.insert("pageTotal", static_cast<qint64>(pages));
    data.insert("prevPage", pageNo > 1);
    data.insert("nextPage", pageNo < pages);
    data.insert("pageData", page);
    Send(res, "0", data);
}

}  // namespace restpeer
