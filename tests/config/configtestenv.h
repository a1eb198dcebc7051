// A private home, settings store and log for one configuration test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/fileencrypt.h"
#include "config/configtrace.h"
#include "platform/registry.h"
#include "support/scratchpath.h"
#include "testtracelogger.h"
#include "velmora_test_paths.h"

namespace configtest {

// Gives configuration tests private surroundings and the helpers to fill them. The fixture points
// the home folder, the XDG config folder and the registry root into one scratch directory, then
// starts keeping trace records; teardown ends the trace, resets the registry root and deletes the
// directory. Tests encipher XML into the "data" subfolder with the test key and search the kept
// records with Logged. Environment variables belong to the whole process, so two such tests cannot
// run side by side in one process. U16 widens byte by byte, so scratch paths and other texts
// passed through it must be ASCII.
inline std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Text as a registry value stores it: UTF-16 little-endian, then `nuls` NULs.
inline std::vector<BYTE> Utf16Bytes(const std::u16string& text, size_t nuls = 1) {
    std::vector<BYTE> bytes;
    // Low byte first: U+20AC becomes AC 20.
    for (char16_t c : text) bytes.insert(bytes.end(), {static_cast<BYTE>(c & 0xFF), static_cast<BYTE>(c >> 8)});
    // Each NUL takes two zero bytes; with `nuls` 0 the value stays unterminated.
    for (size_t i = 0; i < nuls; ++i) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// The TEST-ONLY key pair of tests/data: its private half enciphers the data
// files the tests read back with its public half.
inline GRAINLIB::FileCipherKey TestFileKey() {
    GRAINLIB::FileCipherKey key;
    std::ifstream in(testpaths::DataDir("/datafile_test_only.key"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // A line without '=' yields the whole line as both name and value, because npos + 1 wraps
        // to 0.
        const size_t eq = line.find('=');
        const std::string name = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (name == "modulus") key.modulus = value;
        if (name == "public-exponent") key.publicExponent = value;
        if (name == "private-exponent") key.privateExponent = value;
        if (name == "size-mask") key.sizeMask = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
        if (name == "key-text-mask") key.keyTextMask = static_cast<uint8_t>(std::stoul(value, nullptr, 16));
    }
    return key;
}

// Every test gets its own home (documents folder), XDG config folder and
// registry root, and keeps the core's trace records.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = testsupport::MakeScratchDir("velmora-config-test");
        // A fatal failure leaves SetUp here; with an empty root the folders below would be created
        // relative to the working directory.
        ASSERT_FALSE(m_root.empty());
        std::filesystem::create_directories(m_root / "home");
        std::filesystem::create_directories(m_root / "data");
        setenv("HOME", (m_root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "home/.config").c_str(), 1);
        // An inherited documents folder would lie outside the scratch directory.
        unsetenv("XDG_DOCUMENTS_DIR");
        platform::SetRegistryRoot((m_root / "registry").string());
        m_trace = std::make_unique<ScopedCoreTrace>();
        ASSERT_EQ(m_trace->Result(), S_OK);
    }

    void TearDown() override {
        m_trace.reset();
        platform::SetRegistryRoot("");
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of the teardown.
        std::filesystem::remove_all(m_root, ec);
    }

    // Enciphers `xml` with the test key into the data folder as `name`.
    void MakeDataFile(const std::string& name, const std::string& xml) {
        // The plain text lies beside the data folder, not in it, and is removed once enciphered.
        const std::filesystem::path plain = m_root / (name + ".plain");
        WriteFile(plain, xml);
        GRAINLIB::CFileEncrypt cipher(TestFileKey());
        const std::u16string source = U16(plain.string());
        const std::u16string target = U16((m_root / "data" / name).string());
        // A failed assertion returns only from this helper; the calling test goes on without its
        // file.
        ASSERT_TRUE(cipher.Encrypt(source.c_str(), target.c_str(), nullptr, 0));
        std::filesystem::remove(plain);
    }

    std::u16string DataFolder() const { return U16((m_root / "data").string() + "/"); }

    bool Logged(ConfigTraceLevel level, const std::string& part) {
        // Indexed by the numeric level, with Error at 3; slot 0 only fills the gap.
        static const char* const kNames[] = {"", "info", "warning", "error"};
        const std::string prefix = std::string("config ") + kNames[static_cast<int>(level)] + ": ";
        for (const auto& record : m_trace->Factory().Records()) {
            // The record must start with the prefix, and `part` is sought after it, so the level
            // word itself cannot match. An empty `part` matches any record of that level.
            if (record.text.rfind(prefix, 0) == 0 && record.text.find(part, prefix.size()) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::string AllLog() { return m_trace->Factory().AllText(); }
    void ClearLog() { m_trace->Factory().Clear(); }

    std::filesystem::path m_root;
    std::unique_ptr<ScopedCoreTrace> m_trace;
};

}  // namespace configtest
