// HistoricalMeetingInfoImpl: the object of QML type HistoricalMeetingInfoImpl; no members until the meetings-home issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class HistoricalMeetingInfoImpl : public QObject {
    Q_OBJECT
public:
    explicit HistoricalMeetingInfoImpl(QObject* parent = nullptr);
    ~HistoricalMeetingInfoImpl() override;
};
