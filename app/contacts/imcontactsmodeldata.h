// ImContactsModelData: the object of QML type ImContactsModelData; no members until the contacts and chats issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ImContactsModelData : public QObject {
    Q_OBJECT
public:
    explicit ImContactsModelData(QObject* parent = nullptr);
    ~ImContactsModelData() override;
};
