// Keeps a test program away from the user's own folders when it runs outside
// CTest (which gives each case a private home through VELMORA_PRIVATE_HOME):
// HOME and the XDG folders then point below the temporary folder. Call first
// thing in main, before anything reads the environment.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// True when the program is only asked for the names of its cases, as CTest's
// discovery does at build time, outside any private folder: main then lists
// them without making the application or touching HOME.
inline bool OnlyListsTests(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
    }
    return false;
}

inline void UsePrivateHomeOutsideCTest(const char* argv0) {
    if (std::getenv("VELMORA_PRIVATE_HOME")) return;
    const QString name = QFileInfo(QString::fromLocal8Bit(argv0)).fileName();
    const QByteArray home = QDir::temp().filePath("velmora-" + name).toLocal8Bit();
    QDir().mkpath(QString::fromLocal8Bit(home));
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
}

// For programs that run the application in-process: empties the scratch
// folder VELMORA_TEST_HOME names and points HOME, the XDG folders and TMPDIR
// below it (the runtime folder private, as Qt wants it). False, with a line
// on stderr, when the variable is not set.
inline bool UseScratchHome() {
    const QByteArray home = qgetenv("VELMORA_TEST_HOME");
    if (home.isEmpty()) {
        fprintf(stderr, "VELMORA_TEST_HOME must name a scratch folder\n");
        return false;
    }
    QDir(QString::fromLocal8Bit(home)).removeRecursively();
    QDir().mkpath(QString::fromLocal8Bit(home + "/run"));
    QDir().mkpath(QString::fromLocal8Bit(home + "/tmp"));
    QFile::setPermissions(QString::fromLocal8Bit(home + "/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").constData(), 1);
    setenv("TMPDIR", (home + "/tmp").constData(), 1);
    return true;
}
