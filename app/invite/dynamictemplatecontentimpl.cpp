/*
 * Requests a meeting's invitation text from the web service and turns the answer, or its absence,
 * into a Qt signal. The copyTemplate and emailTemplate overloads build the parameters and meet in
 * send(), which starts the request, notes its kind under the returned id and sets a deadline. The
 * service answers on a worker thread; that call copies the text and queues finish() to this
 * object's thread. The deadline calls finish() too, so whichever comes first removes the id and
 * the later one finds nothing to report. formatMeetingTime() supplies the time string and needs no
 * instance.
 */
#include "invite/dynamictemplatecontentimpl.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <map>

#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "database/timezonetables.h"
#include "im/meetinginfo.h"
#include "im/pendingwebrequests.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/loginusermgr.h"
#include "shell/systeminfoabout.h"
#include "shell/uithread.h"

struct DynamicTemplateContentImpl::Private {
    // Declared first so that the action, which may still be calling back, is
    // withdrawn before the requests it reports to are gone.
    PendingWebRequests pending;
    std::map<uint, bool> emailRequests;  // id -> an e-mail text was asked for
    CGetDynamicTempContent action;
    int timeoutMs = kDefaultTimeoutMs;
};

DynamicTemplateContentImpl::DynamicTemplateContentImpl(QObject* parent, CWebService* webService)
    : QObject(parent), d(std::make_unique<Private>()) {
    d->action.SetWebService(webService != nullptr ? webService : CoreServices::webService());
    d->action.SetNotify(this);
}

// Detaches this object from the action before d and its members go. Calls to finish() that are
// already queued have this object as their context, so Qt discards them with it.
DynamicTemplateContentImpl::~DynamicTemplateContentImpl() { d->action.SetNotify(nullptr); }

// Applies to later requests only, because send() hands the current value to the deadline when it
// starts one.
void DynamicTemplateContentImpl::setTimeoutMs(int timeoutMs) { d->timeoutMs = timeoutMs; }

namespace {

bool chinese() { return CVLLanguageManager::getInstance()->currentLanguage() == 2; }

// The inviter's name is left unset here; only the e-mail variant fills it in. toStdString()
// encodes as UTF-8, the encoding in which the answer is read back.
DynamicTempContentParam makeParam(const QString& number, const QString& subject, const QString& time,
                                  const QString& url) {
    DynamicTempContentParam p;
    p.meetingSubject = subject.toStdString();
    p.meetingTime = time.toStdString();
    p.meetingNum = number.toStdString();
    p.meetingUrl = url.toStdString();
    return p;
}

}  // namespace

// The remembered login name is used when there is no user manager or the display name is empty. A
// missing container or configuration, or an empty list, gives an empty string.
QString DynamicTemplateContentImpl::inviteName() {
    if (LoginUserMgr* users = LoginUserMgr::getInstance()) {
        const QString name = users->loginUser()->displayName();
        if (!name.isEmpty()) return name;
    }
    IConfDataContainer* container = CoreServices::dataContainer();
    IConfConfig* config = container != nullptr ? container->GetConfig() : nullptr;
    if (config == nullptr) return QString();
    LoginParam login;
    config->ReadLoginParam(login);
    if (login.UserName.empty()) return QString();
    return GuiCommon::wstringToQString(login.UserName.front());
}

uint DynamicTemplateContentImpl::copyTemplate(const QString& number, const QString& subject, const QString& time,
                                              const QString& url) {
    return send(false, makeParam(number, subject, time, url));
}

uint DynamicTemplateContentImpl::emailTemplate(const QString& number, const QString& subject, const QString& time,
                                               const QString& url) {
    DynamicTempContentParam p = makeParam(number, subject, time, url);
    p.meetingInviteName = inviteName().toStdString();
    return send(true, p);
}

uint DynamicTemplateContentImpl::copyTemplate(const MeetingInfo& meeting) {
    return copyTemplate(meeting.num(), meeting.title(), formatMeetingTime(meeting), meeting.url());
}

uint DynamicTemplateContentImpl::emailTemplate(const MeetingInfo& meeting) {
    return emailTemplate(meeting.num(), meeting.title(), formatMeetingTime(meeting), meeting.url());
}

uint DynamicTemplateContentImpl::send(bool email, const DynamicTempContentParam& param) {
    VL_ASSERT_UI_THREAD();
    const bool zh = chinese();
    const TemplateContentType type =
        email ? (zh ? TEMPLATE_EMAIL_ZH : TEMPLATE_EMAIL_EN) : (zh ? TEMPLATE_SMS_ZH : TEMPLATE_SMS_EN);
    const uint id = d->action.Excute(type, param);
    // Nothing is recorded for id 0, so neither a deadline nor a signal follows it.
    if (id == 0) return 0;
    d->emailRequests[id] = email;
    // The answer is queued to this thread, so it cannot overtake this entry.
    d->pending.add(id, d->timeoutMs, [this, id] { finish(id, -1, QString()); });
    return id;
}

void DynamicTemplateContentImpl::OnGetDynamicTempContent(uint32_t taskId, int word, TemplateContentType,
                                                         const char* text) {
    // Worker thread: copy the text now, it is valid only during this call.
    const QString content = QString::fromUtf8(text != nullptr ? text : "");
    QMetaObject::invokeMethod(
        this, [this, taskId, word, content] { finish(taskId, word, content); }, Qt::QueuedConnection);
}

void DynamicTemplateContentImpl::finish(uint taskId, int word, const QString& text) {
    VL_ASSERT_UI_THREAD();
    // The deadline's own call (word -1) has already been taken off the list.
    if (word != -1 && !d->pending.take(taskId)) return;
    auto it = d->emailRequests.find(taskId);
    // No entry means that this id has already been reported, so the call ends without a second
    // signal.
    if (it == d->emailRequests.end()) return;
    // The kind is copied and the entry erased before the signal, so a slot may start another
    // request and change the map freely.
    const bool email = it->second;
    d->emailRequests.erase(it);
    const bool success = word == 0;
    const QString content = success ? text : QString();
    if (email) {
        emit emailTemplateResult(taskId, success, content);
    } else {
        emit copyTemplateResult(taskId, success, content);
    }
}

QString DynamicTemplateContentImpl::formatMeetingTime(const MeetingInfo& meeting) {
    const QDateTime when = meeting.meetingStatus() != 0 ? meeting.startTime() : meeting.hopeStartTime();
    SystemInfoAbout* info = SystemInfoAbout::getInstance();
    const bool twelveHour = info != nullptr && !info->timeMode();
    return formatMeetingTime(when, meeting.timeZone(), CVLLanguageManager::getInstance()->currentLanguage(),
                             twelveHour);
}

// Example: 9:30 on 5 January 2019 in London, English, 24-hour, default pattern. The format becomes
// "###d，yyyy h:mm ap $$$", loses " ap", prints as "###5，2019 9:30 $$$" and ends as "Jan5，2019 9:30
// Europe/London".
QString DynamicTemplateContentImpl::formatMeetingTime(const QDateTime& when, const QString& zoneCode, int language,
                                                      bool twelveHour, const QString& pattern) {
    QString zoneId = ianaIdForTimeZone(zoneCode);
    if (!isAvailableTimeZoneId(zoneId)) zoneId = defaultIanaTimeZoneId();
    const QDateTime local = when.toTimeZone(QTimeZone(zoneId.toUtf8()));
    const QLocale locale(language == 2 ? QLocale::Chinese : QLocale::English,
                         language == 2 ? QLocale::China : QLocale::UnitedStates);
    const QString month = locale.monthName(local.date().month(), QLocale::ShortFormat);
    QString format = !pattern.isEmpty() ? pattern
                                        : CVLLanguageManager::getInstance()->text(
                                              QStringLiteral("VL00941"), QString::fromUtf8("MMMd，yyyy h:mm ap tz"));
    // The placeholders contain no format letters, so toString() passes them through. Left in
    // place, "tz" would be read as format codes, and the month would not be sure to follow the
    // chosen language in the 24-hour branch, which does not use the locale.
    format.replace(QStringLiteral("MMM"), QStringLiteral("###")).replace(QStringLiteral("tz"), QStringLiteral("$$$"));
    QString text;
    if (twelveHour) {
        text = locale.toString(local, format);
    } else {
        // 24-hour: the am/pm mark goes in any case, with the blank before it.
        static const QRegularExpression ampm(QStringLiteral("\\s?\\b(ap|a)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        // Without an am/pm mark Qt prints h on the 24-hour clock, so 2 pm comes out as 14.
        format.remove(ampm);
        text = local.toString(format);
    }
    text.replace(QStringLiteral("###"), month).replace(QStringLiteral("$$$"), zoneId);
    return text;
}
