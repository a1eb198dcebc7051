// InvitationTextAreaImpl: the object of QML type InvitationTextAreaImpl; no members until the invitations issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class InvitationTextAreaImpl : public QObject {
    Q_OBJECT
public:
    explicit InvitationTextAreaImpl(QObject* parent = nullptr);
    ~InvitationTextAreaImpl() override;
};
