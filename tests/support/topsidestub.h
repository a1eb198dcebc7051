// A top that does nothing, for tests that install one of its answers: a
// test derives from it and overrides what it watches.
#pragma once

#include "shell/topside.h"

class TopSideStub : public ITopSide {
public:
    void hideOpenWindows() override {}
    void restoreOpenWindows() override {}
    void showOnlineSupport() override {}
    void setTrayIconShown(bool) override {}
    void closeMainWindow() override {}
    bool checkUpgrade() override { return false; }
    void clearShowWelcomeAfterUpgrade() override {}
    void execMessageBox(const QString&, const QString&, const QString&) override {}
};
