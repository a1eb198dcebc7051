// SendEmailImpl: the object of QML type SendEmailImpl; no members until the invitations issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class SendEmailImpl : public QObject {
    Q_OBJECT
public:
    explicit SendEmailImpl(QObject* parent = nullptr);
    ~SendEmailImpl() override;
};
