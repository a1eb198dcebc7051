// ScheduleMeetingDetailImpl: the object of QML type ScheduleMeetingDetailImpl; no members until the meetings-home issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ScheduleMeetingDetailImpl : public QObject {
    Q_OBJECT
public:
    explicit ScheduleMeetingDetailImpl(QObject* parent = nullptr);
    ~ScheduleMeetingDetailImpl() override;
};
