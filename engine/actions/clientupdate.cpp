/*
 * Asks update servers over TCP whether a newer client exists and keeps the answer for other
 * threads to read. StartUpdate() stores the address link and notify target and starts a worker.
 * ThreadProcEx() gets a server list from the session manager and tries its entries in turn;
 * Exchange() holds one conversation, and ParseReply(), Apply() and CompareVersions() turn the
 * received bytes into a verdict that is posted to the caller. Versions and URL lists are shared
 * under m_lock, while a flag and an event tell the worker to stop.
 */
#include "actions/clientupdate.h"

#include <arpa/inet.h>
#include <tinyxml.h>

#include <QString>
#include <cstring>

#include "base/xmlhelpers.h"
#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "kvlink/isessionmanager.h"
#include "nexel32/iwnetwork.h"
#include "sdk/tracelog.h"

namespace {

// Stays within this source: ThreadProcEx() answers it by moving to the next server, and the caller
// gets kError when no server could be reached.
constexpr int kConnectFailed = -2;
constexpr BYTE kMagic[4] = {0x55, 0x50, 0x44, 0x54};  // "UPDT"

// Bytes 4 to 7 hold the frame length, low byte first: 8C 01 00 00 gives 0x18C, which is 396. The
// caller must have 8 bytes at hand.
uint32_t ReadLength(const BYTE* p) {
    return static_cast<uint32_t>(p[4]) | static_cast<uint32_t>(p[5]) << 8 | static_cast<uint32_t>(p[6]) << 16 |
           static_cast<uint32_t>(p[7]) << 24;
}

std::u16string Url(const char* val) {
    std::u16string url = QString::fromUtf8(val).toStdU16String();
    // The limit counts UTF-16 units after conversion, not UTF-8 bytes. A longer URL is cut, not
    // refused.
    if (url.size() > CClientUpdate::kMaxUrlChars) url.resize(CClientUpdate::kMaxUrlChars);
    return url;
}

}  // namespace

// The worker uses the members, so it is stopped before they are destroyed.
CClientUpdate::~CClientUpdate() { Stop(); }

std::vector<BYTE> CClientUpdate::BuildRequest(const std::u16string& productId, const std::u16string& version) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, 10000);
    XmlSetCmdVer(&cmd, "0");
    XmlAddValueW(&cmd, "ProductID", productId.c_str());
    XmlAddValueW(&cmd, "Version", version.c_str());
    TiXmlPrinter printer;
    // Stream printing drops indentation and line breaks, so the frame carries compact XML.
    printer.SetStreamPrinting();
    cmd.Accept(&printer);
    const std::string& xml = printer.Str();
    std::vector<BYTE> frame(kMagic, kMagic + 4);
    // The total counts the 8-byte head as well: 100 bytes of XML give 108, written as 6C 00 00 00.
    // ParseReply() takes the same 8 off again.
    const uint32_t total = static_cast<uint32_t>(xml.size() + 8);
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<BYTE>((total >> (8 * i)) & 0xFF));
    frame.insert(frame.end(), xml.begin(), xml.end());
    return frame;
}

// Returns 0 for a whole reply, kIncomplete while more bytes may still finish it, and kError when
// none can. It keeps no state between calls: Exchange() passes the whole buffer again after each
// chunk. Bytes past the stated total are ignored, and out changes only when 0 is returned.
int CClientUpdate::ParseReply(const BYTE* data, size_t length, Reply& out) {
    if (length > kMaxReply) return kError;
    if (!data || length < 8) return kIncomplete;
    const uint32_t total = ReadLength(data);
    // A length that cannot hold the head, or that no reply may reach, can never complete.
    if (total < 8 || total > kMaxReply) return kError;
    // With a stated total of 396, a buffer of 200 bytes waits for more.
    if (length < total) return kIncomplete;

    TiXmlElement cmd("cmd");
    if (!XmlParseCmd(&cmd, reinterpret_cast<const char*>(data) + 8, static_cast<int>(total - 8))) {
        FRAMEWORKSDK::TraceLog("Client Update,WXmlParser_LoadCommand Failed.\n");
        return kError;
    }
    unsigned short id = 0;
    if (!XmlGetCmdId(&cmd, &id)) {
        FRAMEWORKSDK::TraceLog("Client Update,WXmlParser_GetCommand Failed.\n");
        return kError;
    }
    if (id != 10010) {
        FRAMEWORKSDK::TraceLog("Client Update,Invalid Command,Command = %d.\n", static_cast<int>(id));
        return kError;
    }
    Reply reply;
    // The flag tells an absent element from an empty one, which lets Apply() keep the earlier
    // value when the server leaves a version out.
    if (const char* v = XmlGetValue(&cmd, "NewVersion", nullptr, 0)) {
        reply.hasNewVersion = true;
        reply.newVersion = v;
    }
    if (const char* v = XmlGetValue(&cmd, "MinVersion", nullptr, 0)) {
        reply.hasMinVersion = true;
        reply.minVersion = v;
    }
    if (const char* v = XmlGetValue(&cmd, "NewVersionEx", nullptr, 0)) {
        reply.hasNewVersionEx = true;
        reply.newVersionEx = v;
    }
    int type = 1;
    if (XmlGetValueInt(&cmd, "OldUpdateType", &type)) reply.oldUpdateType = type;
    // URL elements may repeat, so the children are walked one by one and each list keeps the order
    // of the document.
    for (const TiXmlElement* e = cmd.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* val = e->Attribute("val");
        if (!val) continue;
        const std::string name = e->Value();
        if (name == "DownloadURLEx") {
            reply.downloadUrlEx.push_back(Url(val));
        } else if (name == "DownloadURL") {
            reply.downloadUrl.push_back(Url(val));
        } else if (name == "WebServicesURL") {
            if (*val) {
                FRAMEWORKSDK::TraceLog("Client update, WebserviceURL=%s \r\n", val);
                reply.webServicesUrl.push_back(Url(val));
            } else {
                FRAMEWORKSDK::TraceLog("client update, webservice url is null!");
            }
        }
    }
    out = std::move(reply);
    return 0;
}

// The minimum is tested first because a client can fail both tests: client "5.1" with minimum
// "5.2" and latest "5.3" must give kBelowMinimum, not kNewVersion. A client equal to the minimum
// passes the first test, and one equal to the latest gets kNoUpdate. An empty minimum sets no
// floor.
int CClientUpdate::CompareVersions(const std::string& client, const std::string& minVersion,
                                   const std::string& lastVersion) {
    if (std::strcmp(minVersion.c_str(), client.c_str()) > 0) return kBelowMinimum;
    if (std::strcmp(lastVersion.c_str(), client.c_str()) <= 0) return kNoUpdate;
    return kNewVersion;
}

int CClientUpdate::StartUpdate(const char* addrLink, GRAIN_NOTIFY& notify) {
    if (!addrLink) return 0;
    // The worker reads m_addrLink and m_notify without the lock, so an earlier run is stopped
    // before they are overwritten.
    if (IsRunning()) Stop();
    m_addrLink = addrLink;
    m_notify = notify;
    // Stop() leaves both signals set. They are cleared before the thread starts, or the new worker
    // would skip its servers.
    m_stopFlag = false;
    m_stopEvent.Reset();
    return StartThread(true) ? 1 : 0;
}

void CClientUpdate::Stop() {
    // Both signals go up before StopThread(), so the worker has already been told to end, whether
    // it next tests the flag or waits on the event.
    m_stopFlag = true;
    m_stopEvent.Set();
    StopThread();
}

void CClientUpdate::GetDownloadUrl(std::list<std::u16string>& out) {
    // As in the getters below, the copy is made under the lock, so the caller's list cannot change
    // when Apply() stores another reply.
    std::lock_guard<std::mutex> lock(m_lock);
    out = m_downloadUrl;
}
void CClientUpdate::GetDownloadUrlEx(std::list<std::u16string>& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    out = m_downloadUrlEx;
}
void CClientUpdate::GetWebServicesUrl(std::list<std::u16string>& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    out = m_webServicesUrl;
}
std::string CClientUpdate::GetLastVersion() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastVersion;
}
std::string CClientUpdate::GetLastVersionEx() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastVersionEx;
}
std::string CClientUpdate::GetMinVersion() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_minVersion;
}
int CClientUpdate::IsOldUpdateType() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_oldUpdateType != 0 ? 1 : 0;
}

int CClientUpdate::Apply(const Reply& reply) {
    std::string client;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (reply.hasNewVersion) m_lastVersion = reply.newVersion;
        if (reply.hasMinVersion) m_minVersion = reply.minVersion;
        if (reply.hasNewVersionEx) m_lastVersionEx = reply.newVersionEx;
        m_oldUpdateType = reply.oldUpdateType;
        m_downloadUrlEx = reply.downloadUrlEx;
        m_downloadUrl = reply.downloadUrl;
        m_webServicesUrl.insert(m_webServicesUrl.end(), reply.webServicesUrl.begin(), reply.webServicesUrl.end());
        FRAMEWORKSDK::TraceLog("Client Update Version,MinVersion = %s,LastVersion = %s.\n", m_minVersion.c_str(),
                               m_lastVersion.c_str());
    }
    // The configuration is read with m_lock released, so the getters do not wait for it. The lock
    // is taken again below because the comparison reads shared versions.
    OldClientConfig config;
    if (m_pContainer && m_pContainer->GetConfig()) m_pContainer->GetConfig()->ReadClientConfig(config);
    client = QString::fromStdU16String(config.Version).toStdString();
    std::lock_guard<std::mutex> lock(m_lock);
    return CompareVersions(client, m_minVersion, m_lastVersion);
}

// Returns kConnectFailed if no connection came about, kNoUpdate if stopped, kError if the talk
// broke down, and otherwise the verdict of Apply().
int CClientUpdate::Exchange(DWORD ip, WORD port) {
    IWNetwork* network = m_pContainer ? m_pContainer->GetNetwork() : nullptr;
    if (!network) return kConnectFailed;
    const GRAIN_NOTIFY notify = MakeThreadNotify(GetThreadID(), kSocketMessage);
    const DWORD sock = network->TcpConnect(ip, port, &notify, kConnectTimeoutMs);
    if (sock == 0) return kConnectFailed;

    std::vector<BYTE> request;
    {
        OldClientConfig config;
        if (m_pContainer->GetConfig()) m_pContainer->GetConfig()->ReadClientConfig(config);
        request = BuildRequest(config.ProductID, config.Version);
    }
    // Bytes left over from the previous server would be read as the head of this reply.
    m_recvBuffer.clear();
    bool connected = false;
    int result = kIncomplete;
    const DWORD begin = platform::GetTickCount();
    DWORD sentAt = 0;
    while (result == kIncomplete) {
        if (m_stopFlag || m_stopEvent.IsSet()) {
            result = kNoUpdate;
            break;
        }
        MSG msg{};
        // The wait is bounded so that the timeouts below are tested even when no message arrives.
        const int wait = WaitForStopOrMessage(1000, &msg);
        if (wait == kStopped || m_stopEvent.IsSet()) {
            result = kNoUpdate;
            break;
        }
        if (wait == kMessage && msg.message == kSocketMessage) {
            // Takes queued events until none is left or a result is known. A break inside the
            // switch leaves only the switch, so each event still reaches ReleaseTcpMessage().
            while (result == kIncomplete) {
                GRAIN_MSG* event = network->GetTcpMessage(sock);
                if (!event) break;
                switch (event->kind) {
                    case WNET_TCP_CONNECTED:
                        connected = true;
                        sentAt = platform::GetTickCount();
                        if (network->TcpSend(sock, request.data(), static_cast<DWORD>(request.size())) != WNET_SEND_OK)
                            result = kError;
                        break;
                    case WNET_TCP_CONNECT_FAILED:
                        result = kConnectFailed;
                        break;
                    case WNET_TCP_DATA: {
                        // Tested before the insert, so the buffer never grows past kMaxReply.
                        if (m_recvBuffer.size() + event->length > kMaxReply) {
                            result = kError;
                            break;
                        }
                        m_recvBuffer.insert(m_recvBuffer.end(), event->data, event->data + event->length);
                        Reply reply;
                        const int parsed = ParseReply(m_recvBuffer.data(), m_recvBuffer.size(), reply);
                        if (parsed == 0)
                            result = Apply(reply);
                        else if (parsed == kError)
                            result = kError;
                        break;
                    }
                    case WNET_TCP_CLOSED:
                        FRAMEWORKSDK::TraceLog("Client Update,Tcp Sock Closed,sock = %d.\n", static_cast<int>(sock));
                        // A complete reply has already ended the loop, so a close seen here came
                        // too early.
                        result = kError;
                        break;
                    default:
                        break;
                }
                network->ReleaseTcpMessage(sock, event);
            }
        }
        const DWORD now = platform::GetTickCount();
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000100 is
        // 0x200, or 512 ms. The reply time runs from the connect event, and arriving data does not
        // extend it.
        if (result == kIncomplete && connected && now - sentAt > kReplyTimeoutMs) {
            FRAMEWORKSDK::TraceLog("Client Update,Recv timeout,sock = %d.\n", static_cast<int>(sock));
            result = kError;
        }
        if (result == kIncomplete && !connected && now - begin > kConnectTimeoutMs) result = kConnectFailed;
    }
    network->CloseTcp(sock);
    return result;
}

unsigned CClientUpdate::ThreadProcEx() {
    // Socket notifications are addressed to this thread's ID, so its queue must exist before
    // Exchange() connects.
    platform::EnsureThreadQueue();
    int result = kError;
    ISessionManager2* sessions = m_pContainer ? m_pContainer->GetSessionManager() : nullptr;
    ServerEndpoint* list = nullptr;
    const DWORD count = sessions ? sessions->SelectServers(m_addrLink.c_str(), 1, 1, &m_stopEvent, &list) : 0;
    if (count == 0 || !list) {
        FRAMEWORKSDK::TraceLog("ParseAndSortAddrLink failed,AddrLink = %s.\n", m_addrLink.c_str());
    } else {
        FRAMEWORKSDK::TraceLog("First Server IP = %u,Port = %d.\n", list[0].address, static_cast<int>(list[0].port));
        // A failed connection or kError moves on to the next server, and any other result ends the
        // search. If the first server gives kError and the second cannot be reached, result is
        // still kError.
        for (DWORD i = 0; i < count && !m_stopFlag && !m_stopEvent.IsSet(); ++i) {
            const int r = Exchange(list[i].address, list[i].port);
            if (r == kConnectFailed) {
                FRAMEWORKSDK::TraceLog("\nClient Update,Connect Server Failed,Server IP = %u,Port = %d.\n",
                                       list[i].address, static_cast<int>(list[i].port));
                continue;
            }
            result = r;
            FRAMEWORKSDK::TraceLog("Client Update Result = %d,Server IP = %u,Port = %d.\n", result, list[i].address,
                                   static_cast<int>(list[i].port));
            if (result != kError) break;
        }
        sessions->FreeServerList(list);
    }
    // Once the stop event is set, no result is posted.
    if (!m_stopEvent.IsSet()) GrainNotify(m_notify, static_cast<WPARAM>(result), 0, this);
    return 0;
}
