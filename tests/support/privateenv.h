// Keeps a test program away from the user's own folders when it runs outside
// CTest (which gives each case a private home through VELMORA_PRIVATE_HOME):
// HOME and the XDG folders then point below the temporary folder. Call first
// thing in main, before anything reads the environment.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdlib>

inline void UsePrivateHomeOutsideCTest(const char* argv0) {
    if (std::getenv("VELMORA_PRIVATE_HOME")) return;
    const QString name = QFileInfo(QString::fromLocal8Bit(argv0)).fileName();
    const QByteArray home = QDir::temp().filePath("velmora-" + name).toLocal8Bit();
    QDir().mkpath(QString::fromLocal8Bit(home));
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
}
