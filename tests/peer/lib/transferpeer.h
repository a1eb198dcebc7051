// The local file-transfer server: a session manager in accepting mode on a
// loopback TCP port that takes uploaded file sets and serves them back.
//
// - FILE_SEND_START opens (or, for the same GUID and check code, reopens) a
//   set; FILE_ITEM_OFFER describes one file and hands out its file id and
//   token; on the file's data session the server is the receiver: it asks
//   with DATA_SEEK from what it holds, writes blocks that continue the file,
//   asks again for anything else and answers DATA_ACK once the file is whole.
// - FILE_RECV_START joins a set by GUID and check code (4103 otherwise);
//   FILE_ITEM_REQUEST answers 8199 while the file is incomplete, else its
//   description, id and token; on the data session the server is the sender:
//   blocks of at most 0xC000 bytes from the receiver's DATA_SEEK, then
//   DATA_END, holding back on E_PENDING until the session is writable.
// - Sets are kept by GUID under the store folder, one file per index.
// - On command: a refusal of any control request, a cut data session, a
//   stall, FILE_STOP, blocks at a wrong offset, repeated or over 0xC000, and
//   a name of the test's choice in place of a file's own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kvlink/isessionmanager.h"

namespace FRAMEWORKSDK {
struct INonDelegatingUnknown;
}

namespace transferpeer {

struct Options {
    DWORD listenIp = 0x0100007F;  // 127.0.0.1, network order
    WORD port = 0;                // 0: a free port
    WORD appId = 31;
    BYTE securityType = 0;
    std::string storeFolder;  // where uploaded sets are kept; must exist
    std::function<void(const std::string&)> log;
};

// What the server does wrong on purpose.
enum class BlockFault { None, WrongOffset, Repeated, Oversize };

struct Script {
    std::map<uint16_t, uint16_t> refuse;       // control request type -> result of its reply
    uint32_t cutAfterBytes = 0;                // close a data session once it carried this many bytes (once)
    uint32_t notReadyAnswers = 0;              // 8199 answers to file requests before the real one
    bool stall = false;                        // data sessions get no answer at all
    BlockFault blockFault = BlockFault::None;  // on the first block served
    bool overrideName = false;                 // file requests answer with `name` in place of the file's
    std::string name;                          // bytes of the name text, without its terminator
    bool stopAfterStart = false;               // FILE_STOP right after a start reply
};

struct SetFile {
    std::string name;  // name text as it travels (UTF-8)
    std::string data;  // bytes as they travel
    bool compressed = false;
    bool mainFile = false;
};

struct FileState {
    std::string name;
    uint32_t size = 0;
    uint32_t have = 0;
    bool compressed = false;
    bool mainFile = false;
    bool described = false;
    bool complete = false;
    std::string path;  // where the server keeps it
};

class TransferPeer {
public:
    // `host` is a host object (component factory); one reference is kept.
    explicit TransferPeer(IUnknown* host);
    ~TransferPeer();
    TransferPeer(const TransferPeer&) = delete;
    TransferPeer& operator=(const TransferPeer&) = delete;

    bool Start(const Options& options);
    void Stop();
    WORD Port() const { return m_port; }
    std::string AddrLink() const;  // "TCP:127.0.0.1:<port>"

    void SetScript(const Script& script);
    // A complete set to serve, as if uploaded.
    bool AddSet(const GUID& guid, uint32_t checkCode, const std::string& name, const std::vector<SetFile>& files);
    // The set's files as the server holds them (empty for an unknown set).
    std::vector<FileState> Files(const GUID& guid);
    std::string SetName(const GUID& guid);
    // FILE_STOP on every main session of the set; false when there is none.
    bool SendStop(const GUID& guid);
    // Messages of a type received so far.
    size_t Received(uint16_t type);
    // Indexes of the files whose data sessions were bound, in order.
    std::vector<uint32_t> BoundOrder();
    // Offsets of the DATA_SEEKs received, in order.
    std::vector<uint32_t> Seeks();
    // Data sessions cut on command so far.
    size_t Cuts();
    // Waits (at most `ms` of real time) until `pred` holds.
    bool WaitFor(const std::function<bool()>& pred, DWORD ms);

private:
    struct File {
        FileState state;
        uint32_t fileId = 0;
        uint32_t token = 0;
    };
    struct FileSet {
        GUID guid{};
        uint32_t checkCode = 0;
        uint32_t userId = 0;
        uint32_t total = 0;
        std::string name;
        std::string folder;
        std::vector<File> files;
    };
    struct Session {
        bool main = false;
        std::string setKey;
        uint32_t fileId = 0;
        int role = 0;  // 1 the server receives (upload), 2 the server sends (download)
        uint32_t offset = 0;
        uint32_t carried = 0;
        bool sending = false;
        bool firstBlock = true;
        int fd = -1;  // the file being received
    };

    static HRESULT OnNotify(const void* sender, DWORD message, WPARAM wParam, LPARAM lParam, DWORD reserved,
                            DWORD userData);
    void Loop();
    void Drain(WORD id);
    // A received message, read in place in its session event.
    struct Bytes {
        const uint8_t* p = nullptr;
        size_t n = 0;
        const uint8_t* data() const { return p; }
        size_t size() const { return n; }
        const uint8_t& operator[](size_t i) const { return p[i]; }
    };
    void Handle(WORD id, Bytes msg);
    File* FileById(uint32_t fileId, std::string* setKey, uint32_t* index = nullptr);
    void Pump(WORD id);
    void Send(WORD id, const std::vector<uint8_t>& bytes);
    void Flush(WORD id);
    void Cut(WORD id);
    void DropSession(WORD id);
    uint16_t Refusal(uint16_t type) const;
    void Log(const std::string& line);

    IUnknown* m_host = nullptr;
    Options m_options;
    ISessionManager2* m_sm = nullptr;
    FRAMEWORKSDK::INonDelegatingUnknown* m_object = nullptr;
    WORD m_port = 0;
    DWORD m_key = 0;

    std::mutex m_notifyMu;
    std::condition_variable m_notifyCv;
    std::set<WORD> m_notified;
    std::mutex m_mu;
    std::condition_variable m_cv;
    bool m_stop = false;
    Script m_script;
    std::map<std::string, FileSet> m_sets;
    std::map<WORD, Session> m_sessions;
    std::map<uint16_t, size_t> m_received;
    std::map<WORD, std::deque<std::vector<uint8_t>>> m_outbound;  // waiting for 4103
    size_t m_cuts = 0;
    std::vector<uint32_t> m_bound;
    std::vector<uint32_t> m_seeks;
    uint32_t m_nextFileId = 1;
    std::thread m_thread;
};

}  // namespace transferpeer
