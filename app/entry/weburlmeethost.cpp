/*
 * Default implementation of what the launch-link handler asks of the program, mostly forwarded to
 * shared services. Questions about the meeting and the account go through the data container,
 * which may be null; the answers then fall back to "not in a meeting" or an empty name. The only
 * state is the login pointer that setLoginImpl stores.
 */
#include "entry/weburlmeethost.h"

#include <QDebug>
#include <QUrl>
#include <QWidget>

#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "login/loginimpl.h"
#include "shell/appservices.h"
#include "shell/coreservices.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/meetingside.h"
#include "shell/topside.h"
#include "shell/vlsignaler.h"

bool WebUrlMeetHost::isLogin() { return AppServices::isLogin(); }

bool WebUrlMeetHost::isInMeeting() {
    IConfDataContainer* container = CoreServices::dataContainer();
    return container != nullptr && container->IsInMeeting();
}

QString WebUrlMeetHost::signedInAccount() {
    IConfDataContainer* container = CoreServices::dataContainer();
    IConfConfig* config = container ? container->GetConfig() : nullptr;
    // One check covers both cases, as config is also null when there is no container.
    if (config == nullptr) return QString();
    LoginParam login;
    config->ReadLoginParam(login);
    return login.UserName.empty() ? QString() : GuiCommon::wstringToQString(login.UserName.front());
}

void WebUrlMeetHost::cancelStartupShow() { TopSide::clearShowWelcomeAfterUpgrade(); }

void WebUrlMeetHost::signInOnce(const QString& account, const QString& /*password*/) {
    // The login flow's one-time sign-in takes the password; until it exists
    // the user signs in on the welcome window, nothing is stored.
    qCDebug(lcMeeting) << "WebUrlMeetHost::signInOnce" << account;
    emit VLSignaler::getInstance()->sig_ui_statusChange(StatusChange(UiWelcome, false, true));
}

void WebUrlMeetHost::logoutKeepAutoLogin() {
    // Does nothing until setLoginImpl has supplied an object.
    if (m_pLoginImpl) m_pLoginImpl->logout(true);
}

void WebUrlMeetHost::closeMeetingWindow() {
    // The mark comes first because close() delivers the close event before it returns. It is set
    // even when there is no window to close.
    MeetingSide::markMeetingCloseRequested();
    if (QWidget* window = MeetingSide::meetingWindow()) window->close();
}

void WebUrlMeetHost::setCurrentRoomByNumber(int roomNum) {
    IConfDataContainer* container = CoreServices::dataContainer();
    IConfConfig* config = container ? container->GetConfig() : nullptr;
    // Past this line container is non-null too, since config can only come from it.
    if (config == nullptr) return;
    OldClientConfig client;
    config->ReadClientConfig(client);
    RoomInfo room;
    room.LoginRoomNo = static_cast<DWORD>(roomNum);
    room.RoomAppID = client.RoomAppID;
    container->SetCurrentRoom(room);
}

void WebUrlMeetHost::showMyDevices() { qCDebug(lcMeeting) << "WebUrlMeetHost::showMyDevices"; }

// Host only, without scheme or path: decodeLaunchLinkPayload appends the "/" itself before it
// strips this prefix.
QString WebUrlMeetHost::webAddress() { return GuiCommon::supportUrl().host(); }
