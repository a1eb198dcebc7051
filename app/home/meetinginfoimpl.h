// MeetingInfoImpl: the object of QML type MeetingInfoImpl; no members until the meetings-home issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class MeetingInfoImpl : public QObject {
    Q_OBJECT
public:
    explicit MeetingInfoImpl(QObject* parent = nullptr);
    ~MeetingInfoImpl() override;
};
