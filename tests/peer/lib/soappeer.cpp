/*
 * Listens on loopback, plain and optionally over TLS, with one accept loop per listener on its own
 * thread. Received bytes pass through a hook into a buffer guarded by m_mu; the generated
 * dispatcher then calls an operation, which asks Begin whether to answer normally, late, not at
 * all or with a hand-built reply. Tests steer this through the mode setters and watch it through
 * counters and snapshots. One condition variable wakes held requests, the other wakes waiting
 * tests. The configuration is copied before the threads start and read without a lock, so it must
 * not change while they run.
 */
#include "soappeer.h"

#include <pthread.h>
#include <sys/socket.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <csignal>
#include <cstring>

#include "soapplServiceHttpBindingService.h"

namespace soappeer {

namespace {

// The library's own receive function, saved from the first context Start makes and shared by all
// peers in the process. The hook calls it, so it must be set before a hooked context reads.
size_t (*g_originalRecv)(struct soap*, char*, size_t) = nullptr;

// Called by gSOAP for each read on the listener's thread. The original function does the TLS
// decryption, so both listeners record readable HTTP.
size_t RecvHook(struct soap* soap, char* buffer, size_t size) {
    const size_t n = g_originalRecv(soap, buffer, size);
    // Zero means end of input or an error. The upper bound keeps a count larger than the buffer
    // from being copied.
    if (n > 0 && n <= size) static_cast<SoapPeer*>(soap->user)->AppendReceived(buffer, n);
    return n;
}

// Searches the generated table, which ends with a null id, so hand-built replies carry the same
// URIs as the dispatcher's.
const char* Uri(const char* prefix) {
    for (const Namespace* ns = namespaces; ns->id != nullptr; ++ns) {
        if (std::strcmp(ns->id, prefix) == 0) return ns->ns;
    }
    return "";
}

// A missing or non-string member gives an empty string, so callers that want to keep a default
// test contains() first.
std::string Text(const QJsonObject& o, const char* key) { return o.value(key).toString().toStdString(); }

}  // namespace

// The text is parsed twice: by the base configuration, then here for "soap". The base must come
// first because external accounts are checked against its accounts. A false return can leave
// members partly filled.
bool SoapPeerConfig::Parse(const std::string& json, std::string* error) {
    if (!base.Parse(json, error)) return false;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    const QJsonObject soap = doc.object().value("soap").toObject();
    if (soap.contains("vendorSign")) vendorSign = Text(soap, "vendorSign");
    if (vendorSign.size() != 32) {
        if (error) *error = "soap.vendorSign must have 32 characters";
        return false;
    }
    serviceAddrs = Text(soap, "serviceAddrs");
    serviceAppId = soap.value("serviceAppId").toInt(0);
    const QJsonObject version = soap.value("version").toObject();
    // Without a build number the offer is 0, so a client reporting build 0 or higher is told there
    // is nothing newer.
    offeredBuild = version.value("buildNum").toInt(0);
    versionNum = Text(version, "versionNum");
    adress = Text(version, "adress");
    if (version.contains("upgrade")) upgrade = Text(version, "upgrade");
    explains = Text(version, "explains");
    // Entries are appended to the list, so a second Parse on the same object adds to the first
    // one's accounts.
    for (const QJsonValue& v : soap.value("externalAccounts").toArray()) {
        const QJsonObject e = v.toObject();
        ExternalAccount account{Text(e, "userName"), Text(e, "type"), Text(e, "account")};
        // syncThirdUser3 uses the account it looks up without a null check and relies on this
        // refusal.
        if (base.FindAccount(account.account) == nullptr) {
            if (error) *error = "soap.externalAccounts names an unknown account: " + account.account;
            return false;
        }
        externalAccounts.push_back(account);
    }
    for (const QJsonValue& v : soap.value("mailTypes").toArray()) mailTypes.push_back(v.toString().toStdString());
    const QJsonObject inviteTexts = soap.value("invites").toObject();
    for (auto it = inviteTexts.begin(); it != inviteTexts.end(); ++it)
        invites[it.key().toStdString()] = it.value().toString().toStdString();
    const QJsonObject templateTexts = soap.value("templates").toObject();
    for (auto it = templateTexts.begin(); it != templateTexts.end(); ++it)
        templates[it.key().toStdString()] = it.value().toString().toStdString();
    return true;
}

bool SoapPeerConfig::Load(const std::string& path, std::string* error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    return Parse(file.readAll().toStdString(), error);
}

SoapPeer::SoapPeer() = default;

// Destroying a std::thread that is still joinable ends the process, so the listeners are joined
// here at the latest.
SoapPeer::~SoapPeer() { Stop(); }

// The plain listener comes up first; the TLS one is added only when a key file is configured. On
// failure nothing is left running.
bool SoapPeer::Start(const SoapPeerConfig& config, int port, int tlsPort, std::string* error) {
    m_config = config;
    auto open = [&](bool tls, int wanted, int* chosen) -> std::unique_ptr<plServiceHttpBindingService> {
        auto svc = std::make_unique<plServiceHttpBindingService>(SOAP_C_UTFSTRING);
        // Must be set before the first accept: the receive hook and the operations find their peer
        // through this pointer.
        svc->user = this;
        // Lets a test listen again on a fixed port while old connections linger in TIME_WAIT.
        svc->bind_flags = SO_REUSEADDR;
        // Seconds. A silent client would otherwise block the listener's only thread, and with it
        // the join in Stop.
        svc->send_timeout = 10;
        svc->recv_timeout = 10;
        // Saved before the hook is installed on this context; later contexts skip this and keep
        // the first saved function.
        if (g_originalRecv == nullptr) g_originalRecv = svc->frecv;
        svc->frecv = &RecvHook;
        if (tls && soap_ssl_server_context(svc.get(), SOAP_SSL_NO_AUTHENTICATION, m_config.tlsKeyFile.c_str(), nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr) != SOAP_OK) {
            if (error) *error = "TLS set-up failed";
            return nullptr;
        }
        if (!soap_valid_socket(svc->bind("127.0.0.1", wanted, 16))) {
            if (error) *error = "cannot listen";
            return nullptr;
        }
        // With port 0 the kernel picks the port, so the number reported to the test is read back
        // from the socket.
        struct sockaddr_storage addr {};
        socklen_t len = sizeof(addr);
        getsockname(svc->master, reinterpret_cast<sockaddr*>(&addr), &len);
        *chosen = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
        return svc;
    };
    // Clears the flag left by an earlier Stop; with it still set the new accept loops would end at
    // once.
    m_stopping = false;
    m_plain = open(false, port, &m_port);
    if (!m_plain) return false;
    m_plainThread = std::thread([this] { Serve(m_plain.get(), false); });
    if (!m_config.tlsKeyFile.empty()) {
        m_tls = open(true, tlsPort, &m_tlsPort);
        if (!m_tls) {
            // The plain listener is already serving here, so its thread has to be stopped and
            // joined before returning.
            Stop();
            return false;
        }
        m_tlsThread = std::thread([this] { Serve(m_tls.get(), true); });
    }
    return true;
}

// Can be called repeatedly and after a failed Start: null contexts and threads that are not
// joinable are skipped.
void SoapPeer::Stop() {
    {
        // Set under the lock so that a request in Begin cannot test the flag, miss the
        // notification and then sleep through the stop.
        std::lock_guard<std::mutex> lock(m_mu);
        m_stopping = true;
    }
    m_stopCv.notify_all();
    for (auto* svc : {m_plain.get(), m_tls.get()}) {
        // Wakes a thread blocked in accept, which then sees m_stopping. The context itself stays
        // alive because that thread still uses it.
        if (svc != nullptr && soap_valid_socket(svc->master)) ::shutdown(svc->master, SHUT_RDWR);
    }
    // The threads hold raw pointers to the contexts, so both joins come before the resets.
    if (m_plainThread.joinable()) m_plainThread.join();
    if (m_tlsThread.joinable()) m_tlsThread.join();
    m_plain.reset();
    m_tls.reset();
}

void SoapPeer::Serve(plServiceHttpBindingService* svc, bool tls) {
    // A client that drops the connection after the handshake (a refused
    // certificate) must not end the process: writes then fail with EPIPE.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!m_stopping) {
        if (!soap_valid_socket(svc->accept())) {
            if (m_stopping) break;
            continue;
        }
        {
            // The buffer starts empty for each connection, before the handshake and the first HTTP
            // read.
            std::lock_guard<std::mutex> lock(m_mu);
            m_received.clear();
            ++m_openConnections;
        }
        // A failed handshake skips the dispatcher but still runs the clean-up below, so the open
        // count stays balanced.
        if (!tls || svc->ssl_accept() == SOAP_OK) svc->serve();
        // Frees the reply objects and strings the operations allocated in the context. It has to
        // follow serve(), which sends them; the context is then reused for the next connection.
        svc->destroy();
        svc->soap_close_socket();
        {
            std::lock_guard<std::mutex> lock(m_mu);
            // Counted down after the socket is closed, so a zero count tells waiting tests that
            // the server's side is really done.
            --m_openConnections;
        }
        m_changed.notify_all();
    }
}

void SoapPeer::AppendReceived(const char* data, size_t size) {
    std::lock_guard<std::mutex> lock(m_mu);
    m_receivedTotal += size;
    // The limit is tested before appending, so the last chunk may pass it: at 1048575 bytes a
    // 4096-byte chunk is still kept whole, and the next is dropped. The total above goes on
    // counting.
    if (m_received.size() < (1u << 20)) m_received.append(data, size);
}

void SoapPeer::SetRawBody(const std::string& body) {
    // Body and mode change under one lock, so a request that sees Raw also finds the new body.
    std::lock_guard<std::mutex> lock(m_mu);
    m_rawBody = body;
    m_mode = Mode::Raw;
}

std::map<std::string, std::string> SoapPeer::LastFields() const {
    std::lock_guard<std::mutex> lock(m_mu);
    return m_lastFields;
}

void SoapPeer::RecordFields(std::map<std::string, std::string> fields) {
    std::lock_guard<std::mutex> lock(m_mu);
    m_lastFields = std::move(fields);
}

size_t SoapPeer::ReceivedTotal() const {
    std::lock_guard<std::mutex> lock(m_mu);
    return m_receivedTotal;
}

void SoapPeer::SetMode(Mode mode, int delayMs) {
    std::lock_guard<std::mutex> lock(m_mu);
    m_mode = mode;
    m_delayMs = delayMs;
    m_stopCv.notify_all();  // a held request is let go when the mode changes
}

void SoapPeer::SetVersionCode(const std::string& code) {
    std::lock_guard<std::mutex> lock(m_mu);
    m_versionCode = code;
}

std::string SoapPeer::VersionCode() const {
    std::lock_guard<std::mutex> lock(m_mu);
    return m_versionCode;
}

// Tests the count before sleeping, so requests that came before the call are included. Begin wakes
// it as a request arrives, before the reply is made.
bool SoapPeer::WaitCount(const std::string& operation, int n, int ms) const {
    std::unique_lock<std::mutex> lock(m_mu);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        auto it = m_counts.find(operation);
        return it != m_counts.end() && it->second >= n;
    });
}

bool SoapPeer::WaitConnectionsClosed(int ms) const {
    // True at once when nothing has been accepted yet, so a test should first make sure its
    // connection was taken, for example with WaitCount.
    std::unique_lock<std::mutex> lock(m_mu);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_openConnections == 0; });
}

int SoapPeer::Count(const std::string& operation) const {
    std::lock_guard<std::mutex> lock(m_mu);
    auto it = m_counts.find(operation);
    return it == m_counts.end() ? 0 : it->second;
}

int SoapPeer::TotalCount() const {
    std::lock_guard<std::mutex> lock(m_mu);
    int total = 0;
    for (const auto& entry : m_counts) total += entry.second;
    return total;
}

std::string SoapPeer::LastRequest() const {
    std::lock_guard<std::mutex> lock(m_mu);
    return m_lastRequest;
}

std::string SoapPeer::NextKeyCode() {
    std::lock_guard<std::mutex> lock(m_mu);
    // The first code is KC1, the next KC2; Start does not reset the counter.
    return "KC" + std::to_string(++m_keyCounter);
}

// Each operation calls this first. SOAP_OK means build the normal reply; any other value must be
// returned to the dispatcher unchanged, because the reply was already written or is withheld.
int SoapPeer::Begin(plServiceHttpBindingService* svc, const char* operation) {
    Mode mode;
    int delay;
    {
        // Mode and delay are copied together, so a request keeps the behaviour it started with
        // apart from the release of a Never hold.
        std::lock_guard<std::mutex> lock(m_mu);
        ++m_counts[operation];
        m_lastRequest = m_received;
        mode = m_mode;
        delay = m_delayMs;
    }
    m_changed.notify_all();
    switch (mode) {
        case Mode::Normal:
            return SOAP_OK;
        case Mode::Late: {
            std::unique_lock<std::mutex> lock(m_mu);
            // A stop cuts the delay short; a mode change does not, since the predicate tests only
            // m_stopping.
            m_stopCv.wait_for(lock, std::chrono::milliseconds(delay), [this] { return m_stopping.load(); });
            return SOAP_OK;
        }
        case Mode::Never: {
            std::unique_lock<std::mutex> lock(m_mu);
            // Held until a stop, a change of mode or 60 seconds, whichever is first. In each case
            // the connection then closes without an answer.
            m_stopCv.wait_for(lock, std::chrono::seconds(60),
                              [this] { return m_stopping.load() || m_mode != Mode::Never; });
            return SOAP_STOP;
        }
        default:
            return SendRaw(svc, operation, mode);
    }
}

// Builds envelope and HTTP head by hand to produce replies the generated code would not. Called
// without m_mu held, as the Raw case locks it.
int SoapPeer::SendRaw(plServiceHttpBindingService* svc, const char* operation, Mode mode) {
    const std::string env11 = "http://schemas.xmlsoap.org/soap/envelope/";
    const std::string env12 = "http://www.w3.org/2003/05/soap-envelope";
    std::string envNs = env11;
    std::string header;
    // Modes that spoil only the envelope, header or transfer keep this success body, so the
    // client's reaction comes from that one change.
    std::string body = std::string("<ns1:") + operation +
                       "Response><ns1:out><ns2:code>0</ns2:code></ns1:out></ns1:" + operation + "Response>";
    auto fault11 = [](const std::string& code) {
        return "<SOAP-ENV:Fault>" + (code.empty() ? std::string() : "<faultcode>" + code + "</faultcode>") +
               "<faultstring>peer fault</faultstring><detail><ns1:why>peer detail</ns1:why></detail></SOAP-ENV:Fault>";
    };
    auto fault12 = [](const std::string& code) {
        return "<SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>" + code +
               "</SOAP-ENV:Value><SOAP-ENV:Subcode><SOAP-ENV:Value>ns1:Busy</SOAP-ENV:Value></SOAP-ENV:Subcode>"
               "</SOAP-ENV:Code><SOAP-ENV:Reason><SOAP-ENV:Text xml:lang=\"en\">peer busy</SOAP-ENV:Text>"
               "</SOAP-ENV:Reason></SOAP-ENV:Fault>";
    };
    std::string status = "200 OK";
    switch (mode) {
        case Mode::Soap12:
            envNs = env12;
            // The version query also gets a version text, so a test can check that a member is
            // read out of a 1.2 envelope.
            if (std::strcmp(operation, "getClientVersion") == 0) {
                body = "<ns1:getClientVersionResponse><ns1:out><ns2:versionNum>" + m_config.versionNum +
                       "</ns2:versionNum><ns2:code>0</ns2:code></ns1:out></ns1:getClientVersionResponse>";
            }
            break;
        case Mode::FaultServer:
            body = fault11("SOAP-ENV:Server");
            break;
        case Mode::FaultClient:
            body = fault11("SOAP-ENV:Client");
            break;
        case Mode::FaultMustUnderstand:
            body = fault11("SOAP-ENV:MustUnderstand");
            break;
        case Mode::FaultVersionMismatch:
            body = fault11("SOAP-ENV:VersionMismatch");
            break;
        case Mode::FaultOther:
            body = fault11("ns1:Quota");
            break;
        case Mode::FaultNoCode:
            body = fault11("");
            break;
        case Mode::Fault12Receiver:
            envNs = env12;
            body = fault12("SOAP-ENV:Receiver");
            break;
        case Mode::Fault12Sender:
            envNs = env12;
            body = fault12("SOAP-ENV:Sender");
            break;
        case Mode::TrailingElement:
            body += "<ns1:trailer><ns1:x>1</ns1:x></ns1:trailer>";
            break;
        case Mode::MustUnderstandHeader:
            header = "<SOAP-ENV:Header><ns1:session SOAP-ENV:mustUnderstand=\"1\">s</ns1:session></SOAP-ENV:Header>";
            break;
        case Mode::ForeignEnvelope:
            envNs = "http://example.invalid/not-soap";
            break;
        case Mode::Raw: {
            std::lock_guard<std::mutex> lock(m_mu);
            body = m_rawBody;
            break;
        }
        case Mode::BadUserId:
            body = std::string("<ns1:") + operation +
                   "Response><ns1:out><ns2:code>0</ns2:code><ns2:keyCode>K</ns2:keyCode>"
                   "<ns2:userId>12ab</ns2:userId></ns1:out></ns1:" +
                   operation + "Response>";
            break;
        default:
            break;
    }
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + envNs +
                      "\" xmlns:ns1=\"" + Uri("ns1") + "\" xmlns:ns2=\"" + Uri("ns2") + "\" xmlns:ns3=\"" + Uri("ns3") +
                      "\" xmlns:ns4=\"" + Uri("ns4") + "\" xmlns:ns5=\"" + Uri("ns5") +
                      "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" + header + "<SOAP-ENV:Body>" +
                      body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    // Element b is left open inside a, and Body is not closed either.
    if (mode == Mode::BadXml)
        xml = "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + env11 +
              "\"><SOAP-ENV:Body><a><b></a></SOAP-ENV:Envelope>";
    if (mode == Mode::Http500) {
        status = "500 Internal Server Error";
        xml = "<html><body>broken</body></html>";
    }
    // Faults also go out with status 200; Http500 alone changes it. The length is taken after the
    // replacements above, so it fits the final text.
    std::string reply =
        "HTTP/1.1 " + status + "\r\nContent-Type: " + (envNs == env12 ? "application/soap+xml" : "text/xml") +
        "; charset=utf-8\r\nContent-Length: " + std::to_string(xml.size()) + "\r\nConnection: close\r\n\r\n" + xml;
    // The head still announces the full length: of a 900-byte reply 450 bytes are sent, and the
    // client sees the connection end early.
    if (mode == Mode::Cut) reply = reply.substr(0, reply.size() / 2);
    // Written through the context's own sender, so TLS works too.
    svc->fsend(svc, reply.data(), reply.size());
    // Tells gSOAP that the reply is dealt with, so the dispatcher does not add one of its own.
    return SOAP_STOP;
}

}  // namespace soappeer
