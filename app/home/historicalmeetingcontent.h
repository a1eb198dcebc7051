// HistoricalMeetingContent: the object of QML type HistoricalMeetingContent; no members until the meetings-home issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class HistoricalMeetingContent : public QObject {
    Q_OBJECT
public:
    explicit HistoricalMeetingContent(QObject* parent = nullptr);
    ~HistoricalMeetingContent() override;
};
