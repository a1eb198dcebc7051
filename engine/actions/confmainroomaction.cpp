/*
 * Receives main-room events, writes their effect into the container's participant and room
 * records, and passes many of them on to a notify sink. Excute registers the object as the event
 * callback and Done clears it, so events arrive between those two calls. Most participant handlers
 * share one pattern: Find copies the stored record into a local, the handler edits that copy, and
 * ModifyUser writes it back. Where a notification follows, it is sent after the write, so a
 * listener that reads the user manager during the call meets the updated record. Handlers for
 * chat, system messages and session closing keep no state and only forward.
 */
#include "actions/confmainroomaction.h"

#include "conference/confeventsink.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "sdk/tracelog.h"

#define CTRACE(...) ::FRAMEWORKSDK::TraceLog(__VA_ARGS__)

namespace {
constexpr int kRegisteredUser = 1;  // registered participants stay listed, offline
}

// Gives null without a container, so a caller must test the result unless Find has already
// succeeded in the same handler.
IUserManager* CConfMainRoomAction::Users() const {
    return m_pContainer ? m_pContainer->GetMainRoomUserManager() : nullptr;
}

// A true result also guarantees that the user manager and m_pNotify are non-null, which is why the
// handlers use both afterwards without checking. The same trace line is written when either of
// them is missing, so it does not prove by itself that the id is unknown.
bool CConfMainRoomAction::Find(DWORD userId, RoomUserInfo& out, const char* where) const {
    IUserManager* users = Users();
    if (users && m_pNotify && users->GetUser(userId, out)) return true;
    CTRACE("<CConfMainRoomAction::%s> unknown dwUserID=%u\r\n", where, static_cast<unsigned>(userId));
    return false;
}

// ---- IAction ----

int CConfMainRoomAction::Excute() {
    // Returning 0 means nothing was registered and no events will arrive through this object.
    if (!m_pEventSink) return 0;
    m_pEventSink->SetMainRoomEventCallback(this);
    return 1;
}

// Clears the sink's pointer to this object, which must not outlive it.
void CConfMainRoomAction::Done() {
    if (m_pEventSink) m_pEventSink->SetMainRoomEventCallback(nullptr);
}

// Leaves the callback registered; Done is the call that removes it.
void CConfMainRoomAction::Cancel() {}

// ---- participants ----

void CConfMainRoomAction::OnUserEnter(std::vector<RoomUserInfo>& entered) {
    IUserManager* users = Users();
    if (!users || !m_pNotify) return;
    for (RoomUserInfo& user : entered) {
        RoomUserInfo known;
        // A known id is an update, not an arrival. A registered participant who left is still
        // listed offline, so coming back takes this branch and listeners get a change instead of a
        // second enter.
        if (users->GetUser(user.UserID, known)) {
            users->ModifyUser(user.UserID, user);
            m_pNotify->OnMainRoomUserChanged(user);
        } else {
            users->AddUser(user);
            m_pNotify->OnMainRoomUserEnter(user);
        }
    }
}

void CConfMainRoomAction::OnUserLeave(DWORD userId) {
    IUserManager* users = Users();
    if (!users || !m_pNotify) return;
    RoomUserInfo record;
    if (!users->GetUser(userId, record)) {
        // The leave is reported even for an id that is not listed. The record is reset first, so
        // the listener receives defaults plus the id and nothing left over from the failed lookup.
        record = RoomUserInfo();
        record.UserID = userId;
        m_pNotify->OnMainRoomUserLeave(record);
        return;
    }
    users->UserOffline(userId);
    // Read again so that the reported record includes what UserOffline changed. This has to come
    // before RemoveUser, after which there would be no entry to read. A record with UserType 1
    // stays in the list, while one with UserType 0 is dropped, yet both are reported.
    users->GetUser(userId, record);
    if (record.UserType != kRegisteredUser) users->RemoveUser(userId);
    m_pNotify->OnMainRoomUserLeave(record);
}

void CConfMainRoomAction::OnUserKicked(DWORD, DWORD userId) {
    IUserManager* users = Users();
    if (!m_pContainer || !m_pNotify || !users) return;
    // The room tells everyone; only the participant put out leaves.
    if (users->GetLocalUserID() == userId) {
        m_pContainer->CloseMainSession();
        m_pContainer->CloseLoginSession();
        m_pContainer->CloseMainRoomSessionID();
    }
    // Sent whoever was put out, the local user included. The participant's record is not touched
    // here; OnUserLeave handles that.
    m_pNotify->OnMainRoomUserKicked(userId);
}

void CConfMainRoomAction::OnCloseRoom(int reason) {
    if (!m_pContainer || !m_pNotify) return;
    // The container leaves the room first, so listeners are told once that call has returned.
    m_pContainer->ExitRoom();
    m_pNotify->OnMainRoomCloseRoom(reason);
}

void CConfMainRoomAction::OnUserAVInfoState(DWORD userId, int hasAudio, int, AudioChannel& audio,
                                            std::map<DWORD, VideoChannel>& videos) {
    RoomUserInfo record;
    if (!Find(userId, record, "OnUserAVInfoState")) return;
    // Audio is replaced only when the event both flags it and marks it as operation 1; otherwise
    // the stored audio stays.
    if (hasAudio && audio.Operation == 1) record.Audio = audio;
    for (const auto& entry : videos) {
        VideoChannel channel = entry.second;
        if (channel.Operation == 1) {
            // An added channel starts as not being received, whatever the event carried. With
            // operations 1, 2 and 3 in one map, the first channel is added, the second overwrites
            // the entry with its MediaID, and the third is ignored.
            channel.Receiving = 0;
            record.VideoChannels.AddChannel(channel);
        } else if (channel.Operation == 2) {
            record.VideoChannels.ModifyChannel(channel.MediaID, channel);
        }
    }
    Users()->ModifyUser(userId, record);
    m_pNotify->OnMainRoomUserAVInfoState(userId);
}

// The record keeps a single audio state, so channelId is not stored and only reaches the listener.
void CConfMainRoomAction::OnUserAudioState(DWORD userId, BYTE channelId, BYTE state) {
    RoomUserInfo record;
    if (!Find(userId, record, "OnUserAudioState")) return;
    record.Audio.State = state;
    Users()->ModifyUser(userId, record);
    m_pNotify->OnMainRoomUserAudioState(userId, channelId, state);
}

void CConfMainRoomAction::OnUserDataState(DWORD userId, BYTE state) {
    RoomUserInfo record;
    if (!Find(userId, record, "OnUserDataState")) return;
    record.DataState = state;
    Users()->ModifyUser(userId, record);
    m_pNotify->OnMainRoomUserDataState(userId, state);
}

void CConfMainRoomAction::OnUserVideoState(DWORD userId, std::map<DWORD, VideoChannel>& channels) {
    RoomUserInfo record;
    if (!Find(userId, record, "OnUserVideoState")) return;
    // The map key is the channel id and is narrowed to a BYTE, so keys must stay within 0 to 255;
    // 258 would address channel 2.
    for (const auto& entry : channels)
        record.VideoChannels.SetChannelState(static_cast<BYTE>(entry.first), entry.second.State);
    Users()->ModifyUser(userId, record);
    // A separate pass, so every channel's new state is stored before the first listener call.
    for (const auto& entry : channels)
        m_pNotify->OnMainRoomUserVideoState(userId, entry.second.State, static_cast<BYTE>(entry.first));
}

// Stored without a notification, as are the media share and whiteboard mark states below;
// interested code has to read the record.
void CConfMainRoomAction::OnUserVNCState(DWORD userId, BYTE state) {
    RoomUserInfo record;
    if (!Find(userId, record, "OnUserVNCState")) return;
    record.VNCState = state;
    Users()->ModifyUser(userId, record);
}

void CConfMainRoomAction::OnUserMediaShare(DWORD userId, BYTE audioShareId, BYTE videoShareId) {
    RoomUserInfo record;
    if (!Find(userId, record, "OnUserMediaShare")) return;
    record.AudioShareID = audioShareId;
    record.VideoShareID = videoShareId;
    Users()->ModifyUser(userId, record);
}

void CConfMainRoomAction::OnUserWBMarkState(DWORD userId, BYTE state) {
    RoomUserInfo record;
    if (!Find(userId, record, "OnUserWBMarkState")) return;
    record.WBMarkState = state;
    Users()->ModifyUser(userId, record);
}

void CConfMainRoomAction::OnUserAudioOutMute(DWORD userId, BYTE mute) {
    RoomUserInfo record;
    if (!Find(userId, record, "OnUserAudioOutMute")) return;
    record.AudioOutMute = mute;
    Users()->ModifyUser(userId, record);
    m_pNotify->OnMainRoomUserAudioOutMute(userId, mute);
}

void CConfMainRoomAction::OnUserRight(DWORD userId, BYTE right) {
    RoomUserInfo record;
    if (!Find(userId, record, "OnUserRight")) return;
    record.Right = right;
    Users()->ModifyUser(userId, record);
    m_pNotify->OnMainRoomUserRight(userId, right);
}

void CConfMainRoomAction::OnUserEnableChat(DWORD userId, int enable) {
    RoomUserInfo record;
    if (!Find(userId, record, "OnUserEnableChat")) return;
    record.EnableChat = enable;
    Users()->ModifyUser(userId, record);
    m_pNotify->OnMainRoomUserEnableChat(userId, enable);
}

void CConfMainRoomAction::OnUserGroupStateMsg(DWORD userId, BYTE state) {
    RoomUserInfo record;
    if (!Find(userId, record, "OnUserGroupStateMsg")) return;
    record.GroupState = state;
    Users()->ModifyUser(userId, record);
    m_pNotify->OnMainRoomUserGroupStateMsg(userId, state);
}

void CConfMainRoomAction::OnUserUpdateInfo(const RoomUserInfo& info) {
    RoomUserInfo record;
    if (!Find(info.UserID, record, "OnUserUpdateInfo")) return;
    // Only these five fields are taken from the event, so live state such as rights or channels
    // survives a profile update. Listeners get the merged record, not the event's.
    record.Sex = info.Sex;
    record.DisplayName = info.DisplayName;
    record.Tel = info.Tel;
    record.Mobile = info.Mobile;
    record.EMail = info.EMail;
    Users()->ModifyUser(info.UserID, record);
    m_pNotify->OnMainRoomUserUpdateInfo(record);
}

void CConfMainRoomAction::OnUserPrivateTalkState(DWORD operatorId, DWORD userId, DWORD peerId, BYTE state) {
    // No queue here: nothing in the main room's handling starts another change.
    OnUserPrivateTalkState2(operatorId, userId, peerId, state);
}

void CConfMainRoomAction::OnUserPrivateTalkState2(DWORD operatorId, DWORD userId, DWORD partnerId, BYTE state) {
    RoomUserInfo record;
    if (!Find(userId, record, "OnUserPrivateTalkState2")) return;
    IUserManager* users = Users();
    // Saved before the overwrite because the listener is given both the old and the new state.
    const BYTE oldState = record.PrivateTalkState;
    record.PrivateTalkState = state;
    record.PrivateTalkPeer = partnerId;
    users->ModifyUser(userId, record);
    const DWORD localId = users->GetLocalUserID();
    // When the local user enters state 1, the partner's record is made to match. With local id 5
    // and partner 9, record 5 gets peer 9 and record 9 gets state 1 and peer 5. An unlisted
    // partner is skipped, other states leave the partner's record alone, and one notification goes
    // out, for userId.
    if (userId == localId && state == 1) {
        RoomUserInfo partner;
        if (users->GetUser(partnerId, partner)) {
            partner.PrivateTalkState = 1;
            partner.PrivateTalkPeer = localId;
            users->ModifyUser(partnerId, partner);
        }
    }
    m_pNotify->OnMainRoomUserPrivateTalkState(operatorId, userId, partnerId, state, oldState);
}

// ---- the main room's record ----

void CConfMainRoomAction::OnSetRoomMode(BYTE mode) {
    // The room setters check only the container and rely on GetMainRoomInfo returning a valid
    // record whenever one is set. They change the record without notifying.
    if (m_pContainer) m_pContainer->GetMainRoomInfo()->Mode = mode;
}
void CConfMainRoomAction::OnSetRoomLock(BYTE lock) {
    if (m_pContainer) m_pContainer->GetMainRoomInfo()->Lock = lock;
}
void CConfMainRoomAction::OnSetRoomRecord(BYTE enable) {
    if (m_pContainer) m_pContainer->GetMainRoomInfo()->EnableRecord = enable;
}
void CConfMainRoomAction::OnRoomEnableChat(int enable) {
    if (m_pContainer) m_pContainer->GetMainRoomInfo()->EnableChat = enable;
}
void CConfMainRoomAction::OnRoomEnableP2PChat(int enable) {
    if (m_pContainer) m_pContainer->GetMainRoomInfo()->EnableP2PChat = enable;
}
void CConfMainRoomAction::OnRoomEnablePubChat(int enable) {
    if (m_pContainer) m_pContainer->GetMainRoomInfo()->EnablePubChat = enable;
}
void CConfMainRoomAction::OnRoomEnableSendFile(int enable) {
    if (m_pContainer) m_pContainer->GetMainRoomInfo()->EnableSendFile = enable;
}

// ---- pass-through ----

void CConfMainRoomAction::OnChatMsg(DWORD srcUserId, DWORD dstUserId, DWORD color, const char16_t* text, LOGFONTW* font,
                                    int pointSize, DWORD, const char*) {
    // The last two parameters are not passed on.
    if (m_pNotify) m_pNotify->OnMainRoomChatMsg(srcUserId, dstUserId, color, text, font, pointSize);
}

void CConfMainRoomAction::OnSysMsg(int type, const char16_t* text) {
    if (m_pNotify) m_pNotify->OnMainRoomSysMsg(type, text);
}

void CConfMainRoomAction::OnCloseRoomNotify(int type, const char16_t* text) {
    if (m_pNotify) m_pNotify->OnCloseRoomNotify(type, text);
}

void CConfMainRoomAction::OnCreateGroupRoomMsg(const std::list<GroupRoomInfo>& rooms) {
    if (m_pContainer) m_pContainer->AddGroupRoom(rooms);
}

void CConfMainRoomAction::OnCloseGroupRoomMsg(std::list<DWORD>& roomIds) {
    if (m_pContainer) m_pContainer->DelGroupRoom(roomIds);
}

void CConfMainRoomAction::OnUserEnterGroupRoomRep(DWORD userId, const GroupRoomInfo& room, BYTE right) {
    // Both pointers are required, so without a listener the group room's stored info is not
    // updated either.
    if (!m_pContainer || !m_pNotify) return;
    m_pContainer->UpdateGroupRoomInfo(room);
    m_pNotify->OnUserEnterGroupRoomRep(userId, room, right);
}

void CConfMainRoomAction::OnUserEnterMainRoomRep(DWORD userId) {
    if (m_pNotify) m_pNotify->OnUserEnterMainRoomRep(userId);
}

void CConfMainRoomAction::OnSessionClosed(WORD sessionId) {
    if (m_pNotify) m_pNotify->OnSessionClosed(sessionId);
}
