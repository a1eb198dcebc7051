/*
 * Backs the detail window with one long-lived record and an edit flag. Setters and contacts
 * updates copy values into that record, so the object handed to QML stays the same while its
 * content changes. The instance exists only between createInstance and destroyInstance; outside
 * that span getInstance returns null.
 */
#include "contacts/vlcontactsdetailwinmgr.h"

#include <QQmlEngine>

#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"

namespace {
VlContactsDetailWinMgr* g_instance = nullptr;

ImContactsModel* allContacts() {
    ImContactsMgr* mgr = ImContactsMgr::getInstance();
    return mgr != nullptr ? mgr->allContactsModel() : nullptr;
}
}  // namespace

VlContactsDetailWinMgr* VlContactsDetailWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlContactsDetailWinMgr;
    return g_instance;
}

VlContactsDetailWinMgr* VlContactsDetailWinMgr::getInstance() { return g_instance; }

void VlContactsDetailWinMgr::destroyInstance() {
    delete g_instance;
    // Reset so that a later createInstance builds a new manager instead of returning a dangling
    // pointer.
    g_instance = nullptr;
}

VlContactsDetailWinMgr::VlContactsDetailWinMgr(QObject* parent)
    : VlQuickWinMgr(parent), m_contact(new ImContactsModelData(this)) {
    // Keeps the QML engine from garbage-collecting the record that getContactsData hands out.
    QQmlEngine::setObjectOwnership(m_contact, QQmlEngine::CppOwnership);
    if (ImContactsMgr* mgr = ImContactsMgr::getInstance())
        m_updates =
            connect(mgr, &ImContactsMgr::sigContactsUpdated, this, &VlContactsDetailWinMgr::slotUpdateImContacts);
}

VlContactsDetailWinMgr::~VlContactsDetailWinMgr() { disconnect(m_updates); }

void VlContactsDetailWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Contract/Contract/VlContactsDetailWin.qml")));
}

void VlContactsDetailWinMgr::setIsEdit(bool isEdit) {
    m_isEdit = isEdit;
    emit isEditChanged(isEdit);
}

void VlContactsDetailWinMgr::setContactById(qulonglong id, bool isEdit) {
    if (ImContactsModel* all = allContacts()) {
        ImContactsModelData row;
        if (all->findContact(id, row)) m_contact->copyFrom(row);
    }
    // The edit mode is announced after the copy, so handlers of isEditChanged already see the new
    // contact.
    setIsEdit(isEdit);
}

void VlContactsDetailWinMgr::setContactData(const ImContactsModelData& data, bool isEdit) {
    m_contact->copyFrom(data);
    setIsEdit(isEdit);
}

// Looks the record up by its own user id; a contact no longer in the list keeps its last known
// values.
void VlContactsDetailWinMgr::slotUpdateImContacts() {
    ImContactsModel* all = allContacts();
    ImContactsModelData row;
    if (all != nullptr && all->findContact(m_contact->userId(), row)) m_contact->copyFrom(row);
}
