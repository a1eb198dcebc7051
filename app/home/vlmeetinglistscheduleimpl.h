// VlMeetingListScheduleImpl: a meeting list of QML type VlMeetingListScheduleImpl; load() refreshes it. Empty
// until the meetings-home issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class VlMeetingListScheduleImpl : public QObject {
    Q_OBJECT
public:
    explicit VlMeetingListScheduleImpl(QObject* parent = nullptr);
    ~VlMeetingListScheduleImpl() override;

    Q_INVOKABLE void load();

signals:
    void loaded();
};
