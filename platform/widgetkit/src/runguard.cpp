#include "widgetkit/runguard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cerrno>

namespace {

// $XDG_RUNTIME_DIR when it is an absolute path we own; otherwise a folder of
// our own under /tmp, made private, refused when someone else owns it.
QString lockFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime.startsWith('/') && stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
        return QFile::decodeName(runtime);
    const QByteArray fallback = "/tmp/velmora-runguard-" + QByteArray::number(getuid());
    if (mkdir(fallback.constData(), 0700) != 0 && errno != EEXIST) return QString();
    if (lstat(fallback.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return QString();
    return QFile::decodeName(fallback);
}

}  // namespace

RunGuard::RunGuard(const QString& key) : m_path(lockFilePath(key)) {}

RunGuard::~RunGuard() { release(); }

QString RunGuard::lockFilePath(const QString& key) {
    const QString folder = lockFolder();
    if (folder.isEmpty()) return QString();
    QString name;
    for (QChar c : key) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-' || c == '{' || c == '}';
        name += keep ? c : QChar('_');
    }
    if (name.isEmpty() || name.startsWith('.')) name.prepend("key");
    return folder + "/" + name + ".lock";
}

bool RunGuard::tryToRun() {
    if (m_fd >= 0) return true;
    if (m_path.isEmpty()) return false;
    const int fd = open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool RunGuard::isAnotherRunning() {
    if (m_fd >= 0 || m_path.isEmpty()) return false;
    const int fd = open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool busy = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);  // drops the probe's lock too
    return busy;
}

void RunGuard::release() {
    if (m_fd < 0) return;
    // The file stays: removing it would let a newcomer lock a fresh inode
    // while a waiter still holds the old one.
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
}
