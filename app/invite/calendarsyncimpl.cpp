/*
 * Exports one meeting to an online calendar, once per object. Two inputs arrive independently and
 * in either order: the invitation text, requested by loadContent, and the access token from the
 * sign-in begun with startUrl. Each arrival calls trySend, which posts the event when both are
 * there. Success, failure and timeout all end in finish, which reports once; whatever comes later
 * is ignored.
 */
#include "invite/calendarsyncimpl.h"

#include <QDebug>

#include "im/homerestenv.h"
#include "im/meetinginfo.h"
#include "invite/calendareventbody.h"
#include "invite/dynamictemplatecontentimpl.h"
#include "invite/vlcalendareventhttp.h"
#include "shell/configmgr.h"
#include "shell/contactsoauthsignin.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/thirdcalendarconfig.h"

namespace {
QString syncFailed() {
    return CVLLanguageManager::getInstance()->text(QStringLiteral("VL00945"), QString::fromUtf8("会议同步到日历失败"));
}
QString synced() {
    return CVLLanguageManager::getInstance()->text(QStringLiteral("VL00809"), QString::fromUtf8("同步成功"));
}
}  // namespace

CalendarSyncImpl::CalendarSyncImpl(int platform, VlCalendarEventHttp* http, QObject* parent)
    : QObject(parent),
      m_platform(platform),
      m_meeting(new MeetingInfo(this)),
      m_signIn(new ContactsOAuthSignIn(this)),
      m_http(http) {
    // The collector deletes the HTTP wrapper, so the destructor only marks it and must not delete
    // it.
    HomeRestEnv::addGcData(m_http);
    // Queued, so a result cannot reach finish while trySend is still inside addEvent and has yet
    // to start the timer.
    connect(m_http, &VlCalendarEventHttp::sigResult, this, &CalendarSyncImpl::onResult, Qt::QueuedConnection);
    connect(m_signIn, &ContactsOAuthSignIn::tokenReady, this, &CalendarSyncImpl::onToken);
    connect(m_signIn, &ContactsOAuthSignIn::failed, this, [this](bool) { finish(syncFailed()); });
    // Limits only the event request; the user may take any time to sign in.
    m_sendTimer.setSingleShot(true);
    m_sendTimer.setInterval(kDefaultSendTimeoutMs);
    connect(&m_sendTimer, &QTimer::timeout, this, [this] {
        qCWarning(lcHome) << "calendar export, the event request timed out";
        finish(syncFailed());
    });
}

CalendarSyncImpl::~CalendarSyncImpl() {
    disconnect(m_http, nullptr, this, nullptr);
    m_http->setNeedDelete(true);
}

int CalendarSyncImpl::platform() const {
    ConfigMgr* config = ConfigMgr::getInstance();
    if (config == nullptr) return -1;
    // Platform 0 selects the configured Google id, any other value the Outlook one.
    return m_platform == 0 ? config->google() : config->outlook();
}

void CalendarSyncImpl::setSyncLoading(bool loading) {
    if (m_syncLoading == loading) return;
    m_syncLoading = loading;
    emit syncLoadingChanged(loading);
}

void CalendarSyncImpl::setContentLoading(bool loading) {
    if (m_contentLoading == loading) return;
    m_contentLoading = loading;
    emit contentLoadingChanged(loading);
}

// An empty address means there is nothing to load: no calendar entry, settings the sign-in
// refuses, or an export already ended. It does not end the export itself.
QUrl CalendarSyncImpl::startUrl() {
    ConfigMgr* config = ConfigMgr::getInstance();
    ThirdCalendarConfig* entry = config != nullptr ? config->thirdCalendarConfig(platform()) : nullptr;
    if (entry == nullptr || m_ended) return QUrl();
    // The token address is used for a POST exchange: placeholders of an
    // address meant for a browser load are dropped with its query.
    QUrl token(entry->tokenUrl().trimmed(), QUrl::StrictMode);
    if (token.query().contains(QLatin1String("velmora_"))) token.setQuery(QString());
    if (!m_signIn->configure(entry->oauthUrl(), entry->redirectUrl(), token.toString(QUrl::FullyEncoded)))
        return QUrl();
    return m_signIn->startUrl();
}

bool CalendarSyncImpl::acceptNavigation(const QUrl& url) { return m_signIn->acceptNavigation(url); }

void CalendarSyncImpl::loadContent(MeetingInfo* pMeetingInfo) {
    if (m_ended) return;
    if (pMeetingInfo == nullptr || pMeetingInfo->num().isEmpty()) {
        finish(syncFailed());
        return;
    }
    *m_meeting = *pMeetingInfo;
    // Works on this object's own copy and before the text is requested, so the text and the event
    // name the same first day.
    CalendarEventBody::moveToFirstOccurrence(m_meeting);
    DynamicTemplateContentImpl* templates = m_templates.get();
    setContentLoading(true);
    if (templates->copyTemplate(*m_meeting) == 0) finish(syncFailed());
}

// Takes effect only if called before trySend sends, which is when the minutes are read.
void CalendarSyncImpl::syncCalendar(QString strLoadedUrl, int nPopupReminderMinutes) {
    Q_UNUSED(strLoadedUrl)
    m_reminderMinutes = nPopupReminderMinutes;
}

void CalendarSyncImpl::slotCopyTemplate(uint, bool success, QString strContent) {
    if (m_ended || m_haveText) return;
    if (!success) {
        finish(syncFailed());
        return;
    }
    // The text may hold a backslash followed by the letter n; each such pair becomes a real line
    // break.
    strContent.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    m_description = strContent;
    m_haveText = true;
    setContentLoading(false);
    trySend();
}

void CalendarSyncImpl::onToken(const QString& token) {
    if (m_ended || !m_token.isEmpty()) return;
    if (token.isEmpty()) {
        finish(syncFailed());
        return;
    }
    m_token = token;
    trySend();
}

void CalendarSyncImpl::trySend() {
    if (m_ended || m_sent || m_token.isEmpty() || !m_haveText) return;
    // Set before the request, and from here on the guard against a second event: the token is
    // cleared below, so onToken would accept another one.
    m_sent = true;
    setSyncLoading(true);
    const bool sent = m_http->addEvent(m_reminderMinutes, m_token, m_description, m_meeting);
    m_token.clear();
    // A refused request brings no result to wait for, so the export ends here and the timer is not
    // started.
    if (!sent) {
        finish(syncFailed());
        return;
    }
    m_sendTimer.start();
}

void CalendarSyncImpl::onResult(bool bResult) {
    if (m_ended || !m_sent) return;
    finish(bResult ? synced() : syncFailed());
}

void CalendarSyncImpl::finish(const QString& msg) {
    if (m_ended) return;
    // Set before the signals, so a slot that leads back into finish returns at once and the
    // outcome is reported a single time.
    m_ended = true;
    m_sendTimer.stop();
    setSyncLoading(false);
    emit sigSyncFinished(msg);
}
