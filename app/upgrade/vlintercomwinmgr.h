// VlIntercomWinMgr: manager of the VlIntercomWin window (context property); until
// the upgrade and support issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlIntercomWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlIntercomWinMgr* createInstance();
    static VlIntercomWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlIntercomWinMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlIntercomWinMgr(QObject* parent = nullptr);
};
