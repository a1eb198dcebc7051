// VlNoLoginInvitationImpl: the object of QML type VlNoLoginInvitationImpl; no members until the invitations issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class VlNoLoginInvitationImpl : public QObject {
    Q_OBJECT
public:
    explicit VlNoLoginInvitationImpl(QObject* parent = nullptr);
    ~VlNoLoginInvitationImpl() override;
};
