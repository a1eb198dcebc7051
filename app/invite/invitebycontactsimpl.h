// InviteByContactsImpl: the object of QML type InviteByContactsImpl; no members until the invitations issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class InviteByContactsImpl : public QObject {
    Q_OBJECT
public:
    explicit InviteByContactsImpl(QObject* parent = nullptr);
    ~InviteByContactsImpl() override;
};
