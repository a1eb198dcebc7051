/*
 * Starts and stops the media flowing through m_pMultiAVMP: received participant streams, a shared
 * media file, and the shared or viewed screen. Starting a share or a view first stops the previous
 * one, so there is at most one of each, held in a member until its Stop method releases it. Stream
 * starts and stops are passed on to the recorder, and file shares are also announced through
 * m_msgWriter. The flags m_sharedMediaAudio and m_sharedMediaVideo remember what the current file
 * offers, so that moving to the next file changes only what differs.
 */
#include <QString>

#include "actions/confdatacontainer.h"
#include "actions/confdatacontainerprivate.h"
#include "conference/confeventsink.h"
#include "config/confconfig.h"
#include "sketchpad/iwsketchpad.h"

// The container's media: receiving the participants' streams (and telling the
// recorder of them), sharing a media file and sharing the screen.

namespace {

std::string Utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

}  // namespace

// Single way to the recorder for this code; start is 1 when a stream begins and 0 when it ends.
void CConfDataContainer::TellRecorder(DWORD userId, int kind, int index, int start) {
    m_recorder.OnRecvMedia(userId, kind, index, start, 0);
}

// ---- receiving ----

void CConfDataContainer::AssuranceDataQuality() {
    RoomUserInfo user;
    if (!m_userManager.GetLocalUser(user)) return;
    for (const auto& entry : user.VideoChannels.GetChannelMap())
        if (entry.second.State == 2) m_msgWriter.WriteUserVideoState(user.UserID, static_cast<BYTE>(entry.first), 0);
}

int CConfDataContainer::StartRecvVideo(DWORD userId, DWORD stream, BYTE mediaId) {
    if (!m_pMultiAVMP) return 0;
    // The recorder hears of the stream only once receiving has begun, so a failed start leaves no
    // open entry with it.
    if (FAILED(m_pMultiAVMP->StartRecv(userId, MEDIA_KIND_VIDEO, mediaId, stream))) return 0;
    TellRecorder(userId, MEDIA_KIND_VIDEO, mediaId, 1);
    return 1;
}

void CConfDataContainer::StopRecvVideo(DWORD userId, BYTE mediaId) {
    if (!m_pMultiAVMP) return;
    m_pMultiAVMP->StopRecv(userId, MEDIA_KIND_VIDEO, mediaId);
    TellRecorder(userId, MEDIA_KIND_VIDEO, mediaId, 0);
}

// Gives a participant a play stream and connects the received sound to it. The local user is
// skipped, as hearing oneself is not wanted. A sender who is not in the user list is accepted only
// if the media component names the same id.
void CConfDataContainer::StartRecvUserAudio(DWORD userId) {
    if (userId == m_userManager.GetLocalUserID() || !m_pMultiAVMP || !m_pAudioDevice) return;
    DWORD stream = 0;
    RoomUserInfo user;
    if (m_userManager.GetUser(userId, user)) {
        auto it = m_audioStreams.find(userId);
        // A repeated start reuses the participant's play stream; opening another would overwrite
        // the map entry and leave the first one with no way to be closed.
        stream = it != m_audioStreams.end() ? it->second : m_pAudioDevice->OpenPlayStream(1, 0);
        if (stream) m_audioStreams[userId] = stream;
        m_userManager.ModifyUser(userId, user);
    } else {
        DWORD record[4] = {0, 0, 0, 0};
        if (SUCCEEDED(m_pMultiAVMP->GetUnknownAudioUser(record)) && record[0] == userId) {
            // Unlisted senders share one extra stream, and m_extraAudioUser records who used it
            // last. StopRecvUserAudio closes it only for that id.
            if (!m_extraAudioStream) m_extraAudioStream = m_pAudioDevice->OpenPlayStream(1, 0);
            m_extraAudioUser = userId;
            stream = m_extraAudioStream;
        } else {
            // Not a participant and not announced by the media component.
            CTRACE("StartRecvUserAudio: unknown user %u ignored.\n", static_cast<unsigned>(userId));
        }
    }
    // Zero stands for no stream, either because opening failed or because the user is unknown, so
    // nothing is received or recorded.
    if (!stream) return;
    CTRACE("CConfDataContainer::StartRecvUserAudio userid=%d,username=%s,nickname=%s audio stmid=%d.\n",
           static_cast<int>(userId), Utf8(user.Name).c_str(), Utf8(user.DisplayName).c_str(),
           static_cast<int>(m_pAudioDevice->GetPlayStreamID(stream)));
    m_pMultiAVMP->StartRecv(userId, MEDIA_KIND_AUDIO, 0, stream);
    TellRecorder(userId, MEDIA_KIND_AUDIO, 0, 1);
}

void CConfDataContainer::StopRecvUserAudio(DWORD userId) {
    if (userId == m_userManager.GetLocalUserID() || !m_pMultiAVMP || !m_pAudioDevice) return;
    bool closed = false;
    auto it = m_audioStreams.find(userId);
    if (it != m_audioStreams.end()) {
        m_pAudioDevice->ClosePlayStream(it->second);
        m_audioStreams.erase(it);
        closed = true;
    } else if (m_extraAudioStream && userId == m_extraAudioUser) {
        m_pAudioDevice->ClosePlayStream(m_extraAudioStream);
        m_extraAudioStream = 0;
        m_extraAudioUser = 0;
        closed = true;
    }
    // If neither a participant's stream nor the extra one belonged to this user, nothing was
    // running, and a repeated stop sends no second notice to the recorder.
    if (!closed) return;
    m_pMultiAVMP->StopRecv(userId, MEDIA_KIND_AUDIO, 0);
    TellRecorder(userId, MEDIA_KIND_AUDIO, 0, 0);
}

// ---- media share ----

IMediaGraber* CConfDataContainer::StartMediaShare(char16_t* file, WMEDIAINFO* info) {
    // Comes before the argument checks, so even a call with a null file ends the running share.
    StopMediaShare();
    if (!m_pFactory || !file || !info) return nullptr;
    if (!CreateFromFactory(m_pFactory, CLSID_MediaGraber, IID_IMediaGraber, m_pMediaGraber,
                           "Create MediaGraber Component Failed.\n"))
        return nullptr;
    // A file that opens but has neither picture nor sound is treated like one that failed to open.
    if (FAILED(m_pMediaGraber->OpenFile(file, info)) || (!info->HasVideo && !info->HasAudio)) {
        StopMediaShare();
        return nullptr;
    }
    AVParam av;
    if (m_pConfig) m_pConfig->ReadAVParam(av);
    if (av.MediaShareStopVideoBrd) AssuranceDataQuality();
    const DWORD local = LocalUserId();
    if (m_pMultiAVMP) {
        if (info->HasVideo) {
            m_pMultiAVMP->AddStreamSource(MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, m_pMediaGraber);
            OldClientConfig cfg;
            if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
            // The bitrate limit is multiplied by 1000 on the way: a configured 500 is passed as
            // 500000.
            const DWORD limits[4] = {cfg.MaxVideoWidth, cfg.MaxVideoHeight, cfg.MaxFrameRate,
                                     cfg.MaxMediaBitrate * 1000};
            m_pMultiAVMP->SetVideoLimits(MEDIA_SHARE_STREAM_INDEX, limits);
            TellRecorder(local, MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, 1);
        }
        if (info->HasAudio) {
            m_pMultiAVMP->AddStreamSource(MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, m_pMediaGraber);
            TellRecorder(local, MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, 1);
        }
    }
    MediaShareParam share;
    if (m_pConfig) m_pConfig->ReadMediaShareParam(share);
    ApplyMediaShareParam(share);
    // An index of 0 in the message means the file lacks that kind of media, which is also how
    // StopMediaShare announces the end.
    m_msgWriter.WriteUserMediaShare(local, info->HasAudio ? MEDIA_SHARE_STREAM_INDEX : 0,
                                    info->HasVideo ? MEDIA_SHARE_STREAM_INDEX : 0);
    m_sharedMediaAudio = info->HasAudio ? 1 : 0;
    m_sharedMediaVideo = info->HasVideo ? 1 : 0;
    return m_pMediaGraber;
}

// Loads another file into the same grabber, so its sources stay attached and only a kind of media
// that appears or disappears is added or removed. Going from a film to a song gives video 0
// against a flag of 1: the video source is removed, sound continues, and one message announces the
// new state.
int CConfDataContainer::MediaShareNext(char16_t* file, WMEDIAINFO* info) {
    if (!m_pMediaGraber || !file || !info) return 0;
    m_pMediaGraber->CloseFile();
    if (FAILED(m_pMediaGraber->OpenFile(file, info)) || (!info->HasVideo && !info->HasAudio)) return 0;
    MediaShareParam share;
    if (m_pConfig) m_pConfig->ReadMediaShareParam(share);
    const DWORD local = LocalUserId();
    const int video = info->HasVideo ? 1 : 0;
    const int audio = info->HasAudio ? 1 : 0;
    if (video != m_sharedMediaVideo && m_pMultiAVMP) {
        if (video) {
            m_pMultiAVMP->AddStreamSource(MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, m_pMediaGraber);
            // Needed here because ApplyMediaShareParam, which sets this for a new share, is not
            // called when changing files.
            m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, share.AutoAdjust);
            OldClientConfig cfg;
            if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
            const DWORD limits[4] = {cfg.MaxVideoWidth, cfg.MaxVideoHeight, cfg.MaxFrameRate,
                                     cfg.MaxMediaBitrate * 1000};
            m_pMultiAVMP->SetVideoLimits(MEDIA_SHARE_STREAM_INDEX, limits);
            TellRecorder(local, MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, 1);
        } else {
            // On the way out the recorder is told before the source goes; on the way in it is told
            // after the source was added.
            TellRecorder(local, MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, 0);
            m_pMultiAVMP->RemoveStreamSource(MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX);
        }
    }
    if (audio != m_sharedMediaAudio && m_pMultiAVMP) {
        if (audio) {
            m_pMultiAVMP->AddStreamSource(MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, m_pMediaGraber);
            m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, share.AutoAdjust);
            TellRecorder(local, MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, 1);
        } else {
            TellRecorder(local, MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, 0);
            m_pMultiAVMP->RemoveStreamSource(MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX);
        }
    }
    // Two files with the same kinds of media cause no message. The flags are updated only here, so
    // the comparisons above still see the previous file's state.
    if (video != m_sharedMediaVideo || audio != m_sharedMediaAudio) {
        m_msgWriter.WriteUserMediaShare(local, audio ? MEDIA_SHARE_STREAM_INDEX : 0,
                                        video ? MEDIA_SHARE_STREAM_INDEX : 0);
        m_sharedMediaVideo = video;
        m_sharedMediaAudio = audio;
    }
    return 1;
}

// Does nothing without a grabber, which lets StartMediaShare call it both as a first step and to
// clean up after a failed open.
void CConfDataContainer::StopMediaShare() {
    if (!m_pMediaGraber) return;
    const DWORD local = LocalUserId();
    // The sources are detached before the file is closed and the grabber released, because
    // m_pMultiAVMP was handed this same pointer.
    if (m_pMultiAVMP) {
        TellRecorder(local, MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, 0);
        m_pMultiAVMP->RemoveStreamSource(MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX);
        TellRecorder(local, MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, 0);
        m_pMultiAVMP->RemoveStreamSource(MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX);
    }
    m_msgWriter.WriteUserMediaShare(local, 0, 0);
    m_pMediaGraber->CloseFile();
    ReleaseComponent(m_pMediaGraber);
    m_sharedMediaAudio = 0;
    m_sharedMediaVideo = 0;
}

int CConfDataContainer::ApplyMediaShareParam(MediaShareParam& param) {
    // With no share running there is nothing to set, and that counts as success.
    if (!m_pMediaGraber) return 1;
    IMediaGraberAudio* audio = nullptr;
    // Each successful query adds a reference, which the Release at the end of the block gives
    // back; leaving it out would keep the grabber alive after StopMediaShare.
    if (SUCCEEDED(m_pMediaGraber->QueryInterface(IID_IMediaGraberAudio, reinterpret_cast<void**>(&audio))) && audio) {
        audio->Enable(param.ShareAudio ? TRUE : FALSE);
        const DWORD codec = param.AudioCodec;
        audio->SetProperty(AUDIO_PROP_ENCODER, &codec, 4);
        audio->Release();
    }
    IMediaGraberVideo* video = nullptr;
    if (SUCCEEDED(m_pMediaGraber->QueryInterface(IID_IMediaGraberVideo, reinterpret_cast<void**>(&video))) && video) {
        video->Enable(param.ShareVideo ? TRUE : FALSE);
        Video_CapEnc_Param p;
        p = Video_CapEnc_Param();
        // The current values are read first, so fields not assigned below go back as they were.
        video->GetParam(&p);
        p.Encoder = param.VideoCodec;
        p.Bitrate = param.VideoBitrate;
        p.CaptureFrameRate = param.VideoFrameRate;
        p.EncodeFrameRate = param.VideoFrameRate;
        p.EncoderMode = 2;
        // Grows with the frame rate: 15 frames per second gives an interval of 30.
        p.KeyFrameInterval = 2 * param.VideoFrameRate;
        p.Quality = 80;
        p.Word80 = 80;
        video->SetParam(&p);
        video->Release();
    }
    if (m_pMultiAVMP) {
        m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, param.AutoAdjust);
        m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, param.AutoAdjust);
    }
    return 1;
}

// ---- screen sharing ----

IVncHostMP* CConfDataContainer::StartVncHost(VNCHostConfig& config) {
    StopVncHost();
    if (!m_pFactory) return nullptr;
    if (!CreateFromFactory(m_pFactory, CLSID_VncHostMP, IID_IVncHostMP, m_pVncHost,
                           "Create VncHostMP Component Failed.\n"))
        return nullptr;
    GRAIN_NOTIFY notify{};
    if (m_pSink) m_pSink->GetVNCHostNotify(notify);
    m_pVncHost->Init(m_pSessionManager, &notify, m_pMultiAVMP, m_pAudioDevice);
    VncShowSelf(1);
    if (FAILED(m_pVncHost->Start(m_roomSrvInfo.VNCGuid, LocalUserId(), static_cast<DWORD>(m_roomSrvInfo.VNCCheckCode),
                                 m_roomSrvInfo.VNCAppID, m_roomSrvInfo.VNCAddr.c_str(), &config))) {
        // A host that did not start shares nothing: none is handed out.
        StopVncHost();
        return nullptr;
    }
    {
        AVParam av;
        if (m_pConfig) m_pConfig->ReadAVParam(av);
        if (av.VNCShareStopVideoBrd) AssuranceDataQuality();
        // The paint component is an extra: if it cannot be created, the screen share goes on and
        // the host is still returned.
        if (CreateFromFactory(m_pFactory, CLSID_ScreenPaint, IID_IScreenPaint, m_pScreenPaint,
                              "Create ScreenPaint Component Failed.\n")) {
            BYTE zeros[16] = {};
            m_pScreenPaint->Start(zeros);
            m_pScreenPaint->Show(0, -1);
            SysParam sys;
            if (m_pConfig) m_pConfig->ReadSysParam(sys);
            // Only the low 16 bits are passed on, so 0x10804 becomes 0x0804.
            m_pScreenPaint->SetLanguage(static_cast<int>(sys.Language & 0xFFFF));
        }
    }
    return m_pVncHost;
}

void CConfDataContainer::VncShowSelf(int show) {
    if (m_pVncHost) m_pVncHost->ShowSelf(show);
}

// Each part is tested separately, so this also cleans up after a start that got no further than
// the host. Painting stops before the host it accompanies.
void CConfDataContainer::StopVncHost() {
    if (m_pScreenPaint) {
        m_pScreenPaint->Stop();
        ReleaseComponent(m_pScreenPaint);
    }
    if (m_pVncHost) {
        m_pVncHost->Stop();
        ReleaseComponent(m_pVncHost);
    }
}

// Opens a view for the given user, replacing an earlier one. As with the other shares, the
// container keeps the reference and StopVncView ends it.
IVncViewMP* CConfDataContainer::StartVncView(DWORD userId, VNCViewConfig& config) {
    StopVncView();
    if (!m_pFactory) return nullptr;
    if (!CreateFromFactory(m_pFactory, CLSID_VncViewMP, IID_IVncViewMP, m_pVncView,
                           "Create VncViewMP Component Failed.\n"))
        return nullptr;
    // Zeroed first, so without a sink the viewer gets an empty notify record and not leftover
    // memory.
    GRAIN_NOTIFY notify{};
    if (m_pSink) m_pSink->GetVNCViewNotify(notify);
    m_pVncView->Init(m_pSessionManager, &notify);
    m_pVncView->Start(m_roomSrvInfo.VNCGuid, LocalUserId(), userId, static_cast<DWORD>(m_roomSrvInfo.VNCCheckCode),
                      m_roomSrvInfo.VNCAppID, m_roomSrvInfo.VNCAddr.c_str(), &config);
    return m_pVncView;
}

void CConfDataContainer::StopVncView() {
    if (!m_pVncView) return;
    m_pVncView->Stop();
    ReleaseComponent(m_pVncView);
}
