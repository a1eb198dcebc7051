// RecurringMeetingDetailImpl: the view-model of the recurring-meeting detail
// window: its occurrences (through the past-meeting view-model), starting
// the meeting and handing an occurrence to a calendar window.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

class HistoricalMeetingInfoImpl;
class MeetingInfo;
class RecurringMeetingDetailImplPrivate;

class RecurringMeetingDetailImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    // Kept for the window; always null.
    Q_PROPERTY(MeetingInfo* currentMeetingInfo READ currentMeetingInfo WRITE setCurrentMeetingInfo NOTIFY
                   currentMeetingInfoChanged)
public:
    explicit RecurringMeetingDetailImpl(QObject* parent = nullptr);
    ~RecurringMeetingDetailImpl() override;

    bool loading() const;
    void setLoading(bool loading);  // emits on every call
    MeetingInfo* currentMeetingInfo() const { return nullptr; }
    void setCurrentMeetingInfo(MeetingInfo* /*info*/) {}

    Q_INVOKABLE HistoricalMeetingInfoImpl* meetingInfoImpl() const;
    // Refused with "VL10099" while the user is in a meeting.
    Q_INVOKABLE void start(QString rum);
    Q_INVOKABLE void syncGoogleCalendar(int nMinutes, MeetingInfo* meetingInfo);
    Q_INVOKABLE void syncLocalCalendar(MeetingInfo* meetingInfo);
    Q_INVOKABLE void syncOutlookCalendar(MeetingInfo* meetingInfo);

signals:
    void loadingChanged(bool bol);
    void signLoadError(QString strError);
    void signalNoMeetingRecRecord();
    void currentMeetingInfoChanged(MeetingInfo* info);

private:
    RecurringMeetingDetailImplPrivate* d;
};
