// CClientUpdate: asks the front servers, over a TCP connection of its own,
// which client version is current, and reports 0 (no update), 1 (error),
// 2 (newer version) or 3 (below the minimum) through a notify record. The
// reply's download and web-service addresses are kept for the caller to read;
// they come over an unauthenticated channel and are only ever offered to the
// user, never run.
//
// Threads: StartUpdate, Stop and the accessors on the owner's thread; the
// check on its own thread, which receives its socket events as thread
// message 1124. The reply fields are guarded by m_lock.
#pragma once

#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "base/wthread.h"
#include "conference/confobject.h"
#include "nexel32/grainnotify.h"
#include "platform/threadmsg.h"

class CClientUpdate : public GRAINLIB::WThread, public CConfObject {
public:
    static constexpr UINT kSocketMessage = 1124;
    static constexpr DWORD kConnectTimeoutMs = 15000;
    static constexpr DWORD kReplyTimeoutMs = 5000;
    static constexpr DWORD kMaxReply = 2048;
    static constexpr size_t kMaxUrlChars = 520;
    static constexpr int kNoUpdate = 0;
    static constexpr int kError = 1;
    static constexpr int kNewVersion = 2;
    static constexpr int kBelowMinimum = 3;
    static constexpr int kIncomplete = -1;

    // What one reply said.
    struct Reply {
        bool hasNewVersion = false;
        bool hasMinVersion = false;
        bool hasNewVersionEx = false;
        std::string newVersion;
        std::string minVersion;
        std::string newVersionEx;
        int oldUpdateType = 1;
        std::list<std::u16string> downloadUrlEx;
        std::list<std::u16string> downloadUrl;
        std::list<std::u16string> webServicesUrl;  // non-empty values only
    };

    CClientUpdate() = default;
    ~CClientUpdate() override;

    // 0 for a null link; otherwise whether the check started.
    int StartUpdate(const char* addrLink, GRAIN_NOTIFY& notify);
    void Stop();
    int Update() { return 0; }

    void GetDownloadUrl(std::list<std::u16string>& out);
    void GetDownloadUrlEx(std::list<std::u16string>& out);
    void GetWebServicesUrl(std::list<std::u16string>& out);
    std::string GetLastVersion();
    std::string GetLastVersionEx();
    std::string GetMinVersion();
    int IsOldUpdateType();

    unsigned ThreadProcEx() override;

    // The request frame: "UPDT", the total length (32-bit little-endian) and
    // the XML of command 10000.
    static std::vector<BYTE> BuildRequest(const std::u16string& productId, const std::u16string& version);
    // kIncomplete until the whole frame is there; kError for a frame that is
    // too long, has an impossible length or does not hold reply 10010;
    // otherwise 0 with `out` filled.
    static int ParseReply(const BYTE* data, size_t length, Reply& out);
    // Byte-string comparison of the versions: 3, 0 or 2.
    static int CompareVersions(const std::string& client, const std::string& minVersion,
                               const std::string& lastVersion);

private:
    // One server: kError to try the next, anything else ends the walk; -2
    // when the connection could not be made.
    int Exchange(DWORD ip, WORD port);
    int Apply(const Reply& reply);

    GRAIN_NOTIFY m_notify{};
    std::mutex m_lock;
    std::list<std::u16string> m_downloadUrl;
    std::list<std::u16string> m_downloadUrlEx;
    std::list<std::u16string> m_webServicesUrl;
    std::string m_minVersion;
    std::string m_lastVersion;
    std::string m_lastVersionEx;
    std::string m_addrLink;
    std::vector<BYTE> m_recvBuffer;
    platform::Event m_stopEvent{true, false};
    std::atomic<bool> m_stopFlag{false};
    int m_oldUpdateType = 1;
};
