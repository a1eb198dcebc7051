// ImContactsMgr: the contacts manager (context property O_ImContactsMgr). It
// owns the model of all friends, the model of the friends with an account
// (ustate not -1) and the contacts controller; it reloads both models when
// the IM client reports its contacts table up to date, patches online states
// in place and empties both at logout. Ids are 64-bit end to end.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

#include "im/imtbldevice.h"

class ImContactsImpl;
class ImContactsModel;

class ImContactsMgr : public QObject {
    Q_OBJECT
public:
    static ImContactsMgr* createInstance();
    static ImContactsMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~ImContactsMgr() override;

    Q_INVOKABLE ImContactsModel* allContactsModel() const { return m_all; }
    Q_INVOKABLE ImContactsModel* velmoraContactsModel() const { return m_velmora; }
    Q_INVOKABLE ImContactsImpl* contactsImpl() const { return m_impl; }

    // Marks the contact's chat open or closed (model of all contacts only).
    void setContactInChat(quint64 userId, bool inChat);
    // Empties both models (at logout).
    void clearContacts();
    // clearContacts of the instance, when there is one.
    static void clear();
    // Refills the models (either may be null) from the signed-in user's
    // contacts table; false, with the models untouched, when it cannot be read.
    static bool fillFromTable(ImContactsModel* all, ImContactsModel* registered);

signals:
    void sigBeforContactsUpdated();
    void sigContactsUpdated();

public slots:
    void slotUpdateContactsEnd();
    void slotModifyRemarkNameByUserId(QString name, quint64 contactsId);
    void slotContactsStateChange(ImUserStateMap mapState);
    void slotContactsDelete(quint64 contactsId);
    void slotContactsDeleteFailed();

private:
    explicit ImContactsMgr(QObject* parent = nullptr);
    ImContactsModel* m_all = nullptr;
    ImContactsModel* m_velmora = nullptr;
    ImContactsImpl* m_impl = nullptr;
};
