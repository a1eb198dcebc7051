// The installer trailer: crafted files around the tag's reach, the last tag,
// the length field's forms and bounds, the argument block and its value.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "cinstallertrailer.h"

namespace {

// Builds small installer files byte by byte and checks what CInstallerTrailer reads back from
// them. blockOf makes the argument block, trailer puts the tag and a length text behind it, and
// trailerOf joins the two with the correct length. The fixture's read() writes the bytes to a
// temporary file and runs a fresh reader over it. Malformed cases call trailer directly, so that
// block and length can disagree.
const std::string kTag = CInstallerTrailer::kLengthTag;
const std::string kKey = CInstallerTrailer::kArgumentKey;

// The length in the trailer counts this whole block, braces included, but not the "|" after it.
// For the value "v" that is the key's size plus 6.
std::string blockOf(const std::string& value) { return "{" + kKey + ":\"" + value + "\"}"; }

// body, block, separator, tag, 2-byte gap, length text, quote, tail.
std::string trailer(const std::string& block, const std::string& lengthText, const std::string& tail = "END") {
    return block + "|" + kTag + "::" + lengthText + "\"" + tail;
}

std::string trailerOf(const std::string& value, const std::string& tail = "END") {
    const std::string block = blockOf(value);
    return trailer(block, std::to_string(block.size()), tail);
}

class InstallerTrailerTest : public ::testing::Test {
protected:
    // Truncates, so a test can write several files in turn under the same name. The stream is
    // closed at the end of its statement, before the reader opens the file.
    std::string write(const std::string& bytes) {
        const std::string path = dir.filePath("installer.bin").toStdString();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }
    bool read(const std::string& bytes, std::string& out) {
        return CInstallerTrailer().getStartArgument(write(bytes), out);
    }
    QTemporaryDir dir;
};

TEST_F(InstallerTrailerTest, ValuesAreReadByteForByte) {
    const struct {
        const char* name;
        std::string file;
        std::string value;
    } cases[] = {
        {"a launch link", std::string(10000, 'x') + trailerOf("velmora://abc=="), "velmora://abc=="},
        {"a file under 4096 bytes", trailerOf("short"), "short"},
        {"a backslash escape stays", trailerOf("a\\\"b"), "a\\"},
        {"a backslash kept", trailerOf("C:\\dir\\n"), "C:\\dir\\n"},
        {"an empty value", trailerOf(""), ""},
        {"UTF-8 bytes", trailerOf("\xE4\xB8\xAD\xE6\x96\x87"), "\xE4\xB8\xAD\xE6\x96\x87"},
        {"a plus sign", trailer(blockOf("plus"), " +" + std::to_string(blockOf("plus").size())), "plus"},
        {"text after the number", trailer(blockOf("n"), std::to_string(blockOf("n").size()) + "kb"), "n"},
        {"text between key and quote", trailer("{" + kKey + " = \"v\"}", std::to_string(kKey.size() + 8)), "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand so that the empty-value case proves the reader really overwrites the
        // result.
        std::string out = "unchanged";
        ASSERT_TRUE(read(c.file, out));
        EXPECT_EQ(c.value, out);
    }
}

TEST_F(InstallerTrailerTest, MalformedTrailersGiveNothing) {
    const std::string good = blockOf("v");
    const std::string len = std::to_string(good.size());
    // Where the fault lies inside the block, the length is still exact, so that the length check
    // cannot be what rejects the file. For example, {key"v} is the key's size plus 4. "Length past
    // the start" asks for one byte more than lies before the separator, so the block would begin
    // before the file does.
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"no tag", std::string(5000, 'x')},
        {"empty file", ""},
        {"no quote after the length", good + "|" + kTag + "::" + len},
        {"no number", trailer(good, "abc")},
        {"zero length", trailer(good, "0")},
        {"negative length", trailer(good, "-5")},
        {"length past the start", trailer(good, std::to_string(good.size() + 1))},
        {"a huge length", trailer(good, "99999999999999999999")},
        {"block without an opening brace", trailer("x" + good.substr(1), len)},
        {"block without a closing brace", trailer(good.substr(0, good.size() - 1) + "x", len)},
        {"no key", trailer("{\"v\"}", "5")},
        {"no quote after the key", trailer("{" + kKey + "v}", std::to_string(kKey.size() + 3))},
        {"no closing quote", trailer("{" + kKey + "\"v}", std::to_string(kKey.size() + 4))},
        {"key after a zero byte", trailer(std::string("{\0", 2) + kKey + "\"v\"}", std::to_string(kKey.size() + 6))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "unchanged";
        EXPECT_FALSE(read(c.file, out));
        // A failed read must leave the caller's string as it was.
        EXPECT_EQ("unchanged", out);
    }
    std::string out;
    EXPECT_FALSE(CInstallerTrailer().getStartArgument(dir.filePath("missing").toStdString(), out));
    EXPECT_FALSE(CInstallerTrailer().getStartArgument(dir.path().toStdString(), out)) << "a folder";
    // A pipe would block the launcher: only regular files are read.
    const std::string fifo = dir.filePath("pipe").toStdString();
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    EXPECT_FALSE(CInstallerTrailer().getStartArgument(fifo, out));
}

// The tag must begin within the last 4096 bytes: at 4096 before the end it
// is found, one byte earlier it is not.
TEST_F(InstallerTrailerTest, TheTagIsSoughtInTheLast4096Bytes) {
    const std::string block = blockOf("edge");
    const std::string head = std::string(100, 'b') + block + "|";
    for (const int before : {4096, 4097}) {
        SCOPED_TRACE(before);
        const std::string tagAndLength = kTag + "::" + std::to_string(block.size()) + "\"";
        // The filler makes the stretch from the tag's first byte to the end of the file exactly
        // "before" bytes long. At 4097 the tag's first byte falls just outside the searched range,
        // though the block and length are still good.
        const std::string file = head + tagAndLength + std::string(before - tagAndLength.size(), 't');
        ASSERT_EQ(static_cast<std::size_t>(before), file.size() - head.size());
        std::string out;
        EXPECT_EQ(before == 4096, read(file, out));
        if (before == 4096) {
            EXPECT_EQ("edge", out);
        }
    }
}

// The last valid tag counts; an invalid later one does not displace it.
TEST_F(InstallerTrailerTest, TheLastTagCounts) {
    std::string out;
    ASSERT_TRUE(read(trailerOf("first", "") + trailerOf("second"), out));
    EXPECT_EQ("second", out);
    // A tag with no quote after its length is passed over and the search goes on to the earlier
    // one. The next check differs: there the later tag has its quote, so it is chosen, and its
    // zero length fails the read without falling back to "first".
    ASSERT_TRUE(read(trailerOf("only") + kTag + "::12", out)) << "a later tag without its quote";
    EXPECT_EQ("only", out);
    // A later tag whose length is bad wins and fails.
    EXPECT_FALSE(read(trailerOf("first") + trailer("{x}", "0"), out));
}

}  // namespace
