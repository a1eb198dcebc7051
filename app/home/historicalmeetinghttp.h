// HistoricalMeetingHttp: base of the past-meeting REST wrappers (the room's
// past meetings; one past meeting's attendees, invited users and chat). It
// keeps the paging values of the last good reply and a busy flag. A result
// is emitted from the pool thread that ran the request and reaches UI-thread
// receivers queued, together with the request it answers, so that receivers
// can drop what no longer concerns them.
//
// Thread: request/cancel and the setters on the UI thread; results on a REST
// pool thread. Paging values and flags are atomics.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <atomic>

#include "config/velmoragcdata.h"
#include "rest/ihttpapiactionnotify.h"
#include "rest/meetingdetailhttpapiaction.h"
#include "rest/meetinglisthttpapiaction.h"

class CHttpApiAction;

class HistoricalMeetingHttp : public QObject, public VelmoraGcData, public IHttpApiActionNotify {
    Q_OBJECT
public:
    explicit HistoricalMeetingHttp(QObject* parent = nullptr);
    ~HistoricalMeetingHttp() override;

    // Starts one request; false when refused.
    virtual bool request(int pageNo) = 0;

    void setRoomNo(const QString& roomNo) { m_roomNo = roomNo; }
    QString roomNo() const { return m_roomNo; }
    void setRoomId(const QString& roomId) { m_roomId = roomId; }
    QString roomId() const { return m_roomId; }

    int pageNo() const { return m_pageNo.load(); }
    int pageSize() const { return m_pageSize.load(); }
    int dataTotal() const { return m_dataTotal.load(); }
    int pageTotal() const { return m_pageTotal.load(); }
    bool prevPage() const { return m_prevPage.load(); }
    bool nextPage() const { return m_nextPage.load(); }
    bool busy() const { return m_busy.load(); }

    // The key code of the signed-in user (empty when nobody is).
    static QString currentKeyCode();

signals:
    void httpApiActionResult(int nResult, QVariant varInfo, QVariant varReqParam);

protected:
    int64_t currentTime() const override;
    void bindAction(CHttpApiAction* action);
    void storePage(int pageNo, int pageSize, int dataTotal, int pageTotal, bool prevPage, bool nextPage);

    std::atomic<int> m_pageNo{1};
    std::atomic<int> m_pageSize{30};
    std::atomic<int> m_dataTotal{0};
    std::atomic<int> m_pageTotal{0};
    std::atomic<bool> m_prevPage{false};
    std::atomic<bool> m_nextPage{true};
    std::atomic<bool> m_busy{false};
    QString m_roomNo;
    QString m_roomId;
};

Q_DECLARE_METATYPE(MeetingRecordsHttpApiParam)
Q_DECLARE_METATYPE(MeetingGetHttpApiParam)
