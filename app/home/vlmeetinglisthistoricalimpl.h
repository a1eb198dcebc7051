// VlMeetingListHistoricalImpl: a meeting list of QML type VlMeetingListHistoricalImpl; load() refreshes it. Empty
// until the meetings-home issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class VlMeetingListHistoricalImpl : public QObject {
    Q_OBJECT
public:
    explicit VlMeetingListHistoricalImpl(QObject* parent = nullptr);
    ~VlMeetingListHistoricalImpl() override;

    Q_INVOKABLE void load();

signals:
    void loaded();
};
