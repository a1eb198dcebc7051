// The server side of the conference protocol: builds the messages that the
// client reads (front-server replies, room replies and notifications) in the
// element layout that CConfMsgProcessor's readers take. Stateless; any thread.
#pragma once

#include <tinyxml.h>

#include <initializer_list>
#include <list>
#include <string>
#include <vector>

#include "conference/confrecords.h"
#include "platform/wintypes.h"

namespace conferencepeer {

// What the front server grants for one room login (30005, 30015).
struct RoomGrant {
    DWORD roomId = 0;
    std::string roomNodeId;
    BYTE userRight = 0;
    int verifyMode = 1;
    DWORD roomUserId = 0;
    std::string roomSrvNodeId;
    std::string token;
    std::string description;
    std::list<RoomServerItem> servers;
};

class ConferencePeerWriter {
public:
    static TiXmlElement FrontUserLoginRep(int result, const std::string& localNodeId, DWORD localUserId);
    static TiXmlElement FrontRoomListRep(int result, const std::string& roomNodeId, const std::list<RoomInfo>& rooms);
    // id is 30005 or 30015; a failure carries the result alone.
    static TiXmlElement FrontRoomLoginRep(WORD id, int result, const RoomGrant& grant);
    static TiXmlElement TransferRoomIDRep(int result, DWORD roomId);
    // A reply that carries only "Result" (30009, 30011).
    static TiXmlElement ResultOnly(WORD id, int result);

    // 6601. `startTime` and `now` are seconds since 1970; a failure carries
    // the result alone. `servers` adds the media server ("AVServer").
    static TiXmlElement LoginRep(int result, const RoomInfo& room, const RoomConfig& config, const RoomUserInfo& user,
                                 int64_t startTime, int64_t now, const RoomSrvInfo* servers = nullptr);
    static TiXmlElement UsersEntered(const std::vector<RoomUserInfo>& users);  // 6602
    static TiXmlElement UserLeave(DWORD userId);                               // 6605
    static TiXmlElement UserDataState(DWORD userId, BYTE state);               // 6609
    static TiXmlElement UserKicked(DWORD kickId, DWORD userId);                // 6606
    static TiXmlElement CloseRoom(int reason);                                 // 6607
    static TiXmlElement UserAVInfo(DWORD userId, const AudioChannel& audio,
                                   const CVideoChannelManager::ChannelMap& videos);  // 6608
    static TiXmlElement ChairRightRet(BYTE right, int result);                       // 6611
    static TiXmlElement SysMsg(int id, int type, const std::string& text);           // 6618
    // A knock at a locked room: "Online" 1 while the user waits, 0 once he
    // no longer does (admitted, refused or gone).
    static TiXmlElement KnockUser(DWORD userId, const std::string& displayName, bool online);  // 6604
    static TiXmlElement RoomLockedWaiting();                                                   // 6617
    static TiXmlElement MeetingVoting(DWORD voteId, DWORD userId);                             // 6629

    // Breakout rooms. 6623: the rooms that exist (id, theme, creator,
    // limits); 6624: the grant that lets one user in (room id, theme,
    // creator, room server node, token, address); 6625: rooms closed; 6626:
    // back to the main room, as asked by `src`.
    static TiXmlElement GroupRoomsCreated(const std::list<GroupRoomInfo>& rooms);
    static TiXmlElement EnterGroupRoom(DWORD src, const GroupRoomInfo& room, BYTE right);
    static TiXmlElement GroupRoomsClosed(const std::list<DWORD>& roomIds);
    static TiXmlElement EnterMainRoom(DWORD src);

    // A notification that repeats a request's fields under another number
    // (6510 -> 6610, 6513 -> 6613, 6509 -> 6609 and the like): the children
    // named in `keep`, in the request's order; an empty `keep` takes all.
    static TiXmlElement Reissue(const TiXmlElement& request, WORD id, std::initializer_list<const char*> keep = {});
    // 6612 from a 6512: the sender is the one the server names.
    static TiXmlElement Chat(const TiXmlElement& request, DWORD sender);
    // 6612 from a live user (SrcUserType 7) through its virtual user.
    static TiXmlElement LiveUserChat(DWORD virtualUserId, DWORD liveUserId, const std::string& liveUserName,
                                     DWORD dstUserId, const std::string& text);
    // 6700 as forwarded: "SrcUserID" is the sender the server names, the
    // destination and "msg" are the request's.
    static TiXmlElement Relay(const TiXmlElement& request, DWORD sender);
};

}  // namespace conferencepeer
