// Linked into test programs whose cases write the per-user settings store:
// each process (one case under CTest) gets HOME and XDG folders of its own,
// so cases running in parallel never see each other's values.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

struct PrivateHome {
    std::string root;
    PrivateHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) abort();
        root = pattern;
        std::filesystem::create_directories(root + "/config");
        std::filesystem::create_directories(root + "/data");
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    }
    ~PrivateHome() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

const PrivateHome g_home;

}  // namespace
