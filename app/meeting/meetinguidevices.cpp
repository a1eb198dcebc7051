// The meeting window's camera, microphone and Bramble device buttons, and the
// device mode (the meeting run on a Bramble device).

#include <QDebug>
#include <QPointer>
#include <algorithm>

#include "actions/iconfrecorder.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "entry/r7meetingui.h"
#include "entry/r7startmeetingui.h"
#include "medley/mediainterfaces.h"
#include "meeting/camerachooseui.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingcamera.h"
#include "meeting/meetingui.h"
#include "meeting/meetinguiform.h"
#include "meeting/meetinguiprivate.h"
#include "meeting/meetinguishared.h"
#include "meeting/microphonechooseui.h"
#include "shell/imeetinguihost.h"
#include "shell/logcategories.h"
#include "shell/meetingside.h"
#include "shell/vlsignaler.h"
#include "tools/meetingtoolbar.h"
#include "video/cmultivideoui.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltoast.h"

using namespace MeetingUiShared;

// Only stores the value, without restyling the button or telling the room. cameraBtnClicked reads
// it to choose the direction of the next click: any nonzero value switches off, 0 tries to switch
// on.
void MeetingUI::setCameraState(int state) { d_ptr->m_cameraState = state; }
int MeetingUI::cameraState() const { return d_ptr->m_cameraState; }

// Passing the window's own chooser back keeps it, since only a different pointer causes the
// delete. Passing null deletes the own chooser as well, and clicks on that arrow then do nothing.
void MeetingUI::initPopUpDialog(CameraChooseUI* cameraChooseUi, MicrophoneChooseUI* microPhoneChooseUi) {
    MeetingUIPrivate* d = d_ptr.get();
    qCDebug(lcMeeting) << "MeetingUI::initPopUpDialog";
    // The controller's choosers replace the window's own, which go now.
    if (cameraChooseUi != d->m_ownCameraChooseUi) {
        delete d->m_ownCameraChooseUi;
        d->m_ownCameraChooseUi = nullptr;
    }
    if (microPhoneChooseUi != d->m_ownMicrophoneChooseUi) {
        delete d->m_ownMicrophoneChooseUi;
        d->m_ownMicrophoneChooseUi = nullptr;
    }
    d->m_cameraChooseUi = cameraChooseUi;
    d->m_microphoneChooseUi = microPhoneChooseUi;
    if (microPhoneChooseUi) {
        // The signal's argument is used as the meeting title, whatever the signal's name suggests.
        // With this as context, the connection ends with the window.
        connect(microPhoneChooseUi, &MicrophoneChooseUI::meetingIdChagned, this, [this](const QString& title) {
            setMeetingTitle(title);
            update();
        });
    }
}

// Sets the buttons from this PC's hardware. switchToR7Mode calls it when device mode ends. The
// camera button is drawn off here, but m_cameraState keeps its value.
void MeetingUI::initLocalDevice() {
    IConfDataContainer* c = container();
    IConfConfig* config = c ? c->GetConfig() : nullptr;
    ui->cameraBtn->setQssState(0, true);
    // Stays false without a config, which leaves the camera button disabled. A non-null config
    // implies a non-null container, so c needs no check of its own inside the block.
    bool cameraOk = false;
    if (config) {
        AVParam av;
        config->ReadAVParam(av);
        cameraOk = MeetingCamera::isAvailable(c->GetVideoDevice(static_cast<int>(av.DefaultVideoCapIndex)));
    }
    ui->cameraBtn->setEnabled(cameraOk);
    ui->audioBtn->setQssState(localAudioBtnState(), true);
    IAudioDevice* audio = c ? c->GetAudioDevice() : nullptr;
    const int mics = audio ? audio->GetCaptureDeviceCount() : 0;
    const int speakers = audio ? audio->GetPlayDeviceCount() : 0;
    ui->audioBtn->setEnabled(mics > 0);
    ui->cameraArrowBtn->setVisible(true);
    RoomUserInfo local;
    // An unknown local user counts as not bound, so the audio arrow then depends on the device
    // counts alone.
    const bool bound = localUser(local) && local.BindTerminal != 0;
    // Speakers alone are enough for the arrow: with 0 microphones and 1 speaker the audio button
    // is disabled but its arrow still shows. A bound terminal hides the arrow whatever the PC has.
    ui->audioArrowBtn->setVisible((mics > 0 || speakers > 0) && !bound);
}

// On the PC path this only disables the camera and audio buttons; one that is already disabled
// stays so even if its device is usable. initLocalDevice is the method that sets both ways.
void MeetingUI::refreshDevicesAfterShare() {
    IConfDataContainer* c = container();
    RoomUserInfo local;
    const bool haveLocal = localUser(local);
    const bool bound = haveLocal && local.BindTerminal != 0;
    IAudioDevice* audio = c ? c->GetAudioDevice() : nullptr;
    const int mics = audio ? audio->GetCaptureDeviceCount() : 0;
    const int speakers = audio ? audio->GetPlayDeviceCount() : 0;
    // While a device is controlled, this PC's hardware and client settings do not matter, so the
    // method returns before they are read. The audio button's enabled state is left as it was.
    if (MeetingStator::getInstance()->hasR7Control()) {
        ui->cameraBtn->setEnabled(true);
        ui->cameraArrowBtn->setVisible(true);
        ui->audioArrowBtn->setVisible(!bound);
        return;
    }
    OldClientConfig client;
    IConfConfig* config = c ? c->GetConfig() : nullptr;
    if (config) config->ReadClientConfig(client);
    const bool audioUsable = client.EnableAudio && mics > 0;
    const bool videoUsable = client.EnableVideo && c && c->GetVideoDevCount() > 0;
    if (!videoUsable) ui->cameraBtn->setEnabled(false);
    if (!audioUsable) ui->audioBtn->setEnabled(false);
    // The arrow follows the channels in the room's record of the local user, not the number of
    // cameras on this PC, and is hidden when that record is unknown.
    ui->cameraArrowBtn->setVisible(haveLocal && local.VideoChannels.GetChannelCount() > 0);
    ui->audioArrowBtn->setVisible((mics > 0 || speakers > 0) && !bound);
}

// The arrow works as a toggle: a click while the chooser is visible closes it.
void MeetingUI::cameraArrowClicked() {
    qCDebug(lcMeeting) << "MeetingUI::cameraArrowClicked";
    CameraChooseUI* chooser = d_ptr->m_cameraChooseUi;
    if (!chooser) return;
    if (chooser->isVisible()) {
        chooser->hidePopup();
        return;
    }
    const QPoint anchor = mapToGlobal(ui->cameraArrowBtn->pos());
    chooser->showPopup();
    // The arrow's pos() is relative to its parent, so the bar's y is added to reach the arrow's
    // top, and the chooser's height is taken off to open upwards. With the window at global y 100,
    // arrow y 10, bar y 600 and height 200, the chooser lands at 510. The height is read after
    // showPopup(), so a size settled on showing counts.
    chooser->move(anchor.x(), anchor.y() + ui->toolWidget->y() - chooser->height());
}

void MeetingUI::audioArrowClicked() {
    qCDebug(lcMeeting) << "MeetingUI::audioArrowClicked";
    MicrophoneChooseUI* chooser = d_ptr->m_microphoneChooseUi;
    if (!chooser) return;
    if (chooser->isVisible()) {
        chooser->hidePopup();
        return;
    }
    const QPoint anchor = mapToGlobal(ui->audioArrowBtn->pos());
    chooser->showPopup();
    chooser->move(anchor.x(), anchor.y() + ui->toolWidget->y() - chooser->height());
    // Given after a short pause, from the event loop rather than a nested
    // one, so a notification in between cannot free the chooser under us.
    const QPoint point(anchor.x(), anchor.y() + ui->toolWidget->y());
    // initPopUpDialog can delete the window's own chooser within the 20 ms; the guard then reads
    // null and the call is skipped.
    QPointer<MicrophoneChooseUI> guard(chooser);
    QTimer::singleShot(20, this, [guard, point] {
        if (guard) guard->setAnchorPos(point.x(), point.y());
    });
}

// Unlike the microphone button, the camera button changes at once, before the host is told, and
// does not wait for the room's echo.
void MeetingUI::cameraBtnClicked() {
    MeetingUIPrivate* d = d_ptr.get();
    qCDebug(lcMeeting) << "MeetingUI::cameraBtnClicked";
    if (d->m_cameraState != 0) {
        // On (2) or the in-between state (1): a click switches the camera off;
        // state 1 is never sent to the room.
        d->m_cameraState = 0;
        ui->cameraBtn->setQssState(0);
    } else {
        IConfDataContainer* c = container();
        IConfConfig* config = c ? c->GetConfig() : nullptr;
        AVParam av;
        if (config) config->ReadAVParam(av);
        // In a device meeting this PC's camera is not checked, so a missing or busy local camera
        // cannot block switching on.
        if (!MeetingStator::getInstance()->isR7Meeting()) {
            const int index = static_cast<int>(av.DefaultVideoCapIndex);
            const bool opened = m_host ? m_host->checkCamera(index) : MeetingCamera::check(c, index);
            if (!opened) {
                VLToast::getInstance()->enqueueToast(this, text("VL10034", "打开视频失败，请在设置中选择其它摄像头"),
                                                     QStringLiteral("CameraUnavailable"), 5000);
                // Leaves before any state changes: the button stays off, no signal is emitted and
                // the host is not told.
                return;
            }
        }
        d->m_cameraState = 2;
        ui->cameraBtn->setQssState(2);
    }
    emit ui->cameraBtn->qssStateChanged(d->m_cameraState);
    // Both branches meet here, so the host receives 0 or 2. Without a host the button still
    // changes, but nothing is passed on.
    if (m_host) m_host->switchVideoState(static_cast<BYTE>(d->m_cameraState));
}

void MeetingUI::audioBtnClicked() {
    qCDebug(lcMeeting) << "MeetingUI::audioBtnClicked";
    RoomUserInfo local;
    if (!localUser(local)) return;
    IConfDataContainer* c = container();
    IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
    if (!writer) return;
    // Undoes the offset of 3 that localAudioBtnState adds for a bound terminal: 4 gives 1 and 3
    // gives 0. A negative style state is raised to 0 first, as % would keep its sign.
    const int shown = std::max(0, ui->audioBtn->qssState()) % 3;
    BYTE state = 0;
    // From 0, a user with Right 3 or DataState 2 asks for state 2, anyone else for state 1. From 1
    // or 2 the request stays 0.
    if (shown == 0) state = (local.Right == 3 || local.DataState == 2) ? 2 : 1;
    // The button follows when the room echoes the state (OnUserAudioState).
    writer->WriteUserAudioState(local.UserID, local.Audio.MediaID, state);
}

void MeetingUI::applyR7BtnRule() {
    // Shown while the user has devices of its own to hand the meeting to.
    if (d_ptr->m_meetingToolbar)
        d_ptr->m_meetingToolbar->getR7Btn()->setVisible(!R7::R7BizService::getInstance()->localR7DeviceIds().isEmpty());
}

// Can only show the button; hiding is left to applyR7BtnRule. isHidden() is true only for an
// explicit hide, whereas isVisible() would also be false while the toolbar itself is hidden.
void MeetingUI::slot_deviceAdded(qlonglong, bool state, bool isValid) {
    MeetingToolbar* toolbar = d_ptr->m_meetingToolbar;
    if (state && isValid && toolbar && toolbar->getR7Btn()->isHidden()) toolbar->getR7Btn()->show();
}

// The id is not needed, because the rule looks at the whole list of remaining devices again.
void MeetingUI::slot_deviceDeleted(uint64_t) { applyR7BtnRule(); }

// Packs two facts into one style number: the audio state, plus 3 when a terminal is bound. State 2
// gives 2 unbound and 5 bound. An unknown local user gives 0.
int MeetingUI::localAudioBtnState() {
    RoomUserInfo local;
    if (!localUser(local)) return 0;
    return local.Audio.State + (local.BindTerminal ? 3 : 0);
}

// Changes only the button and notifies its listeners; the request to the room is written by
// audioBtnClicked.
void MeetingUI::setAudioBtnState(int state) {
    ui->audioBtn->setQssState(state, true);
    emit ui->audioBtn->qssStateChanged(state);
}

// Does nothing outside a meeting or while the local user is unknown. The local record is read once
// here and serves the whole switch, including the camera state restored at the end of device mode.
void MeetingUI::switchToR7Mode(bool on) {
    qCDebug(lcMeeting) << "MeetingUI::MeetingUI::switchToR7Mode " << on;
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    RoomUserInfo local;
    if (!c || !c->IsInMeeting() || !localUser(local)) return;
    MeetingToolbar* toolbar = d->m_meetingToolbar;
    if (on) {
        if (toolbar) toolbar->hideRecordBtn(true);
        IConfRecorder* recorder = c->GetRecorder();
        // A running recording is stopped on entering device mode, since its button has just been
        // hidden and the user could not stop it there.
        if (recorder && recorder->GetRecordState() != 0) {
            recorder->StopRecord();
            emit VLSignaler::getInstance()->sig_flustRecordTip();
        }
    } else if (toolbar) {
        toolbar->hideRecordBtn(false);
    }
    const R7::R7DeviceInfo device = MeetingStator::getInstance()->currentR7DeviceInfo();
    // The page gets the current device's details before it is shown, so it does not appear with
    // those of an earlier device.
    d->m_r7MeetingUi->setDeviceId(device.r7id);
    d->m_r7MeetingUi->setDeviceName(QString::fromStdString(device.name));
    d->m_r7MeetingUi->setDeviceIp(QString::fromStdString(device.ip));
    d->m_r7Page->setVisible(on);
    fitR7Page();
    if (d->m_dataShared && local.DataState != 2 && local.WBMarkState != 0) showWhiteboardMarkTools(true);
    if (d->m_multiVideoUi) {
        if (on) {
            d->m_multiVideoUi->recreateLocalVideo();
        } else {
            d->m_multiVideoUi->refreshLocalVideo();
        }
    }
    if (on) {
        ui->cameraBtn->setEnabled(true);
        ui->audioBtn->setEnabled(true);
    } else {
        initLocalDevice();
        // Must follow initLocalDevice, which draws the button off; this puts back the on state if
        // the room's record has a finished video channel.
        ui->cameraBtn->setQssState(local.VideoChannels.HasStateDone() ? 2 : 0, true);
    }
    // The tiled button's state matters only when switching on. At state 1 with DataActive 1 or 10
    // and above, the switch acts as a click on that button. At state 1 with DataActive 0, the
    // device is first told to tile and then this window is laid out.
    if (!on || !d->m_tiledBtn || d->m_tiledBtn->qssState() != 1) {
        setMeetingLayout();
    } else if (d->m_wndState.DataActive == 1 || d->m_wndState.DataActive >= 10) {
        onTiledBtnClicked();
    } else {
        setR7VideoLayout();
        setMeetingLayout();
    }
}

// Acts only on layout mode 2, which becomes 1; any other mode is kept and no relayout is made.
void MeetingUI::resetTiledLayoutForR7() {
    MeetingUIPrivate* d = d_ptr.get();
    if (!d->m_multiVideoUi || d->m_multiVideoUi->layoutMode() != 2) return;
    d->m_multiVideoUi->setLayoutMode(1);
    setTiledBtnStyle();
    d->m_multiVideoUi->relayout();
}

// The button is disabled at once, so a second click cannot start the flow again. Each early return
// must therefore call enable(), or the button would stay dead.
void MeetingUI::R7BtnClicked() {
    qCDebug(lcMeeting) << "MeetingUI::R7BtnClicked";
    MeetingToolbar* toolbar = d_ptr->m_meetingToolbar;
    VLPushButton* button = toolbar ? toolbar->getR7Btn() : nullptr;
    if (button) {
        button->setEnabled(false);
        button->setQssState(1, true);
    }
    auto enable = [button] {
        if (!button) return;
        button->setEnabled(true);
        button->setQssState(0, true);
    };
    R7::R7BizService* service = R7::R7BizService::getInstance();
    if (!service->isConnected()) {
        VLToast::getInstance()->showToastOnWidget(this, text("VL10469", "连接Bramble服务器异常"), kToastMs);
        enable();
        return;
    }
    // Null when there is no manager or its window is of another type; both cases are handled
    // below.
    auto* chooser = qobject_cast<R7StartMeetingUI*>(
        MeetingSide::meetingManager() ? MeetingSide::meetingManager()->getR7StartMeetingUi() : nullptr);
    if (!service->getLocalFreeR7Device(false)) {
        // With no free device, the chooser is still useful to someone who already controls one: it
        // then offers only the PC, to bring the meeting back.
        if (MeetingStator::getInstance()->hasR7Control() && chooser) {
            chooser->showPcOnly();
        } else {
            VLToast::getInstance()->showToastOnWidget(this, text("VL10325", "没有可用的Bramble设备"), kToastMs);
            enable();
            return;
        }
    }
    if (!chooser) {
        enable();
        return;
    }
    // Not a nested loop: the meeting may end while the chooser is open. The
    // chooser's close notification (slot_r7StartMeetingUIClosed) enables
    // the button again.
    chooser->setWindowModality(Qt::ApplicationModal);
    // Qt applies a changed modality only when the window is next shown, so it has to be set before
    // this call.
    chooser->show();
    chooser->raise();
    chooser->activateWindow();
}

void MeetingUI::onR7CameraOpen(uint64_t, bool success) {
    if (!success) VLToast::getInstance()->showToastOnWidget(this, text("VL10472", "连接异常，请稍后重试"), kToastMs);
}

void MeetingUI::onR7MicrophoneOpen(bool success) {
    if (!success) VLToast::getInstance()->showToastOnWidget(this, text("VL10472", "连接异常，请稍后重试"), kToastMs);
}

// Sends the tiled button's state to the controlled device and matches the page's indicator: state
// 0 gives the normal layout and indicator 1, state 1 the tiled layout and indicator 2.
void MeetingUI::setR7VideoLayout() {
    MeetingStator* stator = MeetingStator::getInstance();
    if (!stator->hasR7Control()) return;
    R7::R7BizService* service = R7::R7BizService::getInstance();
    // A missing tiled button gives -1, which sends the device no command and just sets indicator
    // 1.
    const int state = d_ptr->m_tiledBtn ? d_ptr->m_tiledBtn->qssState() : -1;
    if (state == 0) {
        service->r7SwitchVideoNormalLayout(stator->currentR7Id64());
        d_ptr->m_r7MeetingUi->setLayoutIndicator(1);
    } else if (state == 1) {
        service->r7SwitchVideoTileLayout(stator->currentR7Id64());
        d_ptr->m_r7MeetingUi->setLayoutIndicator(2);
    } else {
        d_ptr->m_r7MeetingUi->setLayoutIndicator(1);
    }
}

void MeetingUI::slot_getR7ControlBack() { enableR7Btn(); }
void MeetingUI::slot_r7joinMeeting(bool, uint64_t) { enableR7Btn(); }
void MeetingUI::slot_server_lostR7Control(uint64_t) { enableR7Btn(); }

// Ends the wait that slot_r7StartMeetingUIClosed leaves after a confirmed device choice. The join
// slot comes here on success and failure alike, so a failed join does not leave the button
// disabled.
void MeetingUI::enableR7Btn() {
    if (d_ptr->m_meetingToolbar) d_ptr->m_meetingToolbar->getR7Btn()->setEnabled(true);
}

void MeetingUI::slot_r7StartMeetingUIClosed() {
    qCDebug(lcMeeting) << "MeetingUI::slot_r7StartMeetingUIClosed";
    MeetingToolbar* toolbar = d_ptr->m_meetingToolbar;
    if (!toolbar) return;
    toolbar->getR7Btn()->setQssState(0, true);
    auto* chooser = qobject_cast<R7StartMeetingUI*>(
        MeetingSide::meetingManager() ? MeetingSide::meetingManager()->getR7StartMeetingUi() : nullptr);
    // After a confirmed device choice the button stays disabled until the join result, control
    // coming back or control lost enables it. Cancelling, choosing the PC or having no chooser
    // enables it right away.
    if (chooser && chooser->isConfirmed() && !chooser->isPcChosen()) return;
    toolbar->getR7Btn()->setEnabled(true);
}

void MeetingUI::slot_flushR7DeviceInfo() {
    qCDebug(lcMeeting) << "MeetingUI::slot_flushR7DeviceInfo";
    if (!MeetingStator::getInstance()->isR7Meeting()) return;
    const R7::R7DeviceInfoList list = MeetingStator::getInstance()->r7DeviceInfoList();
    // One microphone and one speaker leave nothing to choose, so the arrow needs a second of
    // either: 1 microphone and 2 speakers show it.
    if (list.mics.size() > 1 || list.speakers.size() > 1) {
        RoomUserInfo local;
        // An unknown local user counts as unbound, so the arrow is shown.
        ui->audioArrowBtn->setVisible(!localUser(local) || local.BindTerminal == 0);
    } else {
        ui->audioArrowBtn->hide();
        // An open chooser is closed along with its arrow, as the user could no longer click the
        // arrow to close it.
        if (d_ptr->m_microphoneChooseUi) d_ptr->m_microphoneChooseUi->hidePopup();
    }
}
