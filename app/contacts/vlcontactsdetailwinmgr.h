// VlContactsDetailWinMgr: manager of the VlContactsDetailWin window (context property); until
// the contacts and chats issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlContactsDetailWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlContactsDetailWinMgr* createInstance();
    static VlContactsDetailWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlContactsDetailWinMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlContactsDetailWinMgr(QObject* parent = nullptr);
};
