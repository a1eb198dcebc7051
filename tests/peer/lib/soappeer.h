// The local account web service: answers the 29 plService operations over
// SOAP 1.1 with the dispatcher generated from the client's own schema, on
// loopback, plain and (when given a certificate) TLS. Accounts come from the
// shared demo configuration ("accounts"); its "soap" object gives the vendor
// constant, the offered client version and the external accounts:
//
//   "soap": { "vendorSign": "<32 hex>", "serviceAddrs": "127.0.0.1:9100",
//             "serviceAppId": 7,
//             "version": { "buildNum": 120, "versionNum": "2.0.1",
//                          "adress": "https://...", "upgrade": "1",
//                          "explains": "..." },
//             "externalAccounts": [ { "userName": "dave@idp", "type": "1",
//                                     "account": "alice" } ],
//             "mailTypes": [ "user_invite" ],
//             "invites": { "copy_invite": "text" },
//             "templates": { "reserve_meeting_invite_sms_en": "Join {meeting_num}" } }
//
// Templates have "{key}" replaced by the request's JSON values; a request
// whose JSON does not parse is answered with code 400, an unknown kind with 2.
//
// Tests switch it into misbehaving modes to see the client's handling.
// Each listener serves one connection at a time on a thread of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "conferencepeerconfig.h"

class plServiceHttpBindingService;

namespace soappeer {

struct ExternalAccount {
    std::string userName;
    std::string type;
    std::string account;  // name of the service account it stands for
};

struct SoapPeerConfig {
    conferencepeer::ConferencePeerConfig base;  // accounts
    std::string vendorSign = "00000000000000000000000000000000";
    std::string serviceAddrs;
    int serviceAppId = 0;
    int offeredBuild = 0;
    std::string versionNum;
    std::string adress;
    std::string upgrade = "1";
    std::string explains;
    std::vector<ExternalAccount> externalAccounts;
    std::vector<std::string> mailTypes;
    std::map<std::string, std::string> invites;
    std::map<std::string, std::string> templates;
    // TLS listener: PEM file with key and certificate; none when empty.
    std::string tlsKeyFile;

    bool Parse(const std::string& json, std::string* error);
    bool Load(const std::string& path, std::string* error);
};

enum class Mode {
    Normal,
    Late,         // answers after the set delay
    Never,        // reads the request and never answers
    Soap12,       // answers in a SOAP 1.2 envelope
    FaultServer,  // 1.1 faults by code
    FaultClient,
    FaultMustUnderstand,
    FaultVersionMismatch,
    FaultOther,
    FaultNoCode,
    Fault12Receiver,  // 1.2 fault with a subcode
    Fault12Sender,
    TrailingElement,  // an unknown element after the response element
    MustUnderstandHeader,
    ForeignEnvelope,
    BadXml,
    Http500,
    Cut,        // closes in the middle of the reply
    BadUserId,  // login reply whose ns2:userId is no integer
    Raw,        // answers with the SOAP body given to SetRawBody
};

class SoapPeer {
public:
    SoapPeer();
    ~SoapPeer();
    SoapPeer(const SoapPeer&) = delete;
    SoapPeer& operator=(const SoapPeer&) = delete;

    // Listens on 127.0.0.1 (port 0: any free one); false with a reason.
    bool Start(const SoapPeerConfig& config, int port, int tlsPort, std::string* error);
    void Stop();
    int Port() const { return m_port; }
    int TlsPort() const { return m_tlsPort; }

    void SetMode(Mode mode, int delayMs = 0);
    // The code that the version query answers with, overriding the offer
    // logic (empty: normal).
    void SetVersionCode(const std::string& code);
    // Switches to Mode::Raw: every request is answered with this SOAP-ENV:Body
    // content in a 1.1 envelope that declares ns1..ns5.
    void SetRawBody(const std::string& body);
    // The decoded request members of the last request, by local name;
    // a nil member is absent from the map.
    std::map<std::string, std::string> LastFields() const;
    void RecordFields(std::map<std::string, std::string> fields);
    // Bytes read as HTTP (request heads and bodies) since start, over all
    // connections; a TLS handshake that fails reads none.
    size_t ReceivedTotal() const;
    // Requests per operation ("loginUser"), answered or not.
    int Count(const std::string& operation) const;
    int TotalCount() const;
    // Waits until `operation` has been requested at least n times; false
    // after ms.
    bool WaitCount(const std::string& operation, int n, int ms = 5000) const;
    // Waits until every connection the listeners took is closed on the
    // server's side; false after ms.
    bool WaitConnectionsClosed(int ms = 5000) const;
    // Raw bytes (HTTP head and body) of the last request received.
    std::string LastRequest() const;

    // Used by the dispatcher's operations.
    struct Call;
    int Begin(plServiceHttpBindingService* svc, const char* operation);
    const SoapPeerConfig& Config() const { return m_config; }
    std::string VersionCode() const;
    std::string NextKeyCode();
    void AppendReceived(const char* data, size_t size);

private:
    void Serve(plServiceHttpBindingService* svc, bool tls);
    int SendRaw(plServiceHttpBindingService* svc, const char* operation, Mode mode);

    SoapPeerConfig m_config;
    std::unique_ptr<plServiceHttpBindingService> m_plain;
    std::unique_ptr<plServiceHttpBindingService> m_tls;
    std::thread m_plainThread;
    std::thread m_tlsThread;
    int m_port = 0;
    int m_tlsPort = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mu;
    std::condition_variable m_stopCv;
    Mode m_mode = Mode::Normal;
    int m_delayMs = 0;
    std::string m_versionCode;
    std::map<std::string, int> m_counts;
    mutable std::condition_variable m_changed;  // a request came or a connection closed
    int m_openConnections = 0;
    std::string m_received;
    std::string m_lastRequest;
    std::string m_rawBody;
    std::map<std::string, std::string> m_lastFields;
    size_t m_receivedTotal = 0;
    int m_keyCounter = 0;
};

}  // namespace soappeer
