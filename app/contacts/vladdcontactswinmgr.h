// VlAddContactsWinMgr: manager of the VlAddContactsWin window (context property); until
// the contacts and chats issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlAddContactsWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlAddContactsWinMgr* createInstance();
    static VlAddContactsWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlAddContactsWinMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlAddContactsWinMgr(QObject* parent = nullptr);
};
