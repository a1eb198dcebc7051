// CalendarSyncImpl: what the Google and Outlook calendar windows' view-models
// share. The window's web view signs in through the shared code flow (every
// navigation passes acceptNavigation; the redirect never loads), the token
// is exchanged by a POST with PKCE, and the meeting's invitation text is
// fetched beside it. One event is sent per window, once both the token and
// the text are there; a refusal, a failed sign-in or text, a refused,
// failed or stalled request ends it with "VL00945", a created event with
// "VL00809". The outcome is one sigSyncFinished. No token is logged.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "invite/invitetextsource.h"

class ContactsOAuthSignIn;
class MeetingInfo;
class VlCalendarEventHttp;

class CalendarSyncImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool syncLoading READ syncLoading WRITE setSyncLoading NOTIFY syncLoadingChanged)
    Q_PROPERTY(bool contentLoading READ contentLoading WRITE setContentLoading NOTIFY contentLoadingChanged)
public:
    static constexpr int kDefaultSendTimeoutMs = 35000;
    ~CalendarSyncImpl() override;

    bool syncLoading() const { return m_syncLoading; }
    void setSyncLoading(bool loading);
    bool contentLoading() const { return m_contentLoading; }
    void setContentLoading(bool loading);

    // The address the web view starts at; empty without a usable
    // configuration (the window stays on an empty page).
    Q_INVOKABLE QUrl startUrl();
    // False for the redirect address: the view must not load it.
    Q_INVOKABLE bool acceptNavigation(const QUrl& url);
    Q_INVOKABLE void loadContent(MeetingInfo* pMeetingInfo);
    // Called with every loaded address; the sign-in's answer is read at the
    // navigation, so only the reminder minutes are taken here.
    Q_INVOKABLE void syncCalendar(QString strLoadedUrl, int nPopupReminderMinutes);

    // For tests.
    void setTemplates(DynamicTemplateContentImpl* templates) { m_templates.set(templates); }
    void setSendTimeoutMs(int ms) { m_sendTimer.setInterval(ms); }
    ContactsOAuthSignIn* signIn() const { return m_signIn; }
    MeetingInfo* meeting() const { return m_meeting; }

signals:
    void syncLoadingChanged(bool syncLoading);
    void contentLoadingChanged(bool contentLoading);
    void sigSyncFinished(QString msg);

public slots:
    void slotCopyTemplate(uint nID, bool success, QString strContent);

protected:
    CalendarSyncImpl(int platform, VlCalendarEventHttp* http, QObject* parent);
    void onResult(bool bResult);

private:
    void onToken(const QString& token);
    void trySend();
    void finish(const QString& msg);
    int platform() const;

    int m_platform;  // 0 Google, 1 Outlook
    MeetingInfo* m_meeting;
    ContactsOAuthSignIn* m_signIn;
    VlCalendarEventHttp* m_http;  // to the collector
    InviteTextSource m_templates{this, &CalendarSyncImpl::slotCopyTemplate};
    QString m_description;
    QString m_token;
    bool m_haveText = false;
    bool m_sent = false;
    bool m_ended = false;
    bool m_syncLoading = false;
    bool m_contentLoading = false;
    int m_reminderMinutes = 15;
    QTimer m_sendTimer;
};
