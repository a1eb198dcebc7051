// VlAboutWinMgr: manager of the About window (context property
// O_vlAboutWinMgr).
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlAboutWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlAboutWinMgr* createInstance();
    static VlAboutWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlAboutWinMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlAboutWinMgr(QObject* parent = nullptr);
};
