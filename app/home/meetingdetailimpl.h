// MeetingDetailImpl: loads one meeting's full record from the server into
// its MeetingInfo, for the schedule, recurring-detail and invitation
// windows. Only the answer to the latest load counts.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class MeetingInfo;
class MeetingDetailImplPrivate;

class MeetingDetailImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(MeetingInfo* meetingInfo READ meetingInfo WRITE setMeetingInfo NOTIFY meetingInfoChanged)
public:
    explicit MeetingDetailImpl(QObject* parent = nullptr);
    ~MeetingDetailImpl() override;

    bool loading() const;
    // Emits on every call.
    void setLoading(bool loading);
    MeetingInfo* meetingInfo() const;
    // Copies the given meeting into the own one.
    void setMeetingInfo(MeetingInfo* meetingInfo);

    Q_INVOKABLE void load(long roomId);

signals:
    void loadingChanged(bool loading);
    void meetingInfoChanged(MeetingInfo* meetingInfo);
    void signLoadError(QString strError);
    void loadSuccessed();

public slots:
    void slotMeetingDetailHttpActionResult(int nResult, QVariant varInfo);

private:
    MeetingDetailImplPrivate* d;
};
