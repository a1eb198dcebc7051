// ChatsContentWinMgr: manager of the ChatsContentWin window (context property); until
// the contacts and chats issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class ChatsContentWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static ChatsContentWinMgr* createInstance();
    static ChatsContentWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~ChatsContentWinMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit ChatsContentWinMgr(QObject* parent = nullptr);
};
