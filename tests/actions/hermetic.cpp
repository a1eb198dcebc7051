// Every test of this module runs with a private HOME and XDG folders: the
// session plug-in reads its cipher settings from the per-user store.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

struct PrivateHome {
    std::string root;
    PrivateHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "actions-test-XXXXXX").string();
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
