// GoogleTest on a QApplication; the environment is made private first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>

int main(int argc, char** argv) {
    // With VELMORA_PRIVATE_HOME set, the caller's own folders stay in force; otherwise every run
    // shares one temp folder, which is not emptied first.
    if (!std::getenv("VELMORA_PRIVATE_HOME")) {
        const QByteArray home = QDir::temp().filePath("velmora-app-shell-test").toLocal8Bit();
        QDir().mkpath(QString::fromLocal8Bit(home));
        setenv("HOME", home.constData(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "/run").constData(), 1);
    }
    QDir().mkpath(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")));
    // The XDG specification requires owner-only access (0700) here, and Qt checks it.
    QFile::setPermissions(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The final 0 keeps a platform the caller already chose; QApplication reads the variable while
    // being constructed, so this must come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
