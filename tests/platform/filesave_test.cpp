/*
 * Claims file names in a fresh folder under HOME and compares what comes back with the expected
 * paths. The fixture makes the folder before a test and removes it after, so numbering starts
 * anew. A claim leaves a file behind, and that file is what makes the next claim of the same name
 * move on to a higher number.
 */
#include "platform/filesave.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class ClaimFreeFileNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = getenv("HOME");
        ASSERT_NE(home, nullptr);
        std::string pattern = std::string(home) + "/claim-XXXXXX";
        // mkdtemp replaces the X letters inside pattern itself, so pattern holds the real path
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern + "/";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string m_dir;
};

TEST_F(ClaimFreeFileNameTest, TakenNamesGetTheNextNumberBeforeTheExtension) {
    struct Case {
        const char* wanted;
        std::vector<const char*> claims;
    };
    const Case cases[] = {
        {"a.tiff", {"a.tiff", "a_2.tiff", "a_3.tiff"}},
        {"board", {"board", "board_2", "board_3"}},
        {"x.tar.gz", {"x.tar.gz", "x.tar_2.gz"}},
        {".hidden", {".hidden", ".hidden_2"}},
    };
    // The same name is asked for again and again: "x.tar.gz" gives itself, then "x.tar_2.gz", as
    // only the last dot starts the extension. The leading dot of ".hidden" starts none.
    for (const Case& c : cases) {
        for (const char* expected : c.claims) {
            const std::string got = platform::ClaimFreeFileName(m_dir + c.wanted);
            EXPECT_EQ(got, m_dir + expected) << c.wanted;
            // Claimed at once: the file exists, empty, before anything is written.
            EXPECT_TRUE(std::filesystem::exists(got)) << got;
        }
    }
}

TEST_F(ClaimFreeFileNameTest, AFolderDotIsNoExtension) {
    // Splitting at the last dot of the whole path would give "v1_2.2/name" for the second claim.
    std::filesystem::create_directories(m_dir + "v1.2");
    EXPECT_EQ(platform::ClaimFreeFileName(m_dir + "v1.2/name"), m_dir + "v1.2/name");
    EXPECT_EQ(platform::ClaimFreeFileName(m_dir + "v1.2/name"), m_dir + "v1.2/name_2");
}

TEST_F(ClaimFreeFileNameTest, UnwritableOrMissingFoldersGiveNoName) {
    EXPECT_EQ(platform::ClaimFreeFileName(m_dir + "missing/a.tiff"), "");
    EXPECT_EQ(platform::ClaimFreeFileName(""), "");
    // m_dir ends in a slash, so there is no file name to claim.
    EXPECT_EQ(platform::ClaimFreeFileName(m_dir), "");
    // Root may write regardless of the permission bits, so this part would fail for it.
    if (geteuid() != 0) {
        std::filesystem::create_directories(m_dir + "ro");
        chmod((m_dir + "ro").c_str(), 0500);
        EXPECT_EQ(platform::ClaimFreeFileName(m_dir + "ro/a.tiff"), "");
    }
}

}  // namespace
