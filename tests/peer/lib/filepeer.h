// The local file-list server: a session manager in accepting mode on a
// loopback TCP port that keeps each room's shared-file list and answers the
// file-list requests 8700-8713, one "cmd" element per conference message
// frame (flag byte, then the text, zlib-compressed when longer than 256
// bytes).
//
// - 8700 logs a session in to a room of the configuration: accounts (login
//   name type 1) by name with their password, guests (0) by name; the
//   room's password as the conference server checks it. The answer 8800
//   carries the user id, right 1 and EnableSaveFile 1; the room's list
//   (8808 for folders, 8804 for the rest) follows, and again on 8704.
// - 8702/8713 are answered with the transfer server (its address and
//   application) and the entry's check code; 8703 and 8707 enter a record in
//   the room's list and send it to the room's others (8804/8808); 8705 and
//   8709 remove it (8806/8810 to the others); 8711 and 8712 change it and
//   answer every session of the room.
// - On command: any result in place of a request's answer, no answer,
//   closing the session, a malformed frame, a zlib bomb, a list of a given
//   size, and names with separators or markup.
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

#include "conferencepeerconfig.h"
#include "kvlink/isessionmanager.h"

namespace FRAMEWORKSDK {
struct INonDelegatingUnknown;
}

namespace filepeer {

struct Options {
    DWORD listenIp = 0x0100007F;  // 127.0.0.1, network order
    WORD port = 0;                // 0: a free port
    std::string transferAddr;     // the transfer server named in upload and download answers
    WORD transferAppId = 31;
    std::function<void(const std::string&)> log;  // never a password
};

// One list entry as the server keeps it: the record's fields as text.
struct Entry {
    GUID guid{};
    GUID parent{};
    std::string displayName;  // UTF-8
    std::string fileName;
    std::string exName;
    uint32_t size = 0;
    uint32_t checkCode = 0;
    uint32_t creatorId = 0;
    uint16_t type = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t subFiles = 0;
    std::string url;
    uint16_t appId = 0;
    std::string addrLink;
    std::string createTime;  // "yyyy-mm-dd hh:mm:ss"
    bool folder = false;     // entered by 8707 (sent in 8808)
};

struct Script {
    std::map<uint16_t, int> results;  // request id -> the Result its answer carries
    std::set<uint16_t> silent;        // requests left unanswered
    std::set<uint16_t> closeOn;       // requests on which the session is closed
    std::string nameOverride;         // every entry sent carries this display name
    int enableSaveFile = 1;           // what a successful login answer allows
};

// The check code the server gives an entry.
uint32_t CheckCodeFor(const GUID& guid);

class FilePeer {
public:
    // `host` is a host object (component factory); one reference is kept.
    FilePeer(IUnknown* host, const conferencepeer::ConferencePeerConfig& config);
    ~FilePeer();
    FilePeer(const FilePeer&) = delete;
    FilePeer& operator=(const FilePeer&) = delete;

    bool Start(const Options& options);
    void Stop();
    WORD Port() const { return m_port; }
    WORD AppId() const { return m_config.files.serverAppId; }
    std::string AddrLink() const;  // "TCP:127.0.0.1:<port>"

    void SetScript(const Script& script);
    void AddEntry(DWORD roomId, const Entry& entry);
    std::vector<Entry> RoomList(DWORD roomId);
    // Texts of the messages received with this id, in order.
    std::vector<std::string> Texts(uint16_t id);
    size_t Received(uint16_t id);
    // Sessions logged in to the room.
    size_t LoggedIn(DWORD roomId);
    // A raw frame to every session logged in to the room.
    void SendRaw(DWORD roomId, const std::vector<uint8_t>& frame);
    // A message text framed as the client frames it, to every session of the room.
    void SendText(DWORD roomId, const std::string& text);
    // Closes every session of the room.
    void CloseRoomSessions(DWORD roomId);
    bool WaitFor(const std::function<bool()>& pred, DWORD ms);

    // Frames as the protocol has them.
    static std::vector<uint8_t> Frame(const std::string& text);
    static std::string Unframe(const uint8_t* data, size_t length);  // empty when it is not a frame
    // A 8804 message text with `count` entries for this room.
    static std::string FilesText(const std::vector<Entry>& entries, bool folders, const std::string& nameOverride);

private:
    struct Session {
        bool loggedIn = false;
        DWORD roomId = 0;
        DWORD userId = 0;
    };

    static HRESULT OnNotify(const void* sender, DWORD message, WPARAM wParam, LPARAM lParam, DWORD reserved,
                            DWORD userData);
    void Loop();
    void Drain(WORD id);
    void Handle(WORD id, const std::string& text);
    void Login(WORD id, const std::map<std::string, std::string>& v);
    void Send(WORD id, const std::string& text);
    void SendFrame(WORD id, const std::vector<uint8_t>& frame);
    void ToRoom(DWORD roomId, WORD except, const std::string& text);
    void Flush(WORD id);
    void Close(WORD id);
    void Log(const std::string& line);

    IUnknown* m_host = nullptr;
    conferencepeer::ConferencePeerConfig m_config;
    Options m_options;
    ISessionManager2* m_sm = nullptr;
    FRAMEWORKSDK::INonDelegatingUnknown* m_object = nullptr;
    WORD m_port = 0;
    DWORD m_key = 0;

    std::mutex m_notifyMu;
    std::condition_variable m_notifyCv;
    std::set<WORD> m_notified;
    bool m_stop = false;
    std::mutex m_mu;
    std::condition_variable m_cv;
    Script m_script;
    std::map<DWORD, std::vector<Entry>> m_lists;
    std::map<WORD, Session> m_sessions;
    std::map<uint16_t, std::vector<std::string>> m_texts;
    std::map<WORD, std::deque<std::vector<uint8_t>>> m_outbound;
    DWORD m_nextGuestId = 300000;
    std::thread m_thread;
};

}  // namespace filepeer
