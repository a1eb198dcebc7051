// VlMeetingListMgr: owner of the scheduled, historical and recurring meeting
// lists (context property O_vlMeetingListMgr). The meetings-home issue fills
// the lists.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class RecurringMeetingListImpl;
class VlMeetingListHistoricalImpl;
class VlMeetingListScheduleImpl;

class VlMeetingListMgr : public QObject {
    Q_OBJECT
public:
    static VlMeetingListMgr* createInstance();
    static VlMeetingListMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlMeetingListMgr() override;

    Q_INVOKABLE VlMeetingListScheduleImpl* getScheduleImpl() const { return m_schedule; }
    Q_INVOKABLE VlMeetingListHistoricalImpl* getHistoricalImpl() const { return m_historical; }
    Q_INVOKABLE RecurringMeetingListImpl* getRecurringImpl() const { return m_recurring; }
    // Loads the scheduled, historical and recurring lists again.
    void reload();

private:
    explicit VlMeetingListMgr(QObject* parent = nullptr);
    VlMeetingListScheduleImpl* m_schedule;
    VlMeetingListHistoricalImpl* m_historical;
    RecurringMeetingListImpl* m_recurring;
};
