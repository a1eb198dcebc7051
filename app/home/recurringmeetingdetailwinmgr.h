// RecurringMeetingDetailWinMgr: manager of the RecurringMeetingDetailWin window (context property); until
// the meetings-home issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class RecurringMeetingDetailWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static RecurringMeetingDetailWinMgr* createInstance();
    static RecurringMeetingDetailWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~RecurringMeetingDetailWinMgr() override;

    void onHidden() override {}
    void createWindow() override;

private:
    explicit RecurringMeetingDetailWinMgr(QObject* parent = nullptr);
};
