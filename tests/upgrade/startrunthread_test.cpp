// The start-up clean-up of installers left in the data folder.
#include "upgrade/startrunthread.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Runs the clean-up thread on folders filled with small files and then checks what is left. Files
// go by their suffix, while directories, their contents and symbolic links stay. Each test waits
// for the thread to end before it looks, since the deletions happen there.
void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// The wait is bounded, so a hung thread fails the test. A failed assertion here only leaves this
// helper; the calling test goes on.
void RunIn(const QString& folder) {
    StartRunThread thread;
    thread.setFolder(folder);
    thread.start();
    ASSERT_TRUE(thread.wait(20000));
}

}  // namespace

TEST(StartRunThread, InstallersGoEverythingElseStays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    QTemporaryDir elsewhere;
    Touch(elsewhere.filePath("target.run"));
    struct Entry {
        const char* name;
        bool gone;
    };
    // Only the last suffix counts, in any letter case: "x.exe.txt" stays, and so does "run", which
    // has no dot.
    const Entry files[] = {
        {"Velmora_1.2.run", true}, {"x.exe", true},      {"Y.EXE", true}, {"a.dmg", true},
        {"B.Run", true},           {"notes.txt", false}, {"run", false},  {"x.exe.txt", false},
    };
    for (const Entry& e : files) Touch(d + "/" + e.name);
    // A directory whose own name looks like an installer must survive with its contents.
    ASSERT_TRUE(QDir(d).mkpath("d.exe"));
    ASSERT_TRUE(QDir(d).mkpath("sub"));
    Touch(d + "/sub/inner.run");
    Touch(d + "/d.exe/inside.run");
    // The link and its target both end in .run, so following or removing either would show.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("target.run"), d + "/link.run"));

    RunIn(d);

    for (const Entry& e : files) EXPECT_EQ(!e.gone, QFile::exists(d + "/" + e.name)) << e.name;
    EXPECT_TRUE(QFileInfo(d + "/d.exe").isDir());
    EXPECT_TRUE(QFile::exists(d + "/sub/inner.run"));
    EXPECT_TRUE(QFile::exists(d + "/d.exe/inside.run"));
    EXPECT_TRUE(QFileInfo(d + "/link.run").isSymLink());
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("target.run")));
}

TEST(StartRunThread, AMissingFolderIsLeftMissing) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("absent");
    RunIn(missing);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(StartRunThread, TheDefaultFolderIsTheDataLocation) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(data));
    Touch(data + "/Velmora_3.run");
    Touch(data + "/keep.txt");
    // No folder is set, so the thread falls back to the data location.
    StartRunThread thread;
    thread.start();
    ASSERT_TRUE(thread.wait(20000));
    EXPECT_FALSE(QFile::exists(data + "/Velmora_3.run"));
    EXPECT_TRUE(QFile::exists(data + "/keep.txt"));
}
