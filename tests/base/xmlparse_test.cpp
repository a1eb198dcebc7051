/*
 * Hands XML text to XmlParseDocument and XmlLoadDocument and checks whether it is accepted, what
 * the tree holds and how many bytes were used. The in-memory tests mostly put their input in a
 * block that ends where the text ends, so the parser has to stop by the size it is given. The file
 * tests go through one scratch folder, where each write replaces the previous file.
 */
#include "base/xmlparse.h"

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/cututf8.h"
#include "support/scratchpath.h"

namespace {

// A text ending inside a UTF-8 sequence, at the end of a block of exactly its
// size, in an element's text and in an element's name: the document is
// refused and nothing past the block is read. The whole sequence parses.
TEST(XmlParseDocumentTest, TextsCutInsideUtf8AreReadOnlyToTheirEnd) {
    struct Place {
        const char* what;
        std::string head;
        std::string close;
        // Null where the varying bytes are part of the element's name, since there is then no
        // fixed name to look up.
        const char* element;
    } places[] = {
        {"in a text", "<Root><V>abc", "</V></Root>", "V"},
        {"in a name", "<Root><V", "/></Root>", nullptr},
    };
    for (const Place& place : places) {
        for (const cututf8::Tail& tail : cututf8::Tails()) {
            // The closing tags are added only to a whole sequence. A cut one has to be the last
            // thing in the block, or the parser would find more bytes to read there.
            const std::string text = place.head + tail.bytes + (tail.clean ? place.close : std::string());
            const cututf8::PageEndBlock block(text);
            ASSERT_NE(block.data(), nullptr);
            TiXmlDocument doc;
            EXPECT_EQ(XmlParseDocument(doc, block.data(), block.size()), tail.clean) << place.what << ", " << tail.what;
            if (!tail.clean || !place.element) continue;
            const TiXmlElement* v = doc.RootElement() ? doc.RootElement()->FirstChildElement(place.element) : nullptr;
            ASSERT_NE(v, nullptr) << place.what;
            EXPECT_STREQ(v->GetText(), "abc\xE2\x82\xAC");
        }
    }
}

TEST(XmlParseDocumentTest, ReadsToTheSizeOrTheFirstNul) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        // Bytes consumed, compared only for accepted input. "<a/>  tail" gives 6: four for the
        // element and two for the spaces after it, while the word stays unread.
        size_t used;
    } cases[] = {
        {"one element", "<a>x</a>", true, 8},
        {"text after the element", "<a/>  tail", true, 6},
        {"a NUL ends the text", std::string("<a/>\0<b>", 8), true, 4},
        {"cut inside the element by a NUL", std::string("<a>\0</a>", 8), false, 3},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        const cututf8::PageEndBlock block(c.text);
        ASSERT_NE(block.data(), nullptr);
        TiXmlDocument doc;
        // No row expects 99, so a count that was never written shows up.
        size_t used = 99;
        EXPECT_EQ(XmlParseDocument(doc, block.data(), block.size(), &used), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(used, c.used) << c.what;
        }
    }
    // Cut by the size, not the block's end.
    const std::string longer = "<a>x</a><b>";
    TiXmlDocument doc;
    // Five bytes end at "<a>x<", inside the closing tag. Eight end right after "</a>" and leave
    // out the unclosed "<b>".
    EXPECT_FALSE(XmlParseDocument(doc, longer.data(), 5));
    EXPECT_TRUE(XmlParseDocument(doc, longer.data(), 8));
    EXPECT_FALSE(XmlParseDocument(doc, nullptr, 10));
}

class XmlLoadDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = testsupport::MakeScratchDir("velmora-xmlparse");
        ASSERT_FALSE(m_folder.empty());
    }
    void TearDown() override {
        unlink((m_folder + "/f.xml").c_str());
        // rmdir removes only an empty folder, so the one file the tests write has to go first.
        rmdir(m_folder.c_str());
    }
    std::string Write(const std::string& bytes) {
        const std::string path = m_folder + "/f.xml";
        // The stream is a temporary, so it is flushed and closed before the path is returned.
        // Binary mode keeps each CR and LF as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string m_folder;
};

TEST_F(XmlLoadDocumentTest, LineEndsBecomeLineFeedsAndLimitsHold) {
    // Attribute values keep their line ends, so they show the conversion.
    const std::string path = Write("<Vote>\r\n<Desc d=\"one\r\ntwo\rthree\n\" /></Vote>\r\n");
    TiXmlDocument doc;
    ASSERT_TRUE(XmlLoadDocument(doc, path, 1000));
    const TiXmlElement* desc = doc.RootElement()->FirstChildElement("Desc");
    ASSERT_NE(desc, nullptr);
    EXPECT_STREQ(desc->Attribute("d"), "one\ntwo\nthree\n");

    // The file is longer than 10 bytes, so the limit alone makes the load fail.
    EXPECT_FALSE(XmlLoadDocument(doc, path, 10));
    EXPECT_FALSE(XmlLoadDocument(doc, m_folder + "/missing.xml", 1000));
    for (const cututf8::Tail& tail : cututf8::Tails()) {
        if (tail.clean) continue;
        EXPECT_FALSE(XmlLoadDocument(doc, Write("<Vote>abc" + tail.bytes), 1000)) << tail.what;
    }
}

}  // namespace
