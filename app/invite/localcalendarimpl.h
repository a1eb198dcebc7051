// LocalCalendarImpl: the local calendar window's view-model (QML type
// LocalCalendarImpl). It fetches the meeting's invitation text, writes the
// meeting as an iCalendar file into the per-user calendar folder and hands
// the file to the desktop's handler. The outcome is one sigSyncFinished:
// empty on success, else the text of "VL00945".
//
// Thread: the UI thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

#include "invite/invitetextsource.h"

class MeetingInfo;

class LocalCalendarImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool contentLoading READ contentLoading WRITE setContentLoading NOTIFY contentLoadingChanged)
public:
    explicit LocalCalendarImpl(QObject* parent = nullptr);
    ~LocalCalendarImpl() override;

    bool contentLoading() const { return m_contentLoading; }
    void setContentLoading(bool loading);

    Q_INVOKABLE void syncCalendar(int nReminderMinutes, MeetingInfo* pMeetingInfo);

    // For tests: the text source, the clock of the stamp, the folder and the
    // desktop's opener (its result is ignored, as is a failure to open).
    void setTemplates(DynamicTemplateContentImpl* templates) { m_templates.set(templates); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setFolder(const QString& folder) { m_folder = folder; }
    void setOpener(std::function<bool(const QUrl&)> opener) { m_opener = std::move(opener); }
    // The path of the last file written.
    QString lastPath() const { return m_lastPath; }

signals:
    void contentLoadingChanged(bool contentLoading);
    void sigSyncFinished(QString msg);

public slots:
    void slotCopyTemplate(uint nID, bool success, QString strContent);

private:
    void writeAndOpen(const QString& description);
    void fail();

    MeetingInfo* m_meeting;  // child
    InviteTextSource m_templates{this, &LocalCalendarImpl::slotCopyTemplate};
    int m_reminderMinutes = 15;
    bool m_contentLoading = false;
    bool m_running = false;
    std::function<QDateTime()> m_clock;
    QString m_folder;
    std::function<bool(const QUrl&)> m_opener;
    QString m_lastPath;
};
