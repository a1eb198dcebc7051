// VlMeetingInfoMgr: manager of the VlMeetingInfoWin window (context property); until
// the meetings-home issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlMeetingInfoMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlMeetingInfoMgr* createInstance();
    static VlMeetingInfoMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlMeetingInfoMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlMeetingInfoMgr(QObject* parent = nullptr);
};
