// The local REST server: a plain and a TLS listener on 127.0.0.1 serving the
// client API under one prefix and the local room API under another. It
// signs accounts in from the shared demo configuration, checks every
// authorised request's key pair the way the service does, issues fresh time
// keys, keeps meetings built from the configured rooms and records each
// request's bytes. Faults are switched on by the tests. Its TLS key and
// certificate, and the CA that signs them, are made when it starts.
// Thread-safe: the listeners run on threads of their own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "conferencepeerconfig.h"
#include "restpeer_account.h"

namespace restpeer {

enum class Fault {
    None,
    S06Once,     // the next authorised request is answered "S06" with fresh keys
    S06Forever,  // every authorised request is
    Stall,       // no answer until the fault is cleared or the peer stops
    SlowBody,    // the reply trickles out over several seconds
    Status401,
    Status404,
    Status500,
    CutMidBody,  // the connection closes halfway through the promised body
    NonJson,
    NumericCode,  // "code" as a JSON number
    DeepNesting,  // 100 000 nested arrays in "data"
    HugeBody,     // a 64 MiB body
    CrLfKeyCode,  // key codes handed out hold CR LF
    PageNoOne,    // meeting list replies name page 1 whatever page was asked for
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers;  // names lower-cased
    std::string body;
    std::multimap<std::string, std::string> params;  // the query's, decoded
};

struct RecurringMeeting {
    uint32_t roomId = 0;
    std::string repeatRule;
};

// A meeting of a user's scheduled (1) or past (2) list beyond the configured
// rooms; times in Unix milliseconds, 0 when unset. Cancel, refuse and remove
// take it off the list.
struct SeedMeeting {
    int listType = 1;
    uint32_t roomId = 0;
    std::string number;
    std::string name;
    std::string description;
    int64_t ownerId = 0;
    std::string ownerName;
    std::string status = "0";  // "1" running, "3" past and never held
    int64_t hopeStartMs = 0;
    int64_t hopeEndMs = 0;
    int64_t realStartMs = 0;
    int64_t realEndMs = 0;
    std::string repeatRule;  // set: a repeating meeting
};

// The past meetings of one room number ("/cli/meeting/records"), each with
// attendees, invited users and chat messages ("/cli/meeting/get"). Past
// meeting k has room id firstRoomId + k; the newest comes first.
struct RoomHistory {
    enum class Paging {
        Honest,
        NextPastTotal,  // nextPage always true; pageTotal right; pages past the end empty
        EmptyTail,      // nextPage always true; pageTotal 0; pages past the end empty
        Endless,        // every reply a full page claiming a next one; pageTotal 0
    };
    std::string loginRoomNo;
    uint32_t firstRoomId = 500001;
    int meetings = 0;
    int attendees = 3;  // per past meeting; the first is the host
    int invitees = 3;   // by turns: a remark name, first and last name, an e-mail only
    int messages = 3;   // createTime 0, then seconds, then milliseconds, then seconds
    Paging paging = Paging::Honest;
    int maxPageSize = 1000;
};

struct RestPeerOptions {
    std::string apiPrefix = "/api";
    std::string localPrefix = "/local";
    std::string vendorSign = "00000000000000000000000000000000";
    int cryptoAuthPos1 = 10;
    int cryptoAuthPos2 = 20;
    std::vector<RecurringMeeting> recurring;
    // Bearer token the analytics service's "/users" (TLS listener) expects.
    std::string analyticsToken = "velmora-demo-analytics-token";
    // The external sign-in provider's address ("http://127.0.0.1:PORT", its
    // "/tokeninfo" check). Set: "/uc/user/thirdsync" is served only with an
    // "X-Provider-Token" the provider issued for that e-mail to the client id
    // of the account type. Empty: the hand-over is not checked.
    std::string providerCheckUrl;
    std::map<int, std::string> providerClientIds = {{2, "velmora-demo-google"}, {3, "velmora-demo-facebook"}};
    // Folder the CA certificate is written to; empty: a fresh temporary folder.
    std::string certDir;
    // The Bramble devices of the top-level "devices" list (type 1), and
    // whether their owners' accounts list them from the start
    // ("rest.seedHardware"; off by default, so that a demo account's joins
    // ask for no device; tests turn them on with ResetHardware).
    std::vector<HardwareSeed> hardware;
    bool seedHardware = false;
    // The local IM server's events port (peer_im --events-port): a changed
    // meeting is told there, so that the owner's client gets the IM notice a
    // service sends. 0: nobody is told.
    int imEventsPort = 0;
    // Reads the "rest" object of the shared configuration (missing: defaults)
    // and the owners of the top-level "devices".
    bool Parse(const std::string& json, std::string* error);
};

class RestPeer {
public:
    RestPeer(conferencepeer::ConferencePeerConfig config, RestPeerOptions options);
    ~RestPeer();
    RestPeer(const RestPeer&) = delete;
    RestPeer& operator=(const RestPeer&) = delete;

    // Listens on 127.0.0.1, port 0 (or the ports given). False with a reason.
    bool Start(std::string* error, int port = 0, int tlsPort = 0);
    void Stop();
    int Port() const;
    int TlsPort() const;
    // PEM file of the CA that signed the TLS certificate (valid for
    // 127.0.0.1 and "rest.velmora.test", not for "localhost").
    std::string CaFile() const;

    void SetFault(Fault fault);
    // Replaces the seeded meetings; listed before the configured rooms.
    void SetSeededMeetings(std::vector<SeedMeeting> meetings);
    // A room's invited users become `count` made-up guests (0: the accounts).
    void SetSeededInvitees(uint32_t roomId, int count);
    // Every account's device list back to the configured devices (seeded) or
    // to none.
    void ResetHardware(bool seeded = true);
    // The local IM server's events port told of changed meetings (0: none);
    // set while no request is under way.
    void SetImEventsPort(int port);
    // Replaces the rooms with a meeting history.
    void SetRoomHistory(std::vector<RoomHistory> rooms);
    std::vector<RecordedRequest> Requests() const;
    // Waits until at least `count` requests are recorded; false after `ms`.
    bool WaitForRequests(size_t count, int ms) const;
    void ClearRequests();
    // Forgets every poll; the next poll launched gets `nextId`.
    void ResetPolls(int nextId);
    // The call-in list answered from now on (DefaultPhoneList() restores it).
    void SetPhoneList(std::vector<PhoneCountry> countries);

    // The service's PrivateAuth check value.
    static std::string CryptoAuth(int64_t userId, const std::string& keyCode, const std::string& timeKey, int pos1,
                                  int pos2);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The home window's demo meetings of `owner`, around the computer's today:
// today, tomorrow, just before midnight, next year, one held and one never
// held yesterday, and a weekly one. Room ids from 6001.
std::vector<SeedMeeting> DemoSeedMeetings(int64_t ownerId, const std::string& ownerName);

// Writes a fresh CA certificate (PEM) that signed nothing this peer serves.
bool WriteUnrelatedCa(const std::string& path, std::string* error);

}  // namespace restpeer
