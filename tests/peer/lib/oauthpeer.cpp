#include "oauthpeer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "httplistenthread.h"

namespace oauthpeer {
namespace {

// Each byte becomes two digits, so RandomHex(16) gives 32 characters. The output holds only 0-9
// and a-f, which lets ids, codes and tokens go into HTML and addresses without escaping.
std::string RandomHex(size_t bytes) {
    static const char digits[] = "0123456789abcdef";
    std::vector<unsigned char> raw(bytes);
    RAND_bytes(raw.data(), static_cast<int>(raw.size()));
    std::string out;
    for (unsigned char b : raw) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// base64url without padding of SHA-256(verifier): the S256 code challenge.
std::string S256(const std::string& verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    // For the 32-byte digest this is 4 * ((32 + 2) / 3) + 1 = 45: 44 base64 characters and the NUL
    // that EVP_EncodeBlock writes after them.
    std::string out(4 * ((sizeof digest + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), digest, sizeof digest);
    // The returned length, 44 here, leaves out the NUL. One of the 44 is padding, so the finished
    // challenge has 43 characters, the length Authorize insists on.
    out.resize(static_cast<size_t>(n));
    for (char& c : out) {
        // These two characters are all that differs between the base64 and base64url alphabets.
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    while (!out.empty() && out.back() == '=') out.pop_back();
    return out;
}

// Keeps the unreserved URI characters and writes every other byte as % and two upper-case digits,
// so a space becomes %20. The loop variable is unsigned because std::isalnum must not get a
// negative value and the shifted byte has to index digits within 0 to 15.
std::string PercentEncode(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Both kinds of quote are replaced too, so the result fits in an attribute value as well as in
// text. The single pass over the input means the ampersands it adds are not escaped again.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Only fills in the response; the handler that calls it still has to return.
void JsonError(httplib::Response& res, int status, const char* error) {
    res.status = status;
    QJsonObject o;
    o.insert("error", error);
    res.set_content(Json(o), "application/json");
}

// "?" or "&" to append a query item to the address.
std::string Joiner(const std::string& url) { return url.find('?') == std::string::npos ? "?" : "&"; }

}  // namespace

// State shared by the handlers. The options are set before the server starts and only read
// afterwards, and the port is set before the accept loop runs, so both are read without the lock.
// The counters, fault and tokenInAddress are atomic; the other records, the maps and stopping need
// the lock.
struct OAuthPeer::Impl {
    // A sign-in page that was served but not yet answered. It keeps the client's state for the
    // redirect and its challenge for the token request.
    struct Pending {
        std::string provider;
        std::string state;
        std::string challenge;
    };
    // An approved sign-in waiting for its token request. The challenge moves here from Pending, so
    // TokenEndpoint can test the verifier without the earlier request.
    struct Code {
        std::string provider;
        std::string challenge;
        std::string email;
    };
    // Whom a bearer token stands for. Entries are never removed, so a token is accepted for as
    // long as the peer lives.
    struct Token {
        std::string provider;
        std::string email;
    };

    OAuthPeerOptions options;
    httplib::Server server;
    HttpListenThread thread;
    int port = 0;
    // Handlers read this without the lock, but SetFault writes it under the lock because the stall
    // waits test it in their predicates.
    std::atomic<Fault> fault{Fault::None};
    std::atomic<int> tokenRequests{0};
    std::atomic<int> userInfoRequests{0};
    std::atomic<int> contactsRequests{0};
    std::atomic<int> eventRequests{0};
    std::vector<std::pair<std::string, std::string>> events;  // provider, body
    // Set once an issued token turns up in the target of a contacts request, and never cleared.
    std::atomic<bool> tokenInAddress{false};
    std::vector<std::string> lastPrefer;
    // Signalled both by Stop and by each change of fault, so its waiters have to test both
    // conditions.
    std::condition_variable stopped;
    bool stopping = false;
    // Mutable so that const lookups such as Bearer can take it. It is not recursive: a handler
    // that holds it must not call Bearer, while ClientId, Redirect, Book and Account take no lock
    // and may be called under it.
    mutable std::mutex lock;
    std::map<std::string, Pending> pending;  // by form request id
    std::map<std::string, Code> codes;       // one use each
    std::map<std::string, Token> tokens;

    std::string ClientId(const std::string& provider) const {
        // Any name other than google or outlook falls through to the Facebook id.
        return provider == "google"    ? options.googleClientId
               : provider == "outlook" ? options.outlookClientId
                                       : options.facebookClientId;
    }
    // The account a bearer token of the provider was issued to, else empty.
    std::string Bearer(const std::string& provider, const httplib::Request& req) const {
        const std::string auth = req.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        std::lock_guard<std::mutex> guard(lock);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test. A header without the prefix skips the lookup, and a token of another
        // provider is treated below like an unknown one.
        auto it = auth.rfind(prefix, 0) == 0 ? tokens.find(auth.substr(prefix.size())) : tokens.end();
        return it == tokens.end() || it->second.provider != provider ? std::string() : it->second.email;
    }
    // The pointer leads into options.addressBooks and stays good only while that vector is
    // unchanged. Null means the account has no book, which the contacts handlers answer with an
    // empty list and not with an error.
    const OAuthAddressBook* Book(const std::string& provider, const std::string& account) const {
        for (const auto& b : options.addressBooks)
            if (b.provider == provider && b.account == account) return &b;
        return nullptr;
    }
    // The common start of a contacts request: counts it and answers the
    // faults and a missing token. False when answered.
    bool ContactsRequest(const std::string& provider, const httplib::Request& req, httplib::Response& res,
                         std::string* account);
    // The one redirect address that Authorize and TokenEndpoint accept and Approve sends the
    // browser to. The default contains the bound port, so it is meaningful only after Start has
    // succeeded.
    std::string Redirect() const {
        return !options.redirectUri.empty() ? options.redirectUri
                                            : "http://127.0.0.1:" + std::to_string(port) + "/done";
    }
    const OAuthAccount* Account(const std::string& email) const {
        for (const auto& a : options.accounts)
            if (a.email == email) return &a;
        return nullptr;
    }

    void Authorize(const std::string& provider, const httplib::Request& req, httplib::Response& res);
    void Approve(const std::string& provider, const httplib::Request& req, httplib::Response& res);
    void TokenEndpoint(const std::string& provider, const httplib::Request& req, httplib::Response& res);
    void UserInfo(const std::string& provider, const httplib::Request& req, httplib::Response& res);
    void TokenInfo(const httplib::Request& req, httplib::Response& res);
    void GoogleFeed(const httplib::Request& req, httplib::Response& res);
    void OutlookPage(const httplib::Request& req, httplib::Response& res);
    void Event(const std::string& provider, const httplib::Request& req, httplib::Response& res);
};

// Counts the request, applies the chosen fault, checks token and body, and only then records the
// event. Refused requests therefore show in the counter but not in the recorded bodies.
void OAuthPeer::Impl::Event(const std::string& provider, const httplib::Request& req, httplib::Response& res) {
    ++eventRequests;
    // Read once, so the checks below agree even if SetFault runs in the middle of the request.
    const Fault f = fault.load();
    if (f == Fault::EventsStall) {
        std::unique_lock<std::mutex> guard(lock);
        // The wait releases the lock while it sleeps, so other handlers go on working. It ends on
        // Stop, on a change of fault or after 20 seconds, and the answer is 503 in each case.
        stopped.wait_for(guard, std::chrono::seconds(20),
                         [this] { return stopping || fault.load() != Fault::EventsStall; });
        JsonError(res, 503, "temporarily_unavailable");
        return;
    }
    if (Bearer(provider, req).empty() || f == Fault::EventsUnauthorized) {
        JsonError(res, 401, "invalid_token");
        return;
    }
    if (f == Fault::EventsServerError) {
        JsonError(res, 500, "backend_error");
        return;
    }
    // Comparing the position with 0 demands that the value begins with the type, so
    // "application/json; charset=utf-8" passes and a missing header does not. The body must be a
    // JSON object; an array is refused.
    if (req.get_header_value("Content-Type").find("application/json") != 0 ||
        !QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).isObject()) {
        JsonError(res, 400, "bad_request");
        return;
    }
    {
        // The guard ends with this block, before onEvent runs, so a callback may call EventBodies
        // or SetFault without deadlocking on the same mutex.
        std::lock_guard<std::mutex> guard(lock);
        events.emplace_back(provider, req.body);
    }
    if (options.onEvent) options.onEvent(provider, req.body);
    QJsonObject o;
    // The two providers differ in the case of the key and in the success status: "id" with 200 for
    // google, "Id" with 201 for outlook.
    o.insert(provider == "google" ? "id" : "Id", QString::fromStdString(RandomHex(8)));
    res.status = provider == "google" ? 200 : 201;
    res.set_content(Json(o), "application/json");
}

// Recording comes before any check, so the counter, the Prefer headers and the token search also
// cover requests that are then refused. On true, account holds the non-empty email the token was
// issued to.
bool OAuthPeer::Impl::ContactsRequest(const std::string& provider, const httplib::Request& req, httplib::Response& res,
                                      std::string* account) {
    ++contactsRequests;
    {
        // This block has to close before Bearer is called below, since Bearer takes the same lock.
        std::lock_guard<std::mutex> guard(lock);
        // Only the latest request's headers are kept; a request without any leaves the list empty.
        lastPrefer.clear();
        // The header may be repeated, and the range picks up every value, where get_header_value
        // would give just one.
        for (auto it = req.headers.lower_bound("Prefer"); it != req.headers.upper_bound("Prefer"); ++it)
            lastPrefer.push_back(it->second);
        // Tokens of all providers are searched for in the raw target, query included. They are
        // plain hex, so percent-encoding has no reason to change how they look there.
        for (const auto& t : tokens)
            if (req.target.find(t.first) != std::string::npos) tokenInAddress = true;
    }
    const Fault f = fault.load();
    *account = Bearer(provider, req);
    if (account->empty() || f == Fault::ContactsUnauthorized) {
        JsonError(res, 401, "invalid_token");
        return false;
    }
    if (f == Fault::ContactsServerError) {
        JsonError(res, 500, "backend_error");
        return false;
    }
    if (f == Fault::ContactsNonJson) {
        // No status is set, so httplib sends 200: the client sees success with a body that is not
        // JSON.
        res.set_content("<html><body>Service unavailable</body></html>", "text/html");
        return false;
    }
    return true;
}

void OAuthPeer::Impl::GoogleFeed(const httplib::Request& req, httplib::Response& res) {
    std::string account;
    if (!ContactsRequest("google", req, res, &account)) return;
    // The feed wraps each text value in an object, so a name Ann is sent as {"$t": "Ann"}.
    auto text = [](const std::string& s) {
        QJsonObject o;
        o.insert("$t", QString::fromStdString(s));
        return o;
    };
    QJsonArray entries;
    if (const OAuthAddressBook* book = Book("google", account)) {
        for (const OAuthContact& c : book->contacts) {
            QJsonObject e;
            if (!c.name.empty()) e.insert("title", text(c.name));
            // The organization appears when either part is known and then carries just the parts
            // that are. It is an array with a single object in it.
            if (!c.company.empty() || !c.jobTitle.empty()) {
                QJsonObject org;
                if (!c.company.empty()) org.insert("gd$orgName", text(c.company));
                if (!c.jobTitle.empty()) org.insert("gd$orgTitle", text(c.jobTitle));
                e.insert("gd$organization", QJsonArray{org});
            }
            QJsonArray phones;
            auto phone = [&phones](const std::string& rel, const std::string& number) {
                QJsonObject p;
                p.insert("rel", QString::fromStdString("http://schemas.google.com/g/2005#" + rel));
                p.insert("$t", QString::fromStdString(number));
                phones.append(p);
            };
            if (!c.mobile.empty()) phone("mobile", c.mobile);
            for (const std::string& w : c.work) phone("work", w);
            for (const std::string& h : c.home) phone("home", h);
            // The phone list is left out when empty, whereas the email list below is sent even
            // with nothing in it.
            if (!phones.isEmpty()) e.insert("gd$phoneNumber", phones);
            QJsonArray mails;
            for (const std::string& m : c.emails) {
                QJsonObject a;
                a.insert("address", QString::fromStdString(m));
                mails.append(a);
            }
            e.insert("gd$email", mails);
            entries.append(e);
        }
    }
    QJsonObject feed;
    feed.insert("entry", entries);
    QJsonObject root;
    root.insert("feed", feed);
    // As the service sends it: quoted at both ends, with CR LF breaks.
    std::string body = QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
    // A raw line feed can come only from the indented layout, because the JSON writer escapes
    // those inside values. Adding the CR therefore leaves the data unchanged.
    std::string crlf;
    for (char ch : body) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    // The quotes inside are not escaped, so the body parses as JSON only after its first and last
    // characters are taken off.
    res.set_content("\"" + crlf + "\"", "application/json");
}

void OAuthPeer::Impl::OutlookPage(const httplib::Request& req, httplib::Response& res) {
    std::string account;
    if (!ContactsRequest("outlook", req, res, &account)) return;
    // A request without the parameter gets page 1. Text that is not a number becomes 0, which is
    // served from the first contact like page 1.
    const int page = req.has_param("page") ? std::atoi(req.get_param_value("page").c_str()) : 1;
    // Page 1 still succeeds under this fault, so the client already holds some contacts when the
    // failure comes.
    if (page > 1 && fault.load() == Fault::LaterPageFails) {
        JsonError(res, 500, "backend_error");
        return;
    }
    const int size = options.outlookPageSize > 0 ? options.outlookPageSize : 100;
    QJsonArray value;
    if (const OAuthAddressBook* book = Book("outlook", account)) {
        // With 5 contacts and a size of 2, page 3 starts at index 4 and holds one contact; page 4
        // starts at 6, past the end, and is empty. Pages below 1 start at 0, which keeps the
        // unsigned product from wrapping.
        const size_t from = static_cast<size_t>(page > 0 ? page - 1 : 0) * static_cast<size_t>(size);
        for (size_t i = from; i < book->contacts.size() && i < from + static_cast<size_t>(size); ++i) {
            const OAuthContact& c = book->contacts[i];
            QJsonObject o;
            o.insert("DisplayName", QString::fromStdString(c.name));
            o.insert("CompanyName", QString::fromStdString(c.company));
            o.insert("JobTitle", QString::fromStdString(c.jobTitle));
            o.insert("MobilePhone1", QString::fromStdString(c.mobile));
            // Unlike the fields above, which go out as empty strings, an unknown birthday is left
            // out altogether.
            if (!c.birthday.empty()) o.insert("Birthday", QString::fromStdString(c.birthday));
            QJsonArray work;
            for (const std::string& w : c.work) work.append(QString::fromStdString(w));
            o.insert("BusinessPhones", work);
            QJsonArray home;
            for (const std::string& h : c.home) home.append(QString::fromStdString(h));
            o.insert("HomePhones", home);
            QJsonArray mails;
            for (const std::string& m : c.emails) {
                QJsonObject a;
                a.insert("Name", QString::fromStdString(c.name));
                a.insert("Address", QString::fromStdString(m));
                mails.append(a);
            }
            o.insert("EmailAddresses", mails);
            value.append(o);
        }
    }
    QJsonObject root;
    root.insert("value", value);
    // The link names the following page, so page 3 points to page 4, and it is sent even when this
    // page is empty. Its presence does not mean that more contacts follow.
    if (fault.load() != Fault::NoDeltaLink)
        root.insert("@odata.deltaLink",
                    QString::fromStdString("http://127.0.0.1:" + std::to_string(port) +
                                           "/outlook/api/v2.0/me/contacts?page=" + std::to_string(page + 1)));
    res.set_content(Json(root), "application/json");
}

// Checks the client's request, files it as pending and serves a form that posts the user's choice
// to Approve.
void OAuthPeer::Impl::Authorize(const std::string& provider, const httplib::Request& req, httplib::Response& res) {
    const std::string state = req.get_param_value("state");
    const std::string challenge = req.get_param_value("code_challenge");
    // Every parameter must match exactly, and 43 is the length S256 always produces. A mismatch is
    // answered with a 400 page here and never by a redirect, as the redirect address itself may be
    // what is wrong.
    if (req.get_param_value("client_id") != ClientId(provider) || req.get_param_value("response_type") != "code" ||
        req.get_param_value("code_challenge_method") != "S256" || challenge.size() != 43 || state.empty() ||
        req.get_param_value("redirect_uri") != Redirect()) {
        res.status = 400;
        res.set_content("<html><body><p id=\"error\">invalid_request</p></body></html>", "text/html");
        return;
    }
    // The form carries just this id. The state and challenge stay on the server, and Approve finds
    // them again through it.
    const std::string id = RandomHex(16);
    {
        std::lock_guard<std::mutex> guard(lock);
        pending[id] = Pending{provider, state, challenge};
    }
    // The provider name comes from the routes set up in Start and the id is hex, so neither needs
    // escaping, unlike the emails below.
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Demo " + provider +
                       " sign-in</title></head><body><h1>Sign in to the demo " + provider +
                       " provider</h1><form id=\"signin\" "
                       "method=\"post\" action=\"/" +
                       provider + "/approve\"><input type=\"hidden\" name=\"request\" value=\"" + id +
                       "\"><select id=\"account\" name=\"account\">";
    for (const auto& a : options.accounts)
        html += "<option value=\"" + HtmlEscape(a.email) + "\">" + HtmlEscape(a.email) + "</option>";
    html +=
        "</select><button id=\"allow\" type=\"submit\" name=\"decision\" value=\"allow\">Sign in</button>"
        "<button id=\"deny\" type=\"submit\" name=\"decision\" value=\"deny\">Deny</button></form></body></html>";
    res.set_content(html, "text/html; charset=utf-8");
}

void OAuthPeer::Impl::Approve(const std::string& provider, const httplib::Request& req, httplib::Response& res) {
    Pending p;
    {
        // Finding and erasing under one lock makes a form good for a single answer, even if it is
        // submitted twice at once. An id that belongs to another provider is refused and stays
        // pending.
        std::lock_guard<std::mutex> guard(lock);
        auto it = pending.find(req.get_param_value("request"));
        if (it == pending.end() || it->second.provider != provider) {
            res.status = 400;
            res.set_content("<html><body>unknown request</body></html>", "text/html");
            return;
        }
        p = it->second;
        pending.erase(it);
    }
    const Fault f = fault.load();
    // Under WrongState a state of "abc" returns as "abcx", which a client that compares it should
    // notice.
    const std::string state = f == Fault::WrongState ? p.state + "x" : p.state;
    const std::string redirect = Redirect();
    if (req.get_param_value("decision") == "deny") {
        // The configured redirect may already have a query, hence Joiner. The state is the
        // client's own text and has to be encoded to survive as one query item.
        res.set_redirect(redirect + Joiner(redirect) + "error=access_denied&state=" + PercentEncode(state), 302);
        return;
    }
    const OAuthAccount* account = Account(req.get_param_value("account"));
    if (account == nullptr) {
        res.set_redirect(redirect + Joiner(redirect) + "error=invalid_request&state=" + PercentEncode(state), 302);
        return;
    }
    std::string code = RandomHex(16);
    {
        std::lock_guard<std::mutex> guard(lock);
        // The provider and challenge are stored with the code, so the token request can be held to
        // the sign-in it came from.
        codes[code] = Code{provider, p.challenge, account->email};
    }
    // The real code is already stored and only the copy sent out changes. Its "bad" prefix makes
    // it miss in the codes map, so TokenEndpoint answers invalid_grant.
    if (f == Fault::BadCode) code = "bad" + code;
    res.set_redirect(redirect + Joiner(redirect) + "code=" + code + "&state=" + PercentEncode(state), 302);
}

void OAuthPeer::Impl::TokenEndpoint(const std::string& provider, const httplib::Request& req, httplib::Response& res) {
    // Counted before anything else, so stalled and refused requests are included.
    ++tokenRequests;
    if (fault.load() == Fault::TokenStall) {
        std::unique_lock<std::mutex> guard(lock);
        // Sleeps with the lock released until Stop, a change of fault or 20 seconds; the request
        // then fails with 503 and its code is not used up.
        stopped.wait_for(guard, std::chrono::seconds(20),
                         [this] { return stopping || fault.load() != Fault::TokenStall; });
        JsonError(res, 503, "temporarily_unavailable");
        return;
    }
    const std::string verifier = req.get_param_value("code_verifier");
    // Held to the end of the handler, so looking up the code, erasing it and storing the token
    // form one step. Two requests with the same code cannot both get a token.
    std::lock_guard<std::mutex> guard(lock);
    auto it = codes.find(req.get_param_value("code"));
    if (it == codes.end()) {
        JsonError(res, 400, "invalid_grant");
        return;
    }
    // Copied because the erase below invalidates the iterator.
    const Code code = it->second;
    codes.erase(it);  // a code serves once, right or wrong
    // The PKCE check: the verifier must have 43 to 128 characters, and its S256 hash must equal
    // the challenge given to Authorize. The client id and redirect address have to match again
    // here, and all failures give the same invalid_grant.
    if (req.get_param_value("grant_type") != "authorization_code" || code.provider != provider ||
        req.get_param_value("client_id") != ClientId(provider) || req.get_param_value("redirect_uri") != Redirect() ||
        verifier.size() < 43 || verifier.size() > 128 || S256(verifier) != code.challenge) {
        JsonError(res, 400, "invalid_grant");
        return;
    }
    const std::string token = RandomHex(24);
    tokens[token] = Token{provider, code.email};
    QJsonObject reply;
    reply.insert("access_token", QString::fromStdString(token));
    reply.insert("token_type", "Bearer");
    reply.insert("expires_in", 3600);
    res.set_content(Json(reply), "application/json");
}

void OAuthPeer::Impl::UserInfo(const std::string& provider, const httplib::Request& req, httplib::Response& res) {
    ++userInfoRequests;
    const std::string auth = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // Copied out under the lock so that building the reply does not hold it.
    Token token;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = auth.rfind(prefix, 0) == 0 ? tokens.find(auth.substr(prefix.size())) : tokens.end();
        if (it == tokens.end() || it->second.provider != provider) {
            JsonError(res, 401, "invalid_token");
            return;
        }
        token = it->second;
    }
    if (fault.load() == Fault::NonJsonUserInfo) {
        res.set_content("<html><body>Service unavailable</body></html>", "text/html");
        return;
    }
    // Approve issues codes only for listed accounts and the options do not change afterwards, so
    // the lookup succeeds and the pointer is used without a null test. Code that changes the
    // accounts at run time would have to add one.
    const OAuthAccount* a = Account(token.email);
    QJsonObject o;
    // Drawn anew for each request, so the same account gets a different id every time; the email
    // is the stable key.
    o.insert("id", QString::fromStdString(RandomHex(6)));
    o.insert("email", QString::fromStdString(token.email));
    o.insert("name", QString::fromStdString(a->firstName + " " + a->lastName));
    o.insert("locale", QString::fromStdString(a->locale));
    // The name keys differ by provider, and only google reports verified_email.
    if (provider == "google") {
        o.insert("verified_email", true);
        o.insert("given_name", QString::fromStdString(a->firstName));
        o.insert("family_name", QString::fromStdString(a->lastName));
    } else {
        o.insert("first_name", QString::fromStdString(a->firstName));
        o.insert("last_name", QString::fromStdString(a->lastName));
    }
    res.set_content(Json(o), "application/json");
}

// Tells which account, client id and provider a token belongs to. The token comes as a request
// parameter and may be of any provider; this lookup does not touch tokenInAddress or the counters.
void OAuthPeer::Impl::TokenInfo(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> guard(lock);
    auto it = tokens.find(req.get_param_value("access_token"));
    if (it == tokens.end()) {
        JsonError(res, 400, "invalid_token");
        return;
    }
    QJsonObject o;
    o.insert("email", QString::fromStdString(it->second.email));
    o.insert("aud", QString::fromStdString(ClientId(it->second.provider)));
    o.insert("provider", QString::fromStdString(it->second.provider));
    res.set_content(Json(o), "application/json");
}

OAuthPeer::OAuthPeer(OAuthPeerOptions options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = std::move(options);
}

OAuthPeer::~OAuthPeer() { Stop(); }

// Returns false with a message in error, which may be null, when the port cannot be bound or the
// accept loop does not keep running. Port 0 asks the system for a free port.
bool OAuthPeer::Start(std::string* error, int port) {
    Impl* d = m_impl.get();
    // The handlers capture the name by value because it ends with each turn of the loop. They hold
    // Impl as a raw pointer, which is why the destructor calls Stop before m_impl is released.
    for (const std::string provider : {"google", "facebook", "outlook"}) {
        d->server.Get("/" + provider + "/auth",
                      [d, provider](const httplib::Request& q, httplib::Response& r) { d->Authorize(provider, q, r); });
        d->server.Post("/" + provider + "/approve",
                       [d, provider](const httplib::Request& q, httplib::Response& r) { d->Approve(provider, q, r); });
        d->server.Post("/" + provider + "/token", [d, provider](const httplib::Request& q, httplib::Response& r) {
            d->TokenEndpoint(provider, q, r);
        });
    }
    d->server.Get("/google/userinfo/v2/me",
                  [d](const httplib::Request& q, httplib::Response& r) { d->UserInfo("google", q, r); });
    d->server.Get("/facebook/me",
                  [d](const httplib::Request& q, httplib::Response& r) { d->UserInfo("facebook", q, r); });
    d->server.Get("/google/m8/feeds/contacts/default/full",
                  [d](const httplib::Request& q, httplib::Response& r) { d->GoogleFeed(q, r); });
    d->server.Get("/outlook/api/v2.0/me/contacts",
                  [d](const httplib::Request& q, httplib::Response& r) { d->OutlookPage(q, r); });
    d->server.Post("/google/calendar/v3/calendars/primary/events",
                   [d](const httplib::Request& q, httplib::Response& r) { d->Event("google", q, r); });
    d->server.Post("/outlook/api/v2.0/me/events",
                   [d](const httplib::Request& q, httplib::Response& r) { d->Event("outlook", q, r); });
    d->server.Get("/tokeninfo", [d](const httplib::Request& q, httplib::Response& r) { d->TokenInfo(q, r); });
    d->server.Get("/done", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html><body><p>You may close this window.</p></body></html>", "text/html");
    });
    // Has to come before the bind, since the options are applied when the socket is created.
    d->server.set_socket_options(ListenAlone);
    // Both ways of binding report failure as a value the test below catches. The port is stored
    // before the accept loop starts, so handlers that build addresses from it see the final
    // number.
    d->port =
        port == 0 ? d->server.bind_to_any_port("127.0.0.1") : (d->server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (d->port <= 0) {
        if (error) *error = "cannot listen on 127.0.0.1";
        return false;
    }
    if (!d->thread.Start(&d->server)) {
        if (error) *error = "the accept loop on 127.0.0.1 ended at once";
        return false;
    }
    return true;
}

void OAuthPeer::Stop() {
    {
        // Set under the lock so that a handler which has just tested its predicate, but is not yet
        // asleep, cannot miss the wake-up. The flag is never cleared, so later stalls end at once.
        std::lock_guard<std::mutex> guard(m_impl->lock);
        m_impl->stopping = true;
    }
    // Comes before the thread is stopped, so that no stalled handler sits out its 20 seconds
    // first.
    m_impl->stopped.notify_all();
    m_impl->thread.Stop();
}

// Gives 0 before Start and no positive number after a failed bind.
int OAuthPeer::Port() const { return m_impl->port; }
std::string OAuthPeer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_impl->port); }
std::string OAuthPeer::RedirectUri() const { return m_impl->Redirect(); }
void OAuthPeer::SetFault(Fault fault) {
    {
        // The value is atomic, yet the lock is needed: without it the change could fall between a
        // waiter's test and its sleep, and the notification would be lost.
        std::lock_guard<std::mutex> guard(m_impl->lock);
        m_impl->fault = fault;
    }
    // A stalled token request ends when the stall is switched off.
    m_impl->stopped.notify_all();
}
int OAuthPeer::TokenRequests() const { return m_impl->tokenRequests; }
int OAuthPeer::UserInfoRequests() const { return m_impl->userInfoRequests; }
int OAuthPeer::ContactsRequests() const { return m_impl->contactsRequests; }
std::vector<std::string> OAuthPeer::LastPreferHeaders() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->lastPrefer;
}
int OAuthPeer::EventRequests() const { return m_impl->eventRequests; }
// Gives the accepted bodies of one provider in order of arrival. The list can be shorter than
// EventRequests, which counts both providers and refused requests too.
std::vector<std::string> OAuthPeer::EventBodies(const std::string& provider) const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    std::vector<std::string> out;
    for (const auto& e : m_impl->events)
        if (e.first == provider) out.push_back(e.second);
    return out;
}
bool OAuthPeer::TokenSeenInAddress() const { return m_impl->tokenInAddress; }
// The order is that of the map, sorted by the token text, and says nothing about which token was
// issued first.
std::vector<std::string> OAuthPeer::IssuedTokens() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    std::vector<std::string> out;
    for (const auto& t : m_impl->tokens) out.push_back(t.first);
    return out;
}

// Reads only the address books under "oauth" and appends them to those already in options. A
// missing section adds nothing and still counts as success. Books read before a faulty one stay in
// options when the call fails.
bool LoadConfig(const std::string& path, OAuthPeerOptions* options, std::string* error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    QJsonParseError parseError;
    // Reads at most 4 << 20 = 4194304 bytes. A longer document is cut off there and then normally
    // fails to parse.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(4 << 20), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error) *error = path + ": not a JSON object";
        return false;
    }
    // A value that is missing or not an array gives an empty list, and an element that is not a
    // string becomes an empty one.
    auto strings = [](const QJsonValue& v) {
        std::vector<std::string> out;
        for (const QJsonValue& s : v.toArray()) out.push_back(s.toString().toStdString());
        return out;
    };
    const QJsonObject oauth = doc.object().value("oauth").toObject();
    for (const QJsonValue& v : oauth.value("addressBooks").toArray()) {
        const QJsonObject b = v.toObject();
        OAuthAddressBook book;
        book.provider = b.value("provider").toString().toStdString();
        book.account = b.value("account").toString().toStdString();
        // Only google and outlook have a contacts route in Start, so a book for any other provider
        // could not be served.
        if ((book.provider != "google" && book.provider != "outlook") || book.account.empty()) {
            if (error) *error = "oauth.addressBooks: a book needs a provider (google, outlook) and an account";
            return false;
        }
        for (const QJsonValue& cv : b.value("contacts").toArray()) {
            const QJsonObject o = cv.toObject();
            OAuthContact c;
            c.name = o.value("name").toString().toStdString();
            c.emails = strings(o.value("emails"));
            c.company = o.value("company").toString().toStdString();
            c.jobTitle = o.value("jobTitle").toString().toStdString();
            c.mobile = o.value("mobile").toString().toStdString();
            c.work = strings(o.value("work"));
            c.home = strings(o.value("home"));
            c.birthday = o.value("birthday").toString().toStdString();
            book.contacts.push_back(std::move(c));
        }
        options->addressBooks.push_back(std::move(book));
    }
    return true;
}

}  // namespace oauthpeer
