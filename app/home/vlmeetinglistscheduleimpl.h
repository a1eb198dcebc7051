// VlMeetingListScheduleImpl: the upcoming-meetings list of the home window.
// Loads the user's scheduled meetings page by page into a day-grouped model
// and carries out what the list offers on a meeting: start, join, details,
// invite, edit, cancel and decline. Cancel and decline ask first, and reload
// the first page after the server agreed.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class VlMeetingListGroupModel;
class VlMeetingListScheduleImplPrivate;

class VlMeetingListScheduleImpl : public QObject {
    Q_OBJECT
public:
    explicit VlMeetingListScheduleImpl(QObject* parent = nullptr);
    ~VlMeetingListScheduleImpl() override;

    // Stops paging and empties the list (logout).
    void clearAll();

signals:
    void signalCancelMeeting(uint nRoomId);
    void signalRefuseMeeting(uint nRoomId);
    // A load was asked for (the first page, whether or not it was sent).
    void loaded();

public slots:
    void slotMeetingListHttpActionResult(int nResult, QVariant varInfo);
    void slotCancelMeetingHttpActionResult(int nResult, QVariant varParam, QVariant varInfo);
    void slotRefuseMeetingHttpActionResult(int nResult, QVariant varParam, QVariant varInfo);

public:
    Q_INVOKABLE VlMeetingListGroupModel* getScheduleGroupModel() const;
    Q_INVOKABLE bool load();
    // Before the first load: sends nothing.
    Q_INVOKABLE bool loadMore();
    // Before the first load: false.
    Q_INVOKABLE bool loadMoreEnable() const;
    Q_INVOKABLE void loadMoreTest() {}
    Q_INVOKABLE bool guideScheduleMeeting();
    // False, with a message, while the user is in a meeting.
    Q_INVOKABLE bool startMeeting(QString strLoginRoomNo);
    Q_INVOKABLE bool join(QString strLoginRoomNo);
    Q_INVOKABLE bool details(uint nRoomId);
    Q_INVOKABLE bool invite(uint nRoomId);
    Q_INVOKABLE bool edit(uint nRoomId);
    Q_INVOKABLE bool cancel(uint nRoomId);
    Q_INVOKABLE bool decline(uint nRoomId);

private:
    VlMeetingListScheduleImplPrivate* d;
    friend class VlMeetingListScheduleImplPrivate;
};
