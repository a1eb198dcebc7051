#include "home/vlsearchmgr.h"

#include <QDebug>

#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmgr.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistsearchimpl.h"
#include "home/vlsearchdelaytimer.h"
#include "home/vlsearchhistoricalimpl.h"

namespace {

VlSearchMgr* g_instance = nullptr;

// Meeting search type 0: the upcoming and the past meetings loaded.
const int kAllMeetings = 0;

VlMeetingListSearchImpl* meetingSearch() {
    VlMeetingListMgr* lists = VlMeetingListMgr::getInstance();
    return lists != nullptr ? lists->getSearchImpl() : nullptr;
}

ImContactsImpl* contactsSearch() {
    ImContactsMgr* contacts = ImContactsMgr::getInstance();
    return contacts != nullptr ? contacts->contactsImpl() : nullptr;
}

// The contacts group: all contacts whose name or address holds the key.
void searchContacts(const QString& key) {
    if (ImContactsImpl* impl = contactsSearch()) impl->searchContacts(0, key);
}
void clearContactsSearch() {
    if (ImContactsImpl* impl = contactsSearch()) impl->clearSearchData();
}

}  // namespace

VlSearchMgr* VlSearchMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlSearchMgr;
    return g_instance;
}

VlSearchMgr* VlSearchMgr::getInstance() { return g_instance; }

void VlSearchMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlSearchMgr::VlSearchMgr(QObject* parent)
    : QObject(parent), m_pHistory(new VlSearchHistoricalImpl(this)), m_pTimer(nullptr) {
    setDelayTimer(new VlSearchDelayTimer);
}

VlSearchMgr::~VlSearchMgr() = default;

void VlSearchMgr::setDelayTimer(VlSearchDelayTimer* timer) {
    if (timer == nullptr) return;
    const bool pending = m_pTimer != nullptr && m_pTimer->isActive();
    delete m_pTimer;
    m_pTimer = timer;
    m_pTimer->setParent(this);
    connect(m_pTimer, &VlSearchDelayTimer::timeout, this, &VlSearchMgr::slotDelaySearch);
    if (pending) m_pTimer->start(kDelayMsec);
}

void VlSearchMgr::setSearchRealKey(const QString& key) {
    m_searchRealKey = key;
    emit searchRealKeyChanged(key);
}

void VlSearchMgr::setSearching(bool searching) {
    m_searching = searching;
    emit searchingChanged(searching);
}

bool VlSearchMgr::search(QString strSearchKey) {
    const QString key = strSearchKey.trimmed();
    if (key == m_searchRealKey) return true;
    setSearching(true);
    setSearchRealKey(key);
    if (m_pTimer->isActive()) m_pTimer->stop();
    m_pTimer->start(kDelayMsec);
    return true;
}

bool VlSearchMgr::clearSearchData() {
    if (VlMeetingListSearchImpl* meetings = meetingSearch()) meetings->clear();
    clearContactsSearch();
    return true;
}

void VlSearchMgr::slotDelaySearch() {
    m_pTimer->stop();
    if (!m_searchRealKey.isEmpty()) {
        if (VlMeetingListSearchImpl* meetings = meetingSearch()) meetings->search(kAllMeetings, m_searchRealKey);
        searchContacts(m_searchRealKey);
        m_pHistory->addSearchHistorical(m_searchRealKey);
    }
    setSearching(false);
}

void VlSearchMgr::loadSearchHistorical() {
    if (m_pHistory != nullptr) m_pHistory->load();
}

void VlSearchMgr::resetSearch() {
    m_pHistory->clearSearchHistoricalModelData();
    m_searchRealKey.clear();
}
