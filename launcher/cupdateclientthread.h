// CUpdateClientThread: completes the staged updates under the search path
// (the launcher's own folder) on a thread of its own, all or nothing.
//
// Thread: made and waited for on the launcher's main thread; run() on its own.
#pragma once

#include <QString>
#include <QThread>
#include <atomic>

class CUpdateClientThread : public QThread {
    Q_OBJECT
public:
    explicit CUpdateClientThread(QObject* parent = nullptr) : QThread(parent) {}

    // Before start(): the root of the tree, an absolute path.
    void setSearchPath(const QString& path) { m_searchPath = path; }
    QString searchPath() const { return m_searchPath; }
    // After the thread ended: whether the set was completed (or empty).
    bool succeeded() const { return m_succeeded.load(); }

protected:
    void run() override;

private:
    QString m_searchPath;
    std::atomic<bool> m_succeeded{false};
};
