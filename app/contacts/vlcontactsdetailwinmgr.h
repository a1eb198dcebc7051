// VlContactsDetailWinMgr: manager of the VlContactsDetailWin window (context property); until
// the contacts and chats issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "contacts/imcontactsmodeldata.h"
#include "shell/vlquickwinmgr.h"

class VlContactsDetailWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlContactsDetailWinMgr* createInstance();
    static VlContactsDetailWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlContactsDetailWinMgr() override;

    // The contact the window is to show: one of the contacts model by id, or
    // a copy of a record (a user who is not a contact); edit opens it editing.
    void setContactById(qulonglong id, bool edit);
    void setContactData(const ImContactsModelData& data, bool edit);
    qulonglong contactId() const { return m_contactId; }
    bool editMode() const { return m_edit; }
    // The record given by setContactData, or the contacts model's row.
    Q_INVOKABLE ImContactsModelData* contactData();

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlContactsDetailWinMgr(QObject* parent = nullptr);
    qulonglong m_contactId = 0;
    bool m_edit = false;
    bool m_byId = true;
    std::unique_ptr<ImContactsModelData> m_data;
};
