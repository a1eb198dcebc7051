// singletonReciver: the process-wide relay of the upgrade flow. The version
// query, the download, the windows and the controller talk only through its
// signals; it also holds the last version record and the flags that the
// launch-link handler and the home window read.
//
// Thread: the UI thread. Signals emitted on other threads reach their
// receivers queued; the record and the flags are read and written on the UI
// thread only.
#pragma once

#include <QObject>

#include "shell/upgradedata.h"

class singletonReciver : public QObject {
    Q_OBJECT
public:
    static singletonReciver* getInstance();

    UpgradeData upgradeData() const { return m_data; }
    void setUpgradeData(const UpgradeData& data) { m_data = data; }
    bool mustUpdate() const { return m_mustUpdate; }
    void setMustUpdate(bool must) { m_mustUpdate = must; }
    // Set by the home window's check-for-updates entry; never cleared.
    bool manualCheck() const { return m_manualCheck; }
    void setManualCheck(bool manual) {
        if (manual) m_manualCheck = true;
    }
    bool isUpgrading() const { return m_upgrading; }
    void setUpgrading(bool upgrading) { m_upgrading = upgrading; }

signals:
    void sgl_upgradeBtnClk();
    void sgl_upgradeCancelBtnClk();
    void sgl_checkUpgradeFinish(bool noNeedUpdate = false);
    // 1 no usable answer, 2 advised, 3 mandatory, 4 no update needed.
    void sgl_upGradeResponse(int nResult);
    void sgl_downloadReadyRead(qlonglong bytesWrite);
    void sgl_downloadProgress(qlonglong p_bytesReceived, qlonglong p_bytesTotal);
    void sgl_downloadFinish();
    // The download cannot give a usable installer (it grew past its
    // announced size): the file is gone and the user is asked to retry.
    void sgl_downloadFailed();

private:
    singletonReciver();

    UpgradeData m_data;
    bool m_mustUpdate = false;
    bool m_manualCheck = false;
    bool m_upgrading = false;
};
