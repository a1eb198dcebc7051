#include "contacts/vlcontactsdetailwinmgr.h"

#include <QQmlEngine>

#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"

namespace {
VlContactsDetailWinMgr* g_instance = nullptr;
}

VlContactsDetailWinMgr* VlContactsDetailWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlContactsDetailWinMgr;
    return g_instance;
}

VlContactsDetailWinMgr* VlContactsDetailWinMgr::getInstance() { return g_instance; }

void VlContactsDetailWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlContactsDetailWinMgr::VlContactsDetailWinMgr(QObject* parent) : VlQuickWinMgr(parent) {}

VlContactsDetailWinMgr::~VlContactsDetailWinMgr() = default;

void VlContactsDetailWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Contract/Contract/VlContactsDetailWin.qml")));
}

void VlContactsDetailWinMgr::setContactById(qulonglong id, bool edit) {
    m_contactId = id;
    m_edit = edit;
    m_byId = true;
}

void VlContactsDetailWinMgr::setContactData(const ImContactsModelData& data, bool edit) {
    m_data = std::make_unique<ImContactsModelData>(data);
    QQmlEngine::setObjectOwnership(m_data.get(), QQmlEngine::CppOwnership);
    m_contactId = data.userId();
    m_edit = edit;
    m_byId = false;
}

ImContactsModelData* VlContactsDetailWinMgr::contactData() {
    if (!m_byId) return m_data.get();
    ImContactsMgr* contacts = ImContactsMgr::getInstance();
    if (contacts == nullptr || contacts->allContactsModel() == nullptr) return nullptr;
    return contacts->allContactsModel()->findModelDataById(m_contactId);
}
