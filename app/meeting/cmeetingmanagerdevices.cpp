/*
 * Switches the local camera, keeps its tile in the main and extra video areas, and moves a meeting
 * onto a Bramble device and back to the PC. While MeetingStator reports R7 control, a video state
 * change goes out as a message and the PC camera is left alone. onR7JoinMeeting enters device
 * mode: it mutes the PC's audio, sends the device its settings and keeps the id in m_r7DeviceId.
 * R7Exit leaves that mode, called when control is lost or when the user declines to go on with a
 * reconnected device. The container and the user manager supply the shared state, and local user
 * records are edited as copies and written back with ModifyUser.
 */
#include <QDebug>
#include <QPointer>

#include "actions/iconfmainaction.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "medley/mediainterfaces.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingcamera.h"
#include "meeting/meetingui.h"
#include "meeting/r7zoomsettings.h"
#include "meeting/relayouthold.h"
#include "meeting/resolutiontext.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "video/cmultivideoui.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltoast.h"

// The local camera and video tiles, and the meeting on a Bramble device.

// ------------------------------------------------------------ video, devices

int CMeetingManager::addUserVideoToAll(DWORD userId, BYTE channelId) {
    // Without a main area nothing is added, not even to the extra areas, and the 0 tells callers
    // to treat the tile as absent.
    if (!m_pMainVideoUi) return 0;
    const bool added = m_pMainVideoUi->addUserVideo(userId, channelId);
    if (added) m_pMainVideoUi->relayout();
    // The extra areas take the tile too, but the result speaks for the main area alone: a tile
    // accepted just here still returns 0.
    for (CMultiVideoUI* area : m_vecExtraVideo) {
        if (area->addUserVideo(userId, channelId)) area->relayout();
    }
    return added ? 1 : 0;
}

void CMeetingManager::openLocalVideo(BYTE channelId) {
    IUserManager* users = userManager();
    if (!users) return;
    RoomUserInfo local;
    if (!users->GetLocalUser(local)) return;
    // The hold lives until the function returns, so the relayout requested in addUserVideoToAll
    // and the state change at the end fall under the same hold.
    RelayoutHold hold(m_pMainVideoUi);
    if (!addUserVideoToAll(local.UserID, channelId)) return;
    users->ModifyUser(local.UserID, local);
    if (m_pMainVideoUi) m_pMainVideoUi->OnUserVideoState(local.UserID, 2, channelId);
}

void CMeetingManager::closeLocalVideo(BYTE channelId) {
    IUserManager* users = userManager();
    if (!users) return;
    RoomUserInfo local;
    if (!users->GetLocalUser(local)) return;
    if (m_pMainVideoUi) m_pMainVideoUi->removeUserVideo(local.UserID, channelId);
    // The extra areas are asked to drop the tile even when there is no main area.
    for (CMultiVideoUI* area : m_vecExtraVideo) area->removeUserVideo(local.UserID, channelId);
    users->ModifyUser(local.UserID, local);
}

// Under R7 control the change is written for media id 0, the id addR7Channels gives the device's
// camera, and the function ends there. Otherwise the PC camera is switched first and the main
// action is told afterwards.
void CMeetingManager::switchVideoState(BYTE state) {
    if (MeetingStator::getInstance()->hasR7Control()) {
        IUserManager* users = userManager();
        IConfMsgWriter* writer = m_pContainer ? m_pContainer->GetMsgWriter() : nullptr;
        if (users && writer) writer->WriteUserVideoState(users->GetLocalUserID(), 0, state);
        return;
    }
    switchLocalCamera(state);
    if (m_pConfMainAction) m_pConfMainAction->DoSwitchVideoState(state);
}

// State 2 starts the capture device and state 0 stops it; other values change nothing. The return
// on an empty channel list must stay ahead of the clamp, because count - 1 is unsigned and would
// wrap at 0.
void CMeetingManager::switchLocalCamera(BYTE state) {
    IUserManager* users = userManager();
    IConfConfig* config = m_pContainer ? m_pContainer->GetConfig() : nullptr;
    RoomUserInfo local;
    if (!config || !users || !users->GetLocalUser(local)) return;
    // The channel the state goes out for (the conference action clamps the
    // same way before it sends).
    AVParam av;
    config->ReadAVParam(av);
    const DWORD count = local.VideoChannels.GetChannelCount();
    if (count == 0) return;
    // A stored index past the end falls back to the last channel: with two channels, index 5 gives
    // 1, while index 0 stays 0.
    const BYTE channel = static_cast<BYTE>(av.DefaultVideoCapIndex < count ? av.DefaultVideoCapIndex : count - 1);
    if (state == 2) {
        m_pContainer->StartVideoDevices(channel);
    } else if (state == 0) {
        if (IVideoDevice* camera = m_pContainer->GetVideoDevice(channel)) camera->StopCapture();
    }
}

Video_CapEnc_Param CMeetingManager::cameraParam(const VideoParam& video, const OldClientConfig& client) {
    return MeetingCamera::captureParam(video, client);
}

bool CMeetingManager::checkCamera(int index) {
    // Channel numbers are passed as BYTE in this class, so an index outside 0 to 255 is refused
    // before the camera is looked at.
    if (index < 0 || index > 255) return false;
    return MeetingCamera::check(m_pContainer, index);
}

void CMeetingManager::R7Exit() {
    qCDebug(lcMeeting) << "CMeetingManager::R7Exit --- start";
    // The device state is cleared before the signal, so slots connected to sgl_r7Exit run after
    // the mode has ended.
    MeetingStator::getInstance()->clearR7();
    // Said whenever device mode ends, with or without a meeting window or
    // container: the device windows close on it.
    emit sgl_r7Exit();
    if (!m_pContainer) return;
    IUserManager* users = userManager();
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    RoomUserInfo local;
    const bool haveLocal = users && users->GetLocalUser(local);
    // A user with no camera channel just has the action switched to 0. The other branch also
    // covers an unknown local user and an absent main action, which is why both are tested again
    // inside it.
    if (haveLocal && local.VideoChannels.GetChannelCount() == 0 && m_pConfMainAction) {
        m_pConfMainAction->DoSwitchVideoState(0);
    } else if (IConfConfig* config = m_pContainer->GetConfig()) {
        AVParam av;
        if (config->ReadAVParam(av) && haveLocal) {
            // Channel 0 is announced as off before the action asks for state 2, so the device's
            // picture ends before the PC camera takes over.
            if (writer) writer->WriteUserVideoState(local.UserID, 0, 0);
            if (m_pConfMainAction) m_pConfMainAction->DoSwitchVideoState(2);
        }
    }
    if (m_pMeetingUi) {
        m_pMeetingUi->switchToR7Mode(false);
        qCDebug(lcMeeting) << "CMeetingManager::R7Exit  call m_pMeetingUi->switchToR7Mode(false)";
    }
    // The PC gets its sound back unless the local user is known to have a bound terminal; in that
    // case the mutes set by onR7JoinMeeting stay.
    if (!haveLocal || local.BindTerminal == 0) {
        if (IAudioDevice* audio = m_pContainer->GetAudioDevice()) {
            audio->SetMicMute(0);
            audio->SetPlayMute(0);
        }
    }
}

// Gives a user without a microphone or camera a nominal one, with id 0 and state 0, so that the
// device has something to switch. Existing entries are kept, and if both were present nothing is
// written. The argument is not used.
void CMeetingManager::addR7Channels(int) {
    IUserManager* users = userManager();
    IConfMsgWriter* writer = m_pContainer ? m_pContainer->GetMsgWriter() : nullptr;
    RoomUserInfo local;
    if (!users || !users->GetLocalUser(local)) return;
    bool added = false;
    if (!local.Audio.HasAudio) {
        local.Audio.Name = u"R7 Mic";
        local.Audio.MediaID = 0;
        local.Audio.State = 0;
        local.Audio.HasAudio = 1;
        added = true;
    }
    if (local.VideoChannels.GetChannelMap().empty()) {
        VideoChannel camera;
        camera.Name = u"R7 Camera";
        camera.MediaID = 0;
        camera.State = 0;
        local.VideoChannels.AddChannel(camera);
        added = true;
    }
    if (!added) return;
    users->ModifyUser(local.UserID, local);
    if (writer) writer->WriteUserAvInfo(local.UserID, local.Audio, local.VideoChannels.GetChannelMap());
}

// The id is the one stored by the last successful onR7JoinMeeting.
void CMeetingManager::onR7JoinMeetingTimeout() { R7::R7BizService::getInstance()->openR7Camera(m_r7DeviceId, true); }

void CMeetingManager::onR7LostContrl(uint64_t r7id) {
    qCDebug(lcMeeting) << "CMeetingManager::onR7LostContrl " << r7id;
    R7Exit();
    VLToast::getInstance()->showToast(
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL10029"),
                                                QString::fromUtf8("Bramble网络已断开,正在切换到PC开会...")),
        1500);
}

// Asks whether the meeting should go on through the device that came back. Both answers call
// getR7Control, with false for yes and true otherwise, and any answer but yes then leaves device
// mode through R7Exit.
void CMeetingManager::onR7ReConnect(uint64_t r7id) {
    qCDebug(lcMeeting) << "CMeetingManager::onR7ReConnect " << r7id;
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    MessageBoxInfo info;
    info.title = lang->text(QStringLiteral("VL10522"), QStringLiteral("Velmora"));
    info.text = lang->text(QStringLiteral("VL10023"), QString::fromUtf8("Bramble已在线，是否通过Bramble进行会议"));
    info.focusButton = 0;
    // A late answer belongs to the meeting it was asked in.
    const quint64 meeting = m_meetingSerial;
    // The question can outlive the manager, so the callback holds a QPointer, which turns null
    // when the object is deleted.
    QPointer<CMeetingManager> self(this);
    info.callback = [self, meeting, r7id](MessageBoxReply reply) {
        if (!self || self->m_meetingSerial != meeting || !self->m_meetingInited) return;
        R7::R7BizService* service = R7::R7BizService::getInstance();
        if (reply == MessageBoxReplyYes) {
            service->getR7Control(r7id, false, QString(), 0);
            return;
        }
        service->getR7Control(r7id, true, QString(), 0);
        self->R7Exit();
    };
    MessageboxManage::getInstance()->showQuestion(std::move(info));
}

void CMeetingManager::onR7JoinMeeting(bool sucess, uint64_t r7id) {
    if (!m_pContainer) return;
    qCDebug(lcMeeting, "CMeetingManager::onR7JoinMeeting result=%s, r7id=%llu", sucess ? "success" : "fail",
            static_cast<unsigned long long>(r7id));
    MeetingUI* ui = m_pMeetingUi;
    // The answer can arrive after the meeting or its window has gone; then there is nothing to
    // switch and just the device state is dropped.
    if (!m_pContainer->IsInMeeting() || !ui) {
        MeetingStator::getInstance()->clearR7();
        return;
    }
    R7::R7BizService* service = R7::R7BizService::getInstance();
    ui->stopLoading();
    if (m_shareMode != 0) ui->hide();
    const RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    if (!sucess) {
        if (room) service->r7exitMeeting(r7id, static_cast<uint32_t>(room->LoginRoomNo));
        CVLLanguageManager* lang = CVLLanguageManager::getInstance();
        MessageBoxInfo info;
        info.title = lang->text(QStringLiteral("VL10522"), QStringLiteral("Velmora"));
        info.text =
            lang->text(QStringLiteral("VL10468"), QString::fromUtf8("连接Bramble失败，请检查Bramble的网络后重试"));
        // The id in decimal, all 64 bits, where the text has a place for it.
        if (info.text.contains(QLatin1String("%1"))) info.text = info.text.arg(QString::number(r7id));
        MessageboxManage::getInstance()->showInformation(std::move(info));
        ui->switchToR7Mode(false);
        return;
    }
    IUserManager* users = userManager();
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    RoomUserInfo local;
    const bool haveLocal = users && users->GetLocalUser(local);
    if (haveLocal && writer) {
        // PC cameras that are on are announced as off before the device takes over. Media id 0 is
        // passed over, being the id of the device's own camera entry.
        for (const auto& entry : local.VideoChannels.GetChannelMap()) {
            if (entry.second.State == 2 && entry.second.MediaID != 0)
                writer->WriteUserVideoState(local.UserID, entry.second.MediaID, 0);
        }
    }
    m_r7DeviceId = r7id;
    ui->switchToR7Mode(true);
    ui->resetTiledLayoutForR7();
    if (VLPushButton* camera = ui->getCameraBtn()) {
        // The button is reset to 0 and the channels are filled in before the click, so the
        // button's handler finds a camera to switch on. A button that has reached state 2 by then
        // is not clicked.
        camera->setEnabled(true);
        camera->setQssState(0, true);
        ui->setCameraState(0);
        addR7Channels(1);
        if (camera->qssState() != 2) camera->click();
    }
    if (IAudioDevice* audio = m_pContainer->GetAudioDevice()) {
        audio->SetMicMute(1);
        audio->SetPlayMute(1);
    }
    const R7::R7DeviceInfo device = MeetingStator::getInstance()->currentR7DeviceInfo();
    // The flag works once: it spares a single join the resolution, zoom and audio device requests
    // and is cleared below. Volume and microphone are sent either way.
    if (!m_skipR7Resync) {
        service->setR7ResolutionReq(r7id, ResolutionText::deviceRequest(R7ZoomSettings::resolution()));
        const R7ZoomSettings::Zoom zoom = R7ZoomSettings::zoomFor(R7ZoomSettings::pictureRect());
        service->setR7ZoomCamera(r7id, zoom.scaling, zoom.x, zoom.y, 0, 0);
        service->setR7audioDevice(r7id, device.cur_mic, device.cur_speaker);
    }
    // Read again, since addR7Channels and the click may have changed the record. A bound terminal
    // wins over the audio state: with Audio.State 2 and a nonzero BindTerminal, the device gets
    // volume 0 and a closed microphone.
    if (haveLocal && users->GetLocalUser(local)) {
        const bool bound = local.BindTerminal != 0;
        service->setVolumn(r7id, bound ? 0 : device.volume);
        service->openR7Microphone(r7id, local.Audio.State == 2 && !bound);
    }
    m_skipR7Resync = false;
    AVParam av;
    if (IConfConfig* config = m_pContainer->GetConfig()) config->ReadAVParam(av);
    service->setShowAllVideoInfo(r7id, av.ShowAllVideoInfo == 1);
    service->getR7DeviceInfoList();
    ui->startLoading();
}
