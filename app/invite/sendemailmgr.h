// SendEmailMgr: process-wide object behind invitation mails (context property);
// no members until the invitations issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class SendEmailMgr : public QObject {
    Q_OBJECT
public:
    static SendEmailMgr* createInstance();
    static SendEmailMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~SendEmailMgr() override;

private:
    explicit SendEmailMgr(QObject* parent = nullptr);
};
