// PhoneCallImpl: the object of QML type PhoneCallImpl; no members until the meetings-home issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class PhoneCallImpl : public QObject {
    Q_OBJECT
public:
    explicit PhoneCallImpl(QObject* parent = nullptr);
    ~PhoneCallImpl() override;
};
