/*
 * Runs a meeting from the client's side: it takes room events from the event sink, brings the
 * stored state and the media devices into line, and passes the events on to m_pNotify. Excute
 * attaches the object to the sink and Done detaches it. Participant handlers mostly copy the
 * user's record, change the copy, write it back with ModifyUser and only then notify, so a
 * listener that reads the user manager finds the new state. Requests for device parameters are
 * answered through the message writer instead. ExcuteSwitchMainRoom replays the parked main room
 * through these same handlers after a group room.
 */
#include "actions/confmainaction.h"

#include <QString>
#include <algorithm>
#include <vector>

#include "actions/iadmanager.h"
#include "actions/iconfrecorder.h"
#include "actions/ivirtualvideodevconfig.h"
#include "conference/confeventsink.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "medley/mediainterfaces.h"
#include "sdk/tracelog.h"
#include "sketchpad/iwsketchpad.h"

#define CTRACE(...) ::FRAMEWORKSDK::TraceLog(__VA_ARGS__)

namespace {

constexpr BYTE kStateOpen = 2;  // audio, video, data and private-talk "on"
constexpr BYTE kRightChair = 3;
constexpr int kTerminalTelephone = 8;
constexpr DWORD kWhiteBoardFullRight = 65535;
// Devices beyond this number are left out of the reply in OnVideoParamReq.
constexpr int kMaxReportedVideoDevices = 6;
// Counted in UTF-16 units, because the limit is applied to a std::u16string.
constexpr size_t kMaxRoomNameChars = 256;

// Reads all AV_DEVICE_NAME_CHARS characters before cutting at the first zero, so the buffer must
// be at least that long. A name that fills the field without a terminator comes back at full
// length.
std::u16string DeviceName(const char16_t* buffer) {
    std::u16string name(buffer, AV_DEVICE_NAME_CHARS);
    name.resize(std::find(name.begin(), name.end(), u'\0') - name.begin());
    return name;
}

}  // namespace

CConfMainAction::~CConfMainAction() { m_privateTalkQueue.clear(); }

// ---- helpers ---------------------------------------------------------------

IUserManager* CConfMainAction::Users() const { return m_pContainer ? m_pContainer->GetUserManager() : nullptr; }

// Without a user manager no id counts as local.
bool CConfMainAction::IsLocal(DWORD userId) const {
    IUserManager* users = Users();
    return users && users->GetLocalUserID() == userId;
}

// Without a configuration the answer is true. In client modes 2 and 3 it is false, and the callers
// then neither start nor stop the streams of other participants on a change of state.
bool CConfMainAction::ControlsRemoteAudio() const {
    IConfConfig* config = m_pContainer ? m_pContainer->GetConfig() : nullptr;
    if (!config) return true;
    OldClientConfig client;
    config->ReadClientConfig(client);
    return client.ClientMode != 2 && client.ClientMode != 3;
}

bool CConfMainAction::IsAudioOpen(const RoomUserInfo& user) const { return user.Audio.State == kStateOpen; }

// This helper and those below it use m_pContainer unchecked. Their callers have tested it already
// or hold a non-null result of Users(), which requires a container.
void CConfMainAction::SetWhiteBoardRight(DWORD right) {
    if (IWSketchpad* wb = m_pContainer->GetWhiteBoard()) wb->SetPermission(static_cast<int>(right));
}

void CConfMainAction::StopRecorder() {
    if (IConfRecorder* recorder = m_pContainer->GetRecorder()) recorder->StopRecord();
}

void CConfMainAction::ReportLocalAudio(DWORD userId, bool start) {
    if (IConfRecorder* recorder = m_pContainer->GetRecorder())
        recorder->OnRecvMedia(userId, static_cast<int>(MEDIA_KIND_AUDIO), 0, start ? 1 : 0, 0);
}

// Works from the stored record of the local user, so callers must write a new state with
// ModifyUser before calling it.
void CConfMainAction::FollowLocalMicrophone() {
    IAudioDevice* audio = m_pContainer->GetAudioDevice();
    IUserManager* users = Users();
    RoomUserInfo local;
    if (!audio || !users || !users->GetLocalUser(local)) return;
    // Either reason is enough to send: with Audio.State 0 and PrivateTalkState 2 the send mute is
    // lifted, and it returns only when neither is 2.
    const bool send = IsAudioOpen(local) || local.PrivateTalkState == kStateOpen;
    audio->SetSendMute(send ? 0 : 1);
}

// ---- IAction ---------------------------------------------------------------

int CConfMainAction::Excute() {
    // Without a container there is nothing to run the meeting on.
    if (!m_pEventSink || !m_pNotify || !m_pContainer) return 0;
    m_pEventSink->SetEventCallback(this);
    if (IADManager* ad = m_pContainer->GetAdManager()) ad->SetEventCallback(nullptr);

    if (IConfMsgWriter* writer = m_pContainer->GetMsgWriter()) writer->WriteInitComplete();

    IUserManager* users = Users();
    RoomUserInfo local;
    // The local user is announced before the room settings below, and its audio and video are sent
    // to the room only if it has audio or at least one video channel.
    if (users && users->GetLocalUser(local)) {
        m_pNotify->OnUserEnter(local);
        if (local.Audio.HasAudio || local.VideoChannels.GetChannelCount() > 0) {
            if (IConfMsgWriter* writer = m_pContainer->GetMsgWriter())
                writer->WriteUserAvInfo(local.UserID, local.Audio, local.VideoChannels.GetChannelMap());
        }
    } else {
        CTRACE("<CConfMainAction::Excute> no local participant.\r\n");
    }

    if (const RoomInfo* room = m_pContainer->GetCurrentRoomInfo()) {
        // Only what differs from an unlocked room with everything allowed is announced. For such a
        // room the listener hears nothing here.
        if (room->Lock) m_pNotify->OnSetRoomLock(room->Lock);
        if (!room->EnableChat) m_pNotify->OnRoomEnableChat(0);
        if (!room->EnableP2PChat) m_pNotify->OnRoomEnableP2PChat(0);
        if (!room->EnablePubChat) m_pNotify->OnRoomEnablePubChat(0);
        if (!room->EnableSendFile) m_pNotify->OnRoomEnableSendFile(0);
    }
    return 1;
}

void CConfMainAction::Done() {
    // Another action may have taken the sink over since; leave it alone then.
    if (m_pEventSink && m_pEventSink->GetEventCallBack() == this) m_pEventSink->SetEventCallback(nullptr);
    if (m_pContainer) {
        if (IADManager* ad = m_pContainer->GetAdManager()) ad->SetEventCallback(nullptr);
    }
    // Changes still waiting are dropped. If this runs during a notification from
    // OnUserPrivateTalkState, the loop there finds the queue empty and ends.
    m_privateTalkQueue.clear();
}

void CConfMainAction::Cancel() {
    if (m_pContainer) m_pContainer->ExitRoom();
}

// ---- IConfMainAction -------------------------------------------------------

void CConfMainAction::DoSwitchMicState(unsigned char state) {
    if (!m_pContainer) return;
    // Only states 0 and 2 move the microphone mute; another value, such as 1, is just sent to the
    // room.
    if (IAudioDevice* audio = m_pContainer->GetAudioDevice()) {
        if (state == 0) audio->SetMicMute(1);
        if (state == kStateOpen) audio->SetMicMute(0);
    }
    IUserManager* users = Users();
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    RoomUserInfo local;
    if (!users || !writer || !users->GetLocalUser(local)) return;
    // The request is only sent. The stored audio state stays unchanged until OnUserAudioState is
    // called.
    writer->WriteUserAudioState(local.UserID, local.Audio.MediaID, state);
}

void CConfMainAction::DoSwitchVideoState(unsigned char state) {
    if (!m_pContainer) return;
    IUserManager* users = Users();
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    RoomUserInfo local;
    if (!users || !writer || !users->GetLocalUser(local)) return;
    AVParam av;
    IConfConfig* config = m_pContainer->GetConfig();
    if (config) config->ReadAVParam(av);
    const DWORD count = local.VideoChannels.GetChannelCount();
    // A stored index past the last channel is pulled back and saved: index 3 with 2 channels
    // becomes 1. With no channels the test always holds, the index becomes 0 and the state is
    // still sent.
    if (av.DefaultVideoCapIndex >= count) {
        av.DefaultVideoCapIndex = count > 0 ? count - 1 : 0;
        if (config) config->WriteAVParam(av);
    }
    writer->WriteUserVideoState(local.UserID, static_cast<BYTE>(av.DefaultVideoCapIndex), state);
}

// ---- participants ----------------------------------------------------------

void CConfMainAction::OnUserEnter(std::vector<RoomUserInfo>& entered) {
    IUserManager* users = Users();
    if (!users || !m_pNotify) return;
    const DWORD localId = users->GetLocalUserID();
    for (const RoomUserInfo& incoming : entered) {
        RoomUserInfo record = incoming;
        RoomUserInfo known;
        // Looked up before the entry is written, because afterwards the user would be known in
        // either case. A known user is refreshed without a second OnUserEnter to the listener.
        const bool wasKnown = users->GetUser(incoming.UserID, known) != 0;
        if (wasKnown) {
            users->ModifyUser(incoming.UserID, record);
        } else {
            users->AddUser(record);
        }
        // A telephone can stand in for a participant who is also in the room by computer. That
        // participant's own audio path is closed here, and OnUserLeave opens it again when the
        // telephone goes.
        if (incoming.TerminalType == kTerminalTelephone) {
            RoomUserInfo bound;
            if (users->GetBindUser(incoming.UserID, bound)) {
                if (bound.UserID == localId) {
                    // The user now speaks and listens through the telephone.
                    if (IAudioDevice* audio = m_pContainer->GetAudioDevice()) {
                        audio->CloseCaptureDev();
                        audio->ClosePlayDev();
                        audio->SetMicMute(1);
                        audio->SetSendMute(1);
                    }
                } else {
                    m_pContainer->StopRecvUserAudio(bound.UserID);
                }
            }
        }
        // A stream is started only for a remote user with open audio, with the media component
        // present and in a client mode that controls remote audio.
        if (IsAudioOpen(incoming) && m_pContainer->GetMultiAVMP() && incoming.UserID != localId &&
            ControlsRemoteAudio()) {
            m_pContainer->StartRecvUserAudio(incoming.UserID);
            // Read again after the start, so that the listener gets the entry as it is stored now.
            users->GetUser(incoming.UserID, record);
        }
        if (!wasKnown) m_pNotify->OnUserEnter(record);
    }
}

void CConfMainAction::OnUserLeave(DWORD userId) {
    IUserManager* users = Users();
    if (!users || !m_pNotify) return;
    RoomUserInfo record;
    if (!users->GetUser(userId, record)) {
        CTRACE("<CConfMainAction::OnUserLeave> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
        // The listener still hears about an unknown user, in a record that carries nothing but the
        // id.
        RoomUserInfo idOnly;
        idOnly.UserID = userId;
        m_pNotify->OnUserLeave(idOnly);
        return;
    }
    if (IsAudioOpen(record) && m_pContainer->GetMultiAVMP()) m_pContainer->StopRecvUserAudio(userId);
    if (record.TerminalType == kTerminalTelephone) {
        RoomUserInfo bound;
        if (users->GetBindUser(userId, bound)) {
            // Undoes what OnUserEnter did for the telephone: the local user gets the audio devices
            // back, while another participant's stream restarts only if its audio is open.
            if (bound.UserID == users->GetLocalUserID()) {
                m_pContainer->StartAudioDevices();
            } else if (IsAudioOpen(bound)) {
                m_pContainer->StartRecvUserAudio(bound.UserID);
            }
        }
    }
    // The entry is removed before the notification, so the listener gets the copy read at the top,
    // with all its fields.
    users->RemoveUser(userId);
    m_pNotify->OnUserLeave(record);
}

void CConfMainAction::OnUserKicked(DWORD kickId, DWORD userId) {
    if (!m_pContainer || !m_pNotify) return;
    CTRACE("<CConfMainAction::OnUserKicked> dwKickID=%u, dwUserID=%u\r\n", static_cast<unsigned>(kickId),
           static_cast<unsigned>(userId));
    // The room tells everyone and announces no departure of its own. The
    // participant put out leaves and is told who removed it; for everyone
    // else that participant has left the room.
    if (IsLocal(userId)) {
        // Both sessions are closed before the listener is told, so it runs with the connection
        // already ended. The local user's entry is not removed here.
        m_pContainer->CloseMainSession();
        m_pContainer->CloseLoginSession();
        m_pNotify->OnUserKicked(kickId);
        return;
    }
    OnUserLeave(userId);
}

void CConfMainAction::OnUserAVInfoState(DWORD userId, int hasAudio, int /*hasVideo*/, AudioChannel& audio,
                                        std::map<DWORD, VideoChannel>& videos) {
    IUserManager* users = Users();
    if (!users || !m_pNotify) return;
    RoomUserInfo record;
    if (!users->GetUser(userId, record)) {
        CTRACE("<CConfMainAction::OnUserAVInfoState> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
        return;
    }
    // The audio part is replaced as a whole, and only if the message both flags audio and carries
    // operation 1.
    if (hasAudio && audio.Operation == 1) record.Audio = audio;
    // Operation 1 adds a channel and 2 modifies the one with the same MediaID. Other values leave
    // the record's channels alone.
    for (const auto& entry : videos) {
        VideoChannel channel = entry.second;
        if (channel.Operation == 1) {
            // A channel just added starts as not being received, whatever the message carried.
            channel.Receiving = 0;
            record.VideoChannels.AddChannel(channel);
        } else if (channel.Operation == 2) {
            record.VideoChannels.ModifyChannel(channel.MediaID, channel);
        }
    }
    users->ModifyUser(userId, record);
    // Only the id is passed on, so the listener has to fetch the details from the user manager;
    // the record must be written before this call.
    m_pNotify->OnUserAVInfoState(userId);
}

void CConfMainAction::OnUserAudioState(DWORD userId, BYTE channelId, BYTE state) {
    IUserManager* users = Users();
    if (!users || !m_pNotify) return;
    RoomUserInfo record;
    if (!users->GetUser(userId, record)) {
        CTRACE("<CConfMainAction::OnUserAudioState> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
        return;
    }
    // Kept because a stream is stopped only when it was open: 2 to 0 stops it, 1 to 0 does
    // nothing.
    const BYTE oldState = record.Audio.State;
    record.Audio.State = state;
    users->ModifyUser(userId, record);
    RoomUserInfo bound;
    const bool hasBound = users->GetBindUser(userId, bound) != 0;
    // A bound pair shares one audio state, so the other record is brought to the same value.
    if (hasBound) {
        bound.Audio.State = state;
        users->ModifyUser(bound.UserID, bound);
    }
    const DWORD localId = users->GetLocalUserID();
    // Runs after both records are written, because the microphone decision is read from the local
    // one. A change on the user bound to the local one counts as well.
    if (userId == localId || (hasBound && bound.UserID == localId)) FollowLocalMicrophone();

    RoomUserInfo local;
    const bool inPrivateTalk = users->GetLocalUser(local) && local.PrivateTalkState == kStateOpen;
    // During a local private talk the streams and the recorder are left alone, but the new state
    // is already stored. When the talk ends, OnUserPrivateTalkState2 starts streams by those
    // stored states.
    if (!inPrivateTalk) {
        const bool isLocal = userId == users->GetLocalUserID();
        if (!isLocal && ControlsRemoteAudio()) {
            if (state == kStateOpen) {
                m_pContainer->StartRecvUserAudio(userId);
            } else if (oldState == kStateOpen) {
                m_pContainer->StopRecvUserAudio(userId);
            }
        } else if (isLocal) {
            if (state == kStateOpen) {
                // The local user has no stream to receive; the recorder is told instead that the
                // local audio starts or ends.
                ReportLocalAudio(userId, true);
            } else if (oldState == kStateOpen) {
                ReportLocalAudio(userId, false);
            }
        }
    }
    // With a bound user the change is reported under that user's id, not under the id in the
    // message.
    m_pNotify->OnUserAudioState(hasBound ? bound.UserID : userId, channelId, state);
}

void CConfMainAction::OnUserDataState(DWORD userId, BYTE state) {
    IUserManager* users = Users();
    if (!users || !m_pNotify) return;
    RoomUserInfo record;
    if (!users->GetUser(userId, record)) {
        CTRACE("<CConfMainAction::OnUserDataState> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
        return;
    }
    record.DataState = state;
    users->ModifyUser(userId, record);
    if (userId == users->GetLocalUserID()) {
        if (state == kStateOpen) {
            // With data open the local user gets the full whiteboard right, and the explorer goes
            // to right 2. State 0 takes both back, while other states are only stored and
            // reported.
            SetWhiteBoardRight(kWhiteBoardFullRight);
            if (IWExplorer* web = m_pContainer->GetExplorer()) web->SetRight(2);
        } else if (state == 0) {
            // Closing data does not always take the whiteboard away: a user with the mark state
            // open, or the chair, keeps right 1, and everyone else drops to 0.
            SetWhiteBoardRight(record.WBMarkState == kStateOpen || record.Right == kRightChair ? 1 : 0);
            if (IWExplorer* web = m_pContainer->GetExplorer()) web->SetRight(1);
            const RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
            // Where the room forbids recording, open data or the chair right is what still allows
            // it, so losing data ends a running recording for anyone but the chair.
            if (room && !room->EnableRecord && record.Right != kRightChair) StopRecorder();
        }
    }
    m_pNotify->OnUserDataState(userId, state);
}

void CConfMainAction::OnUserVideoState(DWORD userId, std::map<DWORD, VideoChannel>& channels) {
    IUserManager* users = Users();
    if (!users || !m_pNotify) return;
    RoomUserInfo record;
    if (!users->GetUser(userId, record)) {
        CTRACE("<CConfMainAction::OnUserVideoState> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
        return;
    }
    // All channels are stored before the first notification, so a listener called for one channel
    // already finds the new states of the others. The map key is the media id, narrowed to a BYTE.
    for (const auto& entry : channels)
        record.VideoChannels.SetChannelState(static_cast<BYTE>(entry.first), entry.second.State);
    users->ModifyUser(userId, record);
    for (const auto& entry : channels)
        m_pNotify->OnUserVideoState(userId, entry.second.State, static_cast<BYTE>(entry.first));
}

void CConfMainAction::OnUserVNCState(DWORD userId, BYTE state) {
    IUserManager* users = Users();
    RoomUserInfo record;
    // GetUser comes last in the condition, so it runs only with a user manager present, and it
    // fills `record` as part of the test. The handlers below use the same form.
    if (!users || !m_pNotify || !users->GetUser(userId, record)) {
        CTRACE("<CConfMainAction::OnUserVNCState> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
        return;
    }
    record.VNCState = state;
    users->ModifyUser(userId, record);
    m_pNotify->OnUserVNCState(userId, state);
}

void CConfMainAction::OnUserMediaShare(DWORD userId, BYTE audioShareId, BYTE videoShareId) {
    IUserManager* users = Users();
    RoomUserInfo record;
    if (!users || !m_pNotify || !users->GetUser(userId, record)) {
        CTRACE("<CConfMainAction::OnUserMediaShare> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
        return;
    }
    // Both ids are only stored and reported; no stream is started or stopped here.
    record.AudioShareID = audioShareId;
    record.VideoShareID = videoShareId;
    users->ModifyUser(userId, record);
    m_pNotify->OnUserMediaShare(userId, audioShareId, videoShareId);
}

void CConfMainAction::OnUserAudioOutMute(DWORD userId, BYTE mute) {
    IUserManager* users = Users();
    RoomUserInfo record;
    if (!users || !m_pNotify || !users->GetUser(userId, record)) {
        CTRACE("<CConfMainAction::OnUserAudioOutMute> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
        return;
    }
    record.AudioOutMute = mute;
    users->ModifyUser(userId, record);
    // For the local user the mute also acts on the playback device. For others it is just a stored
    // state.
    if (userId == users->GetLocalUserID()) {
        if (IAudioDevice* audio = m_pContainer->GetAudioDevice()) audio->SetPlayMute(mute);
    }
    m_pNotify->OnUserAudioOutMute(userId, mute);
}

void CConfMainAction::OnUserRight(DWORD userId, BYTE right) {
    IUserManager* users = Users();
    RoomUserInfo record;
    if (!users || !m_pNotify || !users->GetUser(userId, record)) {
        CTRACE("<CConfMainAction::OnUserRight> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
        return;
    }
    // The new right takes effect later: the whiteboard and recording rules read it when the data,
    // mark or room record state next changes.
    record.Right = right;
    users->ModifyUser(userId, record);
    m_pNotify->OnUserRight(userId, right);
}

void CConfMainAction::OnUserEnableChat(DWORD userId, int enable) {
    IUserManager* users = Users();
    RoomUserInfo record;
    if (!users || !m_pNotify || !users->GetUser(userId, record)) {
        CTRACE("<CConfMainAction::OnUserEnableChat> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
        return;
    }
    record.EnableChat = enable;
    users->ModifyUser(userId, record);
    m_pNotify->OnUserEnableChat(userId, enable);
}

void CConfMainAction::OnUserUpdateInfo(const RoomUserInfo& info) {
    IUserManager* users = Users();
    RoomUserInfo record;
    if (!users || !m_pNotify || !users->GetUser(info.UserID, record)) {
        CTRACE("<CConfMainAction::OnUserUpdateInfo> unknown dwUserID=%u\r\n", static_cast<unsigned>(info.UserID));
        return;
    }
    // Only the personal fields are taken over. Copying the whole message would overwrite states
    // held in the record, such as audio, chat and rights.
    record.Sex = info.Sex;
    record.DisplayName = info.DisplayName;
    record.Tel = info.Tel;
    record.Mobile = info.Mobile;
    record.EMail = info.EMail;
    users->ModifyUser(info.UserID, record);
    users->GetUser(info.UserID, record);
    m_pNotify->OnUserUpdateInfo(record);
}

void CConfMainAction::OnUserWBMarkState(DWORD userId, BYTE state) {
    IUserManager* users = Users();
    RoomUserInfo record;
    if (!users || !m_pNotify || !users->GetUser(userId, record)) {
        CTRACE("<CConfMainAction::OnUserWBMarkState> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
        return;
    }
    record.WBMarkState = state;
    users->ModifyUser(userId, record);
    // The chair and a user with open data hold their whiteboard right on other grounds, so a mark
    // change must not lower it. With DataState 2, a mark state of 0 leaves the full right in
    // place.
    if (userId == users->GetLocalUserID() && record.Right != kRightChair && record.DataState != kStateOpen)
        SetWhiteBoardRight(state == kStateOpen ? 1 : 0);
    m_pNotify->OnUserWBMarkState(userId, state);
}

void CConfMainAction::OnUserGroupStateMsg(DWORD userId, BYTE state) {
    IUserManager* users = Users();
    if (!users || !m_pNotify) return;
    RoomUserInfo record;
    if (users->GetUser(userId, record)) {
        // State 2 ends the reception of a remote user whose audio is open. Other states are only
        // stored, so nothing is started again here.
        if (userId != users->GetLocalUserID() && state == kStateOpen && IsAudioOpen(record) &&
            m_pContainer->GetMultiAVMP())
            m_pContainer->StopRecvUserAudio(userId);
        record.GroupState = state;
        users->ModifyUser(userId, record);
    } else {
        CTRACE("<CConfMainAction::OnUserGroupStateMsg> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
    }
    // Unlike in most participant handlers, the listener is told even when the user is unknown.
    m_pNotify->OnUserGroupStateMsg(userId, state);
}

void CConfMainAction::OnOpenVideoResult(DWORD userId, BYTE result) {
    IUserManager* users = Users();
    RoomUserInfo record;
    // The record is not changed here; the lookup only filters out results for unknown users.
    if (!users || !m_pNotify || !users->GetUser(userId, record)) {
        CTRACE("<CConfMainAction::OnOpenVideoResult> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
        return;
    }
    m_pNotify->OnOpenVideoResult(userId, result);
}

// ---- private talk ----------------------------------------------------------

void CConfMainAction::OnUserPrivateTalkState(DWORD operatorId, DWORD userId, DWORD peerId, BYTE state) {
    if (!m_pNotify) return;
    // This first notification goes out at once for each message. The second,
    // OnUserPrivateTalkState2, follows when the change is applied.
    m_pNotify->OnUserPrivateTalkState(operatorId, userId, peerId, state);
    m_privateTalkQueue.push_back({operatorId, userId, peerId, state});
    // A change that arrives while an earlier one is applied waits its turn.
    if (m_privateTalkQueue.size() >= 2) return;
    // The change being applied stays at the front until it is finished, and that is how a nested
    // call notices a running loop. If B arrives during A, the size is 2 and the nested call
    // returns; this loop then removes A and applies B.
    while (!m_privateTalkQueue.empty()) {
        // Taken as a copy, because the queue may be cleared while the change is being applied.
        const PrivateTalkChange change = m_privateTalkQueue.front();
        OnUserPrivateTalkState2(change.operatorId, change.userId, change.partnerId, change.state);
        // Done (or a copy's teardown) may have emptied the queue meanwhile.
        if (!m_privateTalkQueue.empty()) m_privateTalkQueue.pop_front();
    }
}

void CConfMainAction::OnUserPrivateTalkState2(DWORD operatorId, DWORD userId, DWORD partnerId, BYTE state) {
    IUserManager* users = Users();
    if (!users || !m_pNotify) return;
    RoomUserInfo record;
    if (!users->GetUser(userId, record)) {
        CTRACE("<CConfMainAction::OnUserPrivateTalkState2> unknown dwUserID=%u\r\n", static_cast<unsigned>(userId));
        return;
    }
    const DWORD localId = users->GetLocalUserID();
    const bool isLocal = userId == localId;
    const BYTE oldState = record.PrivateTalkState;
    // Must be read before the record is overwritten below. Only the local user's former partner
    // matters, since only that stream has to be stopped.
    const DWORD oldPartner = isLocal ? record.PrivateTalkPeer : 0;

    record.PrivateTalkState = state;
    record.PrivateTalkPeer = partnerId;
    users->ModifyUser(userId, record);
    // Comes after ModifyUser, because the microphone decision is read from the stored record.
    if (isLocal) FollowLocalMicrophone();
    // For state 1 the partner's record is set to match, with the local user as its peer. Other
    // states leave the partner's record alone.
    if (isLocal && state == 1) {
        RoomUserInfo partner;
        if (users->GetUser(partnerId, partner)) {
            partner.PrivateTalkState = 1;
            partner.PrivateTalkPeer = localId;
            users->ModifyUser(partnerId, partner);
        }
    }

    if (isLocal && ControlsRemoteAudio()) {
        std::vector<RoomUserInfo> everyone;
        users->GetUserList(everyone, kUserListWithLocal);
        // Opening a private talk silences the room for the local user: every open stream is
        // stopped and only the partner's is received.
        if (state == kStateOpen) {
            for (const RoomUserInfo& u : everyone)
                if (!u.Offline && IsAudioOpen(u)) m_pContainer->StopRecvUserAudio(u.UserID);
            // Has to follow the loop, which would otherwise stop the partner's stream along with
            // the rest.
            m_pContainer->StartRecvUserAudio(partnerId);
        } else if (state == 0 && oldState == kStateOpen) {
            // Uses the former partner, since the message that ends the talk may name another id.
            // The stop comes before the loop, which starts this user's stream again if its audio
            // is open.
            m_pContainer->StopRecvUserAudio(oldPartner);
            for (const RoomUserInfo& u : everyone)
                if (!u.Offline && IsAudioOpen(u)) m_pContainer->StartRecvUserAudio(u.UserID);
        }
        if (state == 0) ReportLocalAudio(userId, false);
        if (state == kStateOpen) ReportLocalAudio(userId, true);
    }
    // The old state goes along because the stored record already holds the new one.
    m_pNotify->OnUserPrivateTalkState2(operatorId, userId, partnerId, state, oldState);
}

// ---- room ------------------------------------------------------------------

void CConfMainAction::OnSetRoomMode(BYTE mode) {
    if (!m_pContainer || !m_pNotify) return;
    // The room setters share this order: the record first, then the listener. A missing room
    // record does not hold back the notification.
    if (RoomInfo* room = m_pContainer->GetCurrentRoomInfo()) room->Mode = mode;
    m_pNotify->OnSetRoomMode(mode);
}

void CConfMainAction::OnSetRoomLock(BYTE lock) {
    if (!m_pContainer || !m_pNotify) return;
    if (RoomInfo* room = m_pContainer->GetCurrentRoomInfo()) room->Lock = lock;
    m_pNotify->OnSetRoomLock(lock);
}

void CConfMainAction::OnSetRoomRecord(BYTE enable) {
    if (!m_pContainer || !m_pNotify) return;
    if (RoomInfo* room = m_pContainer->GetCurrentRoomInfo()) room->EnableRecord = enable;
    RoomUserInfo local;
    IUserManager* users = Users();
    // The same rule as in OnUserDataState, applied when the room withdraws the permission: the
    // chair and a user with open data may go on recording.
    if (!enable && users && users->GetLocalUser(local) && local.Right != kRightChair && local.DataState != kStateOpen)
        StopRecorder();
    m_pNotify->OnSetRoomRecord(enable);
}

void CConfMainAction::OnRoomEnableChat(int enable) {
    if (!m_pContainer || !m_pNotify) return;
    if (RoomInfo* room = m_pContainer->GetCurrentRoomInfo()) room->EnableChat = enable;
    m_pNotify->OnRoomEnableChat(enable);
}

void CConfMainAction::OnRoomEnableP2PChat(int enable) {
    if (!m_pContainer || !m_pNotify) return;
    if (RoomInfo* room = m_pContainer->GetCurrentRoomInfo()) room->EnableP2PChat = enable;
    m_pNotify->OnRoomEnableP2PChat(enable);
}

void CConfMainAction::OnRoomEnablePubChat(int enable) {
    if (!m_pContainer || !m_pNotify) return;
    if (RoomInfo* room = m_pContainer->GetCurrentRoomInfo()) room->EnablePubChat = enable;
    m_pNotify->OnRoomEnablePubChat(enable);
}

void CConfMainAction::OnRoomEnableSendFile(int enable) {
    if (!m_pContainer || !m_pNotify) return;
    if (RoomInfo* room = m_pContainer->GetCurrentRoomInfo()) room->EnableSendFile = enable;
    m_pNotify->OnRoomEnableSendFile(enable);
}

void CConfMainAction::OnAllowAllWBMarkState(int allow) {
    // The room record keeps no such flag: the meeting controller holds it.
    if (m_pNotify) m_pNotify->OnAllowAllWBMarkState(allow);
}

void CConfMainAction::OnModifyMeetingName(const char* name) {
    if (!m_pContainer || !m_pNotify) return;
    if (!name) {
        CTRACE("<CConfMainAction::OnModifyMeetingName> no name.\r\n");
        return;
    }
    std::u16string wide = QString::fromUtf8(name).toStdU16String();
    // Only the stored copies are cut to the limit; the listener below gets the name as it arrived.
    if (wide.size() > kMaxRoomNameChars) wide.resize(kMaxRoomNameChars);
    if (RoomInfo* room = m_pContainer->GetCurrentRoomInfo()) {
        room->Name = wide;
        // The room list holds its own copy of the room, so the entry with the same id has to be
        // renamed as well.
        if (std::list<RoomInfo>* rooms = m_pContainer->GetRoomInfoList()) {
            for (RoomInfo& entry : *rooms)
                if (entry.RoomID == room->RoomID) entry.Name = wide;
        }
    }
    m_pNotify->OnModifyMeetingName(name);
}

void CConfMainAction::OnModifyMeetingDesc(const char* description) {
    if (!m_pContainer || !m_pNotify) return;
    if (!description) {
        CTRACE("<CConfMainAction::OnModifyMeetingDesc> no description.\r\n");
        return;
    }
    if (RoomInfo* room = m_pContainer->GetCurrentRoomInfo()) {
        // Stored in the current room and in its list entry, as with the name, but without a length
        // limit.
        room->RoomDesc = description;
        if (std::list<RoomInfo>* rooms = m_pContainer->GetRoomInfoList()) {
            for (RoomInfo& entry : *rooms)
                if (entry.RoomID == room->RoomID) entry.RoomDesc = description;
        }
    }
    m_pNotify->OnModifyMeetingDesc(description);
}

void CConfMainAction::OnOSDParamNoitfy(const VideoOSDParam& osd) {
    if (!m_pContainer || !m_pNotify) return;
    // The parameters are saved to the configuration first, so a listener that reads them back
    // finds the new values.
    if (IConfConfig* config = m_pContainer->GetConfig()) config->WriteOSDParam(osd);
    m_pNotify->OnOSDParamNoitfy(osd);
}

void CConfMainAction::OnCreateGroupRoomMsg(const std::list<GroupRoomInfo>& rooms) {
    if (!m_pContainer || !m_pNotify) return;
    m_pContainer->AddGroupRoom(rooms);
    m_pNotify->OnCreateGroupRoomMsg(rooms);
}

void CConfMainAction::OnUserEnterGroupRoomRep(DWORD userId, const GroupRoomInfo& room, BYTE right) {
    if (!m_pContainer || !m_pNotify) return;
    // This puts the node id, address and token into the stored room. ReadySwitchGroupRoom refuses
    // a room without the first two, so the update must come before the listener is told and may
    // start the switch.
    m_pContainer->UpdateGroupRoomInfo(room);
    m_pNotify->OnUserEnterGroupRoomRep(userId, room, right);
}

void CConfMainAction::OnCloseGroupRoomMsg(std::list<DWORD>& roomIds) {
    if (!m_pContainer || !m_pNotify) return;
    m_pContainer->DelGroupRoom(roomIds);
    m_pNotify->OnCloseGroupRoomMsg(roomIds);
}

void CConfMainAction::OnCloseRoom(int reason) {
    if (!m_pContainer || !m_pNotify) return;
    // The listener is called on both sides of ExitRoom: first while the room is still up, then
    // once it has been left.
    m_pNotify->OnPreCloseRoom(reason);
    m_pContainer->ExitRoom();
    m_pNotify->OnCloseRoom(reason);
}

// ---- pass-through ----------------------------------------------------------

void CConfMainAction::OnSilentNotify() {
    // The handlers in this part store nothing. Without m_pNotify the event is dropped.
    if (m_pNotify) m_pNotify->OnSilentNotify();
}

void CConfMainAction::OnAVMPLoginResult(int result) {
    CTRACE("<CConfMainAction::OnAVMPLoginResult> result=%d\r\n", result);
    // The listener gets this under another name, as the state of the media connection.
    if (m_pNotify) m_pNotify->OnMediaConnection(result);
}

void CConfMainAction::OnMeetingCharNotify(std::u16string content, int rollTime, DWORD fontColor) {
    // The string arrived by value, so it can be moved on without another copy.
    if (m_pNotify) m_pNotify->OnMeetingCharNotify(std::move(content), rollTime, fontColor);
}

void CConfMainAction::OnCloseShareMediaPage() {
    if (m_pNotify) m_pNotify->OnCloseShareMediaPage();
}

void CConfMainAction::OnSyncShareMediaPlayInfo(char16_t* currentTime, char16_t* totalTime, int playState) {
    if (m_pNotify) m_pNotify->OnSyncShareMediaPlayInfo(currentTime, totalTime, playState);
}

void CConfMainAction::OnChatMsg(DWORD srcUserId, DWORD dstUserId, DWORD color, const char16_t* text, LOGFONTW* font,
                                int pointSize, DWORD liveUserId, const char* liveUserName) {
    if (m_pNotify) m_pNotify->OnChatMsg(srcUserId, dstUserId, color, text, font, pointSize, liveUserId, liveUserName);
}

void CConfMainAction::OnLiveUser(DWORD srcUserId, DWORD liveUserId, const char* liveUserName) {
    if (m_pNotify) m_pNotify->OnLiveUser(srcUserId, liveUserId, liveUserName);
}

void CConfMainAction::OnWndState(RoomWndState& state, const std::list<RECORD_VIDEOITEMPOS>& positions,
                                 int validFullMode) {
    if (m_pNotify) m_pNotify->OnWndState(state, positions, validFullMode);
}

void CConfMainAction::OnVNCControlState(DWORD src, DWORD dst, BYTE state) {
    if (m_pNotify) m_pNotify->OnVNCControlState(src, dst, state);
}

void CConfMainAction::OnAudioParamRep(DWORD src, DWORD dst, RemoteAudioParam& param) {
    if (m_pNotify) m_pNotify->OnAudioParamRep(src, dst, param);
}

void CConfMainAction::OnVideoParamRep(DWORD src, DWORD dst, RemoteVideoParam& param) {
    if (m_pNotify) m_pNotify->OnVideoParamRep(src, dst, param);
}

void CConfMainAction::OnCameraParamRep(DWORD src, DWORD dst, std::list<RemoteCameraParam>& params) {
    if (m_pNotify) m_pNotify->OnCameraParamRep(src, dst, params);
}

void CConfMainAction::OnKnockUserNotify(DWORD userId, const char16_t* displayName, int online) {
    if (m_pNotify) m_pNotify->OnKnockUserNotify(userId, displayName, online);
}

// Deliberately empty as far as callers are concerned: the event ends here, and neither the
// listener nor the container hears of it.
void CConfMainAction::OnAllowKnockUserNotify(DWORD, int) {}

void CConfMainAction::OnSendFileNotify(DWORD srcUserId, GUID& fileId, std::u16string& name, DWORD size, DWORD checkCode,
                                       WORD serverAppId, std::string& serverAddressLink) {
    if (m_pNotify)
        m_pNotify->OnSendFileNotify(srcUserId, fileId, name, size, checkCode, serverAppId, serverAddressLink);
}

void CConfMainAction::OnTransDataFileStatus(DWORD src, DWORD dst, GUID& fileId, BYTE receiveState) {
    if (m_pNotify) m_pNotify->OnTransDataFileStatus(src, dst, fileId, receiveState);
}

void CConfMainAction::OnAVMixParamRep(const AudioMixParam& audio, const VideoMixParam& video) {
    if (m_pNotify) m_pNotify->OnAVMixParamRep(audio, video);
}

void CConfMainAction::OnSysMsg(int type, const char16_t* text) {
    if (m_pNotify) m_pNotify->OnSysMsg(type, text);
}

void CConfMainAction::OnCloseRoomNotify(int type, const char16_t* text) {
    if (m_pNotify) m_pNotify->OnCloseRoomNotify(type, text);
}

void CConfMainAction::OnStartQuickRollCall(DWORD src, const GUID& rollCallId, DWORD duration) {
    if (m_pNotify) m_pNotify->OnStartQuickRollCall(src, rollCallId, duration);
}

void CConfMainAction::OnStopQuickRollCall(DWORD src, const GUID& rollCallId) {
    if (m_pNotify) m_pNotify->OnStopQuickRollCall(src, rollCallId);
}

void CConfMainAction::OnAckQuickRollCall(DWORD src, DWORD dst, const GUID& rollCallId) {
    if (m_pNotify) m_pNotify->OnAckQuickRollCall(src, dst, rollCallId);
}

void CConfMainAction::OnReqChairRightRet(BYTE chairRight, int result) {
    if (m_pNotify) m_pNotify->OnReqChairRightRet(chairRight, result);
}

void CConfMainAction::OnVideoPollPreNotify(DWORD src, DWORD userId, BYTE mediaId, DWORD remainTime) {
    if (m_pNotify) m_pNotify->OnVideoPollPreNotify(src, userId, mediaId, remainTime);
}

void CConfMainAction::OnStartVote(DWORD src, const CVoteInfo& vote) {
    if (m_pNotify) m_pNotify->OnStartVote(src, vote);
}

void CConfMainAction::OnStopVote(DWORD src, DWORD voteId) {
    if (m_pNotify) m_pNotify->OnStopVote(src, voteId);
}

void CConfMainAction::OnCloseVote(DWORD src, DWORD voteId) {
    if (m_pNotify) m_pNotify->OnCloseVote(src, voteId);
}

void CConfMainAction::OnBrdVoteResult(DWORD src, const CVoteInfo& vote) {
    if (m_pNotify) m_pNotify->OnBrdVoteResult(src, vote);
}

void CConfMainAction::OnVoteResult(DWORD src, DWORD voteId, int giveUp, const std::list<VoteItemResult>& results) {
    if (m_pNotify) m_pNotify->OnVoteResult(src, voteId, giveUp, results);
}

void CConfMainAction::OnUserEnterMainRoomRep(DWORD userId) {
    if (m_pNotify) m_pNotify->OnUserEnterMainRoomRep(userId);
}

void CConfMainAction::OnMeetingVoting(DWORD voteId, DWORD userId) {
    if (m_pNotify) m_pNotify->OnMeetingVoting(voteId, userId);
}

void CConfMainAction::OnSessionReconnecting(WORD sessionId) {
    if (m_pNotify) m_pNotify->OnSessionReconnecting(sessionId);
}

void CConfMainAction::OnSessionReconnected(WORD sessionId) {
    if (m_pNotify) m_pNotify->OnSessionReconnected(sessionId);
}

void CConfMainAction::OnSessionClosed(WORD sessionId) {
    if (m_pNotify) m_pNotify->OnSessionClosed(sessionId);
}

void CConfMainAction::OnTimer(unsigned int timerId) {
    // Timers go to the container, not to the listener.
    if (m_pContainer) m_pContainer->OnTimer(timerId);
}

void CConfMainAction::OnAddFile(const WFILELISTITEM* item) {
    // The file events are only passed on. The container's own file list is not changed by these
    // handlers.
    if (m_pNotify) m_pNotify->OnAddFile(item);
}

void CConfMainAction::OnDelFile(const GUID* fileId) {
    if (m_pNotify) m_pNotify->OnDelFile(fileId);
}

void CConfMainAction::OnAddDir(const WFILELISTITEM* item) {
    if (m_pNotify) m_pNotify->OnAddDir(item);
}

void CConfMainAction::OnDelDir(const GUID* folderId) {
    if (m_pNotify) m_pNotify->OnDelDir(folderId);
}

void CConfMainAction::OnRenameRep(const GUID& id, const char16_t* newName, WORD result) {
    if (m_pNotify) m_pNotify->OnRenameRep(id, newName, result);
}

void CConfMainAction::OnMoveFileRep(const GUID& id, const GUID& folderId, WORD result) {
    if (m_pNotify) m_pNotify->OnMoveFileRep(id, folderId, result);
}

// ---- device parameters of the local client, asked by another participant ---

void CConfMainAction::OnAudioParamReq(DWORD src, DWORD dst) {
    if (!m_pContainer) return;
    IAudioDevice* audio = m_pContainer->GetAudioDevice();
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    if (!audio || !writer) return;
    RemoteAudioParam param;
    // The reply starts from the stored settings, or from defaults without a configuration, and the
    // device names are then appended to it.
    if (IConfConfig* config = m_pContainer->GetConfig()) config->ReadAudioParam(param);
    char16_t name[AV_DEVICE_NAME_CHARS + 1] = {};
    for (int i = 0, n = audio->GetCaptureDeviceCount(); i < n; ++i) {
        // The buffer is cleared for each device, so no rest of a longer earlier name can follow a
        // shorter one. Its extra character keeps a full-length name terminated.
        std::fill(std::begin(name), std::end(name), u'\0');
        // A device whose name cannot be read is skipped and takes no place in the list.
        if (audio->GetCaptureDeviceName(i, name)) param.CapDevice.push_back(DeviceName(name));
    }
    for (int i = 0, n = audio->GetPlayDeviceCount(); i < n; ++i) {
        std::fill(std::begin(name), std::end(name), u'\0');
        if (audio->GetPlayDeviceName(i, name)) param.PlayDevice.push_back(DeviceName(name));
    }
    // Sender and receiver change places, since the reply goes back to the one who asked.
    writer->WriteAudioParamRep(dst, src, param);
}

void CConfMainAction::OnVideoParamReq(DWORD src, DWORD dst) {
    if (!m_pContainer) return;
    IVideoDevice* device0 = m_pContainer->GetVideoDevice(0);
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    // Device 0 supplies the capture names of all devices below, so without it no reply is sent.
    if (!device0 || !writer) return;
    IConfConfig* config = m_pContainer->GetConfig();
    OldClientConfig client;
    NetworkParam network;
    VideoParam video0;
    // Without a configuration the reply is still sent, filled from default-constructed settings.
    if (config) {
        config->ReadClientConfig(client);
        config->ReadNetParam(network);
        config->ReadVideoParam(video0, 0);
    }
    RemoteVideoParam param;
    param.MaxVideoWidth = static_cast<int>(client.MaxVideoWidth);
    param.MaxVideoHeight = static_cast<int>(client.MaxVideoHeight);
    param.MaxBitRate = static_cast<int>(client.MaxVideoBitrate);
    param.MaxFrameRate = static_cast<int>(client.MaxFrameRate);
    param.MaxQulity = 100;
    param.EnableQos = static_cast<int>(network.QOS);
    // With several video channels there is no single current device, and -1 says so. Otherwise it
    // is the capture device stored for channel 0.
    param.IndexCur = client.SupportMultiVideoChannel ? -1 : static_cast<int>(video0.VideoCapture);

    const int count = m_pContainer->GetVideoDevCount();
    CTRACE("OnVideoParamReq, Device Count = %d.\n", count);
    char16_t name[AV_DEVICE_NAME_CHARS + 1] = {};
    for (int i = 0; i < count && i < kMaxReportedVideoDevices; ++i) {
        RemoteVideoParamItem item;
        VideoParam stored;
        if (config) config->ReadVideoParam(stored, static_cast<uint8_t>(i));
        // Saved here because VideoCapture is overwritten with the device index two lines down,
        // while the test further on needs the stored value.
        const uint32_t storedCapture = stored.VideoCapture;
        // The cast assigns only the VideoParam part of the item and leaves its name and input list
        // to be filled separately.
        static_cast<VideoParam&>(item) = stored;
        item.VideoCapture = static_cast<uint32_t>(i);
        std::fill(std::begin(name), std::end(name), u'\0');
        if (device0->GetCaptureDevName(i, name)) item.CapDevice = DeviceName(name);
        // Inputs are listed only when slot i is set to capture from device i. Slot 1 with a stored
        // capture device of 0 is sent with an empty input list.
        if (storedCapture == static_cast<uint32_t>(i)) {
            // The container answers a device without a component of its own
            // with video device 0's.
            IVideoDevice* device = m_pContainer->GetVideoDevice(i);
            if (device) {
                // The index i is passed along because the component may be the one of device 0,
                // answering for another device.
                for (int n = 0, inputs = device->GetSubDevCount(i); n < inputs; ++n) {
                    std::fill(std::begin(name), std::end(name), u'\0');
                    if (device->GetSubDevName(i, n, name)) item.VideoInputList.push_back(DeviceName(name));
                }
            }
        }
        param.ParamItems.push_back(item);
    }
    writer->WriteVideoParamRep(dst, src, param);
}

void CConfMainAction::OnCameraParamReq(DWORD src, DWORD /*dst*/) {
    if (!m_pContainer) return;
    const int count = m_pContainer->GetVideoDevCount();
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    IUserManager* users = Users();
    // Without a video device nothing is sent, not even an empty list.
    if (count < 1 || !writer || !users) return;
    IConfConfig* config = m_pContainer->GetConfig();
    IVideoDevice* device0 = m_pContainer->GetVideoDevice(0);
    std::list<RemoteCameraParam> params;
    char16_t name[AV_DEVICE_NAME_CHARS + 1] = {};
    for (int i = 0; i < count; ++i) {
        RemoteCameraParam p;
        p.MediaID = static_cast<DWORD>(i);
        std::fill(std::begin(name), std::end(name), u'\0');
        // A camera without a readable name is still listed with its settings, so entry i always
        // describes device i.
        if (device0 && device0->GetCaptureDevName(i, name)) p.Name = DeviceName(name);
        CameraParam stored;
        if (config) config->ReadCameraParam(stored, static_cast<uint8_t>(i));
        p.DevIndex = static_cast<int>(stored.DevIndex);
        p.Type = static_cast<int>(stored.CameraType);
        p.Port = static_cast<int>(stored.ControlPort);
        p.BaudRate = static_cast<int>(stored.BaudRate);
        p.AddrCode = static_cast<int>(stored.AddrCode);
        params.push_back(p);
    }
    // The local id comes from the user manager here, not from the request.
    writer->WriteCameraParamRep(users->GetLocalUserID(), src, params);
}

void CConfMainAction::OnSetAudioParam(DWORD, DWORD, AudioParam& param) {
    if (m_pContainer) m_pContainer->ApplyAudioParam(param);
}

void CConfMainAction::OnSetVideoParam(DWORD, DWORD, int enableQos, VideoParam& param) {
    if (!m_pContainer) return;
    if (IConfConfig* config = m_pContainer->GetConfig()) {
        NetworkParam network;
        config->ReadNetParam(network);
        // The network settings are saved and applied only when the QOS value really changes. The
        // video settings below are applied in every case.
        if (network.QOS != static_cast<uint32_t>(enableQos)) {
            network.QOS = static_cast<uint32_t>(enableQos);
            config->WriteNetParam(network);
            m_pContainer->ApplyNetParam(network);
        }
    }
    m_pContainer->ApplyVideoParam(param);
}

void CConfMainAction::OnSetCameraParam(DWORD, DWORD, RemoteCameraParam& param) {
    if (!m_pContainer) return;
    // The id is narrowed to a BYTE below. Without this check 256 would turn into 0 and change the
    // first camera's settings.
    if (param.MediaID > 0xFF) {
        CTRACE("<CConfMainAction::OnSetCameraParam> bad MediaID=%u\r\n", static_cast<unsigned>(param.MediaID));
        return;
    }
    CameraParam camera;
    camera.DevIndex = static_cast<uint32_t>(param.DevIndex);
    camera.CameraType = static_cast<uint32_t>(param.Type);
    camera.ControlPort = static_cast<uint32_t>(param.Port);
    camera.BaudRate = static_cast<uint32_t>(param.BaudRate);
    camera.AddrCode = static_cast<uint32_t>(param.AddrCode);
    m_pContainer->ApplyCameraParem(camera, static_cast<BYTE>(param.MediaID));
}

void CConfMainAction::OnSetVVDev(DWORD, DWORD, int virtualDevice) {
    if (!m_pContainer) return;
    if (IVirtualVideoDevConfig* vv = m_pContainer->GetVirtualVideoDevConfig()) vv->SetCurrentVirtualDev(virtualDevice);
}

void CConfMainAction::OnControlCamera(DWORD, DWORD, BYTE command, BYTE cameraId) {
    if (!m_pContainer) return;
    // A camera without a control component is ignored.
    if (IWCameraControl* control = m_pContainer->GetCameraControl(cameraId)) control->Command(command);
}

// ---- return from a breakout room ------------------------------------------

int CConfMainAction::ExcuteSwitchMainRoom() {
    if (!m_pEventSink || !m_pNotify || !m_pContainer) return 0;
    m_pEventSink->SetEventCallback(this);
    if (IADManager* ad = m_pContainer->GetAdManager()) ad->SetEventCallback(nullptr);

    // Takes back the session that ReadySwitchGroupRoom parked. The parked id is then set to 0 so
    // that only one member holds the session and it cannot be closed twice.
    m_pContainer->SetMainSessionID(m_pContainer->GetMainRoomSessionID());
    m_pContainer->SetMainRoomSessionID(0);
    RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    if (const RoomInfo* mainRoom = m_pContainer->GetMainRoomInfo()) {
        // The room is copied by value, so the main room's saved record and the current one stay
        // independent.
        if (room) *room = *mainRoom;
    }
    if (room) {
        // Sent whatever its value, unlike the settings below, because the group room may have left
        // the listener with another one. The listener is called directly, as the room record
        // already holds these values.
        m_pNotify->OnSetRoomRecord(static_cast<BYTE>(room->EnableRecord));
        if (room->Lock) m_pNotify->OnSetRoomLock(room->Lock);
        if (!room->EnableChat) m_pNotify->OnRoomEnableChat(0);
        if (!room->EnableP2PChat) m_pNotify->OnRoomEnableP2PChat(0);
        if (!room->EnablePubChat) m_pNotify->OnRoomEnablePubChat(0);
        if (!room->EnableSendFile) m_pNotify->OnRoomEnableSendFile(0);
    }

    IUserManager* users = Users();
    IUserManager* mainUsers = m_pContainer->GetMainRoomUserManager();
    if (users && mainUsers) {
        std::list<DeptNodeInfo> nodes;
        std::list<DeptNodeInfo> departments;
        // Nodes and departments are handed over before the participants, so they are in place when
        // OnUserEnter notifies the listener about each one.
        mainUsers->GetNodeList(nodes);
        mainUsers->GetDeptList(departments);
        users->SetNodeList(nodes);
        users->SetDeptList(departments);
        std::vector<RoomUserInfo> others;
        // The list is requested without kUserListWithLocal; the local user's states are replayed
        // separately below. Going through OnUserEnter also restarts the streams of users whose
        // audio is open.
        mainUsers->GetUserList(others, kUserListWithOffline | kUserListWithGrouped);
        OnUserEnter(others);
        RoomUserInfo local;
        if (mainUsers->GetLocalUser(local)) {
            // The saved states go through the normal handlers so that the devices and the
            // whiteboard follow them. Only values that differ from the defaults are replayed. The
            // local user must already be in the current user manager, because these handlers
            // return early for an unknown id.
            if (local.Audio.State) OnUserAudioState(local.UserID, local.Audio.MediaID, local.Audio.State);
            if (local.AudioOutMute) OnUserAudioOutMute(local.UserID, local.AudioOutMute);
            if (local.DataState) OnUserDataState(local.UserID, local.DataState);
            if (!local.EnableChat) OnUserEnableChat(local.UserID, 0);
        }
        // Cleared last, once everything has been read from it.
        mainUsers->Clear();
    }

    if (IConfMsgWriter* writer = m_pContainer->GetMsgWriter()) {
        // The writer must be on the main session before the message is written. State 0 takes back
        // the 2 that ReadySwitchGroupRoom sent.
        writer->SetSessionID(m_pContainer->GetMainSessionID());
        // The id comes from the restored room record, then from the user manager, and is 0 if
        // neither exists.
        writer->WriteUserGroupState(room ? room->RoomUserID : (users ? users->GetLocalUserID() : 0), 0);
    }
    return 1;
}
