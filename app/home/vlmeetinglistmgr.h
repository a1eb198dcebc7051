// VlMeetingListMgr: owner of the home window's meeting lists (upcoming,
// past, recurring) and of the meeting search (context property
// O_vlMeetingListMgr). The shell loads all lists when the IM sign-in
// succeeds and empties them at logout.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class RecurringMeetingListImpl;
class VlMeetingListHistoricalImpl;
class VlMeetingListScheduleImpl;
class VlMeetingListSearchImpl;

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
    Q_INVOKABLE VlMeetingListSearchImpl* getSearchImpl() const { return m_search; }
    // Loads the upcoming, past and recurring lists.
    void loadAll();
    // Empties the lists and the search and lets the next login load at once.
    void clearAll();

private:
    explicit VlMeetingListMgr(QObject* parent = nullptr);
    VlMeetingListScheduleImpl* m_schedule;
    VlMeetingListHistoricalImpl* m_historical;
    RecurringMeetingListImpl* m_recurring;
    VlMeetingListSearchImpl* m_search;
};
