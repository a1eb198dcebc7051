#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// CTest runs every suite as a process of its own with a folder of its own
// (cmake/VelmoraTestEnv.cmake); GoogleTest's scratch folder is inside it, so
// that two suites running at once, or two runs of the tests on one machine,
// never remove or overwrite each other's files.
TEST(TestEnvironment, ScratchFolderIsTheSuitesOwn) {
    if (std::getenv("VELMORA_PRIVATE_HOME") == nullptr) GTEST_SKIP() << "needs the private environment CTest gives";
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::filesystem::path caseFolder = std::filesystem::path(home).parent_path();
    EXPECT_EQ(::testing::TempDir(), (caseFolder / "tmp").string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(caseFolder / "tmp"));
    // Every temporary file and folder (QTemporaryDir, mkdtemp under
    // temp_directory_path) goes there too, not to the machine's /tmp.
    const char* tmp = std::getenv("TMPDIR");
    ASSERT_NE(tmp, nullptr);
    EXPECT_EQ(std::filesystem::path(tmp), caseFolder / "tmp");
    EXPECT_EQ(std::filesystem::temp_directory_path(), caseFolder / "tmp");
}

}  // namespace
