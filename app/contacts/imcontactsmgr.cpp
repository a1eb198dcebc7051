/*
 * Keeps two contact lists in step with the IM client's contacts table: all friends, and those
 * whose ustate is not -1. When the client reports the table ready, both lists are refilled and
 * sorted, and sigContactsUpdated then reaches the contacts controller's update slot. State
 * changes, renames and deletions are patched into the rows by id without a reload. The single
 * instance is reached through a pointer that is null before createInstance and after
 * destroyInstance.
 */
#include "contacts/imcontactsmgr.h"

#include "contacts/imchatimpl.h"
#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "shell/guicommon.h"

namespace {
ImContactsMgr* g_instance = nullptr;
}

ImContactsMgr* ImContactsMgr::createInstance() {
    // g_instance is set only once the constructor has returned, so getInstance gives null while
    // the models and the controller are being built.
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

bool ImContactsMgr::fillFromTable(ImContactsModel* all, ImContactsModel* registered) {
    QList<ContactInfo> friends;
    // Must stay ahead of the two clear calls: emptying first would lose the old contacts when the
    // read fails.
    if (!ImTblDevice::getInstance()->getFriendRows(friends)) return false;
    if (all) all->clear();
    if (registered) registered->clear();
    for (const ContactInfo& c : friends) {
        ImContactsModelData row;
        row.setUserId(c.userId);
        row.setEmail(c.email);
        // A contact is named as everywhere else a user is (chats, details):
        // the remark name, else the names, else the address's local part.
        Im::User::FriendInfo names;
        names.set_remark_name(c.remarkName.toStdString());
        names.set_first_name(c.firstName.toStdString());
        names.set_last_name(c.lastName.toStdString());
        names.set_email(c.email.toStdString());
        row.setRemarkName(ImChatImpl::friendDisplayName(names));
        row.setFirstName(c.firstName);
        row.setLastName(c.lastName);
        row.setTimestamp(c.timestamp);
        row.setFstate(c.friendState);
        row.setUstate(c.userState);
        row.setCreateTime(c.createTime);
        // Needs the display name set above, as the colour is worked out from that and not from the
        // table's remark name.
        row.setHeadColor(GuiCommon::headColor(row.remarkName()));
        if (all) all->appendContact(&row);
        if (registered && row.ustate() != -1) registered->appendContact(&row);
    }
    return true;
}

void ImContactsMgr::slotUpdateContactsEnd() {
    emit sigBeforContactsUpdated();
    // The result is not used: after a failed read the old rows are sorted again and
    // sigContactsUpdated still goes out.
    fillFromTable(m_all, m_velmora);
    m_all->sortContacts();
    m_velmora->sortContacts();
    emit sigContactsUpdated();
}

void ImContactsMgr::slotModifyRemarkNameByUserId(QString name, quint64 contactsId) {
    m_all->setDataById(contactsId, ImContactsModel::RemarkNameRole, name);
    m_velmora->setDataById(contactsId, ImContactsModel::RemarkNameRole, name);
}

// Patches states only. Which friends m_velmora takes in is decided by the refill, so a new state
// neither adds a row nor drops one.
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

// Reloading brings back a contact that slotContactsDelete has already taken out, as long as the
// table still holds it.
void ImContactsMgr::slotContactsDeleteFailed() { slotUpdateContactsEnd(); }
