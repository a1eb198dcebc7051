// MeetingDetailImpl: the object of QML type MeetingDetailImpl; no members until the meetings-home issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class MeetingDetailImpl : public QObject {
    Q_OBJECT
public:
    explicit MeetingDetailImpl(QObject* parent = nullptr);
    ~MeetingDetailImpl() override;
};
