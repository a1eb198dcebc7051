// PollsWinMgr: manager of the PollsWin window (context property); until
// the in-meeting panels issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class PollsWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static PollsWinMgr* createInstance();
    static PollsWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~PollsWinMgr() override;

    void onHidden() override { emit pollWinClose(); }
    void createWindow() override;

signals:
    // The window was hidden (closed by the user or the program).
    void pollWinClose();

private:
    explicit PollsWinMgr(QObject* parent = nullptr);
};
