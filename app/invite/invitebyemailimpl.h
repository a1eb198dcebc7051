// InviteByEmailImpl: the object of QML type InviteByEmailImpl; no members until the invitations issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class InviteByEmailImpl : public QObject {
    Q_OBJECT
public:
    explicit InviteByEmailImpl(QObject* parent = nullptr);
    ~InviteByEmailImpl() override;
};
