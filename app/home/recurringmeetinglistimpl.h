// RecurringMeetingListImpl: a meeting list of QML type RecurringMeetingListImpl; load() refreshes it. Empty
// until the meetings-home issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class RecurringMeetingListImpl : public QObject {
    Q_OBJECT
public:
    explicit RecurringMeetingListImpl(QObject* parent = nullptr);
    ~RecurringMeetingListImpl() override;

    Q_INVOKABLE void load();

signals:
    void loaded();
};
