// ScheduleMeetingImpl: the object of QML type ScheduleMeetingImpl; no members until the meetings-home issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ScheduleMeetingImpl : public QObject {
    Q_OBJECT
public:
    explicit ScheduleMeetingImpl(QObject* parent = nullptr);
    ~ScheduleMeetingImpl() override;
};
