/*
 * Keeps the one manager object, which creates the three lists and the search as its own children,
 * so that deleting it frees them too. Until createInstance has run, getInstance returns null.
 * Loading and clearing are passed on to the members one after another.
 */
#include "home/vlmeetinglistmgr.h"

#include "home/recurringmeetinglistimpl.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "home/vlmeetinglistsearchimpl.h"

namespace {
VlMeetingListMgr* g_instance = nullptr;
}

VlMeetingListMgr* VlMeetingListMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlMeetingListMgr;
    return g_instance;
}

VlMeetingListMgr* VlMeetingListMgr::getInstance() { return g_instance; }

void VlMeetingListMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlMeetingListMgr::VlMeetingListMgr(QObject* parent)
    : QObject(parent),
      m_schedule(new VlMeetingListScheduleImpl(this)),
      m_historical(new VlMeetingListHistoricalImpl(this)),
      m_recurring(new RecurringMeetingListImpl(this)),
      m_search(new VlMeetingListSearchImpl(this)) {}

VlMeetingListMgr::~VlMeetingListMgr() = default;

void VlMeetingListMgr::loadAll() {
    // The search has no load of its own: it looks through meetings the lists already hold.
    m_schedule->load();
    m_historical->load();
    m_recurring->load();
}

void VlMeetingListMgr::clearAll() {
    m_schedule->clearAll();
    m_historical->clearAll();
    m_recurring->clear();
    m_search->clear();
}
