// A peer's file names: which are refused, how the rest become local paths,
// and that a path stays inside its folder past links already there.
#include "peername.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace kvreelplay;

TEST(PeerName, HostileNamesAreRefusedAndTheRestBecomeLocalPaths) {
    const struct {
        std::u16string name;
        const char* local;  // null: refused
    } cases[] = {
        {u"a.txt", "a.txt"},
        {u"docs\\a.txt", "docs/a.txt"},
        {u"docs/sub\\a.txt", "docs/sub/a.txt"},
        {u"..a", "..a"},
        {u"a..", "a.."},
        {u"...", "..."},
        {u".hidden", ".hidden"},
        {u"caf\u00E9 \u4E2D.txt", "caf\xC3\xA9 \xE4\xB8\xAD.txt"},
        {u"ab:c", "ab:c"},
        {u"", nullptr},
        {u"..", nullptr},
        {u".", nullptr},
        {u"..\\a", nullptr},
        {u"a\\..\\..\\b", nullptr},
        {u"a/./b", nullptr},
        {u"a\\\\b", nullptr},
        {u"a//b", nullptr},
        {u"a/", nullptr},
        {u"/etc/x", nullptr},
        {u"\\etc\\x", nullptr},
        {u"C:\\x", nullptr},
        {u"c:x", nullptr},
        {u"a\tb", nullptr},
        {u"a\nb", nullptr},
        {u"a\u007Fb", nullptr},
        {u"a\u0085b", nullptr},
        {std::u16string(u"a\0b", 3), "a"},  // the name ends at its terminator
    };
    for (const auto& c : cases) {
        std::string local = "untouched";
        const bool ok = PeerNameToRelative(c.name.c_str(), &local);
        if (c.local) {
            EXPECT_TRUE(ok) << local;
            EXPECT_EQ(local, c.local);
        } else {
            EXPECT_FALSE(ok) << local;
            EXPECT_EQ(local, "untouched");
        }
    }
    std::string local;
    EXPECT_FALSE(PeerNameToRelative(nullptr, &local));
}

class PeerFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = ::testing::TempDir() + "peernameXXXXXX";
        ASSERT_NE(mkdtemp(&templ[0]), nullptr);
        top = templ;
        root = top + "/dest";
        outside = top + "/outside";
        ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((root + "/sub").c_str(), 0700), 0);
        std::ofstream(outside + "/secret") << "x";
        // Links already in the folder: out of it, into it, and dangling.
        ASSERT_EQ(::symlink(outside.c_str(), (root + "/out").c_str()), 0);
        ASSERT_EQ(::symlink((outside + "/secret").c_str(), (root + "/file").c_str()), 0);
        ASSERT_EQ(::symlink((root + "/sub").c_str(), (root + "/in").c_str()), 0);
        ASSERT_EQ(::symlink("../outside/none", (root + "/dangling").c_str()), 0);
        ASSERT_EQ(::symlink(root.c_str(), (top + "/linkeddest").c_str()), 0);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(top, ec);
    }
    std::string top, root, outside;
};

TEST_F(PeerFolder, PathsStayInsideTheFolderPastExistingLinks) {
    const struct {
        const char* relative;
        bool inside;
    } cases[] = {
        {"new.txt", true},    {"sub/new.txt", true},  {"new/deeper/a", true},
        {"in/new.txt", true}, {"out/new.txt", false}, {"out/secret", false},
        {"file", false},      {"dangling", false},    {"dangling/x", false},
    };
    for (const auto& c : cases) {
        std::string path;
        EXPECT_EQ(ConfineToFolder(root, c.relative, &path), c.inside) << c.relative;
        if (c.inside) {
            EXPECT_EQ(path, root + "/" + c.relative);
        }
    }
    std::string path;
    // The folder itself may be reached through a link, and named with a "/".
    EXPECT_TRUE(ConfineToFolder(top + "/linkeddest/", "sub/a", &path));
    EXPECT_EQ(path, top + "/linkeddest/sub/a");
    EXPECT_FALSE(ConfineToFolder(top + "/missing", "a", &path));
    EXPECT_FALSE(ConfineToFolder(root, "", &path));
    EXPECT_FALSE(ConfineToFolder(root, "/etc/passwd", &path));
}
