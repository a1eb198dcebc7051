// ScheduleMeetingDetailImpl: the view-model of the scheduled-meeting detail
// window. Loads one meeting's record and its invited users (page by page)
// from the server; loading stays on until the last awaited answer of the
// current room is in. Answers of another login or another room are dropped.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class InviterListModel;
class MeetingInfo;
class ScheduleMeetingDetailImplPrivate;

class ScheduleMeetingDetailImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(int inviterCount READ inviterCount WRITE setInviterCount NOTIFY inviterCountChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(MeetingInfo* meetingInfo READ meetingInfo WRITE setMeetingInfo NOTIFY meetingInfoChanged)
public:
    explicit ScheduleMeetingDetailImpl(QObject* parent = nullptr);
    ~ScheduleMeetingDetailImpl() override;

    int inviterCount() const;
    void setInviterCount(int count);  // emits on every call
    bool loading() const;
    void setLoading(bool loading);  // emits on every call
    MeetingInfo* meetingInfo() const;
    // Copies the given meeting into the own one, then emits.
    void setMeetingInfo(MeetingInfo* meetingInfo);

    Q_INVOKABLE void load(uint roomId);
    Q_INVOKABLE void loadInviterMore();
    Q_INVOKABLE InviterListModel* inviterModel() const;
    Q_INVOKABLE bool isProcessing(long roomId) const;
    Q_INVOKABLE void start(QString rum);
    Q_INVOKABLE void edit(long roomId);
    Q_INVOKABLE void join(QString num);
    Q_INVOKABLE void invite(long roomId);
    Q_INVOKABLE void syncGoogleCalendar(int nMinutes);
    Q_INVOKABLE void syncLocalCalendar();
    Q_INVOKABLE void syncOutlookCalendar();
    // The meeting number as the meeting window writes it ("123-456-789").
    Q_INVOKABLE QString groupedNumber(QString num) const;

signals:
    void inviterCountChanged(int val);
    void loadingChanged(bool bol);
    void meetingInfoChanged(MeetingInfo* meetingInfo);
    void signLoadError(QString strError);

public slots:
    void slotInviterHttpActionResult(int nResult, QVariant varInfo);
    void slotMeetingDetailHttpActionResult(int nResult, QVariant varInfo);

private:
    ScheduleMeetingDetailImplPrivate* d;
};
