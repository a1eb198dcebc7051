// MeetingInfo: the object of QML type MeetingInfo; no members until the meetings-home issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class MeetingInfo : public QObject {
    Q_OBJECT
public:
    explicit MeetingInfo(QObject* parent = nullptr);
    ~MeetingInfo() override;
};
