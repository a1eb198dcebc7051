// RunGuard: one holder per key on this machine and user. The key names a lock
// file in $XDG_RUNTIME_DIR (else a private folder under /tmp); the holder keeps
// an flock on it, which the kernel drops when the holder's process ends in any
// way, so a crashed or killed instance never blocks the next one.
//
// Thread: any, one object per thread.
#pragma once

#include <QString>

class RunGuard {
public:
    explicit RunGuard(const QString& key);
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    // True when this object holds the key (now or already); false when
    // another holder has it or the lock file cannot be made.
    bool tryToRun();
    // True when someone else holds the key.
    bool isAnotherRunning();
    // Gives the key up; a no-op when not held.
    void release();

    // Path of the lock file for a key (the key's characters outside
    // [A-Za-z0-9._{}-] become '_').
    static QString lockFilePath(const QString& key);

private:
    QString m_path;
    int m_fd = -1;
};
