/*
 * Runs the registry calls against a store made of real folders and files. The fixture points the
 * store at a new folder under HOME, and its helpers create keys and write DWORD values there.
 * Tests then close and reopen keys, or look at the folders directly, to see what reached the disk.
 * The last test leaves the fixture out, because it checks which folder is picked when none has
 * been set, and changes the environment for that.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The store's root is state of the whole process, so each test sets it to its own folder and
// TearDown puts it back.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Below the process's private home (test_private_home).
        const char* home = getenv("HOME");
        ASSERT_NE(home, nullptr);
        std::string pattern = std::string(home) + "/registry-XXXXXX";
        // The X letters in pattern are replaced in place, so the root can be taken from it only
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        SetRegistryRoot(m_root.string());
    }
    void TearDown() override {
        // The root is reset before the folder goes, so the store no longer points at a deleted
        // path.
        SetRegistryRoot("");
        std::filesystem::remove_all(m_root);
    }

    // Opens the key or makes it, and returns a handle the caller has to close. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value; on failure the result stays
    // null unless the call wrote to it.
    HKEY Create(const char16_t* path, REGSAM access = KEY_ALL_ACCESS) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, access, &key, nullptr), ERROR_SUCCESS);
        return key;
    }

    // Stores the four bytes of value as they lie in memory. A failed ASSERT leaves only this
    // helper, and the calling test runs on.
    static void SetDword(HKEY key, const char16_t* name, DWORD value) {
        ASSERT_EQ(RegSetValueExW(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
    }

    std::filesystem::path m_root;
};

TEST_F(RegistryTest, ValuesSurviveClosingAndKeepTheirTypes) {
    DWORD disposition = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Velmora\\VelmoraDesktop\\System", KEY_ALL_ACCESS, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    SetDword(key, u"AutoRun", 1);
    // "hi" in little-endian UTF-16 with its terminator, six bytes in all.
    const BYTE text[] = {'h', 0, 'i', 0, 0, 0};
    ASSERT_EQ(RegSetValueExW(key, u"Name", REG_SZ, text, sizeof(text)), ERROR_SUCCESS);
    // Tab and newline separate the fields and lines of the values file, so data and a name that
    // contain them show whether they are escaped.
    const BYTE blob[] = {0x00, 0xFF, '\t', '\n'};
    ASSERT_EQ(RegSetValueExW(key, u"Tab\tName", REG_BINARY, blob, sizeof(blob)), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Empty", REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // The same path in other letter case must find the same key, as the value name AUTORUN must
    // below.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\VELMORA\\velmoradesktop\\system", KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    ASSERT_EQ(RegQueryValueExW(key, u"AUTORUN", &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 1u);
    BYTE buffer[16];
    // size is both input and output: it holds the room in the buffer before a call and the length
    // of the data after it, so it is set again before each query.
    size = sizeof(buffer);
    ASSERT_EQ(RegQueryValueExW(key, u"Name", &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + size), std::vector<BYTE>(text, text + sizeof(text)));
    size = sizeof(buffer);
    ASSERT_EQ(RegQueryValueExW(key, u"Tab\tName", &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + size), std::vector<BYTE>(blob, blob + sizeof(blob)));
    // Starts at a wrong number, so that the 0 expected below can only come from the query.
    size = 99;
    ASSERT_EQ(RegQueryValueExW(key, u"Empty", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    // Read-only handle.
    EXPECT_EQ(RegSetValueExW(key, u"AutoRun", REG_DWORD, buffer, 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(key, u"AutoRun"), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST_F(RegistryTest, QueryFollowsTheWin32Rules) {
    HKEY key = Create(u"SOFTWARE\\A\\B\\C");
    const BYTE data[] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(RegSetValueExW(key, u"V", REG_BINARY, data, sizeof(data)), ERROR_SUCCESS);
    DWORD size = 0;
    DWORD type = 0;
    // Without a buffer the query succeeds and only reports the size needed.
    EXPECT_EQ(RegQueryValueExW(key, u"V", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    BYTE small[4];
    size = sizeof(small);
    // Four bytes of room for six bytes of data: the call fails, but size still tells the caller
    // how much to allocate.
    EXPECT_EQ(RegQueryValueExW(key, u"V", &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    // A buffer without a size is refused, since its length is unknown.
    EXPECT_EQ(RegQueryValueExW(key, u"V", &type, small, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key, u"v"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"V"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle must be recognised as such, both by a second close and by a query.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(key, u"V", &type, nullptr, &size), ERROR_INVALID_HANDLE);
    HKEY missing = nullptr;
    // Opening, unlike creating, does not make a missing key, and the handle stays null.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Nothing", KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
}

TEST_F(RegistryTest, HandlesOfOneKeySeeEachOthersWrites) {
    // Both handles are open on one key at the same time, so a write through one has to show
    // through the other before either is closed.
    HKEY first = Create(u"SOFTWARE\\G\\P\\Login");
    HKEY second = Create(u"SOFTWARE\\G\\P\\Login");
    SetDword(first, u"SavePwd", 1);
    DWORD value = 0;
    DWORD size = 4;
    ASSERT_EQ(RegQueryValueExW(second, u"SavePwd", nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    RegCloseKey(first);
    // Written after the first handle has closed. If the second handle kept its own old copy of the
    // values, saving it would lose SavePwd.
    SetDword(second, u"AutoLogin", 1);
    RegCloseKey(second);
    HKEY again = Create(u"SOFTWARE\\G\\P\\Login");
    // With no type, buffer or size the query asks only whether the value exists.
    EXPECT_EQ(RegQueryValueExW(again, u"SavePwd", nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(again, u"AutoLogin", nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(again);
}

TEST_F(RegistryTest, KeyNamesCannotLeaveTheStore) {
    // Parent folders, a slash within a name, the name of the values file and a single dot: key
    // names that would mean something else if used as folder names unchanged. Creating them must
    // still work.
    for (const char16_t* path : {u"SOFTWARE\\..\\..\\etc", u"SOFTWARE\\a/b", u"SOFTWARE\\.values", u"SOFTWARE\\.\\x"}) {
        HKEY key = Create(path);
        ASSERT_NE(key, nullptr);
        SetDword(key, u"X", 1);
        RegCloseKey(key);
    }
    // Everything stayed below the store's own folder, and no key name took
    // the form of a hidden or parent folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            EXPECT_NE(name[0], '.') << entry.path();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(m_root.parent_path() / "etc"));
    HKEY key = nullptr;
    // Two backslashes in a row leave an empty key name between them, which is refused.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\\\x", KEY_ALL_ACCESS, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    // One more than the 255 characters Windows allows for a key name.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, std::u16string(256, u'k').c_str(), KEY_ALL_ACCESS, &key, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, WritesReplaceTheValuesFileWhole) {
    HKEY key = Create(u"SOFTWARE\\G\\P\\S");
    SetDword(key, u"A", 1);
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    // Key names are stored in lower case, which is how paths in different case reach one folder.
    const std::filesystem::path folder = m_root / "HKEY_CURRENT_USER/software/g/p/s";
    ASSERT_TRUE(std::filesystem::exists(folder / ".values"));
    EXPECT_EQ(std::filesystem::status(folder / ".values").permissions() & std::filesystem::perms::group_read,
              std::filesystem::perms::none);
    // This write meets a values file that already exists, so it is the one that has to replace it.
    SetDword(key, u"B", 2);
    RegCloseKey(key);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);  // no temporary file left behind
}

TEST_F(RegistryTest, DamagedLinesOfTheValuesFileArePassedOver) {
    HKEY key = Create(u"SOFTWARE\\G\\P\\S");
    SetDword(key, u"Good", 7);
    RegCloseKey(key);
    const std::filesystem::path file = m_root / "HKEY_CURRENT_USER/software/g/p/s/.values";
    // In order: a type that is no number, data with half a byte (one hex digit), a line without
    // fields, and an empty name with data that is not hexadecimal. The sound line for Good stands
    // before them and must still be read.
    std::ofstream(file, std::ios::app) << "Bad\tx\t00\nOdd\t4\t0\nNoTabs\n\t4\tzz\n";
    key = Create(u"SOFTWARE\\G\\P\\S");
    DWORD value = 0;
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"Good", nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    for (const char16_t* name : {u"Bad", u"Odd", u"NoTabs", u""}) {
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    }
    RegCloseKey(key);
    // Here the first line is not the one the store writes, so the whole file is ignored, even its
    // well-formed line for Good.
    std::ofstream(file, std::ios::trunc) << "not a values file\nGood\t4\t07000000\n";
    key = Create(u"SOFTWARE\\G\\P\\S");
    EXPECT_EQ(RegQueryValueExW(key, u"Good", nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

// Sets an environment variable for its lifetime, then puts the old value (or
// its absence) back.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : m_name(name) {
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid after it.
        const char* old = getenv(name);
        m_had = old != nullptr;
        if (m_had) m_old = old;
        setenv(name, value, 1);
    }
    // A variable that was not set is removed rather than set to an empty text, which getenv would
    // report as present.
    ~EnvOverride() {
        if (m_had) {
            setenv(m_name.c_str(), m_old.c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

TEST(RegistryRootTest, DefaultsToTheXdgConfigFolder) {
    const std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
    ASSERT_FALSE(home.empty());
    {
        // The temporary string lasts only for this statement, which is enough because setenv
        // copies the value.
        EnvOverride xdg("XDG_CONFIG_HOME", (home + "/xdg").c_str());
        EXPECT_EQ(RegistryRoot(), home + "/xdg/Velmora/registry");
    }
    {
        // The XDG rules accept absolute paths only, so this one is passed over and the folder
        // comes from HOME instead.
        EnvOverride xdg("XDG_CONFIG_HOME", "relative/ignored");
        EnvOverride otherHome("HOME", (home + "/other").c_str());
        EXPECT_EQ(RegistryRoot(), home + "/other/.config/Velmora/registry");
        // A root set by hand wins over the environment; the empty text below brings the default
        // back.
        SetRegistryRoot(home + "/elsewhere");
        EXPECT_EQ(RegistryRoot(), home + "/elsewhere");
        SetRegistryRoot("");
    }
    EXPECT_EQ(getenv("HOME"), home);  // put back
}

}  // namespace
