// VlAddContactsWinMgr: manager of the add-contact window (context property
// O_vlAddcontactsWinMgr): the page for typed addresses and the Google and
// Outlook import pages. The import pages' web views use an off-the-record
// profile of their own, so no sign-in is kept on disk or outlives a page.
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

    // The import pages call it when they go. Their off-the-record profile
    // dies with them, so there is nothing of theirs to delete here; the
    // program's other web views keep their own cookies.
    Q_INVOKABLE void clearWebCache();
    // The number of clearWebCache calls (the pages' end, for tests).
    int webCacheClears() const { return m_clears; }

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlAddContactsWinMgr(QObject* parent = nullptr);
    int m_clears = 0;
};
