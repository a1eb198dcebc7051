// SendEmailMgr: process-wide owner of the invitation-mail sender (context
// property O_SendEmailMgr).
//
// Thread: the UI thread.
#pragma once

#include <QObject>

#include "invite/sendemailimpl.h"

class SendEmailMgr : public QObject {
    Q_OBJECT
public:
    static SendEmailMgr* createInstance();
    static SendEmailMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~SendEmailMgr() override;

    Q_INVOKABLE SendEmailImpl* sendEmailImpl() const { return m_impl; }

private:
    explicit SendEmailMgr(QObject* parent = nullptr);
    SendEmailImpl* m_impl = nullptr;
};
