#include "im/meetingcall.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "config/iconfconfig.h"
#include "im/imbizservice.h"
#include "im/imsenddata.h"
#include "im/imshellhooks.h"
#include "im/imtbldevice.h"
#include "im/meetingcalldialog.h"
#include "im/vlmeetingstatus.h"
#include "shell/configmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/meetingrecords.h"
#include "shell/shellservices.h"
#include "shell/vlsignaler.h"

namespace {

constexpr int kInvite = 256;
constexpr int kInviteAnswer = 257;
constexpr quint16 kChatPush = 0x402;

QString tr2(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

quint64 localUser() {
    const ImShellHooks& h = ImShellHooks::instance();
    return h.userId ? h.userId() : 0;
}

// How the inviter names the answering user.
QString nameOf(quint64 userId) {
    ContactInfo c;
    if (!ImTblDevice::getInstance()->getContactDetailByUserID(userId, c)) return QString();
    if (!c.remarkName.isEmpty()) return c.remarkName;
    QString name = c.firstName;
    if (!name.isEmpty()) name += QLatin1Char(' ');
    name += c.lastName;
    if (name.isEmpty() && !c.email.isEmpty()) {
        const int at = c.email.indexOf(QLatin1Char('@'));
        name = at > 0 ? c.email.left(at) : c.email;
    }
    return name;
}

}  // namespace

struct meetingCall::Private {
    MeetingCallDialog dialog;
    QTimer timer;
    quint64 meetingId = 0;
    quint64 ownId = 0;
    quint64 inviterId = 0;
    int msgSource = 2;
    int inviterDeviceType = 0;
    QString inviterName;
};

meetingCall::meetingCall(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {
    d->timer.setSingleShot(true);
    d->timer.setInterval(kAnswerTimeoutMs);
    connect(ImBizService::getInstance(), &ImBizService::sgl_reciveChatMsg, this, &meetingCall::onMessage);
    connect(d->dialog.acceptButton(), &QPushButton::clicked, this, &meetingCall::accept);
    connect(d->dialog.refuseButton(), &QPushButton::clicked, this, &meetingCall::refuse);
    connect(&d->timer, &QTimer::timeout, this, &meetingCall::timedOut);
    connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinResponse, this, &meetingCall::joinResult);
    CVLLanguageManager::getInstance()->addListener(this);
}

meetingCall::~meetingCall() { CVLLanguageManager::getInstance()->removeListener(this); }

MeetingCallDialog* meetingCall::dialog() const { return &d->dialog; }

QTimer* meetingCall::answerTimer() { return &d->timer; }

void meetingCall::onMessage(bool sucess, Im::User::IMMsgData& msg, uint16_t commandId) {
    const ImShellHooks& h = ImShellHooks::instance();
    if (!h.isLogin || !h.isLogin() || commandId != kChatPush || !sucess) return;
    switch (msg.msg_type()) {
        case 259:
        case 264:
            if (d->dialog.isVisible() && msg.src_user_id() == d->inviterId) closeDialog();
            return;
        case kInvite:
            if (d->dialog.isVisible()) {
                sendBusy(msg);
            } else {
                onInvitation(msg);
            }
            return;
        case kInviteAnswer:
            onAnswer(msg);
            return;
        default:
            return;
    }
}

void meetingCall::onInvitation(const Im::User::IMMsgData& msg) {
    if (msg.src_user_id() == localUser()) return;
    if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) {
        if (!status->meetingUIStatus() && status->curRoomNo() == QString::number(msg.meeting_id())) return;
    }
    d->meetingId = msg.meeting_id();
    d->ownId = msg.dest_user_id();
    d->inviterId = msg.src_user_id();
    d->inviterDeviceType = msg.src_user_device_type();
    d->msgSource = msg.msg_source();
    Im::User::MeetingInviteReq invite;
    if (!invite.ParseFromString(msg.msg_content())) {
        ShellServices::trace("%s parse Im::User::MeetingInviteReq failed.\r\n", Q_FUNC_INFO);
        return;
    }
    d->inviterName = QString::fromStdString(invite.inviter_name());
    d->dialog.setInviter(d->inviterName);
    d->dialog.show();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int y = ConfigMgr::isWindows() ? area.bottom() - d->dialog.height() : 0;
        d->dialog.move(area.right() - d->dialog.width(), y);
    }
    d->timer.start();
}

void meetingCall::sendBusy(const Im::User::IMMsgData& msg) {
    Im::User::MeetingInviteRsp rsp;
    rsp.set_device_type(Im::kImDeviceType);
    rsp.set_answer(2);
    ImSendMsgData out;
    out.msgType = kInviteAnswer;
    out.srcUserId = msg.dest_user_id();
    out.destUserId = msg.src_user_id();
    out.msgSource = msg.msg_source();
    std::string bytes;
    if (!rsp.SerializeToString(&bytes)) {
        ShellServices::trace("%s serialize Im::User::MeetingInviteRsp failed.\r\n", Q_FUNC_INFO);
        return;
    }
    out.msgContent = QByteArray::fromStdString(bytes);
    ImBizService::getInstance()->sendChatMsg(&out);
}

void meetingCall::onAnswer(const Im::User::IMMsgData& msg) {
    if (msg.dest_user_id() != localUser()) return;
    Im::User::MeetingInviteRsp rsp;
    if (!rsp.ParseFromString(msg.msg_content())) {
        ShellServices::trace("%s parse Im::User::MeetingInviteRsp failed.\r\n", Q_FUNC_INFO);
        return;
    }
    const char* key = nullptr;
    const char* fallback = nullptr;
    switch (rsp.answer()) {
        case 0:
            emit sgl_inviteerRspMeetingReq();
            key = "VL10004";
            fallback = "%1已拒绝了你的会议邀请。";
            break;
        case 1:
            emit sgl_inviteerRspMeetingReq();
            return;
        case 2:
            emit sgl_inviteerRspMeetingReq();
            key = "VL10005";
            fallback = "%1忙碌中，请稍后重试。";
            break;
        case 3:
            key = "VL10006";
            fallback = "%1未响应你的会议邀请，请重试。";
            break;
        default:
            return;
    }
    QString name = nameOf(msg.src_user_id());
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    name = GuiCommon::elideTextByBytes(name, 20);
    // Modal: further messages are handled meanwhile by the box's own loop.
    const ImShellHooks& h = ImShellHooks::instance();
    if (h.execNotice) h.execNotice(tr2("VL10522", "Velmora"), tr2(key, fallback).arg(name), tr2("VL10193", "好的"));
}

void meetingCall::closeDialog() {
    // A closed invitation is answered no more: its timer goes with it.
    d->timer.stop();
    if (d->dialog.isVisible()) d->dialog.close();
}

void meetingCall::accept() {
    closeDialog();
    const ImShellHooks& h = ImShellHooks::instance();
    if (h.inMeeting && h.inMeeting()) {
        if (h.creatingMeetingUi && h.creatingMeetingUi()) {
            qCDebug(lcHome, "creating meeting, cancel close");
            return;
        }
        emit VLSignaler::getInstance()->sig_meeting_closeRequest();
    }
    sendResponseMsg2Inviter(1, d->meetingId, d->inviterDeviceType);
    QString name;
    if (IConfConfig* config = ShellServices::coreConfig()) {
        LoginParam login;
        config->ReadLoginParam(login);
        name = QString::fromStdU16String(login.AccountDisplayName);
    }
    MeetingRequest request(static_cast<int>(static_cast<quint32>(d->meetingId & 0xFFFFFFFFu)), name, QString());
    emit VLSignaler::getInstance()->sig_meeting_joinRequest(request);
}

void meetingCall::refuse() {
    closeDialog();
    sendResponseMsg2Inviter(0, d->meetingId, d->inviterDeviceType);
}

void meetingCall::timedOut() {
    closeDialog();
    sendResponseMsg2Inviter(3, d->meetingId, d->inviterDeviceType);
}

void meetingCall::joinResult(const MeetingResponse& response) {
    if (response.success) return;
    closeDialog();
    ShellServices::trace("%s Join meeting error = %d.\r\n", Q_FUNC_INFO, response.result);
}

bool meetingCall::sendResponseMsg2Inviter(int answer, quint64 meetingId, int deviceType) {
    ImSendMsgData out;
    out.msgType = kInviteAnswer;
    out.srcUserId = d->ownId;
    out.destUserId = d->inviterId;
    out.msgSource = d->msgSource;
    out.meetingId = meetingId;
    Im::User::MeetingInviteRsp rsp;
    rsp.set_device_type(deviceType);
    rsp.set_answer(answer);
    std::string bytes;
    if (!rsp.SerializeToString(&bytes)) {
        // Half-made bytes would tell the inviter something nobody answered.
        ShellServices::trace("%s serialize Im::User::MeetingInviteRsp failed.", "meetingCall::sendResponseMsg2Inviter");
        return false;
    }
    out.msgContent = QByteArray::fromStdString(bytes);
    return ImBizService::getInstance()->sendChatMsg(&out) != 0;
}
