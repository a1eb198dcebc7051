// VlWebMgr: process-wide object behind web pages opened from the QML windows (context property);
// no members until the invitations issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class VlWebMgr : public QObject {
    Q_OBJECT
public:
    static VlWebMgr* createInstance();
    static VlWebMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlWebMgr() override;

private:
    explicit VlWebMgr(QObject* parent = nullptr);
};
