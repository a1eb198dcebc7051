// The local OAuth 2.0 provider: a Google-shaped, a Facebook-shaped and an
// Outlook-shaped sign-in on 127.0.0.1 under "/google", "/facebook" and
// "/outlook". It serves the sign-in form with its test accounts and a "deny"
// button, the code flow with PKCE (S256) at the token endpoint, the two
// user-information shapes behind a bearer token, and "/tokeninfo", the check
// the REST server uses to learn whom a token was issued to and for which
// client. Behind a bearer token it also serves each account's address book:
// a Google-shaped contacts feed ("/google/m8/feeds/contacts/default/full")
// and Outlook-shaped contact pages with delta links
// ("/outlook/api/v2.0/me/contacts"), and a Google- and an Outlook-shaped
// event creation ("/google/calendar/v3/calendars/primary/events",
// "/outlook/api/v2.0/me/events") that records each body. Address books come from the "oauth"
// object of the demo configuration:
//
//   "oauth": { "addressBooks": [ { "provider": "google",
//       "account": "bob@demo.velmora.test",
//       "contacts": [ { "name": "Ann Lee", "emails": [ "ann@x.test" ],
//                       "company": "Acme", "jobTitle": "Chief",
//                       "mobile": "1", "work": [ "2" ], "home": [ "3" ],
//                       "birthday": "1990-01-02" } ] } ] }
//
// Faults are switched on by tests.
// Thread-safe: the listener runs on a thread of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace oauthpeer {

enum class Fault {
    None,
    WrongState,            // the redirect carries another state than the one asked with
    BadCode,               // the redirect carries a code the token endpoint refuses
    NonJsonUserInfo,       // the user-information endpoint answers with HTML
    TokenStall,            // the token endpoint answers only when the peer stops (or after 20 s)
    ContactsUnauthorized,  // the contacts endpoints answer 401
    ContactsServerError,   // the contacts endpoints answer 500
    ContactsNonJson,       // the contacts endpoints answer with HTML
    LaterPageFails,        // Outlook pages after the first answer 500
    NoDeltaLink,           // Outlook pages carry no delta link
    EventsUnauthorized,    // the event endpoints answer 401
    EventsServerError,     // the event endpoints answer 500
    EventsStall,           // the event endpoints answer only when the peer stops (or after 20 s)
};

struct OAuthContact {
    std::string name;
    std::vector<std::string> emails;
    std::string company;
    std::string jobTitle;
    std::string mobile;
    std::vector<std::string> work;
    std::vector<std::string> home;
    std::string birthday;
};

struct OAuthAddressBook {
    std::string provider;  // "google" or "outlook"
    std::string account;   // the signed-in account's e-mail
    std::vector<OAuthContact> contacts;
};

struct OAuthAccount {
    std::string email;
    std::string firstName;
    std::string lastName;
    std::string locale;
};

struct OAuthPeerOptions {
    std::string googleClientId = "velmora-demo-google";
    std::string facebookClientId = "velmora-demo-facebook";
    std::string outlookClientId = "velmora-demo-outlook";
    // Contacts on one Outlook page.
    int outlookPageSize = 100;
    std::vector<OAuthAddressBook> addressBooks;
    // The one redirect address registered for both clients; empty: the
    // provider's own "/done" page.
    std::string redirectUri;
    std::vector<OAuthAccount> accounts = {
        {"bob@demo.velmora.test", "Bob", "Demo", "en"},
        {"dave@idp.demo.velmora.test", "Dave", "Idp", "en_GB"},
    };
    // Told of each recorded event (provider, body) on the server's thread;
    // empty: nobody is told.
    std::function<void(const std::string& provider, const std::string& body)> onEvent;
};

// Reads the "oauth" object of a demo configuration into the options (its
// address books). False with a reason.
bool LoadConfig(const std::string& path, OAuthPeerOptions* options, std::string* error);

class OAuthPeer {
public:
    explicit OAuthPeer(OAuthPeerOptions options = OAuthPeerOptions());
    ~OAuthPeer();
    OAuthPeer(const OAuthPeer&) = delete;
    OAuthPeer& operator=(const OAuthPeer&) = delete;

    // Listens on 127.0.0.1, port 0 (or the port given). False with a reason.
    bool Start(std::string* error, int port = 0);
    void Stop();
    int Port() const;
    // "http://127.0.0.1:PORT".
    std::string BaseUrl() const;
    // The redirect address in force (the option, or the provider's "/done").
    std::string RedirectUri() const;
    void SetFault(Fault fault);

    // Counts of answered requests, for tests.
    int TokenRequests() const;
    int UserInfoRequests() const;
    int ContactsRequests() const;
    // The "Prefer" header values of the last contacts request (one per
    // header line), and whether any contacts request carried a token in
    // its address.
    std::vector<std::string> LastPreferHeaders() const;
    bool TokenSeenInAddress() const;
    // The bodies of the event requests of a provider ("google", "outlook")
    // that carried a valid token, in arrival order.
    std::vector<std::string> EventBodies(const std::string& provider) const;
    int EventRequests() const;
    // Every access token issued so far (to look for them in logs).
    std::vector<std::string> IssuedTokens() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace oauthpeer
