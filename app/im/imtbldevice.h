// ImTblDevice: the IM contacts-table keeper; loginImSucess tells whether the
// IM login went through. The IM issue drives it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ImTblDevice : public QObject {
    Q_OBJECT
public:
    static ImTblDevice* getInstance();

signals:
    void loginImSucess(bool success);

private:
    ImTblDevice() = default;
};
