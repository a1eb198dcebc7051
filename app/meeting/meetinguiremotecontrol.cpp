// The meeting window's screen viewing and remote control: the viewer of another
// participant's screen, this client's own share, and control granted or
// withdrawn.

#include <QDebug>
#include <QPointer>

#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "medley/mediainterfaces.h"
#include "medley/remoteinput.h"
#include "meeting/meetingui.h"
#include "meeting/meetinguiform.h"
#include "meeting/meetinguiprivate.h"
#include "meeting/meetinguishared.h"
#include "meeting/sharecanvas.h"
#include "shell/logcategories.h"
#include "shell/vlsignaler.h"
#include "tools/sharecontroltoolui.h"
#include "video/cmultivideoui.h"

using namespace MeetingUiShared;

// IShareUI
bool MeetingUI::isControlling() { return d_ptr->m_controlling; }
int MeetingUI::vncState() { return d_ptr->m_vncState; }
DWORD MeetingUI::vncUserId() { return d_ptr->m_vncUserId; }

// Hands control of this client's screen to one viewer, or to nobody with 0. The old holder is told
// first, then the new one: from 7 to 9 the room gets a 0 for 7 and then a 2 for 9. Setting the
// same id again writes nothing.
void MeetingUI::SetCurrentControler(DWORD userId) {
    qCDebug(lcMeeting) << "MeetingUI::SetCurrentControler";
    MeetingUIPrivate* d = d_ptr.get();
    if (userId == d->m_controllerUserId) return;
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
    const DWORD local = users ? users->GetLocalUserID() : 0;
    if (writer && d->m_controllerUserId != 0) writer->WriteVNCControlState(local, d->m_controllerUserId, 0);
    if (writer && userId != 0) writer->WriteVNCControlState(local, userId, 2);
    // Stored before tellHostController, which reads the field.
    d->m_controllerUserId = userId;
    tellHostController();
    if (IVncHostMP* host = c ? c->GetVncHost() : nullptr) host->EnableControl(userId != 0 ? TRUE : FALSE);
}

// Must be called after each change of m_controllerUserId, or the host goes on obeying the previous
// viewer.
void MeetingUI::tellHostController() {
    // The host replays the input of this one viewer only; 0 shuts it out.
    IConfDataContainer* c = container();
    IVncHostMP* host = c ? c->GetVncHost() : nullptr;
    medley::IMedleyRemoteControl* control = nullptr;
    // Control by a single viewer is a separate interface that a host need not offer. If it
    // doesn't, nothing is sent.
    if (!host || FAILED(host->QueryInterface(medley::IID_IMedleyRemoteControl, reinterpret_cast<void**>(&control))) ||
        !control)
        return;
    control->SetController(d_ptr->m_controllerUserId);
    // QueryInterface handed over a reference, which is given back here; the host itself stays
    // alive.
    control->Release();
}

// Passes a key or pointer event from the canvas to the viewed screen. False means the event was
// not passed on: this client has no control, or the view takes no input.
bool MeetingUI::sendRemoteInput(const ShareCanvas::Input& in) {
    MeetingUIPrivate* d = d_ptr.get();
    if (!d->m_controlling || d->m_vncState != 2) return false;
    IConfDataContainer* c = container();
    IVncViewMP* view = c ? c->GetVncView() : nullptr;
    medley::IMedleyRemoteInput* input = nullptr;
    if (!view || FAILED(view->QueryInterface(medley::IID_IMedleyRemoteInput, reinterpret_cast<void**>(&input))) ||
        !input)
        return false;
    if (medley::IsPointerInput(in.type))
        input->SendPointer(in.type, in.button, in.x, in.y, in.w, in.h);
    else
        input->SendKey(in.type == medley::InputType::KeyDown, in.keysym);
    input->Release();
    return true;  // the screen is the viewer's to work while it controls
}

// Follows the start (2) and end (0) of screen shares in the room. A 2 for this client itself does
// nothing here, since startVncHost has already set the state.
void MeetingUI::OnUserVNCState(DWORD dwStateUserID, BYTE bVNCState) {
    qCDebug(lcMeeting) << "MeetingUI::OnUserVNCState" << dwStateUserID << bVNCState;
    MeetingUIPrivate* d = d_ptr.get();
    RoomUserInfo local;
    if (!localUser(local)) return;
    if (bVNCState == 2 && dwStateUserID != local.UserID) {
        // startVncView reads the user to connect to from this field, so it is set first.
        d->m_vncUserId = dwStateUserID;
        startVncView();
        d->m_shareControlBar->setShareTitle(text("VL10322", "正在查看%1的桌面").arg(elidedUserName(dwStateUserID)));
        return;
    }
    if (bVNCState != 0) return;
    // Only the end of this client's own share or of the viewed screen ends
    // viewing here; another participant's 0 concerns nobody else.
    if (dwStateUserID == local.UserID) {
        stopVncHost();
    } else if (dwStateUserID == d->m_vncUserId && d->m_vncUserId != 0) {
        stopVncView();
    } else {
        return;
    }
    // A whiteboard page that was moved to a separate screen goes back into the window and fills
    // it.
    if (d->m_shareScreenId != kNoScreen && d->m_whiteboardPage) {
        d->m_whiteboardPage->setParent(ui->stackedWidget);
        d->m_whiteboardPage->setGeometry(0, 0, ui->stackedWidget->width(), ui->stackedWidget->height());
    }
    // Has to be tested before forgetScreenShare clears the flag, or the user would never hear that
    // control was lost.
    if (d->m_controlling) {
        tellRemoteControl(5, text("VL10112", "你的远程控制权已被取消!"));
    }
    // Also covers the case where stopVncView found no view and so left the fields as they were.
    forgetScreenShare();
}

// Opens the view of m_vncUserId inside the share canvas, which must already exist.
void MeetingUI::startVncView() {
    qCDebug(lcMeeting) << "MeetingUI::startVncView";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    VNCViewConfig& p = d->m_vncViewParam;
    // Fields 5 and 6 stay 0 until startControl sets them to 1, so a view begins without control.
    p.Field[5] = p.Field[6] = p.Field[7] = p.Field[9] = 0;
    // The X11 window id fits the 32-bit field.
    p.Field[0] = static_cast<int32_t>(static_cast<uint32_t>(d->m_shareCanvas->winId()));
    p.Field[10] = 1;
    const std::array<int, 4> rect = d->shareCanvasRect();
    // Fields 1 to 4 take the canvas rectangle: a canvas of 1280 x 720 gives 0, 0, 1280, 720.
    for (int i = 0; i < 4; ++i) p.Field[1 + i] = rect[static_cast<size_t>(i)];
    IVncViewMP* view = c ? c->StartVncView(d->m_vncUserId, p) : nullptr;
    if (view) {
        d->m_vncState = 2;
    } else {
        // After a failed start the user is forgotten too, so that participant's later 0 is ignored
        // by OnUserVNCState.
        d->m_vncState = 0;
        d->m_vncUserId = 0;
    }
}

// Resets the viewing fields only if a view exists. m_controlling is left for the caller to handle.
void MeetingUI::stopVncView() {
    qCDebug(lcMeeting) << "MeetingUI::stopVncView begin";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    if (c && c->GetVncView()) {
        c->StopVncView();
        d->m_vncUserId = 0;
        d->m_vncState = 0;
        d->m_vncViewParam.Field[9] = 0;
    }
    qCDebug(lcMeeting) << "MeetingUI::stopVncView end";
}

// Announces this client's share but does not start the host: GetVncHost must already return one,
// otherwise the state falls back to 0.
void MeetingUI::startVncHost() {
    qCDebug(lcMeeting) << "MeetingUI::startVncHost";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    RoomUserInfo local;
    if (c && c->GetVncHost() && localUser(local)) {
        // State 1 is what later lets OnVNCControlState accept requests and stopVncHost do its
        // work.
        d->m_vncState = 1;
        if (IConfMsgWriter* writer = c->GetMsgWriter()) writer->WriteUserVNCState(local.UserID, 2);
    } else {
        d->m_vncState = 0;
    }
}

void MeetingUI::stopVncHost() {
    qCDebug(lcMeeting) << "MeetingUI::stopVncHost";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    // Only a share in progress is ended, so a second call, or the room reporting the same end
    // back, does nothing.
    if (!c || !c->GetVncHost() || d->m_vncState != 1) return;
    // Nobody's input reaches the screen once its share ends.
    d->m_controllerUserId = 0;
    // Done while the host still exists, because tellHostController reaches it through GetVncHost.
    tellHostController();
    c->StopVncHost();
    d->m_vncState = 0;
    IUserManager* users = c->GetUserManager();
    IConfMsgWriter* writer = c->GetMsgWriter();
    RoomUserInfo local;
    if (!users || !users->GetLocalUser(local)) return;
    if (writer) writer->WriteUserVNCState(local.UserID, 0);
    // The stored user record is corrected as well, so later readers don't find this client still
    // sharing.
    local.VNCState = 0;
    users->ModifyUser(local.UserID, local);
    if (writer) writer->WriteUserVNCState(local.UserID, 0);
}

// Runs on the viewer's side when the sharer grants control. Without a live view of a known user
// the grant is ignored.
void MeetingUI::startControl() {
    qCDebug(lcMeeting) << "MeetingUI::startControl";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    IVncViewMP* view = c ? c->GetVncView() : nullptr;
    if (!view || d->m_vncUserId == 0 || d->m_vncState != 2) return;
    // Fetches the current configuration first, so that sending it back changes only fields 5 to 7.
    view->GetViewConfig(&d->m_vncViewParam);
    d->m_vncViewParam.Field[7] = 0;
    d->m_vncViewParam.Field[5] = d->m_vncViewParam.Field[6] = 1;
    view->SetViewConfig(&d->m_vncViewParam);
    d->m_controlling = true;
    d->m_shareControlBar->clearControlRequest();
    d->m_shareControlBar->updateControlBtn(2);
    tellRemoteControl(4, text("VL10106", "你已获得远程控制权!"));
}

// Serves both a withdrawal and a refusal, as the sharer sends 0 for each.
void MeetingUI::releaseControl() {
    qCDebug(lcMeeting) << "MeetingUI::releaseControl";
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    IVncViewMP* view = c ? c->GetVncView() : nullptr;
    if (!view || d->m_vncUserId == 0 || d->m_vncState != 2) return;
    d->m_vncViewParam.Field[5] = d->m_vncViewParam.Field[6] = d->m_vncViewParam.Field[7] = 0;
    view->SetViewConfig(&d->m_vncViewParam);
    d->m_shareControlBar->clearControlRequest();
    d->m_shareControlBar->updateControlBtn(0);
    // m_controlling picks the text: true means control was held and is now withdrawn, false means
    // the request was turned down. That is why the flag is cleared only afterwards.
    tellRemoteControl(4, d->m_controlling ? text("VL10112", "你的远程控制权已被取消!")
                                          : text("VL10067", "主讲拒绝了你的远程控制请求!"));
    d->m_controlling = false;
    // Does nothing further when no controller is recorded, which is the usual case for a viewer.
    SetCurrentControler(0);
}

void MeetingUI::tellRemoteControl(int id, const QString& notice) {
    MessageBoxInfo info;
    info.id = id;
    info.title = text("VL10522", "Velmora");
    info.text = notice;
    info.focusButton = 0;
    tellInformation(std::move(info));
}

// Clears the record of a share and resets the control button. It stops neither the view nor the
// host, so OnUserVNCState does that before calling it.
void MeetingUI::forgetScreenShare() {
    MeetingUIPrivate* d = d_ptr.get();
    d->m_vncState = 0;
    d->m_dataShared = false;
    d->m_controlling = false;
    d->m_vncUserId = 0;
    d->m_controllerUserId = 0;
    // Follows the zeroing above so that a host still present gets 0 and shuts the last viewer out.
    tellHostController();
    d->m_shareControlBar->clearControlRequest();
    d->m_shareControlBar->updateControlBtn(0);
}

// Unlike SetCurrentControler(0), this writes nothing to the room and leaves the host's
// EnableControl setting alone.
void MeetingUI::clearCurrentControler() {
    d_ptr->m_controllerUserId = 0;
    tellHostController();
}
DWORD MeetingUI::currentControler() const { return d_ptr->m_controllerUserId; }
VNCViewConfig MeetingUI::vncViewParam() const { return d_ptr->m_vncViewParam; }

// The meaning of a state depends on this client's role. A viewer takes 2 as a grant and 0 as a
// refusal or withdrawal; a sharer takes 1 as a request, 0 as a release and 2 as a grant made from
// its own list.
void MeetingUI::OnVNCControlState(DWORD dwSrcUserID, DWORD dwDstUserID, BYTE bState) {
    qCDebug(lcMeeting) << "MeetingUI::OnVNCControlState" << dwSrcUserID << dwDstUserID << bState;
    MeetingUIPrivate* d = d_ptr.get();
    RoomUserInfo local;
    if (!localUser(local)) return;
    if (d->m_vncState == 2) {
        // Only the viewed sharer's grants and withdrawals to this client.
        if (dwDstUserID != local.UserID || dwSrcUserID != d->m_vncUserId) return;
        if (bState == 0) {
            releaseControl();
        } else if (bState == 2) {
            startControl();
        }
        return;
    }
    if (d->m_vncState != 1) return;
    // The sharer hears requests and releases from the room, addressed to it,
    // and the remote-control list's own grants and releases, addressed to
    // nobody (0).
    if (dwDstUserID != local.UserID && dwDstUserID != 0) return;
    if (bState == 1) {
        // The viewer already in control may ask again without bringing up another question.
        if (dwSrcUserID == d->m_controllerUserId) return;
        MessageBoxInfo info;
        info.id = 4;
        info.title = text("VL10522", "Velmora");
        info.text = text("VL10347", "用户%1申请远程控制你的屏幕，是否同意？").arg(elidedUserName(dwSrcUserID));
        info.focusButton = 0;
        // The answer can come after the window is gone. The guarded pointer turns null then and
        // the callback does nothing.
        QPointer<MeetingUI> self(this);
        const DWORD requester = dwSrcUserID;
        info.callback = [self, requester](MessageBoxReply reply) {
            if (!self) return;
            IConfDataContainer* c = self->container();
            IUserManager* users = c ? c->GetUserManager() : nullptr;
            IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
            if (!users || !writer) return;
            RoomUserInfo requesterInfo;
            // A late answer: grant only while still sharing, to a requester
            // still in the room.
            const bool present = users->GetUser(requester, requesterInfo) != 0;
            // A refusal, an ended share and an absent requester all end the same way: the room
            // gets a 0 for the requester and the local signal resets its entry. Any reply other
            // than No counts as consent.
            if (reply == MessageBoxReplyNo || self->d_ptr->m_vncState != 1 || !present) {
                writer->WriteVNCControlState(users->GetLocalUserID(), requester, 0);
                emit VLSignaler::getInstance()->sig_shareContrl_state_change(requester, 0);
                return;
            }
            // Takes control from the present holder, if there is one, before granting it to the
            // requester.
            self->SetCurrentControler(requester);
            emit VLSignaler::getInstance()->sig_shareContrl_state_change(requester, 2);
        };
        askQuestion(std::move(info));
    } else if (bState == 0) {
        // Only the current controller can release. The test for 0 matters when nobody has control,
        // since both ids would then be 0 and match.
        if (dwSrcUserID != d->m_controllerUserId || dwSrcUserID == 0) return;
        tellRemoteControl(4, text("VL10346", "用户%1已释放远程控制权.").arg(elidedUserName(dwSrcUserID)));
        // Also writes a 0 back to the viewer who released and turns control off at the host.
        SetCurrentControler(0);
        d->m_controllerUserId = 0;
        tellHostController();
        emit VLSignaler::getInstance()->sig_shareContrl_state_change(dwSrcUserID, 0);
    } else if (bState == 2 && dwDstUserID == 0 && dwSrcUserID != local.UserID) {
        // The list has granted control itself: only recorded. A grant from
        // the room is never this client's, the sharer being the one who
        // grants.
        d->m_controllerUserId = dwSrcUserID;
        tellHostController();
    }
}
