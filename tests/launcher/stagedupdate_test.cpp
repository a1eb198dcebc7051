// Staged updates in a temporary tree: staged files in the root and nested
// folders take their targets' places; hidden and linked folders, hidden
// files and a bare suffix stay; a failure at any step puts every file back.
#include "stagedupdate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace {

using Tree = QMap<QString, QByteArray>;  // relative path -> contents

class StagedUpdateTest : public ::testing::Test {
protected:
    void put(const QString& rel, const QByteArray& data) {
        const QString path = dir.filePath(rel);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    Tree tree() const {
        Tree t;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).isSymLink()) continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) t.insert(QDir(dir.path()).relativeFilePath(path), f.readAll());
        }
        return t;
    }
    // A tree with staged files in the root and at two depths, a new file,
    // and things that must stay as they are.
    void makeTree() {
        put("Velmora", "old main");
        put("Velmora_vlupdatetemp", "new main");
        put("libvlbasics.so", "old lib");
        put("plugins/Kvlink32.so", "old plugin");
        put("plugins/Kvlink32.so_vlupdatetemp", "new plugin");
        put("plugins/codecs/deep/new.dat_vlupdatetemp", "brand new");
        put("untouched/readme.txt", "same");
        put(".hidden/x_vlupdatetemp", "hidden folder");
        put(".y_vlupdatetemp", "hidden file");
        put("_vlupdatetemp", "bare suffix");
        put("lower_VLUPDATETEMP", "other case");
        ASSERT_EQ(0,
                  symlink(outside.path().toLocal8Bit().constData(), dir.filePath("linked").toLocal8Bit().constData()));
        QFile f(outside.filePath("z_vlupdatetemp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::string root() const { return QDir(dir.path()).absolutePath().toStdString(); }
    QTemporaryDir dir;
    QTemporaryDir outside;
};

TEST_F(StagedUpdateTest, StagedFilesTakeTheirTargetsPlaces) {
    makeTree();
    const QString cwd = QDir::currentPath();
    StagedUpdate update(root());
    ASSERT_EQ(3u, update.collect().size());
    EXPECT_TRUE(update.run());
    Tree expected{{"Velmora", "new main"},
                  {"libvlbasics.so", "old lib"},
                  {"plugins/Kvlink32.so", "new plugin"},
                  {"plugins/codecs/deep/new.dat", "brand new"},
                  {"untouched/readme.txt", "same"},
                  {".hidden/x_vlupdatetemp", "hidden folder"},
                  {".y_vlupdatetemp", "hidden file"},
                  {"_vlupdatetemp", "bare suffix"},
                  {"lower_VLUPDATETEMP", "other case"}};
    EXPECT_EQ(expected, tree());
    EXPECT_TRUE(QFile::exists(outside.filePath("z_vlupdatetemp"))) << "a linked folder is not entered";
    EXPECT_EQ(cwd, QDir::currentPath());
    // Nothing staged: nothing to do, and success.
    EXPECT_TRUE(StagedUpdate(root()).run());
    EXPECT_EQ(expected, tree());
}

// Whichever rename fails, in either phase, the tree is as before and the
// staged files wait for the next start.
TEST_F(StagedUpdateTest, AFailureAtAnyStepRestoresEveryFile) {
    makeTree();
    const Tree before = tree();
    // 2 targets moved aside + 3 staged files placed: 5 renames on success.
    for (int failAt = 1; failAt <= 5; ++failAt) {
        SCOPED_TRACE(failAt);
        int calls = 0;
        StagedUpdate update(root());
        update.setRename([&](const std::string& from, const std::string& to) {
            if (++calls == failAt) return -1;
            return std::rename(from.c_str(), to.c_str());
        });
        EXPECT_FALSE(update.run());
        EXPECT_EQ(before, tree());
    }
    EXPECT_TRUE(StagedUpdate(root()).run());
    EXPECT_EQ(QByteArray("new main"), tree().value("Velmora"));
}

// A real failure last in the set: a target that is a folder.
TEST_F(StagedUpdateTest, AFolderTargetRestoresEveryTarget) {
    makeTree();
    put("zz/conf_vlupdatetemp", "new conf");
    QDir().mkpath(dir.filePath("zz/conf"));
    const Tree before = tree();
    EXPECT_FALSE(StagedUpdate(root()).run());
    EXPECT_EQ(before, tree());
    EXPECT_TRUE(QFileInfo(dir.filePath("zz/conf")).isDir());
}

// A read-only folder midway (for a user without the right to override it).
TEST_F(StagedUpdateTest, AReadOnlyFolderMidwayRestoresEveryTarget) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    makeTree();
    put("plugins/ro/file", "old ro");
    put("plugins/ro/file_vlupdatetemp", "new ro");
    const Tree before2 = tree();
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("plugins/ro"), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(StagedUpdate(root()).run());
    QFile::setPermissions(dir.filePath("plugins/ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(before2, tree());
}

}  // namespace
