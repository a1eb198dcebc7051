// Helpers of the search tests: a pause timer driven by hand, the
// logged-in user, and the history file's bytes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "home/vlsearchdelaytimer.h"
#include "home/vlsearchhistoricalimpl.h"
#include "home/vlsearchhistoricalmodel.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"

namespace searchtest {

// Counts down only when the test advances it; fires once per expiry, like a
// QTimer whose slot stops it.
class ManualTimer : public VlSearchDelayTimer {
public:
    void start(int msec) override {
        m_interval = msec;
        m_left = msec;
        m_active = true;
        ++starts;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    void advance(int msec) {
        if (!m_active) return;
        m_left -= msec;
        if (m_left > 0) return;
        m_left = m_interval;
        ++expiries;
        emit timeout();
    }

    int starts = 0;
    int expiries = 0;
    int interval() const { return m_interval; }

private:
    bool m_active = false;
    int m_interval = 0;
    int m_left = 0;
};

inline void setUser(quint64 id) {
    if (LoginUserMgr::getInstance() == nullptr) LoginUserMgr::createInstance();
    LoginUserMgr::getInstance()->loginUser()->setUserId(id);
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

inline QStringList rows(const VlSearchHistoricalImpl* history) { return history->getSearchHistoricalModel()->texts(); }

}  // namespace searchtest
