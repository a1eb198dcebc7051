// The local OAuth 2.0 provider: a Google-shaped and a Facebook-shaped sign-in
// on 127.0.0.1 under "/google" and "/facebook". It serves the sign-in form
// with its test accounts and a "deny" button, the code flow with PKCE (S256)
// at the token endpoint, the two user-information shapes behind a bearer
// token, and "/tokeninfo", the check the REST server uses to learn whom a
// token was issued to and for which client. Faults are switched on by tests.
// Thread-safe: the listener runs on a thread of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace oauthpeer {

enum class Fault {
    None,
    WrongState,       // the redirect carries another state than the one asked with
    BadCode,          // the redirect carries a code the token endpoint refuses
    NonJsonUserInfo,  // the user-information endpoint answers with HTML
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
    // The one redirect address registered for both clients; empty: the
    // provider's own "/done" page.
    std::string redirectUri;
    std::vector<OAuthAccount> accounts = {
        {"bob@demo.velmora.test", "Bob", "Demo", "en"},
        {"dave@idp.demo.velmora.test", "Dave", "Idp", "en_GB"},
    };
};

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

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace oauthpeer
