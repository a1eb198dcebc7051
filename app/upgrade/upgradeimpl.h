// UpgradeImpl: the update flow. Until the upgrade issue lands a check finds
// nothing to do; it still ends through the event loop, never inside the call
// that started it, so that whoever waits for the finish signal is listening.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class UpgradeImpl : public QObject {
    Q_OBJECT
public:
    explicit UpgradeImpl(QObject* parent = nullptr);
    void startCheck();
    int checksStarted() const { return m_checks; }

private:
    int m_checks = 0;
};
