// The meeting window's answers to participants' state changes: data, audio,
// video, marking rights and removal.

#include <QDebug>
#include <QFontMetrics>
#include <algorithm>

#include "attendees/presentrequestui.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "devices/meetingstator.h"
#include "meeting/meetingui.h"
#include "meeting/meetinguiform.h"
#include "meeting/meetinguiprivate.h"
#include "meeting/meetinguishared.h"
#include "shell/guicommon.h"
#include "shell/imeetinguihost.h"
#include "shell/logcategories.h"
#include "shell/meetingscreens.h"
#include "tools/marktoolbar.h"
#include "tools/meetingtoolbar.h"
#include "tools/sharecontroltoolui.h"
#include "video/cmultivideoui.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltoast.h"

using namespace MeetingUiShared;

// State 2 means the user has begun presenting. When that user is this client, the window first
// closes what it was showing, then writes a blank window state to the room, and only then clears
// the share fields. Other users' changes reach just the request list and, for state 2, the
// clearing step.
void MeetingUI::OnUserDataState(DWORD dwStateUserID, BYTE bDataState) {
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    if (!users) return;
    const DWORD local = users->GetLocalUserID();
    // The list of requests to present is kept up to date only while this client is the host.
    if (local == users->GetHostUserID() && d->m_presentRequestUi)
        d->m_presentRequestUi->setUserDataState(dwStateUserID, bDataState);
    const bool localPresents = dwStateUserID == local && bDataState == 2;
    if (localPresents) {
        RoomWndState closed;
        closed.DataActive = 0;
        if (d->m_dataShared || d->m_vncState == 2) OnWndState(closed, VideoItemPosList(), 1);
        // Passing the viewed user's id with 0 takes the same path as that user ending the share:
        // the view stops and any control held is reported as lost. It must run before
        // forgetScreenShare, which zeroes both m_vncState and m_vncUserId and would leave nothing
        // here to act on.
        if (d->m_vncState == 2) OnUserVNCState(d->m_vncUserId, 0);
        if (IConfMsgWriter* writer = c->GetMsgWriter()) writer->WriteWndState(RoomWndState(), VideoItemPosList(), 1);
        if (m_host) m_host->showVideoInFloatingWindow(false, false);
    }
    if (bDataState == 2) {
        forgetScreenShare();
    }
    if (localPresents && MeetingStator::getInstance()->hasR7Control()) {
        fitR7Page();
        d->m_r7Page->show();
        d->m_r7Page->raise();
    }
}

// Only the local user's changes matter here. The new state is compared with what the button still
// shows, so a repeated state brings no second toast.
void MeetingUI::OnUserAudioState(DWORD dwStateUserID, BYTE bAudioState) {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    if (!users || dwStateUserID != users->GetLocalUserID()) return;
    // A negative button state counts as 0 and higher ones fold back into 0 to 2: -1 gives 0, 4
    // gives 1 and 5 gives 2.
    const int shown = std::max(0, ui->audioBtn->qssState()) % 3;
    if (bAudioState == 2 && shown != 2)
        VLToast::getInstance()->showToastOnWidget(this, text("VL10172", "取消静音"), kToastMs);
    else if (bAudioState == 0 && shown == 2)
        VLToast::getInstance()->showToastOnWidget(this, text("VL10506", "静音"), kToastMs);
    else if (bAudioState == 1 && shown != 1)
        // The room holds the request until the host answers: say so, or the
        // orange button is all the guest sees.
        VLToast::getInstance()->showToastOnWidget(this, text("VL90861", "已请求发言，主持人允许后麦克风将打开"),
                                                  kToastMs);
    // The button changes last, because the comparisons above need its old look.
    setAudioBtnState(localAudioBtnState());
}

// The camera button follows the local user alone, and only if that user has a video channel. The
// layout is redone whoever changed.
void MeetingUI::OnUserVideoState(DWORD dwStateUserID, BYTE bState, BYTE) {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    RoomUserInfo local;
    // localUser fills the record that the channel count is read from, so it has to stay ahead of
    // that test.
    if (users && dwStateUserID == users->GetLocalUserID() && localUser(local) &&
        local.VideoChannels.GetChannelCount() != 0) {
        ui->cameraBtn->setQssState(bState, true);
    }
    setMeetingLayout();
}

// The id is that of the person who did the removing. If that user can't be found the name stays
// empty and the message is shown without it.
void MeetingUI::OnUserKicked(DWORD dwKickUserID) {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    RoomUserInfo kicker;
    QString name;
    // Cut to 100 px like every other participant's name in the window's texts.
    if (users && users->GetUser(dwKickUserID, kicker) == 1)
        name = QFontMetrics(font()).elidedText(GuiCommon::wstringToQString(kicker.DisplayName), Qt::ElideRight, 100);
    MessageBoxInfo info;
    info.id = 4;
    info.title = text("VL10522", "Velmora");
    info.text = text("VL10107", "你已被%1请出会议室").arg(name);
    info.focusButton = 0;
    tellInformation(std::move(info));
}

// Tells an ordinary participant that marking was granted (2) or withdrawn (0). Other values only
// redo the layout.
void MeetingUI::OnUserWBMarkState(DWORD dwStateUserID, BYTE bWBMarkState) {
    MeetingUIPrivate* d = d_ptr.get();
    RoomUserInfo local;
    if (!localUser(local) || dwStateUserID != local.UserID) return;
    IConfDataContainer* c = container();
    IUserManager* users = c->GetUserManager();
    const bool presenter = local.DataState == 2;
    const bool host = local.UserID == users->GetHostUserID() || local.Right == 3;
    // Presenters and hosts get no message and no change of tools here, whatever the room sends
    // about their marking state.
    if (presenter || host || d->m_wndState.DataActive < 10) return;
    if (bWBMarkState == 2) {
        VLToast::getInstance()->showToastOnWidget(this, text("VL10109", "你现在可以白板标注了"), kToastMs);
        if (d->m_markToolBar) {
            const QRect screen = MeetingScreens::primaryGeometry();
            // The bar's left edge goes to half the screen's width and its top to a fifth of the
            // height: on 1920 x 1080 that is (960, 216).
            d->m_markToolBar->move(static_cast<int>(screen.width() * 0.5), static_cast<int>(screen.height() * 0.2));
            d->m_markToolBar->setDragBtnEnabled(true);
        }
        showWhiteboardMarkTools(true);
        emit sgl_resetMarkTool2Pencil();
    } else if (bWBMarkState == 0) {
        VLToast::getInstance()->showToastOnWidget(this, text("VL10110", "你的标注权限已被取消!"), kToastMs);
        showWhiteboardMarkTools(false);
    }
    setMeetingLayout();
}

void MeetingUI::switchUserToolBar() {
    qCDebug(lcMeeting) << "MeetingUI::switchUserToolBar";
    MeetingToolbar* toolbar = d_ptr->m_meetingToolbar;
    RoomUserInfo local;
    if (!toolbar || !localUser(local)) return;
    // The order decides when several tests hold. Right 3 wins even while presenting, and a
    // presenter with Right 2 gets toolbar 1, not 2. If none holds, the toolbar stays as it was.
    if (local.Right == 3)
        toolbar->switchTo(0);
    else if (local.DataState == 2)
        toolbar->switchTo(1);
    else if (local.Right == 2)
        toolbar->switchTo(2);
}

// Gives an empty string for an unknown user, so callers' texts then simply lack the name.
QString MeetingUI::elidedUserName(DWORD userId) const {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    RoomUserInfo user;
    if (!users || !users->GetUser(userId, user)) return QString();
    const QByteArray utf8 = QString::fromStdU16String(user.DisplayName).toUtf8();
    // The limit counts UTF-8 bytes, not characters, and a longer name is dropped whole rather than
    // cut. At three bytes each, 341 Chinese characters (1023 bytes) pass and 342 do not.
    if (utf8.size() > 1023) return QString();
    return QFontMetrics(font()).elidedText(QString::fromUtf8(utf8), Qt::ElideRight, 100);
}
