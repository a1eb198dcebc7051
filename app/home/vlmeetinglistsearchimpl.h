// VlMeetingListSearchImpl: the object of QML type VlMeetingListSearchImpl; no members until the meetings-home issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class VlMeetingListSearchImpl : public QObject {
    Q_OBJECT
public:
    explicit VlMeetingListSearchImpl(QObject* parent = nullptr);
    ~VlMeetingListSearchImpl() override;
};
