/*
 * Turns a meeting into a JSON event in the provider's shape and sends it with the user's bearer
 * token. addEvent checks everything it needs first, then builds the record, the body and the
 * headers and hands them to the action. The answer comes back through OnHttpApiActionResult as
 * sigResult, which each provider class passes on as its own signal.
 */
#include "invite/vlcalendareventhttp.h"

#include "im/homerestenv.h"
#include "im/meetinginfo.h"
#include "invite/calendareventbody.h"
#include "rest/rawhttpapiaction.h"
#include "shell/configmgr.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/thirdcalendarconfig.h"
#include "shell/vloauthcodeflow.h"

VlCalendarEventHttp::VlCalendarEventHttp(Shape shape, QObject* parent)
    : QObject(parent), m_shape(shape), m_action(std::make_unique<RawHttpApiAction>()) {
    m_action->SetThreadPool(HomeRestEnv::threadPool());
    m_action->SetNotify(this);
}

// Withdraws the callback before the members go, so that the action no longer holds a pointer to
// this object.
VlCalendarEventHttp::~VlCalendarEventHttp() { m_action->SetNotify(nullptr); }

bool VlCalendarEventHttp::addEvent(int reminderMinutes, const QString& token, const QString& description,
                                   const MeetingInfo* meeting) {
    LoginUserMgr* users = LoginUserMgr::getInstance();
    LoginUser* user = users != nullptr ? users->loginUser() : nullptr;
    ConfigMgr* config = ConfigMgr::getInstance();
    // Without a config the 0 is never looked up: calendar stays null and the call returns false.
    const int platform = config == nullptr ? 0 : (m_shape == Shape::Google ? config->google() : config->outlook());
    ThirdCalendarConfig* calendar = config != nullptr ? config->thirdCalendarConfig(platform) : nullptr;
    if (user == nullptr || user->userId() == 0 || calendar == nullptr || token.isEmpty() || meeting == nullptr)
        return false;
    // The token goes only over https (loopback excepted).
    const QString url = calendar->resultUrl().trimmed();
    // Checked before the token is put into a header, and on the same trimmed text that becomes
    // param.url, so the address checked is the address used.
    if (!VLOAuthCodeFlow::isAllowedEndpoint(QUrl(url, QUrl::StrictMode))) return false;
    const CalendarEventBody::Record record = CalendarEventBody::fromMeeting(*meeting, description, reminderMinutes);
    const QJsonObject event =
        m_shape == Shape::Google ? CalendarEventBody::google(record) : CalendarEventBody::outlook(record);
    RawHttpApiParam param;
    param.userId = user->userId();
    param.account = user->email().toStdString();
    param.url = url.toStdString();
    param.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    param.headers.insert(QStringLiteral("Accept"), QStringLiteral("application/json"));
    param.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    param.body = CalendarEventBody::indented(event).toStdString();
    m_action->Execute(&param);
    // True means only that the request was handed over; the outcome follows through sigResult.
    // After false no signal follows.
    return true;
}

void VlCalendarEventHttp::OnHttpApiActionResult(int nResult, const HttpApiParam&, const HttpApiResponse&) {
    // Only the result code decides; the response is not looked at.
    emit sigResult(nResult == 0);
}

VlGoogleCalendarHttp::VlGoogleCalendarHttp(QObject* parent) : VlCalendarEventHttp(Shape::Google, parent) {
    // sigResult is emitted on a worker while this object lives on the UI thread, so the automatic
    // connection queues the forwarding and the provider's signal comes out on the UI thread.
    connect(this, &VlCalendarEventHttp::sigResult, this, &VlGoogleCalendarHttp::sigGoogleCalendarResult);
}

VlOutlookCalendarHttp::VlOutlookCalendarHttp(QObject* parent) : VlCalendarEventHttp(Shape::Outlook, parent) {
    connect(this, &VlCalendarEventHttp::sigResult, this, &VlOutlookCalendarHttp::sigOutlookCalendarResult);
}
