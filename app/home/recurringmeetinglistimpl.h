// RecurringMeetingListImpl: the home window's list of the user's recurring
// meetings, page by page, and the action that turns a recurring meeting back
// into a single one. Owned by the meeting-list manager, which loads it after
// the IM sign-in and clears it at logout.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class MeetingListModel;
class RecurringMeetingListImplPrivate;

class RecurringMeetingListImpl : public QObject {
    Q_OBJECT
public:
    explicit RecurringMeetingListImpl(QObject* parent = nullptr);
    ~RecurringMeetingListImpl() override;

    Q_INVOKABLE MeetingListModel* getRecurringMeetingListModel() const;
    Q_INVOKABLE bool load();
    Q_INVOKABLE bool loadMore();
    Q_INVOKABLE bool loadMoreEnable() const;
    Q_INVOKABLE bool details(uint nRoomId);
    Q_INVOKABLE bool edit(uint nRoomId);
    // Sends the meeting as a single one: times are Unix seconds, the zone
    // code goes back unchanged. The list is not reloaded here.
    Q_INVOKABLE bool cancel(uint nRoomId, QString strMeetingName, qlonglong tStartTime, qlonglong tEndTime,
                            QString strTimeZoneIana, QString strMeetingDesc);
    // For the meeting-list manager at logout.
    bool clear();

signals:
    // A load was asked for (the first page, whether or not it was sent).
    void loaded();
    // The repetition of that meeting is gone on the server.
    void signalCancelRepeat(uint nRoomId);
    // A cancel the server refused (its translated message).
    void signalCancelRepeatFailed(uint nRoomId, QString strError);

public slots:
    void slotMeetingListHttpActionResult(int nResult, QVariant varInfo);
    void slotCancelRepeatResult(int nResult, QVariant varInfo);

private:
    RecurringMeetingListImplPrivate* d;
};
