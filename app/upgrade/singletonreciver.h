// singletonReciver: relay of the update flow. sgl_checkUpgradeFinish fires
// when an update check has ended.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class singletonReciver : public QObject {
    Q_OBJECT
public:
    static singletonReciver* getInstance();
    void setManualCheck(bool manual) { m_manualCheck = manual; }
    bool isManualCheck() const { return m_manualCheck; }
    // A mandatory update is pending; an upgrade is downloading or installing.
    // Until the update flow sets them both stay false.
    bool isForceUpdate() const { return m_forceUpdate; }
    bool isUpgrading() const { return m_upgrading; }
    void setForceUpdate(bool force) { m_forceUpdate = force; }
    void setUpgrading(bool upgrading) { m_upgrading = upgrading; }

signals:
    void sgl_checkUpgradeFinish(bool noNeedUpdate = true);

private:
    singletonReciver() = default;
    bool m_manualCheck = false;
    bool m_forceUpdate = false;
    bool m_upgrading = false;
};
