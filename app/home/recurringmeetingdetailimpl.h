// RecurringMeetingDetailImpl: the object of QML type RecurringMeetingDetailImpl; no members until the meetings-home
// issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class RecurringMeetingDetailImpl : public QObject {
    Q_OBJECT
public:
    explicit RecurringMeetingDetailImpl(QObject* parent = nullptr);
    ~RecurringMeetingDetailImpl() override;
};
