// VlGoogleCalendarWinMgr: manager of the VlGoogleCalendarWin window (context property); until
// the invitations issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlGoogleCalendarWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlGoogleCalendarWinMgr* createInstance();
    static VlGoogleCalendarWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlGoogleCalendarWinMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlGoogleCalendarWinMgr(QObject* parent = nullptr);
};
