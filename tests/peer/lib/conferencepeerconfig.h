// The conference server's part of the local servers' shared configuration: a
// JSON document (read with Qt Core) whose top level holds the lists that
// every local server reads ("accounts", "rooms") and one object per server
// ("conference" here). Other servers add their own objects and ignore this
// one. Unknown keys are ignored so that one file serves them all.
//
//   {
//     "accounts": [ { "id": 1001, "name": "alice", "password": "...",
//                     "displayName": "Alice", "email": "alice@example.test" } ],
//     "rooms": [ { "id": 5001, "number": 88000001, "name": "Demo room",
//                  "password": "", "verifyMode": 1, "description": "...",
//                  "joinLink": "https://.../j/88000001",
//                  "maxUsers": 300, "hosts": [ "alice" ],
//                  "groups": [ "Breakout A" ] } ],
//     "conference": { "nodeId": "...", "roomServerNodeId": "...",
//                     "frontAppId": 20, "roomAppId": 11, "securityType": 0 },
//     "whiteboard": { "appId": 30, "key": "...", "chunkSize": 40000 },
//     "files": { "appId": 31, "securityType": 0, "serverAppId": 32,
//                "lists": [ { "roomId": 5001, "entries": [ { "guid": "{...}",
//                             "parent": "{...}", "name": "Whiteboard",
//                             "type": 4, "creatorId": 0 } ] } ] }
//   }
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace conferencepeer {

struct Account {
    DWORD id = 0;  // 1 to 99999; guests get ids from 100000 on
    std::string name;
    std::string password;
    std::string displayName;  // UTF-8
    std::string email;
};

struct Room {
    DWORD id = 0;
    int number = 0;  // the meeting number users dial
    std::string name;
    std::string password;  // empty: none asked
    int verifyMode = 1;    // 2: the room number is the password
    std::string description;
    std::string joinLink;  // the meeting's join link, sent with the room entry
    int maxUsers = 300;
    std::vector<std::string> hosts;   // account names that enter as host
    std::vector<std::string> groups;  // themes of breakout rooms open from the start
};

// The whiteboard server's settings. A room's whiteboard GUID and each
// user's check code are derived from the key, so that the conference server
// can hand them out and the whiteboard server can check them.
struct WhiteboardSettings {
    static constexpr long long kMaxChunk = 65000;  // a chunk and its header fit one message
    WORD appId = 30;
    std::string key = "velmora-local-whiteboard";
    DWORD chunkSize = 40000;  // document bytes per GetDocRep chunk
};

// One entry of a room's shared-file list as the file server starts with it.
struct FileListEntry {
    GUID guid{};
    GUID parent{};
    std::string name;  // UTF-8 display name
    WORD type = 0;     // 4: the whiteboard's root folder
    DWORD creatorId = 0;
};

// A room's first shared-file list.
struct RoomFileList {
    DWORD roomId = 0;
    std::vector<FileListEntry> entries;
};

// The file-transfer server's settings: the application its sessions reach
// and their payload cipher (0 none, 1 XOR, 2 AES); the file-list server's
// application and each room's first list.
struct FilesSettings {
    WORD appId = 31;
    BYTE securityType = 0;
    WORD serverAppId = 32;
    std::vector<RoomFileList> lists;
};

class ConferencePeerConfig {
public:
    static constexpr DWORD kFirstGuestId = 100000;
    // Accounts the REST server makes for external (Google, Facebook) users
    // it has not seen before are numbered from here on.
    static constexpr DWORD kFirstExternalId = 200000;
    static constexpr int kMaxUsersLimit = 5000;
    static constexpr int kMaxGroupRooms = 100;  // breakout rooms of one room

    std::string nodeId = "velmora-local";
    std::string roomServerNodeId = "velmora-local-room";
    WORD frontAppId = 20;
    WORD roomAppId = 11;
    BYTE securityType = 0;
    std::vector<Account> accounts;
    std::vector<Room> rooms;
    // Shared by the REST and IM servers: the password digest of a made-up
    // external account is derived from it ("externalAccountSecret").
    std::string externalAccountSecret = "velmora-local-external";
    WhiteboardSettings whiteboard;
    FilesSettings files;

    // The whiteboard GUID of a room and the check code of a user in it.
    GUID WhiteboardGuid(DWORD roomId) const;
    DWORD WhiteboardCheckCode(DWORD roomId, DWORD userId) const;

    // The password digest (32 lower-case hexadecimal characters) the REST
    // server gives a made-up external account, which the IM server checks.
    std::string ExternalAccountDigest(DWORD userId) const;

    // Parses a document; false with a reason in `error` when it is not valid.
    bool Parse(std::string_view json, std::string* error);
    bool Load(const std::string& path, std::string* error);

    const Account* FindAccount(const std::string& name) const;
    const Room* FindRoomById(DWORD id) const;
    const Room* FindRoomByNumber(int number) const;
};

}  // namespace conferencepeer
