/*
 * Checks the path and folder helpers against the real file system: making and deleting trees,
 * deleting old files, finding a module's folder and title, and finding a USB drive. The tests on
 * the fixture work in a scratch folder that is made before each one and removed after it. The
 * helpers take and return UTF-16 while the POSIX calls use UTF-8, so paths pass through wide and
 * narrow on the way in and out.
 */
#include "base/pathhelpers.h"

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "base/textconv.h"
#include "support/scratchpath.h"

namespace {

// The converter wants room for the text, its NUL and one more unit, hence size + 2; UTF-8 never
// needs more UTF-16 units than it has bytes. A result of 0 gives an empty string. Otherwise the
// result counts the NUL, which is dropped: "abc" gets 5 units, returns 4 and ends with length 3.
std::u16string wide(const std::string& s) {
    std::u16string out(s.size() + 2, u'\0');
    int n = Utf8ToWide(s.c_str(), &out[0], static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return out;
}

// A UTF-16 unit becomes at most 3 UTF-8 bytes, and a surrogate pair 4 for its two units, so 3
// bytes per unit plus the two at the end are enough.
std::string narrow(const char16_t* s) {
    std::string out(3 * static_cast<size_t>(WideLength(s)) + 2, '\0');
    int n = WideToUtf8(s, &out[0], static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return out;
}

// lstat looks at a link itself, so a link whose target is gone still counts as existing.
bool exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// An mtime of 0 leaves the time of writing. The stream is a temporary that closes at the end of
// its statement, so no later write can undo the time set by utimes.
void touch(const std::string& p, time_t mtime = 0) {
    std::ofstream(p) << "x";
    if (mtime) {
        struct timeval tv[2] = {{mtime, 0}, {mtime, 0}};
        ASSERT_EQ(utimes(p.c_str(), tv), 0);
    }
}

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = testsupport::MakeScratchDir("pathhelpers");
        ASSERT_FALSE(m_root.empty());
    }
    // The quotes keep a path with spaces together as one shell argument.
    void TearDown() override { std::system(("rm -rf '" + m_root + "'").c_str()); }
    std::string m_root;
};

TEST_F(PathTest, CreateDirectoryTreeFromTheTopDown) {
    const std::string deep = m_root + "/a/b/c";
    EXPECT_EQ(CreateDirectoryTree(wide(deep).c_str()), 1);
    struct stat st;
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(CreateDirectoryTree(wide(deep).c_str()), 1);  // exists already
    // A trailing slash is accepted, and the last folder is still made.
    EXPECT_EQ(CreateDirectoryTree(wide(m_root + "/x/y/").c_str()), 1);
    EXPECT_TRUE(exists(m_root + "/x/y"));
    EXPECT_EQ(CreateDirectoryTree(nullptr), 0);
    // Below a file nothing can be created.
    touch(m_root + "/file");
    EXPECT_EQ(CreateDirectoryTree(wide(m_root + "/file/sub").c_str()), 0);
}

TEST_F(PathTest, DeleteDirectoryTree) {
    CreateDirectoryTree(wide(m_root + "/t/sub/deeper").c_str());
    touch(m_root + "/t/f1");
    touch(m_root + "/t/sub/f2");
    touch(m_root + "/outside");
    ASSERT_EQ(symlink((m_root + "/outside").c_str(), (m_root + "/t/link").c_str()), 0);
    EXPECT_EQ(DeleteDirectoryTree(wide(m_root + "/t").c_str()), 1);
    EXPECT_FALSE(exists(m_root + "/t"));
    EXPECT_TRUE(exists(m_root + "/outside"));  // links are removed, never followed

    // A hidden sub-directory is left, and so the tree stays.
    CreateDirectoryTree(wide(m_root + "/h/.keep").c_str());
    touch(m_root + "/h/f");
    EXPECT_EQ(DeleteDirectoryTree(wide(m_root + "/h").c_str()), 0);
    EXPECT_TRUE(exists(m_root + "/h/.keep"));
    // The ordinary file is gone although the call returned 0: a failed call can leave the tree
    // partly deleted.
    EXPECT_FALSE(exists(m_root + "/h/f"));

    EXPECT_EQ(DeleteDirectoryTree(nullptr), 1);
    EXPECT_EQ(DeleteDirectoryTree(u""), 1);
}

TEST_F(PathTest, DeleteOldFilesByWholeDaysOfAge) {
    // "Now" is just after a month boundary: yesterday lies in the previous
    // month but is one day old, not old by "days".
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;  // March
    tm.tm_mday = 1;
    tm.tm_hour = 12;
    // -1 lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    const time_t now = std::mktime(&tm);
    const time_t day = 86400;
    struct Entry {
        const char* name;
        // Seconds before now; a negative age puts the file in the future.
        time_t age;
        // The age counts in whole days and must exceed the limit of 30: 30 and a half days count
        // as 30 and stay, 31 go.
        bool kept;
    } entries[] = {
        {"yesterday.log", day, true},    // last day of February
        {"thirty.log", 30 * day, true},  // exactly 30 days
        {"thirty-and-a-half.log", 30 * day + day / 2, true},
        {"thirty-one.log", 31 * day, false},
        {"last-year.log", 400 * day, false},
        {"future.log", -day, true},
    };
    for (const auto& e : entries) touch(m_root + "/" + e.name, now - e.age);
    CreateDirectoryTree(wide(m_root + "/olddir/inner").c_str());
    touch(m_root + "/olddir/inner/f", now - 40 * day);
    // Making inner gave olddir a fresh modification time, so it is moved back 40 days only
    // afterwards.
    struct timeval tv[2] = {{now - 40 * day, 0}, {now - 40 * day, 0}};
    ASSERT_EQ(utimes((m_root + "/olddir").c_str(), tv), 0);

    EXPECT_EQ(DeleteOldFiles(wide(m_root).c_str(), 30, now), 1);
    for (const auto& e : entries) EXPECT_EQ(exists(m_root + "/" + e.name), e.kept) << e.name;
    // inner was never given an old time, yet it goes with olddir.
    EXPECT_FALSE(exists(m_root + "/olddir"));
    EXPECT_TRUE(exists(m_root));
    EXPECT_EQ(DeleteOldFiles(u"/nonexistent-folder-xyz", 1, now), 1);
}

TEST(ModulePathTest, ProgramDirectoryAndTitle) {
    char exe[4096];
    // readlink writes no NUL, so one byte is held back for the terminator added below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    std::string path(exe);
    const std::string dir = path.substr(0, path.find_last_of('/') + 1);
    EXPECT_EQ(narrow(GetModuleDirectory(nullptr)), dir);

    std::string title = path.substr(path.find_last_of('/') + 1);
    // Only the last extension is dropped: "a.b.c" becomes "a.b".
    if (title.find('.') != std::string::npos) title.resize(title.find_last_of('.'));
    char16_t out[MAX_PATH];
    ASSERT_EQ(GetModuleTitle(nullptr, out, MAX_PATH), 1);
    EXPECT_EQ(narrow(out), title);
    // A capacity equal to the title's length leaves no room for the NUL.
    EXPECT_EQ(GetModuleTitle(nullptr, out, static_cast<unsigned>(title.size())), 0);

    // A loaded module: its own handle means the program; a library lies in
    // the directory reported for it.
    void* self = dlopen(nullptr, RTLD_NOW);
    EXPECT_EQ(narrow(GetModuleDirectory(self)), dir);
    void* zlib = dlopen("libz.so.1", RTLD_NOW);
    ASSERT_NE(zlib, nullptr);
    const std::string zdir = narrow(GetModuleDirectory(zlib));
    ASSERT_EQ(GetModuleTitle(zlib, out, MAX_PATH), 1);
    EXPECT_EQ(narrow(out).rfind("libz.so", 0), 0u);
    // The title has lost its last extension, so the folder is searched for a name that starts with
    // the title and a dot.
    bool found = false;
    if (DIR* d = opendir(zdir.c_str())) {
        while (dirent* e = readdir(d)) found |= std::string(e->d_name).rfind(narrow(out) + ".", 0) == 0;
        closedir(d);
    }
    EXPECT_TRUE(found) << zdir;
    dlclose(zlib);
    dlclose(self);

    // No version resources here: the buffer comes back unchanged (empty).
    EXPECT_EQ(narrow(GetFileVersionString(u"/bin/sh", u"FileVersion")), "");
}

TEST_F(PathTest, FindUsbDriveInTheMountTable) {
    // A fake sysfs: sda fixed, sdb removable with partition sdb1, sdc on USB.
    const std::string sys = m_root + "/sys";
    for (const char* d : {"/sys/sda", "/sys/sdb/sdb1", "/devices/usb1/sdc"}) {
        CreateDirectoryTree(wide(m_root + d).c_str());
    }
    std::ofstream(sys + "/sda/removable") << "0\n";
    std::ofstream(sys + "/sdb/removable") << "1\n";
    std::ofstream(sys + "/sdb/sdb1/partition") << "1\n";
    // sdc says it is not removable, just like sda; what sets it apart is the usb1 in the path its
    // link leads to.
    std::ofstream(m_root + "/devices/usb1/sdc/removable") << "0\n";
    // sdb1 has no removable file of its own. Its link leads into the folder of sdb, where the
    // value 1 is found one level up.
    ASSERT_EQ(symlink((sys + "/sdb/sdb1").c_str(), (sys + "/sdb1").c_str()), 0);
    ASSERT_EQ(symlink((m_root + "/devices/usb1/sdc").c_str(), (sys + "/sdc").c_str()), 0);

    const std::string mounts = m_root + "/mounts";
    auto find = [&](const std::string& table, std::string* found) {
        // The temporary stream closes at the end of the statement, so the table is complete before
        // it is read; each call replaces the previous one.
        std::ofstream(mounts) << table;
        char16_t out[MAX_PATH];
        bool ok = GRAINLIB::detail::FindUsbDriveIn(mounts.c_str(), sys.c_str(), out, MAX_PATH);
        if (ok) *found = narrow(out);
        return ok;
    };
    std::string found;
    EXPECT_FALSE(find("proc /proc proc rw 0 0\n/dev/sda1 / ext4 rw 0 0\n", &found));
    EXPECT_TRUE(find("/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/My\\040Stick vfat rw 0 0\n", &found));
    // The mount table writes a space as octal 040, which must be decoded, and a closing slash is
    // added.
    EXPECT_EQ(found, "/media/My Stick/");
    EXPECT_TRUE(find("/dev/sdc /mnt/usb/ vfat rw 0 0\n/dev/sdb1 /media/b vfat rw 0 0\n", &found));
    // This mount point already ends in a slash and gets no second one.
    EXPECT_EQ(found, "/mnt/usb/");  // first in table order

    char16_t small[4];
    std::ofstream(mounts) << "/dev/sdb1 /media/b vfat rw 0 0\n";
    // Four units cannot hold "/media/b/", so the drive is found but the call still fails.
    EXPECT_FALSE(GRAINLIB::detail::FindUsbDriveIn(mounts.c_str(), sys.c_str(), small, 4));
}

}  // namespace
