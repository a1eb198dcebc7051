// VlContactsDetailWinMgr: manager of the contact detail window (context
// property O_vlContactsDetailWinMgr). It holds one contact record the window
// binds to, copied from the contacts list (by id) or from a given record, and
// refreshed from the list on every contacts update, and the edit mode.
//
// Thread: the UI thread.
#pragma once

#include "contacts/imcontactsmodeldata.h"
#include "shell/vlquickwinmgr.h"

class VlContactsDetailWinMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(bool isEdit READ isEdit WRITE setIsEdit NOTIFY isEditChanged)
public:
    static VlContactsDetailWinMgr* createInstance();
    static VlContactsDetailWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlContactsDetailWinMgr() override;

    // Copies the contacts list's row of the user when there is one (else the
    // held contact stays as it was); sets the edit mode either way.
    void setContactById(qulonglong id, bool isEdit);
    void setContactData(const ImContactsModelData& data, bool isEdit);
    Q_INVOKABLE ImContactsModelData* getContactsData() const { return m_contact; }

    bool isEdit() const { return m_isEdit; }
    // Always stores and always announces.
    void setIsEdit(bool isEdit);

    void onHidden() override {}
    void createWindow() override;

signals:
    void isEditChanged(bool isEdit);

public slots:
    void slotUpdateImContacts();

private:
    explicit VlContactsDetailWinMgr(QObject* parent = nullptr);
    ImContactsModelData* m_contact;
    bool m_isEdit = false;
    QMetaObject::Connection m_updates;
};
