/*
 * Receives the core's meeting notifications and turns them into Qt signals, video tiles, button
 * states and toasts. An entry is handled in two steps: OnUserEnter announces the participant and
 * queues continueUserEnter, which adds the tiles, while the main area's layout is held until the
 * last queued entry is done. m_addedVideo records the tiles added here, so repeated notices do not
 * add one twice. m_meetingSerial lets queued work from an earlier meeting be recognised and
 * dropped. Trouble with the connection, the sound devices or the received pictures is shown in
 * long toasts that a later notice with the same key replaces.
 */
#include <QDebug>
#include <QFontMetrics>
#include <QPointer>
#include <vector>

#include "attendees/joinrequestui.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "home/meetinginfoimpl.h"
#include "home/vlmeetinginfomgr.h"
#include "home/vlschedulemeetingdetailmgr.h"
#include "im/vlmeetingstatus.h"
#include "medley/mediainterfaces.h"
#include "medley/soundstate.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingui.h"
#include "meeting/relayouthold.h"
#include "panels/floatingwindow.h"
#include "panels/qml/pollsimpl.h"
#include "panels/qml/pollstipswinmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/uithread.h"
#include "shell/vlsignaler.h"
#include "video/cmultivideoui.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltoast.h"

// The core's in-meeting notifications (IConfMainNotify), with the notices of
// the media connection, the sound devices and the pictures received.

namespace {
constexpr int kToastMs = 1500;
constexpr int kOverMaxVideoToastMs = 5000;
// Until the media connection is back (or the meeting window goes).
constexpr int kMediaLostToastMs = 24 * 60 * 60 * 1000;
constexpr int kTerminalBound = 8;  // a terminal bound to another participant
constexpr BYTE kRightHost = 3;

QString text(const char* key, const QString& defaultText) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), defaultText);
}

// A zero-terminated UTF-16 text of at most `limit` units.
QString boundedText(const char16_t* s, int limit) {
    if (s == nullptr) return QString();
    // A face name may fill its array with no terminator, so the limit ends the scan as well. For
    // "Arial" n stops at 5.
    int n = 0;
    while (n < limit && s[n] != 0) ++n;
    return QString::fromUtf16(s, n);
}

}  // namespace

// -------------------------------------------------------------- notifications

void CMeetingManager::OnActionResult(int, int) {}

void CMeetingManager::OnUserOnline(const RoomUserInfo& user) {
    VL_ASSERT_UI_THREAD();
    // Slots are given a local copy, which keeps them off the core's own object.
    RoomUserInfo copy = user;
    emit userOnline(copy);
}

// Asks the window to work out the local audio state and hands the result straight back to the
// button. Called when a terminal bound to the local user enters or leaves, since that changes what
// the button should show.
void CMeetingManager::refreshLocalAudioButton() {
    if (!m_pMeetingUi) return;
    m_pMeetingUi->setAudioBtnState(m_pMeetingUi->localAudioBtnState());
}

// The result serves both as a test and as the id: 0 means that no device carries the meeting. The
// stator is asked first because m_r7DeviceId can still hold the id of a device that has since been
// left.
uint64_t CMeetingManager::meetingDevice() const {
    return MeetingStator::getInstance()->isR7Meeting() ? m_r7DeviceId : 0;
}

// The user's own entry fills in the meeting status and loads the polls, and the entry of a
// terminal bound to the user moves the audio controls over to the telephone. Both, like other
// entries, then go on to the signal and the queued second step.
void CMeetingManager::OnUserEnter(const RoomUserInfo& info) {
    VL_ASSERT_UI_THREAD();
    IUserManager* users = userManager();
    if (!users) return;
    RoomUserInfo local;
    users->GetLocalUser(local);
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    if (info.UserID == local.UserID) {
        if (status) {
            status->setIsHost(info.Right == kRightHost);
            status->setIsPresenter(info.DataState == 2);
            status->setMeetingAccessId(static_cast<int>(info.AccessID));
        }
        if (PollsImpl* polls = PollsImpl::getInstance()) polls->loadPollsList();
    } else if (info.TerminalType == kTerminalBound && info.BindAccessID == local.AccessID) {
        // The flag follows the local user's own record, not the mere arrival of a terminal.
        if (status) status->setIsBindTerminal(local.BindTerminal != 0);
        if (m_pMeetingUi) {
            refreshLocalAudioButton();
            VLToast::getInstance()->showToastOnWidget(
                m_pMeetingUi,
                text("VL00959", QStringLiteral("You are joining the Velmora meeting via telephone call-in")), kToastMs);
            // The button is enabled even if the PC has no microphone, because the sound now runs
            // over the telephone, and the arrow for choosing PC devices is hidden. OnUserLeave
            // sets both again from the devices present.
            if (VLPushButton* audio = m_pMeetingUi->getAudioBtn()) {
                if (!audio->isEnabled()) audio->setEnabled(true);
            }
            if (QPushButton* arrow = m_pMeetingUi->getAudioArrowBtn()) arrow->hide();
        }
        // The telephone speaks for the user now: the floating toolbar too,
        // and a device the meeting runs on goes quiet.
        if (m_pFloatingWindow) {
            if (VLPushButton* audio = m_pFloatingWindow->getAudioBtn()) {
                if (!audio->isEnabled()) audio->setEnabled(true);
            }
            if (QPushButton* arrow = m_pFloatingWindow->getAudioMoreBtn()) arrow->hide();
        }
        if (const uint64_t device = meetingDevice()) {
            R7::R7BizService::getInstance()->setVolumn(device, 0);
            R7::R7BizService::getInstance()->openR7Microphone(device, false);
        }
    }
    // An entry marked Offline is not announced, but the queued step below still runs for it.
    if (!info.Offline) {
        RoomUserInfo copy = info;
        emit userEnter(copy);
    }
    // The rest runs once the entry has been delivered; the participant is
    // read again by id then, since it may have left meanwhile.
    const DWORD userId = info.UserID;
    // The id and the serial are copied into the queued call, because info belongs to the caller
    // and may be gone when the call runs.
    const quint64 serial = m_meetingSerial;
    holdLayoutForEntry();
    QMetaObject::invokeMethod(
        this,
        [this, userId, serial] {
            // continueUserEnter has several early returns. Counting the entry off here, after it,
            // keeps the number of pending entries right whichever of them is taken.
            continueUserEnter(userId, serial);
            entryContinued(serial);
        },
        Qt::QueuedConnection);
}

// Takes a single hold for a whole burst of entries, so the main area is not laid out anew for each
// one. Three entries in a row raise the count to 3, and the hold goes when the third continuation
// brings it back to 0. The count rises even without a main area, so that it matches the number of
// queued continuations.
void CMeetingManager::holdLayoutForEntry() {
    if (m_pendingEntries++ > 0 || !m_pMainVideoUi) return;
    m_entryHoldArea = m_pMainVideoUi;
    m_pMainVideoUi->holdRelayout();
}

void CMeetingManager::entryContinued(quint64 meeting) {
    // A new or ended meeting has dropped the hold already.
    if (meeting != m_meetingSerial || m_pendingEntries == 0) return;
    // The test for 0 above keeps the count from dropping below zero when the hold was already
    // given up some other way.
    if (--m_pendingEntries == 0) dropEntryLayoutHold();
}

// Count and member are reset before the release, so a call that comes back here during the release
// finds nothing left to drop. The area may have been destroyed while it was held; the QPointer is
// then null and the release is skipped.
void CMeetingManager::dropEntryLayoutHold() {
    m_pendingEntries = 0;
    QPointer<CMultiVideoUI> area = m_entryHoldArea;
    m_entryHoldArea = nullptr;
    if (area) area->releaseRelayout();
}

// Second half of an entry, run from the event loop. It reads the participant afresh, announces a
// VNC state of 2, adds a tile for each channel that is on and, on the host's side, passes on the
// permission to mark the whiteboard.
void CMeetingManager::continueUserEnter(DWORD userId, quint64 meeting) {
    if (meeting != m_meetingSerial) return;
    IUserManager* users = userManager();
    if (!users) return;
    RoomUserInfo info;
    if (!users->GetUser(userId, info)) return;
    if (info.VNCState == 2) emit userVNCState(userId, 2);
    // The ids are collected first because info is read again on each round of the next loop, and
    // that would replace the channel map while it was being walked.
    std::vector<BYTE> open;
    for (const auto& entry : info.VideoChannels.GetChannelMap())
        if (entry.second.State == 2) open.push_back(entry.second.MediaID);
    for (BYTE channel : open) {
        // A slot may have ended the meeting or removed the participant.
        if (meeting != m_meetingSerial || !users->GetUser(userId, info)) return;
        // OnUserVideoState may have added this tile between the entry and the queued call.
        if (isVideoAdded(userId, channel)) continue;
        RelayoutHold hold(m_pMainVideoUi);
        // A result of 0 means the main area did not take the tile, so it is neither recorded nor
        // announced.
        if (addUserVideoToAll(userId, channel) == 0) continue;
        // Recorded before the signal goes out, so slots find m_addedVideo up to date.
        m_addedVideo.insert({userId, channel});
        users->ModifyUser(userId, info);
        emit userVideoState(userId, 2, channel);
    }
    // Tested once more, because a slot of the last signal in the loop may have ended the meeting.
    if (meeting != m_meetingSerial) return;
    RoomUserInfo local;
    IConfMsgWriter* writer = m_pContainer ? m_pContainer->GetMsgWriter() : nullptr;
    // With marking allowed for everyone, a newcomer has to be given the permission individually.
    // The test of the local right leaves this to the host, so that other participants' clients do
    // not send it as well.
    if (writer && m_allowAllWBMark == 2 && users->GetLocalUser(local) && local.Right == kRightHost)
        writer->WriteUserWBMarkState(userId, 2);
}

// Undoes an entry: the audio controls return to the PC or the device if a bound terminal left, the
// tile records are erased, and the extra areas, the listeners and the main area are told in that
// order.
void CMeetingManager::OnUserLeave(const RoomUserInfo& info) {
    VL_ASSERT_UI_THREAD();
    IUserManager* users = userManager();
    RoomUserInfo local;
    if (users) users->GetLocalUser(local);
    // The conditions mirror those in OnUserEnter, and the last one keeps the user's own departure
    // out of this branch.
    if (users && info.TerminalType == kTerminalBound && info.BindAccessID == local.AccessID &&
        info.UserID != local.UserID) {
        if (VlMeetingStatus* status = VlMeetingStatus::getInstance())
            status->setIsBindTerminal(local.BindTerminal != 0);
        refreshLocalAudioButton();
        // The local record can still show a bound terminal at this point; the device then stays at
        // volume 0 and its microphone is not opened.
        const bool bound = local.BindTerminal != 0;
        QPushButton* arrows[] = {m_pMeetingUi ? m_pMeetingUi->getAudioArrowBtn() : nullptr,
                                 m_pFloatingWindow ? m_pFloatingWindow->getAudioMoreBtn() : nullptr};
        if (const uint64_t device = meetingDevice()) {
            const R7::R7DeviceInfoList lists = MeetingStator::getInstance()->r7DeviceInfoList();
            // The arrow is useful just when there is something to choose: one microphone and one
            // speaker hide it, two microphones and one speaker show it.
            const bool choice = lists.mics.size() > 1 || lists.speakers.size() > 1;
            for (QPushButton* arrow : arrows)
                if (arrow) arrow->setVisible(choice);
            R7::R7BizService* service = R7::R7BizService::getInstance();
            service->setVolumn(device, bound ? 0 : MeetingStator::getInstance()->currentR7DeviceInfo().volume);
            if (local.Audio.State == 2 && !bound) service->openR7Microphone(device, true);
        } else {
            IAudioDevice* audio = m_pContainer ? m_pContainer->GetAudioDevice() : nullptr;
            // Without an audio device both counts are 0, which disables the buttons and hides the
            // arrows. A PC with a speaker but no microphone gets a disabled button and a visible
            // arrow.
            const int captures = audio ? audio->GetCaptureDeviceCount() : 0;
            const int players = audio ? audio->GetPlayDeviceCount() : 0;
            VLPushButton* buttons[] = {m_pMeetingUi ? m_pMeetingUi->getAudioBtn() : nullptr,
                                       m_pFloatingWindow ? m_pFloatingWindow->getAudioBtn() : nullptr};
            for (VLPushButton* button : buttons)
                if (button && captures <= 0 && button->isEnabled()) button->setEnabled(false);
            for (QPushButton* arrow : arrows)
                if (arrow) arrow->setVisible(captures > 0 || players > 0);
        }
    }
    // One participant can have several channels here, so the whole set is walked. erase returns
    // the next element, which is why the iterator is advanced just in the other case.
    for (auto it = m_addedVideo.begin(); it != m_addedVideo.end();) {
        if (it->first == info.UserID)
            it = m_addedVideo.erase(it);
        else
            ++it;
    }
    for (CMultiVideoUI* area : m_vecExtraVideo) area->OnUserLeave(info.UserID);
    RoomUserInfo copy = info;
    // Slots of this signal run while the main area still has the participant's tiles; the extra
    // areas have been told already.
    emit userLeave(copy);
    // The core has forgotten the participant already; its tiles go now, not
    // at whatever lays the area out next.
    if (m_pMainVideoUi) m_pMainVideoUi->removeUserVideos(info.UserID);
    // The share view and the whiteboard page are placed last, once the tiles of the departed
    // participant are gone.
    if (m_pMeetingUi) {
        m_pMeetingUi->placeShareView();
        m_pMeetingUi->placeWhiteboardPage();
    }
}

// Reduces the participant's channels to one state and one id. A channel in state 2 wins and ends
// the search; failing that, the last one in state 1 is taken; otherwise both values stay 0. States
// 1, 0, 2 give 2 with the third id, and 1, 1, 0 give 1 with the second.
void CMeetingManager::OnUserAVInfoState(DWORD userId) {
    VL_ASSERT_UI_THREAD();
    RoomUserInfo info;
    if (IUserManager* users = userManager()) users->GetUser(userId, info);
    // A bound terminal stands for the audio of another participant, so it is not announced as a
    // source of its own.
    if (info.TerminalType == kTerminalBound) return;
    BYTE state = 0;
    BYTE id = 0;
    for (const auto& entry : info.VideoChannels.GetChannelMap()) {
        if (entry.second.State == 2) {
            state = 2;
            id = entry.second.MediaID;
            break;
        }
        if (entry.second.State == 1) {
            state = 1;
            id = entry.second.MediaID;
        }
    }
    emit userVideoState(userId, state, id);
    emit userAudioState(userId, info.Audio.State);
}

void CMeetingManager::OnUserAudioState(DWORD userId, BYTE, BYTE state) {
    VL_ASSERT_UI_THREAD();
    IUserManager* users = userManager();
    if (!users) return;
    const uint64_t device = meetingDevice();
    // The device's microphone follows the local user's audio: state 2 opens it and any other state
    // closes it. With a bound terminal it stays closed even in state 2.
    if (device != 0 && isLocalUser(userId)) {
        RoomUserInfo local;
        users->GetLocalUser(local);
        R7::R7BizService::getInstance()->openR7Microphone(device, state == 2 && local.BindTerminal == 0);
    }
    // State 1 from another participant is a request to talk, and the toast for it is shown to the
    // host alone. The signal at the end goes out in every case once a user manager exists.
    if (!isLocalUser(userId) && state == 1 && m_pMeetingUi) {
        RoomUserInfo info;
        VlMeetingStatus* status = VlMeetingStatus::getInstance();
        if (users->GetUser(userId, info) && status && status->isHost()) {
            // Another participant's name in an in-meeting text: cut to 100 px.
            const QString name = QFontMetrics(m_pMeetingUi->font())
                                     .elidedText(GuiCommon::wstringToQString(info.DisplayName), Qt::ElideRight, 100);
            // The name is put in place of the letters XXX, so a translation has to keep them for
            // the name to appear.
            VLToast::getInstance()->showToastOnWidget(
                m_pMeetingUi, text("VL00961", QStringLiteral("XXX apply to talk")).replace(QStringLiteral("XXX"), name),
                kToastMs);
        }
    }
    emit userAudioState(userId, state);
}

// State 2 makes the participant the presenter. Status and toolbar are updated before the signals,
// so slots see the new role, and the layout is published afterwards if the local user has become
// presenter.
void CMeetingManager::OnUserDataState(DWORD userId, BYTE state) {
    VL_ASSERT_UI_THREAD();
    IUserManager* users = userManager();
    RoomUserInfo local;
    if (users) users->GetLocalUser(local);
    // The pointer test matters: without a user manager local keeps its initial id, which must not
    // be compared with a real one.
    const bool isLocal = users != nullptr && userId == local.UserID;
    if (isLocal) {
        if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setIsPresenter(state == 2);
        if (local.Right != kRightHost && m_pMeetingUi) m_pMeetingUi->switchUserToolBar();
    }
    emit userDataState(userId, state);
    emit hostNotifySignal(userId);
    if (state == 2 && isLocal) {
        // Without a floating window an initial layout is sent, and the list of positions is empty
        // in both cases.
        RoomWndState layout = m_pFloatingWindow ? m_pFloatingWindow->wndState() : RoomWndState();
        VideoItemPosList none;
        emit wndState(layout, none, 1);
        // A new presenter's screens show video again, not someone else's share.
        for (CMultiVideoUI* area : m_vecExtraVideo) {
            if (area->displayMode() != 2) continue;
            area->setDisplayMode(0);
            area->relayout();
        }
        if (m_pMeetingUi) {
            // The preferred screen is cleared unconditionally, the current one just when a screen
            // is set, which spares the window a change to the value it already has.
            m_pMeetingUi->setPreferredShareScreen(kNoScreen);
            if (m_pMeetingUi->shareScreenIndex() != kNoScreen) m_pMeetingUi->setShareScreenIndex(kNoScreen);
        }
    }
}

// Keeps the tiles in step with the channel states. State 2 adds a tile that is not recorded yet
// and state 0 removes a recorded one, so a repeated notice changes no tile; state 1 touches none.
// The signal goes out regardless, with the layout still held while its slots run.
void CMeetingManager::OnUserVideoState(DWORD userId, BYTE state, BYTE mediaId) {
    VL_ASSERT_UI_THREAD();
    RelayoutHold hold(m_pMainVideoUi);
    IUserManager* users = userManager();
    RoomUserInfo info;
    if (users && users->GetUser(userId, info)) {
        VideoChannel channel;
        // A channel missing from the participant's record is left alone, for removal as well as
        // for adding.
        if (info.VideoChannels.GetChannel(mediaId, channel)) {
            const bool added = isVideoAdded(userId, mediaId);
            if (state == 2 && !added) {
                // The tile is recorded just when the main area took it, so a later notice with
                // state 2 can try again after a refusal.
                if (addUserVideoToAll(userId, mediaId) != 0) {
                    m_addedVideo.insert({userId, mediaId});
                    users->ModifyUser(userId, info);
                }
            } else if (state == 0 && added) {
                m_addedVideo.erase({userId, mediaId});
                // Removing the tile also stops receiving its stream.
                if (m_pMainVideoUi) m_pMainVideoUi->removeUserVideo(userId, mediaId);
                for (CMultiVideoUI* area : m_vecExtraVideo) area->removeUserVideo(userId, mediaId);
                users->ModifyUser(userId, info);
            }
        }
    }
    emit userVideoState(userId, state, mediaId);
}

void CMeetingManager::OnUserVNCState(DWORD userId, BYTE state) {
    VL_ASSERT_UI_THREAD();
    emit userVNCState(userId, state);
}
void CMeetingManager::OnUserMediaShare(DWORD, BYTE, BYTE) {}
void CMeetingManager::OnUserAudioOutMute(DWORD, BYTE) {}
void CMeetingManager::OnUserPrivateTalkState2(DWORD, DWORD, DWORD, BYTE, BYTE) {}
void CMeetingManager::OnUserPrivateTalkState(DWORD, DWORD, DWORD, BYTE) {}
void CMeetingManager::OnUserUpdateInfo(const RoomUserInfo&) {}

void CMeetingManager::OnUserWBMarkState(DWORD userId, BYTE state) {
    VL_ASSERT_UI_THREAD();
    emit userWBMarkState(userId, state);
    if (m_pMeetingUi && isLocalUser(userId)) m_pMeetingUi->OnUserWBMarkState(userId, state);
}

void CMeetingManager::OnOpenVideoResult(DWORD userId, BYTE result) {
    VL_ASSERT_UI_THREAD();
    if (!m_pContainer || !m_pContainer->IsInMeeting() || !m_pMeetingUi) return;
    // Other results, and results for other participants, are passed over. The fixed key of the
    // toast keeps repeated refusals to one notice.
    if (result != kOpenVideoOverMaxCount || !isLocalUser(userId)) return;
    VLToast::getInstance()->enqueueToast(m_pMeetingUi, text("VL10032", QStringLiteral("视频路数已达上限")),
                                         QStringLiteral("OverVideoMaxCount"), kOverMaxVideoToastMs);
}

void CMeetingManager::OnAllowAllWBMarkState(int allow) {
    VL_ASSERT_UI_THREAD();
    // Kept as well as announced, because continueUserEnter needs the value for participants who
    // enter later.
    m_allowAllWBMark = allow;
    emit allowAllWBMarkState(allow);
}
void CMeetingManager::OnCloseShareMediaPage() {}
void CMeetingManager::OnSyncShareMediaPlayInfo(const char16_t*, const char16_t*, int) {}
void CMeetingManager::OnSetRoomMode(BYTE) {}
void CMeetingManager::OnSetRoomLock(BYTE lock) {
    VL_ASSERT_UI_THREAD();
    emit setRoomLock(lock);
}
void CMeetingManager::OnSetRoomRecord(BYTE) {}

void CMeetingManager::OnChatMsg(DWORD srcUserId, DWORD dstUserId, COLORREF color, const char16_t* chatText,
                                const LOGFONTW* font, int pointSize, DWORD liveUserId, const char* liveUserName) {
    VL_ASSERT_UI_THREAD();
    QFont qfont;
    // Without a font record the message keeps Qt's default font.
    if (font) {
        qfont.setFamily(boundedText(font->lfFaceName, LF_FACESIZE));
        qfont.setItalic(font->lfItalic != 0);
        qfont.setUnderline(font->lfUnderline != 0);
        qfont.setStrikeOut(font->lfStrikeOut != 0);
        qfont.setWeight(GuiCommon::weightFromInteger(font->lfWeight));
        qfont.setOverline(false);
    }
    // QFont accepts only sizes above zero, so 0 or less leaves the default size.
    if (pointSize > 0) qfont.setPointSize(pointSize);
    // A COLORREF holds red in its lowest byte, then green, then blue: 0x000080FF gives red 255,
    // green 128 and blue 0. The alpha is fixed at 255, fully opaque.
    const QColor qcolor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, 255);
    const QString message = chatText ? QString::fromUtf16(chatText) : QString();
    const QString liveName = liveUserName ? QString::fromUtf8(liveUserName) : QString();
    emit chatMsg(static_cast<int>(srcUserId), static_cast<int>(dstUserId), qcolor, message,
                 static_cast<long>(liveUserId), liveName, 0, QString(), qfont);
}

void CMeetingManager::OnMeetingCharNotify(std::u16string, int, DWORD) {}

void CMeetingManager::OnWndState(const RoomWndState& state, const std::list<RECORD_VIDEOITEMPOS>& positions,
                                 int validFullMode) {
    VL_ASSERT_UI_THREAD();
    RoomWndState copy = state;
    emit wndState(copy, positions, validFullMode);
}

void CMeetingManager::OnVNCControlState(DWORD src, DWORD dst, BYTE state) {
    VL_ASSERT_UI_THREAD();
    emit VNCControlState(src, dst, state);
}
void CMeetingManager::OnAudioParamRep(DWORD, DWORD, const RemoteAudioParam&) {}
void CMeetingManager::OnVideoParamRep(DWORD, DWORD, const RemoteVideoParam&) {}
void CMeetingManager::OnCameraParamRep(DWORD, DWORD, const std::list<RemoteCameraParam>&) {}

void CMeetingManager::OnKnockUserNotify(DWORD userId, const char16_t* displayName, int online) {
    VL_ASSERT_UI_THREAD();
    // Handled directly by the join-request panel; the knock signal is not
    // emitted.
    if (!m_pJoinRequestUi) return;
    if (online)
        m_pJoinRequestUi->addKnockUser(userId, displayName);
    else
        m_pJoinRequestUi->removeKnockUser(userId);
}

void CMeetingManager::OnSendFileNotify(DWORD, const GUID&, const std::u16string&, DWORD, DWORD, WORD,
                                       const std::string&) {}
void CMeetingManager::OnTransDataFileStatus(DWORD, DWORD, const GUID&, BYTE) {}
void CMeetingManager::OnAVMixParamRep(const AudioMixParam&, const VideoMixParam&) {}
void CMeetingManager::OnSysMsg(int, const char16_t*) {}
void CMeetingManager::OnCloseRoomNotify(int, const char16_t*) {}
void CMeetingManager::OnStartQuickRollCall(DWORD, const GUID&, DWORD) {}
void CMeetingManager::OnStopQuickRollCall(DWORD, const GUID&) {}
void CMeetingManager::OnAckQuickRollCall(DWORD, DWORD, const GUID&) {}

void CMeetingManager::OnUserRight(DWORD userId, BYTE right) {
    VL_ASSERT_UI_THREAD();
    // The status describes the local user alone, so a change of someone else's right must not
    // reach it. For the local user, any right other than kRightHost clears the host flag.
    if (!isLocalUser(userId)) return;
    if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setIsHost(right == kRightHost);
}

void CMeetingManager::OnReqChairRightRet(BYTE, int) {}
void CMeetingManager::OnRoomEnableChat(int) {}
void CMeetingManager::OnRoomEnableP2PChat(int) {}
void CMeetingManager::OnRoomEnablePubChat(int) {}
void CMeetingManager::OnRoomEnableSendFile(int) {}
void CMeetingManager::OnUserEnableChat(DWORD, int) {}
void CMeetingManager::OnVideoPollPreNotify(DWORD, DWORD, BYTE, DWORD) {}
void CMeetingManager::OnOSDParamNoitfy(const VideoOSDParam&) {}
void CMeetingManager::OnSilentNotify() {}
void CMeetingManager::OnUserKicked(DWORD kickUserId) {
    VL_ASSERT_UI_THREAD();
    // Told first: the box names the remover from the room's list, which is
    // gone once the meeting closes. The core has already closed the
    // sessions, so the meeting closes here, without the leave prompt.
    emit userKicked(kickUserId);
    // Set before the signal, so a handler that is called directly already sees it.
    m_closeRequested = true;
    emit VLSignaler::getInstance()->sig_meeting_closeRequest();
}

void CMeetingManager::OnCloseRoom(int) {
    VL_ASSERT_UI_THREAD();
    // Set before the close request so the close handlers skip the prompt.
    m_roomClosed = true;
    emit VLSignaler::getInstance()->sig_meeting_closeRequest();
    MessageBoxInfo info;
    info.title = text("VL10522", QStringLiteral("Velmora"));
    info.text = text("VL10093", QStringLiteral("会议已结束!"));
    // Shown after the close request has been sent, so directly connected handlers have run by the
    // time the box is asked for.
    MessageboxManage::getInstance()->showInformation(info);
}

// Sends each channel that is on through OnUserVideoState with state 0, so that recorded tiles are
// removed and listeners told in the ordinary way before the room closes. The list is a separate
// copy, so the ModifyUser calls made on the way do not disturb the loops.
void CMeetingManager::OnPreCloseRoom(int) {
    VL_ASSERT_UI_THREAD();
    IUserManager* users = userManager();
    if (!users) return;
    std::vector<RoomUserInfo> list;
    users->GetUserList(list, kUserListWithLocal);
    for (const RoomUserInfo& user : list)
        for (const auto& entry : user.VideoChannels.GetChannelMap())
            if (entry.second.State == 2) OnUserVideoState(user.UserID, 0, entry.second.MediaID);
}

void CMeetingManager::OnStartVote(DWORD, const CVoteInfo&) {}
void CMeetingManager::OnStopVote(DWORD, DWORD) {}
void CMeetingManager::OnCloseVote(DWORD, DWORD) {}
void CMeetingManager::OnBrdVoteResult(DWORD, const CVoteInfo&) {}
void CMeetingManager::OnVoteResult(DWORD, DWORD, int, const std::list<VoteItemResult>&) {}
void CMeetingManager::OnAddFile(const WFILELISTITEM*) {}
void CMeetingManager::OnDelFile(const GUID*) {}
void CMeetingManager::OnAddDir(const WFILELISTITEM*) {}
void CMeetingManager::OnDelDir(const GUID*) {}
void CMeetingManager::OnRenameRep(const GUID&, const char16_t*, WORD) {}
void CMeetingManager::OnMoveFileRep(const GUID&, const GUID&, WORD) {}
void CMeetingManager::OnCreateGroupRoomMsg(const std::list<GroupRoomInfo>&) {}
void CMeetingManager::OnUserGroupStateMsg(DWORD, BYTE) {}
void CMeetingManager::OnUserEnterGroupRoomRep(DWORD, const GroupRoomInfo&, BYTE) {}
void CMeetingManager::OnUserEnterMainRoomRep(DWORD) {}
void CMeetingManager::OnCloseGroupRoomMsg(const std::list<DWORD>&) {}

// Opens an exchange on VLSignaler: this request is later answered by
// sig_meeting_reconnectResponse, sent with success from OnSessionReconnected or with failure from
// OnSessionClosed. The quick windows are closed before the request goes out.
void CMeetingManager::OnSessionReconnecting(WORD) {
    VL_ASSERT_UI_THREAD();
    qCInfo(lcMeeting) << "CMeetingManager::OnSessionReconnecting";
    if (m_pMeetingUi) m_pMeetingUi->closeQuickWindows();
    emit VLSignaler::getInstance()->sig_meeting_reconnectRequest();
}

void CMeetingManager::OnSessionReconnected(WORD) {
    VL_ASSERT_UI_THREAD();
    qCInfo(lcMeeting) << "CMeetingManager::OnSessionReconnected";
    MeetingResponse response(true, QString());
    // The two answers differ in more than the result: success carries flag1 false and flag2 true,
    // while OnSessionClosed sets flag1 to true and leaves flag2 as constructed. A receiver can
    // rely on flag1 to recognise a closed session.
    response.flag1 = false;
    response.flag2 = true;
    emit VLSignaler::getInstance()->sig_meeting_reconnectResponse(response);
}

void CMeetingManager::OnSessionClosed(WORD) {
    VL_ASSERT_UI_THREAD();
    qCInfo(lcMeeting) << "CMeetingManager::OnSessionClosed";
    MeetingResponse response(false, QString());
    response.flag1 = true;
    emit VLSignaler::getInstance()->sig_meeting_reconnectResponse(response);
}

void CMeetingManager::OnMainRoomUserChanged(const RoomUserInfo&) {}
void CMeetingManager::OnMainRoomUserEnter(const RoomUserInfo&) {}

// Uses the same signal as OnUserLeave but does none of its work on tiles, records or audio
// controls.
void CMeetingManager::OnMainRoomUserLeave(const RoomUserInfo& user) {
    VL_ASSERT_UI_THREAD();
    RoomUserInfo copy = user;
    emit userLeave(copy);
}

void CMeetingManager::OnMainRoomUserAVInfoState(DWORD) {}
void CMeetingManager::OnMainRoomUserAudioState(DWORD, BYTE, BYTE) {}
void CMeetingManager::OnMainRoomUserDataState(DWORD, BYTE) {}
void CMeetingManager::OnMainRoomUserVideoState(DWORD, BYTE, BYTE) {}
void CMeetingManager::OnMainRoomUserAudioOutMute(DWORD, BYTE) {}
void CMeetingManager::OnMainRoomUserPrivateTalkState(DWORD, DWORD, DWORD, BYTE, BYTE) {}
void CMeetingManager::OnMainRoomUserRight(DWORD, BYTE) {}
void CMeetingManager::OnMainRoomUserEnableChat(DWORD, int) {}
void CMeetingManager::OnMainRoomUserGroupStateMsg(DWORD, BYTE) {}
void CMeetingManager::OnMainRoomUserUpdateInfo(const RoomUserInfo&) {}
void CMeetingManager::OnMainRoomUserKicked(DWORD) {}
void CMeetingManager::OnMainRoomCloseRoom(int) {}
void CMeetingManager::OnMainRoomChatMsg(DWORD, DWORD, COLORREF, const char16_t*, const LOGFONTW*, int) {}
void CMeetingManager::OnMainRoomSysMsg(int, const char16_t*) {}

void CMeetingManager::OnModifyMeetingName(const char* name) {
    VL_ASSERT_UI_THREAD();
    const RoomInfo* room = m_pContainer ? m_pContainer->GetCurrentRoomInfo() : nullptr;
    // All of this is needed before anything is shown: a name, a current room, a running meeting
    // and its window. A notice that arrives while the meeting is closing is dropped.
    if (!name || !room || !m_pContainer->IsInMeeting() || !m_pMeetingUi) return;
    QString title = QString::fromUtf8(name);
    // Backslashes are taken out for the window title alone, so A\B is shown there as AB, while the
    // information window below gets the name as it came.
    title.remove(QLatin1Char('\\'));
    m_pMeetingUi->setMeetingTitle(title);
    m_pMeetingUi->update();
    // The information window and the schedule details show the new name too.
    if (VlMeetingInfoMgr* info = VlMeetingInfoMgr::getInstance())
        if (MeetingInfoImpl* impl = info->getImpl()) impl->setTitle(QString::fromUtf8(name));
    if (VlScheduleMeetingDetailMgr* details = VlScheduleMeetingDetailMgr::getInstance())
        details->refreshIfShowing(static_cast<uint>(room->RoomID));
    emit VLSignaler::getInstance()->sig_meeting_listRefreshRequest();
}

void CMeetingManager::OnModifyMeetingDesc(const char* description) {
    VL_ASSERT_UI_THREAD();
    const RoomInfo* room = m_pContainer ? m_pContainer->GetCurrentRoomInfo() : nullptr;
    // The same preconditions as for the name, though the window itself shows no description and is
    // not changed.
    if (!description || !room || !m_pContainer->IsInMeeting() || !m_pMeetingUi) return;
    if (VlMeetingInfoMgr* info = VlMeetingInfoMgr::getInstance())
        if (MeetingInfoImpl* impl = info->getImpl()) impl->setDesc(QString::fromUtf8(description));
    if (VlScheduleMeetingDetailMgr* details = VlScheduleMeetingDetailMgr::getInstance())
        details->refreshIfShowing(static_cast<uint>(room->RoomID));
    emit VLSignaler::getInstance()->sig_meeting_listRefreshRequest();
}

void CMeetingManager::OnLiveUser(DWORD srcUserId, DWORD liveUserId, const char* liveUserName) {
    VL_ASSERT_UI_THREAD();
    // A missing name is announced as an empty string, so slots need no test for null.
    emit liveUser(srcUserId, liveUserId, liveUserName ? QString::fromUtf8(liveUserName) : QString());
}

// A result of 0 means connected and anything else means lost. Apart from the notice, this decides
// when the picture watch runs.
void CMeetingManager::OnMediaConnection(int result) {
    VL_ASSERT_UI_THREAD();
    if (!m_pMeetingUi) return;
    // One key for both notices: "back" replaces "interrupted" at once, and
    // "interrupted" stays while there is no media (a frozen picture alone
    // says nothing).
    const QString key = QStringLiteral("media-connection");
    // Every join connects once: "back" only after "interrupted".
    const bool wasLost = m_mediaLost;
    m_mediaLost = result != 0;
    if (result == 0) {
        // The watch starts from the present picture count, so pictures drawn before the break do
        // not pass for new ones. While the connection is down it is stopped, as frozen pictures
        // are expected then and the other notice already explains them.
        resetPictureWatch();
        m_picturesStalled = false;
        m_pictureWatch.start();
    } else {
        m_pictureWatch.stop();
    }
    if (result == 0 && !wasLost) return;
    if (result == 0)
        VLToast::getInstance()->enqueueToast(m_pMeetingUi, text("VL90006", QStringLiteral("音视频已恢复。")), key,
                                             kOverMaxVideoToastMs);
    else
        VLToast::getInstance()->enqueueToast(m_pMeetingUi,
                                             text("VL90005", QStringLiteral("音视频已中断：正在重新连接媒体服务器…")),
                                             key, kMediaLostToastMs);
}

// An earlier watch is dropped first, whatever the argument, so calling this twice with true leaves
// one handler. With false it ends after that step.
void CMeetingManager::watchSoundDevices(bool on) {
    VL_ASSERT_UI_THREAD();
    if (m_soundState) {
        // No call comes once this returns; one under way was queued to us.
        m_soundState->SetSoundStateHandler(nullptr);
        // QueryInterface handed out a counted reference, which is given back here once the handler
        // is detached.
        m_soundState->Release();
        m_soundState = nullptr;
    }
    IAudioDevice* audio = on && m_pContainer ? m_pContainer->GetAudioDevice() : nullptr;
    // A device without this interface is simply not watched, and m_soundState stays null so that
    // the next call has nothing to release.
    if (!audio || FAILED(audio->QueryInterface(IID_IMedleySoundState, reinterpret_cast<void**>(&m_soundState))) ||
        !m_soundState) {
        m_soundState = nullptr;
        return;
    }
    // The serial is taken when the handler is set. A report queued in one meeting and run in the
    // next compares unequal and is dropped.
    const quint64 meeting = m_meetingSerial;
    m_soundState->SetSoundStateHandler([this, meeting](int stream, bool working) {
        // From a sound thread: to the user's thread, for this meeting only.
        QMetaObject::invokeMethod(
            this,
            [this, meeting, stream, working] {
                if (meeting == m_meetingSerial) OnSoundDevice(stream, working);
            },
            Qt::QueuedConnection);
    });
}

void CMeetingManager::OnSoundDevice(int stream, bool working) {
    VL_ASSERT_UI_THREAD();
    if (!m_pMeetingUi) return;
    // One key per device: "works again" replaces "stopped" at once, and
    // "stopped" stays while the device is silent.
    const bool microphone = stream == MEDLEY_SOUND_MICROPHONE;
    // A stream other than the microphone is treated as the speaker.
    const QString key = microphone ? QStringLiteral("sound-microphone") : QStringLiteral("sound-speaker");
    QString message;
    if (microphone)
        message = working ? text("VL90874", QStringLiteral("麦克风已恢复。"))
                          : text("VL90872", QStringLiteral("麦克风已停止工作：正在重新打开…"));
    else
        message = working ? text("VL90875", QStringLiteral("扬声器已恢复。"))
                          : text("VL90873", QStringLiteral("扬声器已停止工作：正在重新打开…"));
    // The notice that a device stopped lasts 24 hours, so in practice it goes when the recovery
    // notice with the same key replaces it; that one stays for 5 seconds.
    VLToast::getInstance()->enqueueToast(m_pMeetingUi, message, key,
                                         working ? kOverMaxVideoToastMs : kMediaLostToastMs);
}

// Takes the present count as the new baseline and restarts the clock. Since m_picturesFlowing
// becomes false, a stall can be reported again just after the count has moved. m_picturesStalled
// is left as it is, so a stall notice already on screen still gets its recovery notice.
void CMeetingManager::resetPictureWatch() {
    IVideoRenderManager* remote = m_pContainer ? m_pContainer->GetRemoteRenderManager() : nullptr;
    m_pictureCount = remote ? remote->GetRenderedCount() : 0;
    m_picturesAt.start();
    m_picturesFlowing = false;
}

// Compares the number of rendered pictures with the one seen at the previous call. A change from
// 500 to 520 means pictures are flowing and restarts the clock; if it then stays at 520 for
// kPictureStallMs or longer, the stall is reported once.
void CMeetingManager::watchPictures() {
    VL_ASSERT_UI_THREAD();
    IVideoRenderManager* remote = m_pContainer ? m_pContainer->GetRemoteRenderManager() : nullptr;
    if (!remote || !m_pMeetingUi) return;
    size_t cameras = 0;
    // The set holds pairs of user and channel, so a participant with two cameras counts twice.
    // Local channels are left out because the count watched here comes from the remote renderer.
    for (const auto& video : m_addedVideo) cameras += isLocalUser(video.first) ? 0 : 1;
    // Another set of cameras to show, or a window nobody looks at: start over.
    if (cameras != m_remoteCameras || m_pMeetingUi->isMinimized()) {
        m_remoteCameras = cameras;
        resetPictureWatch();
        return;
    }
    const quint32 count = remote->GetRenderedCount();
    const QString key = QStringLiteral("media-connection");
    // Tested for a difference and not for growth, so a counter that wrapped around or began again
    // still counts as new pictures.
    if (count != m_pictureCount) {
        m_pictureCount = count;
        m_picturesAt.start();
        m_picturesFlowing = true;
        // Recovery is announced just after a reported stall; in normal running this branch merely
        // moves the baseline.
        if (m_picturesStalled) {
            m_picturesStalled = false;
            VLToast::getInstance()->enqueueToast(m_pMeetingUi, text("VL90006", QStringLiteral("音视频已恢复。")), key,
                                                 kOverMaxVideoToastMs);
        }
        return;
    }
    // Pictures that were arriving from cameras still on have stopped, all at
    // once, while the connection stays: the media server no longer sends.
    if (cameras == 0 || !m_picturesFlowing || m_picturesStalled || m_picturesAt.elapsed() < kPictureStallMs) return;
    // Makes the following calls return early, so the notice is not queued again until pictures
    // have come back.
    m_picturesStalled = true;
    VLToast::getInstance()->enqueueToast(
        m_pMeetingUi, text("VL90871", QStringLiteral("画面已停止接收：媒体服务器可能没有响应，正在等待…")), key,
        kMediaLostToastMs);
}

// Tells the local user that someone else has started a vote; the one who started it gets no tip.
// If that participant is no longer known, there is no name to show and nothing is done.
void CMeetingManager::OnMeetingVoting(DWORD voteId, DWORD userId) {
    VL_ASSERT_UI_THREAD();
    IUserManager* users = userManager();
    if (!users || userId == static_cast<DWORD>(users->GetLocalUserID())) return;
    RoomUserInfo launcher;
    if (!users->GetUser(userId, launcher)) return;
    // The list is asked for before the tip appears, and the tip gets its vote id and name before
    // it is shown.
    if (PollsImpl* polls = PollsImpl::getInstance()) polls->loadPollsList();
    if (PollsTipsWinMgr* tips = PollsTipsWinMgr::getInstance()) {
        tips->setPollId(static_cast<int>(voteId));
        tips->setContent(GuiCommon::wstringToQString(launcher.DisplayName));
        tips->show();
    }
}

void CMeetingManager::OnReconnect() {}
