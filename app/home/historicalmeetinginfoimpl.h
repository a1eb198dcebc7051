// HistoricalMeetingInfoImpl: the view-model of the past-meeting window. It
// loads every past meeting of one room number into a list, shows one of
// them (the chosen one, else the first) with its attendees, invited users
// and chat, and loads further pages on request. Nothing is kept between
// openings. Results of an earlier login, of another room, of a past meeting
// no longer shown or of a replaced load are dropped.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

class HistoricalMeetingContent;
class HistoricalMeetingInfoImplPrivate;
class HistoricalMeetingListHttpImpl;
class HistoricalMeetingAttendeesHttpImpl;
class HistoricalMeetingInviterHttpImpl;
class HistoricalMeetingMsgHttpImpl;
class MeetingInfo;
class MeetingListModel;

class HistoricalMeetingInfoImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(QString realLoadRoomId READ realLoadRoomId WRITE setRealLoadRoomId NOTIFY realLoadRoomIdChanged)
    Q_PROPERTY(int curIndex READ curIndex WRITE setCurIndex NOTIFY curIndexChanged)
public:
    explicit HistoricalMeetingInfoImpl(QObject* parent = nullptr);
    ~HistoricalMeetingInfoImpl() override;

    bool loading() const { return m_loading; }
    // Announces every call.
    void setLoading(bool bol);
    QString realLoadRoomId() const;
    void setRealLoadRoomId(const QString& roomId);
    int curIndex() const;
    void setCurIndex(int index);

    Q_INVOKABLE MeetingListModel* meetingListModel() const { return m_list; }
    Q_INVOKABLE HistoricalMeetingContent* historicalMeetingContent() const { return m_content; }
    Q_INVOKABLE bool load(QString strRoomNo, QString strRoomId);
    // As load, with info first in the list when it is scheduled or running.
    Q_INVOKABLE bool loadEx(MeetingInfo* info, QString strRoomNo, QString strRoomId);
    Q_INVOKABLE bool loadMore();
    Q_INVOKABLE bool loadMoreEnable();
    Q_INVOKABLE bool loadContent(QString strRoomNo, QString strRoomId);
    Q_INVOKABLE bool loadAttendeesMore();
    Q_INVOKABLE bool loadInviterIMore();
    Q_INVOKABLE bool loadMsgMore();
    Q_INVOKABLE bool loadAttendeesMoreEnable();
    Q_INVOKABLE bool loadInviterIMoreEnable();
    Q_INVOKABLE bool loadMsgMoreEnable();

    // The wrappers in use (the list one is null before the first load).
    HistoricalMeetingListHttpImpl* listHttp() const;
    HistoricalMeetingAttendeesHttpImpl* attendeesHttp() const;
    HistoricalMeetingInviterHttpImpl* inviterHttp() const;
    HistoricalMeetingMsgHttpImpl* msgHttp() const;

public slots:
    void slotMeetingListHttpActionResult(int nResult, QVariant varInfo, QVariant varReqParam);
    void slotAttendeeHttpActionResult(int nResult, QVariant varInfo, QVariant varReqParam);
    void slotInviterHttpActionResult(int nResult, QVariant varInfo, QVariant varReqParam);
    void slotMsgHttpActionResult(int nResult, QVariant varInfo, QVariant varReqParam);

signals:
    void loadingChanged(bool bol);
    void realLoadRoomIdChanged(QString realRoomId);
    void curIndexChanged(int index);
    void signLoadError(QString strError);
    void signalNoMeetingHisRecord();

private:
    friend class HistoricalMeetingInfoImplPrivate;
    std::unique_ptr<HistoricalMeetingInfoImplPrivate> d;
    MeetingListModel* m_list;
    HistoricalMeetingContent* m_content;
    bool m_loading = false;
};
