// IUpgradeNotify: outcome of the client-version check, implemented by the
// main program's upgrade object. Called on the UI thread.
#pragma once

#include "actions/iactionnotify.h"

// Results of OnNeedUpdate, read together with its must-update flag.
enum UpgradeResult {
    UPDATE_RESULT_CONNECTFAILED = 0,  // with must false
    UPDATE_RESULT_ADVICEUPDATE = 2,   // with must false
    UPDATE_RESULT_MUSTUPDATE = 2,     // with must true
};

class IUpgradeNotify : public IActionNotify {
public:
    // Unused by the upgrade flow.
    void OnActionResult(int result, int kind) override = 0;
    virtual bool OnNeedUpdate(int result, bool mustUpdate) = 0;
    virtual bool OnNoNeedUpdate() = 0;

protected:
    IUpgradeNotify() = default;
    IUpgradeNotify(const IUpgradeNotify&) = default;
    IUpgradeNotify& operator=(const IUpgradeNotify&) = default;
    ~IUpgradeNotify() = default;
};
