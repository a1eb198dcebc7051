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

signals:
    void sgl_checkUpgradeFinish(bool noNeedUpdate = true);

private:
    singletonReciver() = default;
    bool m_manualCheck = false;
};
