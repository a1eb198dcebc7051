/*
 * Creates and releases the sound, camera and device-manager components, pushes capture settings
 * into them, and draws the clock and name overlays on local video. Settings come from m_pConfig;
 * without one, default-constructed structs are used. The Start methods bring devices up from
 * stored settings, while the Apply methods take new settings, push them to the devices and write
 * them back. CreateVideoDeviceCom fills the video slots and must run before the video methods have
 * a device to act on; m_videoDevCount then bounds the getters and overlays. OnDeviceChange finds
 * the chosen sound devices again by name when the number of devices changes.
 */
#include <QString>
#include <algorithm>
#include <ctime>
#include <set>

#include "actions/confdatacontainer.h"
#include "actions/confdatacontainerprivate.h"
#include "conference/confeventsink.h"
#include "config/confconfig.h"
#include "config/videocaptureparam.h"

// The container's devices: the sound, camera and device-manager components,
// the capture settings, the device changes and the local video's overlays.

namespace {

// Ignores case, so "Headset" matches "HEADSET". Two empty names also match, which is why callers
// test a remembered name for emptiness before they search for it.
bool SameNameNoCase(const std::u16string& a, const std::u16string& b) {
    return QString::fromStdU16String(a).compare(QString::fromStdU16String(b), Qt::CaseInsensitive) == 0;
}

// Returns an empty string when the device gives no name, so callers can treat empty as unknown.
// The capture flag picks which of the two device lists the index refers to.
std::u16string DeviceName(bool capture, IAudioDevice* audio, int index) {
    char16_t buffer[AV_DEVICE_NAME_CHARS] = {};
    const BOOL known = capture ? audio->GetCaptureDeviceName(index, buffer) : audio->GetPlayDeviceName(index, buffer);
    if (!known) return std::u16string();
    // The conversion to a string reads up to the first zero; forcing one into the last element
    // keeps it inside the buffer even if the name filled it completely.
    buffer[AV_DEVICE_NAME_CHARS - 1] = 0;
    return buffer;
}

}  // namespace

// ---- device components ----

int CConfDataContainer::CreateAudioDeviceCom() {
    CTRACE("Creating audio device.\n");
    // A second call succeeds and keeps the component already there, along with its open devices.
    // The test precedes the factory check, so it holds even without a factory.
    if (m_pAudioDevice) return 1;
    if (!m_pFactory) return 0;
    if (!CreateFromFactory(m_pFactory, CLSID_AudioDevice, IID_IAudioDevice, m_pAudioDevice,
                           "Create Audio Device Component Failed.\n"))
        return 0;
    return 1;
}

void CConfDataContainer::DestroyAudioDeviceCom() {
    if (!m_pAudioDevice) return;
    // The devices are closed while the component can still be called; after the release the
    // pointer is no longer usable.
    m_pAudioDevice->CloseAllDevices();
    ReleaseComponent(m_pAudioDevice);
}

// Builds one device and one local render manager per camera, then the single remote render
// manager. A return of 0 can leave part of this in the members; DestroyVideoDeviceCom, which also
// runs at the start of the next call, clears it.
int CConfDataContainer::CreateVideoDeviceCom() {
    CTRACE("Creating video device.\n");
    // Entries left by an earlier run would otherwise lose their references.
    DestroyVideoDeviceCom();
    OldClientConfig cfg;
    if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
    if (!m_pFactory) return 0;
    for (int i = 0; i < kMaxVideoDevices; ++i) {
        if (!CreateFromFactory(m_pFactory, CLSID_VideoDevice, IID_IVideoDevice, m_pVideoDevices[i],
                               "Create Video Device Component Failed.\n"))
            return 0;
        // True on the first pass only, because the count is at least 1 from then on. The number of
        // cameras can be asked only of a device component, so slot 0 has to exist before the loop
        // knows how far to go.
        if (m_videoDevCount == 0) {
            const int n = m_pVideoDevices[0]->GetCaptureDevCount();
            // A machine without cameras is not a failure: slot 0 is emptied, the count stays 0,
            // and the remote render manager is still created so that others' video can be shown.
            if (n <= 0) {
                ReleaseComponent(m_pVideoDevices[0]);
                break;
            }
            // Without multi-channel support one slot is used however many cameras exist. With it,
            // three cameras give three slots, as long as kMaxVideoDevices allows that many.
            m_videoDevCount = cfg.SupportMultiVideoChannel ? std::min(n, kMaxVideoDevices) : 1;
        }
        // The render manager is another interface of the device component, and a successful
        // QueryInterface adds a reference. Each slot therefore owns two references, both given
        // back in DestroyVideoDeviceCom.
        const HRESULT hr =
            m_pVideoDevices[i]->QueryInterface(IID_IVideoRenderManager, reinterpret_cast<void**>(&m_pLocalRenders[i]));
        if (FAILED(hr) || !m_pLocalRenders[i]) {
            m_pLocalRenders[i] = nullptr;
            CTRACE("Query Local VideoRenderManager Interface Failed.\n");
            return 0;
        }
        // Ends the loop once the counted slots are filled. With a count of 2, pass 0 compares 1
        // with 2 and goes on, and pass 1 compares 2 with 2 and stops.
        if (!m_pVideoDevices[0] || i + 1 >= m_videoDevCount) break;
    }
    if (cfg.EnableVirtualVideoDev) m_virtualVideoDevConfig.Init(this, m_pVideoDevices[0]);
    if (!CreateFromFactory(m_pFactory, CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager, m_pRemoteRender,
                           "Create Remote VideoRenderManager Failed.\n"))
        return 0;
    return 1;
}

// May be called at any time, even when little or nothing was created. Render managers go before
// their devices, and capture is stopped before a device is released.
void CConfDataContainer::DestroyVideoDeviceCom() {
    ReleaseComponent(m_pRemoteRender);
    for (int i = 0; i < kMaxVideoDevices; ++i) {
        ReleaseComponent(m_pLocalRenders[i]);
        if (m_pVideoDevices[i]) {
            m_pVideoDevices[i]->StopCapture();
            ReleaseComponent(m_pVideoDevices[i]);
        }
    }
    // Resetting the count makes the getters fall back to slot 0, and lets the next
    // CreateVideoDeviceCom count the cameras afresh, since it does so only while this is 0.
    m_videoDevCount = 0;
}

int CConfDataContainer::CreateAVDeviceManagerCom() {
    OldClientConfig cfg;
    if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
    CTRACE("Createing AVDevManager.\n");
    // Having sound and video both disabled counts as success with nothing created, as does a
    // manager that already exists. A return of 1 therefore does not prove that m_pAVDevManager is
    // set.
    if (!(cfg.EnableAudio || cfg.EnableVideo) || m_pAVDevManager) return 1;
    if (!m_pFactory) return 0;
    if (!CreateFromFactory(m_pFactory, CLSID_AVDevManager, IID_IAVDevManager, m_pAVDevManager,
                           "Create AVDevManager Component Failed.\n"))
        return 0;
    return 1;
}

void CConfDataContainer::DestroyAVDeviceManagerCom() { ReleaseComponent(m_pAVDevManager); }

// ---- indexed getters ----

IVideoDevice* CConfDataContainer::GetVideoDevice(int index) {
    // An index outside the counted devices falls back to slot 0: with two cameras, index 5 or -1
    // yields the first one. The result can still be null when there is no camera, so callers have
    // to test it.
    return m_pVideoDevices[index >= 0 && index < m_videoDevCount ? index : 0];
}

IVideoRenderManager* CConfDataContainer::GetLocalRenderManager(int index) {
    return m_pLocalRenders[index >= 0 && index < m_videoDevCount ? index : 0];
}

IWCameraControl* CConfDataContainer::GetCameraControl(BYTE index) {
    // The index is unsigned, so only the upper bound needs a test. With no cameras each index
    // becomes 0.
    return m_cameraControls.GetWCarmeraControl(index < m_videoDevCount ? index : 0);
}

// ---- video ----

void CConfDataContainer::BuildVideoParam(const VideoParam& v, Video_CapEnc_Param& out) {
    out = CVideoCaptureParam::Build(v);
}

// Cuts a request down to the configured limits, changing the caller's struct in place. With a
// maximum of 1280 by 720, a request for 1920 by 1080 becomes 1280 by 720, while 640 by 480 passes
// these two lines unchanged. Width and height are cut separately, so the aspect ratio can change.
void CConfDataContainer::CheckVideoParam(Video_CapEnc_Param& p) {
    OldClientConfig cfg;
    if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
    p.Width = std::min(p.Width, cfg.MaxVideoWidth);
    p.Height = std::min(p.Height, cfg.MaxVideoHeight);
    CVideoCaptureParam::Limit(p, cfg);
}

// Starts capture with the stored settings as they are; unlike SetVideoDeviceParam, it does not
// check the stored camera index against the cameras present.
int CConfDataContainer::StartVideoDevices(BYTE index) {
    if (index >= kMaxVideoDevices || !m_pVideoDevices[index]) return 0;
    VideoParam v;
    if (m_pConfig) m_pConfig->ReadVideoParam(v, index);
    return ApplyCaptureParam(index, v, true);
}

int CConfDataContainer::SetVideoDeviceParam(BYTE index) {
    if (index >= kMaxVideoDevices || !m_pVideoDevices[index]) return 0;
    VideoParam v;
    if (m_pConfig) m_pConfig->ReadVideoParam(v, index);
    const int count = m_pVideoDevices[0] ? m_pVideoDevices[0]->GetCaptureDevCount() : 0;
    // The stored camera may have been unplugged since it was saved. With two cameras left, a
    // stored index of 3 becomes 1, the last one; with none left it becomes 0. The corrected value
    // is saved, so later reads agree with what is applied.
    if (static_cast<int>(v.VideoCapture) >= count) {
        v.VideoCapture = count > 0 ? static_cast<DWORD>(count - 1) : 0;
        if (m_pConfig) m_pConfig->WriteVideoParam(v, index);
    }
    return ApplyCaptureParam(index, v, false);
}

// Shared end of StartVideoDevices and SetVideoDeviceParam; start chooses between opening the
// capture and altering it. It uses the slot without a test, so callers must have checked both the
// index and the device pointer.
int CConfDataContainer::ApplyCaptureParam(BYTE index, const VideoParam& v, bool start) {
    Video_CapEnc_Param p;
    BuildVideoParam(v, p);
    CheckVideoParam(p);
    int result = 1;
    IVideoDevice* device = m_pVideoDevices[index];
    if (FAILED(start ? device->StartCapture(&p) : device->ChangeCaptureParam(&p))) {
        if (start)
            CTRACE("Start Video Capture Device %d Failed.\n", static_cast<int>(p.CaptureIndex));
        else
            CTRACE("Failed to set video capture device %d's param.\n", static_cast<int>(p.CaptureIndex));
        result = 0;
    }
    // Set even if the device call failed, since this setting belongs to the stream and not to the
    // camera.
    if (m_pMultiAVMP) m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_VIDEO, index, v.AutoAdjust);
    return result;
}

// Applies new settings to the local user's channel, starting the camera if that channel is not
// capturing yet. The result tells whether the channel is capturing afterwards, not whether this
// particular change was accepted at every step.
int CConfDataContainer::ApplyVideoParam(VideoParam& param) {
    RoomUserInfo user;
    m_userManager.GetLocalUser(user);
    OldClientConfig cfg;
    if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
    Video_CapEnc_Param p;
    BuildVideoParam(param, p);
    CheckVideoParam(p);
    // With multi-channel support each camera has its own channel, so camera 2 uses channel 2.
    // Without it, channel 0 serves whichever camera is chosen, and only the capture index inside
    // the parameters differs.
    const DWORD mediaId = cfg.SupportMultiVideoChannel ? param.VideoCapture : 0;
    if (mediaId >= static_cast<DWORD>(kMaxVideoDevices) || !m_pVideoDevices[mediaId]) return 0;
    const BYTE media = static_cast<BYTE>(mediaId);
    VideoChannel channel;
    if (!user.VideoChannels.GetChannel(media, channel)) return 0;
    // This edits a local copy of the user record; it reaches m_userManager only through the
    // ModifyUser call below.
    user.VideoChannels.SetChannelDevIndex(media, static_cast<int>(param.VideoCapture));
    bool changed = false;
    // State 2 is the capturing state here: it is set after a successful start, and a running
    // device has its parameters changed instead of being started again.
    if (user.VideoChannels.GetChannelState(media) == 2) {
        if (FAILED(m_pVideoDevices[mediaId]->ChangeCaptureParam(&p))) {
            // A device that refused the change no longer counts as capturing, so the next call
            // takes the start branch for it.
            user.VideoChannels.SetChannelState(media, 0);
            changed = true;
        }
        CTRACE("Set Video Param,MediaID = %d,DevIndex = %d,InputIndex = %d,Width = %d,Height = %d,Codec = %d.\n",
               static_cast<int>(mediaId), static_cast<int>(param.VideoCapture), static_cast<int>(p.VideoInput),
               static_cast<int>(p.Width), static_cast<int>(p.Height), static_cast<int>(p.Encoder));
    } else if (FAILED(m_pVideoDevices[mediaId]->StartCapture(&p))) {
        CTRACE("Start Video Capture Device %d Failed.\n", static_cast<int>(param.VideoCapture));
        m_errorCode = 258;
    } else {
        user.VideoChannels.SetChannelState(media, 2);
        changed = true;
    }
    if (m_pMultiAVMP) m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_VIDEO, mediaId, param.AutoAdjust);
    if (changed) m_userManager.ModifyUser(user.UserID, user);
    // The settings are saved even when the device failed, under the channel number and not the
    // camera index, which matches how the other methods read them back.
    if (m_pConfig) m_pConfig->WriteVideoParam(param, media);
    return user.VideoChannels.GetChannelState(media) == 2 ? 1 : 0;
}

void CConfDataContainer::EnableVideoDevices(int enable) {
    for (int i = 0; i < m_videoDevCount; ++i)
        if (m_pVideoDevices[i]) m_pVideoDevices[i]->EnableCapture(enable);
}

// ---- audio ----

void CConfDataContainer::AdjustAudioParam(AudioParam& param) {
    if (!m_pAudioDevice) return;
    const int playCount = m_pAudioDevice->GetPlayDeviceCount();
    if (static_cast<int>(param.AudioPlayer) >= playCount) param.AudioPlayer = 0;
    // If index 1 was "Headset" and it is now listed at 0, the search moves the index to 0. If the
    // name is nowhere, the index stays, and the device found there has its name remembered below
    // in place of the old one.
    if (playCount > 1 && !param.LastPlayDevName.empty() &&
        !SameNameNoCase(param.LastPlayDevName, DeviceName(false, m_pAudioDevice, param.AudioPlayer))) {
        for (int i = 0; i < playCount; ++i)
            if (SameNameNoCase(param.LastPlayDevName, DeviceName(false, m_pAudioDevice, i))) {
                param.AudioPlayer = static_cast<DWORD>(i);
                break;
            }
    }
    // Skipped when there are no devices, so the remembered name survives until one is back.
    if (playCount > 0) param.LastPlayDevName = DeviceName(false, m_pAudioDevice, param.AudioPlayer);

    const int capCount = m_pAudioDevice->GetCaptureDeviceCount();
    if (static_cast<int>(param.AudioCapture) >= capCount) param.AudioCapture = 0;
    if (capCount > 1) {
        if (param.LastCapDevName.empty()) {
            // With no remembered microphone, one that is not part of a USB webcam is preferred.
            // The loop runs to the end, so the last such device wins: for "USB Webcam Mic", "Line
            // In", "Headset" the result is 2. If all are webcams, the stored index stays.
            for (int i = 0; i < capCount; ++i) {
                const QString name = QString::fromStdU16String(DeviceName(true, m_pAudioDevice, i)).toUpper();
                if (!(name.contains(QLatin1String("USB")) && name.contains(QLatin1String("WEBCAM"))))
                    param.AudioCapture = static_cast<DWORD>(i);
            }
        } else if (!SameNameNoCase(param.LastCapDevName, DeviceName(true, m_pAudioDevice, param.AudioCapture))) {
            for (int i = 0; i < capCount; ++i)
                if (SameNameNoCase(param.LastCapDevName, DeviceName(true, m_pAudioDevice, i))) {
                    param.AudioCapture = static_cast<DWORD>(i);
                    break;
                }
        }
    }
    if (capCount > 0) param.LastCapDevName = DeviceName(true, m_pAudioDevice, param.AudioCapture);
}

int CConfDataContainer::StartAudioDevices() {
    if (!m_pAudioDevice) return 0;
    AudioParam a;
    if (m_pConfig) m_pConfig->ReadAudioParam(a);
    // The engine is set before AdjustAudioParam and the counts below look at the device lists, so
    // they see the component with its chosen engine.
    m_pAudioDevice->SetAudioEngine(a.AudioEngine);
    AdjustAudioParam(a);
    const int capCount = m_pAudioDevice->GetCaptureDeviceCount();
    const int playCount = m_pAudioDevice->GetPlayDeviceCount();
    HRESULT opened = E_FAIL;
    if (capCount > 0 || playCount > 0) {
        // Anything already open is closed first, which makes a repeated call a restart. With
        // neither kind of device, opened keeps E_FAIL and nothing is opened.
        m_pAudioDevice->CloseAllDevices();
        opened = m_pAudioDevice->OpenDevices(static_cast<int>(a.AudioCapture), static_cast<int>(a.AudioPlayer));
    }
    int result = 0;
    // The result speaks for the microphone: a machine with speakers only opens them but still
    // returns 0.
    if (capCount > 0 && SUCCEEDED(opened)) {
        CTRACE("CConfDataContainer::StartAudioDevices LocalUser stmid=%d,capinx=%d,playinx=%d.\n",
               static_cast<int>(m_pAudioDevice->GetCaptureStreamID()), static_cast<int>(a.AudioCapture),
               static_cast<int>(a.AudioPlayer));
        result = 1;
    }
    m_pAudioDevice->SetAudioInput(a.AudioInput);
    m_pAudioDevice->SetCaptureVolume(a.CaptureVolume);
    m_pAudioDevice->SetPlayVolume(a.PlayerVolume);
    m_pAudioDevice->SetOption1(0);
    m_pAudioDevice->SetOption2(0);
    const std::pair<DWORD, DWORD> props[] = {{AUDIO_PROP_AEC, a.AEC},
                                             {AUDIO_PROP_ANS, a.ANS},
                                             {AUDIO_PROP_VAD, a.VAD},
                                             {AUDIO_PROP_AGC, a.AGC},
                                             {AUDIO_PROP_ENCODER, a.AudioEncoder},
                                             {AUDIO_PROP_CAPVOLUME_AUTOADJUST, a.CapVolumeAutoAdjust}};
    // The size of 4 is that of the DWORD each pointer refers to; a value of another type added to
    // the table would break this.
    for (const auto& prop : props) m_pAudioDevice->SetProperty(prop.first, &prop.second, 4);
    if (m_pMultiAVMP) m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_AUDIO, 0, a.AutoAdjust);
    // Saves the indexes and names that AdjustAudioParam settled on, so that ApplyAudioParam and
    // OnDeviceChange later compare against the devices really asked for.
    if (m_pConfig) m_pConfig->WriteAudioParam(a);
    return result;
}

// Works by difference: each setting is sent to the device only if it differs from the stored one,
// so moving a volume slider does not interrupt the sound. The stored settings must therefore be
// read before the new ones are written at the end.
int CConfDataContainer::ApplyAudioParam(AudioParam& param) {
    m_errorCode = 0;
    if (!m_pAudioDevice) return 0;
    AudioParam stored;
    if (m_pConfig) m_pConfig->ReadAudioParam(stored);
    RoomUserInfo user;
    const bool known = m_userManager.GetLocalUser(user) != 0;
    const bool wasOn = user.Audio.State == 2;
    bool captureOn = wasOn;

    if (param.AudioEngine != stored.AudioEngine) m_pAudioDevice->SetAudioEngine(param.AudioEngine);
    if (param.AudioPlayer != stored.AudioPlayer) {
        const std::u16string name = DeviceName(false, m_pAudioDevice, static_cast<int>(param.AudioPlayer));
        // An unreadable name leaves the remembered one alone, as an empty name would stop later
        // searches by name.
        if (!name.empty()) param.LastPlayDevName = name;
        m_pAudioDevice->ClosePlayDev();
        if (FAILED(m_pAudioDevice->OpenPlayDev(static_cast<int>(param.AudioPlayer)))) {
            CTRACE("Start Audio Play Device %d Failed.\n", static_cast<int>(param.AudioPlayer));
            // A failed speaker does not end the call; the capture side is still handled. If that
            // fails too, its 256 replaces this 257.
            m_errorCode = 257;
        }
    }
    // While capture is off, the microphone is opened even if its index did not change, so applying
    // the same settings again serves as a retry.
    if (!wasOn || param.AudioCapture != stored.AudioCapture) {
        const std::u16string name = DeviceName(true, m_pAudioDevice, static_cast<int>(param.AudioCapture));
        if (!name.empty()) param.LastCapDevName = name;
        m_pAudioDevice->CloseCaptureDev();
        if (FAILED(m_pAudioDevice->OpenCaptureDev(static_cast<int>(param.AudioCapture)))) {
            CTRACE("Start Audio Capture Device %d Failed.\n", static_cast<int>(param.AudioCapture));
            captureOn = false;
            m_errorCode = 256;
        } else {
            captureOn = true;
            user.Audio.MediaID = static_cast<BYTE>(param.AudioCapture);
        }
        // The participant record is written back only when capture really switched on or off, and
        // only if GetLocalUser supplied one.
        if (captureOn != wasOn) {
            user.Audio.State = captureOn ? 2 : 0;
            if (known) m_userManager.ModifyUser(user.UserID, user);
        }
    }
    if (param.AudioInput != stored.AudioInput) m_pAudioDevice->SetAudioInput(param.AudioInput);
    if (param.CaptureVolume != stored.CaptureVolume) m_pAudioDevice->SetCaptureVolume(param.CaptureVolume);
    if (param.PlayerVolume != stored.PlayerVolume) m_pAudioDevice->SetPlayVolume(param.PlayerVolume);
    const struct {
        DWORD id, now, before;
    } props[] = {{AUDIO_PROP_AEC, param.AEC, stored.AEC},
                 {AUDIO_PROP_ANS, param.ANS, stored.ANS},
                 {AUDIO_PROP_VAD, param.VAD, stored.VAD},
                 {AUDIO_PROP_AGC, param.AGC, stored.AGC},
                 {AUDIO_PROP_ENCODER, param.AudioEncoder, stored.AudioEncoder},
                 {AUDIO_PROP_CAPVOLUME_AUTOADJUST, param.CapVolumeAutoAdjust, stored.CapVolumeAutoAdjust}};
    for (const auto& prop : props)
        if (prop.now != prop.before) m_pAudioDevice->SetProperty(prop.id, &prop.now, 4);
    if (param.AutoAdjust != stored.AutoAdjust && m_pMultiAVMP)
        m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_AUDIO, 0, param.AutoAdjust);
    if (m_pConfig) m_pConfig->WriteAudioParam(param);
    // Reports whether the microphone is on afterwards; a playback failure shows only in
    // m_errorCode.
    return captureOn ? 1 : 0;
}

namespace {
// The containers whose open sound devices stand in for chosen ones that were
// away at the last device change (UI thread).
std::set<const CConfDataContainer*>& AudioStandIns() {
    // Keyed by address: the pointers are compared and never followed. OnDeviceChange is what adds
    // and removes entries.
    static std::set<const CConfDataContainer*> containers;
    return containers;
}
}  // namespace

// Reacts to a changed number of sound devices, then looks up the chosen ones by name. Say "Mic"
// was at index 2 and is unplugged, leaving two: the index becomes 1, that device is opened, and
// "Mic" stays remembered. When "Mic" returns at index 0, it is found by name and opened again.
void CConfDataContainer::OnDeviceChange(unsigned int, long) {
    CTRACE("OnDeviceChange,Checking Audio Device...\n");
    if (!m_pAudioDevice) return;
    const int capCount = m_pAudioDevice->GetCaptureDeviceCount();
    const int playCount = m_pAudioDevice->GetPlayDeviceCount();
    AVParam av;
    if (m_pConfig) m_pConfig->ReadAVParam(av);
    // Notifications that leave both counts as they were end here. The counts are saved straight
    // away below, so the same change is not handled twice.
    if (static_cast<int>(av.LastAudioCapDevCount) == capCount &&
        static_cast<int>(av.LastAudioPlayDevCount) == playCount)
        return;
    av.LastAudioCapDevCount = static_cast<uint32_t>(capCount);
    av.LastAudioPlayDevCount = static_cast<uint32_t>(playCount);
    if (m_pConfig) m_pConfig->WriteAVParam(av);
    AudioParam a;
    if (m_pConfig) m_pConfig->ReadAudioParam(a);
    // The user's choice is the device's name, not its place in the list: a
    // sound server that restarts lists its devices again, in any order, and
    // in between none at all.
    auto indexOf = [this](bool capture, const std::u16string& name, int count) {
        // An empty name finds nothing, so a missing choice yields -1 and not the first unnamed
        // device. The match is exact, unlike the caseless one in AdjustAudioParam.
        for (int i = 0; !name.empty() && i < count; ++i)
            if (DeviceName(capture, m_pAudioDevice, i) == name) return i;
        return -1;
    };
    const int chosenCap = indexOf(true, a.LastCapDevName, capCount);
    const int chosenPlay = indexOf(false, a.LastPlayDevName, playCount);
    bool changed = false;
    if (chosenCap >= 0) {
        changed = static_cast<int>(a.AudioCapture) != chosenCap;
        a.AudioCapture = static_cast<DWORD>(chosenCap);
    } else if (static_cast<int>(a.AudioCapture) >= capCount) {
        a.AudioCapture = capCount > 0 ? static_cast<DWORD>(capCount - 1) : 0;
        changed = true;
    }
    if (chosenPlay >= 0) {
        changed = changed || static_cast<int>(a.AudioPlayer) != chosenPlay;
        a.AudioPlayer = static_cast<DWORD>(chosenPlay);
    } else if (static_cast<int>(a.AudioPlayer) >= playCount) {
        a.AudioPlayer = playCount > 0 ? static_cast<DWORD>(playCount - 1) : 0;
        changed = true;
    }
    // Devices that could not be opened at the last change, or stand-ins for
    // the chosen ones then away (the sound server restarting), are opened
    // again now, whatever their places.
    if (!changed)
        changed = (capCount > 0 && m_pAudioDevice->GetCaptureStreamID() == 0) ||
                  (AudioStandIns().count(this) && (chosenCap >= 0 || chosenPlay >= 0));
    // Catches a different device sitting at the same index: nothing above noticed it, because the
    // index is still in range, but its name is not the remembered one.
    if (!changed)
        changed = DeviceName(true, m_pAudioDevice, static_cast<int>(a.AudioCapture)) != a.LastCapDevName ||
                  DeviceName(false, m_pAudioDevice, static_cast<int>(a.AudioPlayer)) != a.LastPlayDevName;
    if (!changed) return;
    CTRACE("Audio Device Changed.\n");
    // Both directions are reopened together, even if only one of them changed.
    m_pAudioDevice->CloseAllDevices();
    m_pAudioDevice->OpenDevices(static_cast<int>(a.AudioCapture), static_cast<int>(a.AudioPlayer));
    // A stand-in opened while the chosen device is away does not replace the
    // choice: when the device comes back, it is opened again.
    if (chosenCap >= 0 || a.LastCapDevName.empty())
        a.LastCapDevName = DeviceName(true, m_pAudioDevice, static_cast<int>(a.AudioCapture));
    if (chosenPlay >= 0 || a.LastPlayDevName.empty())
        a.LastPlayDevName = DeviceName(false, m_pAudioDevice, static_cast<int>(a.AudioPlayer));
    if ((chosenCap < 0 && !a.LastCapDevName.empty()) || (chosenPlay < 0 && !a.LastPlayDevName.empty()))
        AudioStandIns().insert(this);
    else
        AudioStandIns().erase(this);
    if (m_pConfig) m_pConfig->WriteAudioParam(a);
}

int CConfDataContainer::ApplyCameraParem(CameraParam& param, BYTE index) {
    IWCameraControl* control = GetCameraControl(index);
    if (!control) return 0;
    CameraParam stored;
    if (m_pConfig) m_pConfig->ReadCameraParam(stored, index);
    // With the same camera type the open control is kept and only differing values are sent.
    if (param.CameraType == stored.CameraType) {
        if (param.BaudRate != stored.BaudRate) control->SetBaudRate(param.BaudRate);
        if (param.AddrCode != stored.AddrCode) control->SetAddrCode(param.AddrCode);
        if (param.ControlPort != stored.ControlPort) control->SetControlPort(param.ControlPort);
    } else {
        VideoParam v;
        if (m_pConfig) m_pConfig->ReadVideoParam(v, index);
        // A new type needs the control closed and opened again, after which all three settings are
        // sent, since the comparison with the stored ones says nothing about a freshly opened
        // control.
        control->Close();
        control->Open(param.CameraType, m_pSink ? m_pSink->GetNotifyWnd() : nullptr, v.VideoCapture);
        control->SetBaudRate(param.BaudRate);
        control->SetAddrCode(param.AddrCode);
        control->SetControlPort(param.ControlPort);
    }
    if (m_pConfig) m_pConfig->WriteCameraParam(param, index);
    return 1;
}

// ---- overlays ----

void CConfDataContainer::OnTimer(unsigned int timerId) {
    // Without this test, an id of 0 would match a timer member that holds 0.
    if (timerId == 0) return;
    if (timerId == m_clockTimer)
        UpdateOverlay(true);
    else if (timerId == m_nameTimer)
        UpdateOverlay(false);
}

// Draws either the clock or the user's name on each local camera. Position 2 sets h to -1, 3 sets
// v to -1, 4 sets both, and other values leave both at 0.
void CConfDataContainer::UpdateOverlay(bool clock) {
    VideoOSDParam osd;
    if (m_pConfig) m_pConfig->ReadOSDParam(osd);
    const DWORD pos = clock ? osd.DateTimePos : osd.UserNamePos;
    int h = 0, v = 0;
    if (pos == 2) h = -1;
    if (pos == 3) v = -1;
    if (pos == 4) h = v = -1;
    std::u16string clockText;
    if (clock) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // Built once before the loop, so all cameras show the same second. tm_year counts from
        // 1900 and tm_mon from 0, so 100 and 0 print as 2000 and 01.
        char text[80];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d %04d-%02d-%02d", local.tm_hour, local.tm_min, local.tm_sec,
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        clockText = QString::fromLatin1(text).toStdU16String();
    }
    RoomUserInfo user;
    m_userManager.GetLocalUser(user);
    for (int i = 0; i < m_videoDevCount; ++i) {
        if (!m_pVideoDevices[i]) continue;
        VideoParam vp;
        if (m_pConfig) m_pConfig->ReadVideoParam(vp, static_cast<uint8_t>(i));
        if (clock) {
            // A null text is passed when this camera's setting turns the overlay off, so switching
            // it off takes effect at the next timer tick.
            m_pVideoDevices[i]->SetOverlay(VIDEO_OVERLAY_CLOCK, vp.ShowSysTime ? clockText.c_str() : nullptr,
                                           osd.DateTimeColor, osd.DateTimeSize, 20, h, v);
        } else {
            std::u16string name = user.DisplayName;
            // With two or more cameras the name gets a number counted from 1, so "Ann" shows as
            // "Ann 1" and "Ann 2"; a single camera shows the plain name.
            if (m_videoDevCount >= 2) name += u" " + QString::number(i + 1).toStdU16String();
            m_pVideoDevices[i]->SetOverlay(VIDEO_OVERLAY_NAME, vp.ShowUserName ? name.c_str() : nullptr,
                                           osd.UserNameColor, osd.UserNameSize, 20, h, v);
        }
    }
}
