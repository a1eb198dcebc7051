/*
 * Binds one process-wide table of callbacks to the program's login, meeting and message box
 * services. The lambdas capture nothing and look their service up at each call, so the table can
 * be built before a user signs in.
 */
#include "im/imshellhooks.h"

#include "conference/iconfdatacontainer.h"
#include "shell/appservices.h"
#include "shell/coreservices.h"
#include "shell/loginusermgr.h"
#include "shell/meetingside.h"
#include "shell/signinside.h"
#include "shell/topside.h"
#include "shell/vlpublicfunc.h"
#include "shell/vlsignaler.h"
#include "widgets/messageboxmanage.h"

namespace {

ImShellHooks programHooks() {
    ImShellHooks h;
    h.isLogin = [] { return AppServices::isLogin(); };
    h.userId = []() -> quint64 {
        LoginUserMgr* mgr = LoginUserMgr::getInstance();
        // Without a manager or a signed-in user the id is 0.
        if (!mgr || !mgr->loginUser()) return 0;
        return mgr->loginUser()->userId();
    };
    h.macAddress = [] { return VLPublicFunc::getInstance()->localMacAddress(); };
    h.inMeeting = [] {
        IConfDataContainer* c = CoreServices::dataContainer();
        return c != nullptr && c->IsInMeeting();
    };
    h.creatingMeetingUi = [] { return MeetingSide::creatingMeetingWindow(); };
    h.requestMeetingClose = [] {
        // Marked before the emit, so a directly connected slot already finds the mark set.
        MeetingSide::markMeetingCloseRequested();
        emit VLSignaler::getInstance()->sig_meeting_closeRequest();
    };
    h.logout = [](bool keep) { SignInSide::signOut(keep); };
    h.showBox = [](const MessageBoxCustomInfo& info, bool question) {
        if (question) {
            MessageboxManage::getInstance()->showCustomQuestion(info);
            return;
        }
        // showInformation takes a different record, so the fields are copied one by one; a field
        // added to both types must be copied here too.
        MessageBoxInfo one;
        one.id = info.id;
        one.callback = info.callback;
        one.title = info.title;
        one.text = info.text;
        one.focusButton = info.focusButton;
        one.parent = info.parent;
        one.position = info.position;
        MessageboxManage::getInstance()->showInformation(one);
    };
    h.execNotice = [](const QString& title, const QString& text, const QString& buttonText) {
        TopSide::execMessageBox(title, text, buttonText);
    };
    h.closeAllBoxes = [] { MessageboxManage::getInstance()->closeAll(); };
    h.now = [] { return QDateTime::currentDateTime(); };
    return h;
}

}  // namespace

// Built on the first call; the reference is mutable, so a caller can replace single hooks.
ImShellHooks& ImShellHooks::instance() {
    static ImShellHooks hooks = programHooks();
    return hooks;
}

// Assigns into the same object: references from instance() stay valid, while every replaced hook
// is lost.
void ImShellHooks::reset() { instance() = programHooks(); }
