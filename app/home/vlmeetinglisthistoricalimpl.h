// VlMeetingListHistoricalImpl: the past-meetings list of the home window,
// grouped by the day each meeting really started. Starts a past meeting
// again, opens its history window and, after confirmation, removes it from
// the user's list on the server.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class VlMeetingListGroupModel;
class VlMeetingListHistoricalImplPrivate;

class VlMeetingListHistoricalImpl : public QObject {
    Q_OBJECT
public:
    explicit VlMeetingListHistoricalImpl(QObject* parent = nullptr);
    ~VlMeetingListHistoricalImpl() override;

    // Stops paging and empties the list (logout).
    void clearAll();

signals:
    void signalHistoricalMeetingRemove(QString strRoomNo, uint nRoomId);
    // A load was asked for (the first page, whether or not it was sent).
    void loaded();

public slots:
    void slotMeetingListHttpActionResult(int nResult, QVariant varInfo);
    // Connected to the remove wrapper's three-argument signal: varInfo is the request.
    void slotRemoveMeetingHttpActionResult(int nResult, QVariant varInfo);

public:
    Q_INVOKABLE VlMeetingListGroupModel* getHistoricalGroupModel() const;
    Q_INVOKABLE bool load();
    Q_INVOKABLE bool loadMore();
    Q_INVOKABLE bool loadMoreEnable() const;
    Q_INVOKABLE void loadMoreTest() {}
    Q_INVOKABLE bool guideStartMeeting();
    Q_INVOKABLE bool startMeeting(QString strLoginRoomNo);
    Q_INVOKABLE bool details(uint nRoomId);
    Q_INVOKABLE bool delHistorical(QString strLoginNo, uint nRoomId);

private:
    VlMeetingListHistoricalImplPrivate* d;
    friend class VlMeetingListHistoricalImplPrivate;
};
