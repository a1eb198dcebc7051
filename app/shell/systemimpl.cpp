/*
 * Turns user commands into signals on VLSignaler or direct calls to the conversation page and the
 * login object. It holds no state of its own, so separate instances behave alike.
 */
#include "shell/systemimpl.h"

#include "entry/meetingrecords.h"
#include "login/loginimpl.h"
#include "shell/statuschange.h"
#include "shell/velmoraapp.h"
#include "shell/vlsignaler.h"
#include "upgrade/conversationspage.h"

SystemImpl::SystemImpl(QObject* parent) : QObject(parent) {}

SystemImpl::~SystemImpl() = default;

void SystemImpl::startMeeting() { emit VLSignaler::getInstance()->sig_meeting_startRequest(MeetingRequest()); }

// The windows of these commands come with the QML window managers.
void SystemImpl::scheduleMeeting() {}

// Only the target window is set; the automatic sign-in and keep-open flags keep their false
// defaults.
void SystemImpl::joinMeeting() { emit VLSignaler::getInstance()->sig_ui_statusChange(StatusChange(UiJoinMeeting)); }

void SystemImpl::showBrambleDevices() {}

void SystemImpl::showSystemSetting() {}

void SystemImpl::showOnlineSupport() { ConversationsPage::getInstance()->showConversation(); }

void SystemImpl::showAbout() {}

void SystemImpl::logout() {
    // The login object can be null, and then the command does nothing.
    if (LoginImpl* login = VelmoraApp::loginImpl()) login->logout(false);
}
