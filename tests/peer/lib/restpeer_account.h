// The user-centre side of the local REST server: sign-in with the account's
// e-mail address, external-account hand-over, settings queries, plans, the
// account's hardware and the meetings' polls, all under "/uc/" with the
// user-centre key pair checked the way the service does ("S06" with fresh
// keys on a mismatch); and the analytics service's "/users", served only on
// the TLS listener and only with the expected bearer token. Its state lives
// while the server runs. Thread-safe: one lock over all of it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "conferencepeerconfig.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace restpeer {

// One country of the call-in list ("/uc/setting/phone/list").
struct PhoneCountry {
    std::string code;
    std::string name;
    std::vector<std::string> numbers;
};

// The call-in list answered until a test sets another.
std::vector<PhoneCountry> DefaultPhoneList();

// A device of the configuration's top-level "devices" list, listed on its
// owner's account from the start.
struct HardwareSeed {
    std::string owner;  // account name
    int id = 0;
    std::string name;
};

class AccountRoutes {
public:
    AccountRoutes(const conferencepeer::ConferencePeerConfig& config, int cryptoAuthPos1, int cryptoAuthPos2,
                  std::string analyticsToken, std::string providerCheckUrl = std::string(),
                  std::map<int, std::string> providerClientIds = {});

    // A path after the API prefix. False when it is not a user-centre path.
    // `forcedS06` says whether the next authorised request must be renewed.
    bool HandleApi(const std::string& path, const httplib::Request& req, httplib::Response& res,
                   const std::function<bool()>& forcedS06);
    // A path outside both prefixes ("/users"). False when it is not one.
    bool HandleOutside(const std::string& path, const httplib::Request& req, httplib::Response& res);
    // An account the external-account hand-over made for this e-mail: its
    // user id and password digest (upper-case MD5 hex). False when none.
    bool ExternalAccountOf(const std::string& email, int64_t* userId, std::string* md5Password);
    // Forgets every poll; the next poll launched gets `nextId`.
    void ResetPolls(int nextId);
    // The call-in list answered from now on, in this order.
    void SetPhoneList(std::vector<PhoneCountry> countries);

private:
    struct Session {
        int64_t userId = 0;
        std::string email;
        std::string keyCode;
        std::string timeKey;
    };
    struct PollOption {
        int num = 0;
        std::string content;
        std::set<int64_t> voters;
    };
    struct Poll {
        int id = 0;
        int roomId = 0;
        std::string name;
        std::string createEmail;
        std::string createUserName;
        int64_t createTimeMs = 0;
        int optionCount = 1;
        std::vector<PollOption> options;
        std::set<int64_t> voters;
    };
    struct ExternalAccount {
        int64_t userId = 0;
        std::string md5Password;
    };

    const conferencepeer::Account* AccountByEmail(const std::string& email) const;
    std::string NewSession(int64_t userId, const std::string& email, std::string* timeKey);
    bool Authorise(const httplib::Request& req, httplib::Response& res, bool forced, Session* session);
    std::string PollJson(const Poll& poll, int64_t userId) const;

    void UserLogin(const httplib::Request& req, httplib::Response& res);
    void ThirdSync(const httplib::Request& req, httplib::Response& res);
    // Asks the provider whom the token was issued to; true for that e-mail
    // and the client id of the account type.
    bool ProviderVouches(const std::string& token, const std::string& email, int type) const;
    void Settings(const std::string& path, const httplib::Request& req, const Session& s, httplib::Response& res);

public:
    // Replaces every account's devices with the seeds of known owners.
    void SeedHardware(const std::vector<HardwareSeed>& seeds);

private:
    void Hardware(const std::string& path, const httplib::Request& req, const Session& s, httplib::Response& res);
    void Voting(const std::string& path, const httplib::Request& req, const Session& s, httplib::Response& res);

    const conferencepeer::ConferencePeerConfig& m_config;
    const int m_pos1;
    const int m_pos2;
    const std::string m_analyticsToken;
    const std::string m_providerCheckUrl;
    const std::map<int, std::string> m_providerClientIds;

    std::mutex m_lock;
    std::map<std::string, Session> m_sessions;          // by key code
    std::map<std::string, ExternalAccount> m_external;  // by e-mail, accounts made by the hand-over
    std::map<int64_t, std::map<int, std::map<int, std::string>>> m_hardware;  // user -> type -> id -> name
    std::vector<Poll> m_polls;
    int m_nextPollId = 700;
    std::vector<PhoneCountry> m_phoneList = DefaultPhoneList();
};

}  // namespace restpeer
