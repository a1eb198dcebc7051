// ISystemSetingPage: a settings page that loads once and applies its changes
// either all at once or control by control.
//
// Thread: the UI thread.
#pragma once

#include <QVector>

class ISystemSetingPage {
public:
    virtual ~ISystemSetingPage() = default;

    virtual void initPage() = 0;
    virtual void pageHook() = 0;
    virtual void cancelChanges() = 0;
    virtual bool loadPage() = 0;
    virtual bool applyAllAtOnce() { return true; }
    virtual bool applyPage() { return true; }
    virtual bool applyControl(int /*controlIndex*/) { return true; }
    virtual void beforeApplyControls() {}
    virtual bool canApply() { return true; }

    // Applies the page (all at once, or the changed controls) once loaded.
    void save();
    void applyChangedControls();
    void markChanged(int controlIndex);
    void clearChanged() { m_changed.clear(); }

protected:
    bool m_loaded = false;
    QVector<int> m_changed;
};
