// VlAudioTestMgr: manager of the VlAudioTestWin window (context property); until
// the meetings-home issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlAudioTestMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlAudioTestMgr* createInstance();
    static VlAudioTestMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlAudioTestMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlAudioTestMgr(QObject* parent = nullptr);
};
