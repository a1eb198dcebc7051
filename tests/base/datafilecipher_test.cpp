/*
 * Drives the datafile tool from the outside: key text is parsed and formatted, and the genkey and
 * encipher commands run through RunTool with string arguments and captured output streams.
 * Reference values come from a checked-in test key, while generated files go into a directory that
 * each command test clears before and after use. The last test closes the loop by opening the
 * tool's output with CFileEncrypt, given only the public half of the key.
 */
#include "datafile/datafilecipher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "velmora_test_paths.h"

namespace {

namespace fs = std::filesystem;

std::string TestKeyText() {
    std::ifstream in(testpaths::DataDir("/datafile_test_only.key"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The entry must be present in the text. For "modulus=AB\n" the name is found at 0 and the newline
// at 10, so the value starts at 8 and has 10 - 0 - 7 - 1 = 2 characters.
std::string Field(const std::string& text, const std::string& name) {
    const size_t at = text.find(name + "=");
    return text.substr(at + name.size() + 1, text.find('\n', at) - at - name.size() - 1);
}

TEST(DataFileToolTest, KeyTextParsing) {
    const std::string good = TestKeyText();
    GRAINLIB::FileCipherKey key;
    std::string error;
    ASSERT_TRUE(datafile::ParseKeyText(good, &key, &error)) << error;
    EXPECT_EQ(key.modulus, Field(good, "modulus"));
    EXPECT_EQ(key.publicExponent, "11");

    // Formatting and parsing again keeps every field.
    GRAINLIB::FileCipherKey again;
    ASSERT_TRUE(datafile::ParseKeyText(datafile::FormatKeyText(key), &again, &error)) << error;
    EXPECT_EQ(again.privateExponent, key.privateExponent);
    EXPECT_EQ(again.sizeMask, key.sizeMask);
    EXPECT_EQ(again.keyTextMask, key.keyTextMask);

    const std::string d = Field(good, "private-exponent");
    const std::string n = "modulus=" + Field(good, "modulus") + "\n";
    // Mask values are hexadecimal: 100 is one more than a byte can hold, and 41 is the code of the
    // letter A, so XOR would turn that digit into a zero byte.
    const struct {
        const char* what;
        std::string text;
    } bad[] = {
        {"no private exponent", n},
        {"not hexadecimal", n + "private-exponent=12G4\n"},
        {"unknown entry", n + "private-exponent=" + d + "\nsalt=00\n"},
        {"oversized mask", n + "private-exponent=" + d + "\nkey-text-mask=100\n"},
        {"mask that hides a digit", n + "private-exponent=" + d + "\nkey-text-mask=41\n"},
        // The test exponent does not belong to the client's built-in modulus.
        {"exponent of another pair", "private-exponent=" + d + "\n"},
    };
    for (const auto& c : bad) {
        // Cleared in each round, or a message left by the previous case would satisfy the check
        // that a reason was given.
        error.clear();
        EXPECT_FALSE(datafile::ParseKeyText(c.text, &key, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(error.find(d), std::string::npos) << "the private exponent is never echoed";
    }
}

TEST(DataFileToolTest, GenerateAndWriteKeyFile) {
    const fs::path dir = fs::path(::testing::TempDir()) / "datafile_tool_genkey";
    // A key left behind by an aborted run would make the first genkey fail, because the command
    // refuses an existing path.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "new.key").string();

    std::ostringstream out, err;
    ASSERT_EQ(datafile::RunTool({"genkey", path}, out, err), 0) << err.str();
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by its owner only";
    GRAINLIB::FileCipherKey key;
    std::string error;
    ASSERT_TRUE(datafile::ReadKeyFile(path, &key, &error)) << error;
    EXPECT_EQ(key.modulus.size(), 256u);
    EXPECT_NE(out.str().find(key.modulus), std::string::npos) << "the public half is printed";
    EXPECT_EQ(out.str().find(key.privateExponent), std::string::npos) << "the private half is not";

    EXPECT_EQ(datafile::RunTool({"genkey", path}, out, err), 1) << "an existing key file is never overwritten";
    GRAINLIB::FileCipherKey same;
    ASSERT_TRUE(datafile::ReadKeyFile(path, &same, &error));
    EXPECT_EQ(same.privateExponent, key.privateExponent);
    fs::remove_all(dir);
}

TEST(DataFileToolTest, EncipherCommand) {
    const fs::path dir = fs::path(::testing::TempDir()) / "datafile_tool_encipher";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string keyFile = testpaths::DataDir("/datafile_test_only.key");
    const std::string plain = (dir / "config.xml").string();
    const std::string target = (dir / "config.data").string();
    // The temporary stream is destroyed, and so flushed and closed, at the end of this statement,
    // before the tool opens the file.
    std::ofstream(plain) << "<root><ProductName>Velmora</ProductName></root>";

    std::ostringstream out, err;
    EXPECT_EQ(datafile::RunTool({"encipher", "--key-file", keyFile, plain, target}, out, err), 0) << err.str();
    GRAINLIB::FileCipherKey key;
    std::string error;
    ASSERT_TRUE(datafile::ReadKeyFile(keyFile, &key, &error));
    // With the private exponent gone, a successful read proves that deciphering needs the public
    // half alone.
    key.privateExponent.clear();
    GRAINLIB::CFileEncrypt reader(key);
    char* text = nullptr;
    const std::u16string wide(target.begin(), target.end());
    // 47 is the length of the XML text without the terminating zero that the string comparison
    // below relies on.
    ASSERT_EQ(reader.DecryptToMemory(wide.c_str(), &text, nullptr, 0), 47u);
    EXPECT_STREQ(text, "<root><ProductName>Velmora</ProductName></root>");
    std::free(text);

    // A well-formed command that fails at its work gives exit code 1; a malformed command line
    // gives 2.
    EXPECT_EQ(datafile::RunTool({"encipher", "--key-file", keyFile, (dir / "missing").string(), target}, out, err), 1);
    EXPECT_EQ(datafile::RunTool({"encipher", plain, target}, out, err), 2) << "usage";
    EXPECT_EQ(datafile::RunTool({}, out, err), 2);
    fs::remove_all(dir);
}

}  // namespace
