#include "contacts/imcontactsmgr.h"

#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmodel.h"

namespace {
ImContactsMgr* g_instance = nullptr;
}

ImContactsMgr* ImContactsMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new ImContactsMgr;
    return g_instance;
}

ImContactsMgr* ImContactsMgr::getInstance() { return g_instance; }

void ImContactsMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void ImContactsMgr::clear() {
    if (g_instance != nullptr) g_instance->clearContacts();
}

ImContactsMgr::ImContactsMgr(QObject* parent)
    : QObject(parent),
      m_all(new ImContactsModel(this)),
      m_velmora(new ImContactsModel(this)),
      m_impl(new ImContactsImpl(this)) {
    ImTblDevice* table = ImTblDevice::getInstance();
    connect(table, &ImTblDevice::updateContantEnd, this, &ImContactsMgr::slotUpdateContactsEnd);
    connect(table, &ImTblDevice::userStateChange, this, &ImContactsMgr::slotContactsStateChange);
    connect(table, &ImTblDevice::deleteContactsFailed, this, &ImContactsMgr::slotContactsDeleteFailed);
    connect(this, &ImContactsMgr::sigContactsUpdated, m_impl, &ImContactsImpl::slotUpdateImContacts);
}

ImContactsMgr::~ImContactsMgr() = default;

void ImContactsMgr::setContactInChat(quint64 userId, bool inChat) {
    m_all->setDataById(userId, ImContactsModel::InChatRole, inChat);
}

void ImContactsMgr::clearContacts() {
    m_all->clear();
    m_velmora->clear();
}

void ImContactsMgr::slotUpdateContactsEnd() {
    emit sigBeforContactsUpdated();
    ImTblDevice::getInstance()->getFriendContacts(m_all, m_velmora);
    m_all->sortContacts();
    m_velmora->sortContacts();
    emit sigContactsUpdated();
}

void ImContactsMgr::slotModifyRemarkNameByUserId(QString name, quint64 contactsId) {
    m_all->setDataById(contactsId, ImContactsModel::RemarkNameRole, name);
    m_velmora->setDataById(contactsId, ImContactsModel::RemarkNameRole, name);
}

void ImContactsMgr::slotContactsStateChange(ImUserStateMap mapState) {
    for (auto it = mapState.constBegin(); it != mapState.constEnd(); ++it) {
        m_all->setDataById(it.key(), ImContactsModel::UstateRole, static_cast<int>(it.value()));
        m_velmora->setDataById(it.key(), ImContactsModel::UstateRole, static_cast<int>(it.value()));
    }
    emit sigContactsUpdated();
}

void ImContactsMgr::slotContactsDelete(quint64 contactsId) {
    m_all->removeContact(contactsId);
    m_velmora->removeContact(contactsId);
}

void ImContactsMgr::slotContactsDeleteFailed() { slotUpdateContactsEnd(); }
