/*
 * Stateless steps between the meeting lists and the application's singletons. Texts are looked up
 * by key with a default at hand, and the message boxes share one title. Only confirm() carries a
 * caller's work further, as a callback run from the reply.
 */
#include "home/meetinglistactions.h"

#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistsearchimpl.h"
#include "im/vlmeetingstatus.h"
#include "shell/cvllanguagemanager.h"
#include "shell/meetingside.h"
#include "shell/vlerrormessage.h"
#include "widgets/messageboxmanage.h"

namespace {
QString text(const char* key, const QString& defaultText) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), defaultText);
}
}  // namespace

bool MeetingListActions::refuseWhileInMeeting() {
    const VlMeetingStatus* status = VlMeetingStatus::getInstance();
    // A missing status object counts as not being in a meeting, so the caller may go on.
    if (status == nullptr || !status->isInMeeting()) return false;
    MessageBoxInfo info;
    info.title = text("VL10522", QStringLiteral("Velmora"));
    info.text = text("VL10099", QString::fromUtf8("会议进行中，暂不能进行此操作。"));
    MessageboxManage::getInstance()->showInformation(info);
    return true;
}

void MeetingListActions::startByNumber(const QString& loginRoomNo) { MeetingSide::startMeetingByNumber(loginRoomNo); }

void MeetingListActions::confirm(const char* key, const QString& defaultText, std::function<void()> onOk) {
    MessageBoxInfo info;
    info.title = text("VL10522", QStringLiteral("Velmora"));
    info.text = text(key, defaultText);
    // onOk moves into the callback so that it outlives this call. Every reply but
    // MessageBoxReplyNo runs it, so it must not be an empty function.
    info.callback = [onOk = std::move(onOk)](MessageBoxReply reply) {
        if (reply != MessageBoxReplyNo) onOk();
    };
    MessageboxManage::getInstance()->showQuestion(info);
}

void MeetingListActions::showFailure(int result) {
    MessageBoxInfo info;
    info.title = text("VL10522", QStringLiteral("Velmora"));
    info.text = VLErrorMessage::WebServiceResultToMsg(result);
    MessageboxManage::getInstance()->showInformation(info);
}

void MeetingListActions::researchAll() {
    if (VlMeetingListMgr* lists = VlMeetingListMgr::getInstance()) lists->getSearchImpl()->research(0);
}
