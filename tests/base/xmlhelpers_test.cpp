/*
 * Checks helpers that store typed values in TinyXML elements, read them back and parse one command
 * message. Two forms are covered: the text functions keep a value as the text of a child element,
 * and the value functions keep it in the child's val attribute, next to attributes such as id and
 * ver on the command itself. Readers return the stored text, or null on failure, and put a
 * converted value in an output argument. The parsing tests hand over buffers with an explicit
 * length, several without a closing NUL, and check where reading ends.
 */
#include "base/xmlhelpers.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "support/cututf8.h"

namespace {

constexpr GUID kGuid = {0x0290FEBF, 0xB376, 0x4EBD, {0x8B, 0x23, 0x66, 0x4D, 0x03, 0xE4, 0xDD, 0x6B}};

std::string print(const TiXmlElement& e) {
    TiXmlPrinter printer;
    // Stream printing leaves out line breaks and indentation, so a whole tree compares with one
    // string.
    printer.SetStreamPrinting();
    e.Accept(&printer);
    return printer.CStr();
}

int childCount(const TiXmlElement& parent) {
    int n = 0;
    for (const TiXmlElement* c = parent.FirstChildElement(); c; c = c->NextSiblingElement()) ++n;
    return n;
}

TEST(XmlTextTest, WritersProduceTheTextForms) {
    TiXmlElement root("Root");
    XmlAddText(&root, "S", "caf\xC3\xA9");
    XmlAddTextA(&root, "A", "ansi");
    XmlAddTextW(&root, "W", u"\u4F1A");
    XmlAddTextInt(&root, "I", -12);
    XmlAddTextFloat(&root, "F", 2.0 / 3.0);
    XmlAddTextGuid(&root, "G", &kGuid);
    // 2.0 / 3.0 is written with three decimals as 0.667, and U+4F1A becomes the UTF-8 bytes E4 BC
    // 9A.
    EXPECT_EQ(print(root),
              "<Root><S>caf\xC3\xA9</S><A>ansi</A><W>\xE4\xBC\x9A</W><I>-12</I><F>0.667</F>"
              "<G>{0290FEBF-B376-4EBD-8B23-664D03E4DD6B}</G></Root>");
    // Null parent, name or value writes nothing.
    XmlAddText(&root, nullptr, "x");
    XmlAddText(&root, "N", nullptr);
    XmlAddTextW(&root, "N", nullptr);
    XmlAddTextGuid(&root, "N", nullptr);
    XmlAddText(nullptr, "N", "x");
    EXPECT_EQ(childCount(root), 6);
}

TEST(XmlTextTest, FloatIgnoresTheProcessLocale) {
    // Qt sets the user's locale; a decimal comma must not reach the files.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    TiXmlElement root("Root");
    XmlAddTextFloat(&root, "F", 1.5);
    double d = 0;
    // Reading is tested under the same locale, where parsing that expects a comma would stop at
    // the point and give 1 for 1.500.
    XmlGetTextFloat(&root, "F", &d);
    // Restored before the checks, since GTEST_SKIP leaves the test early and the locale belongs to
    // the whole process.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_STREQ(XmlGetText(&root, "F"), "1.500");
    EXPECT_DOUBLE_EQ(d, 1.5);
    if (!switched) GTEST_SKIP() << "de_DE.UTF-8 not installed; checked in the C locale only";
}

TEST(XmlTextTest, ConvertedValuesAreLimitedTo1022Bytes) {
    TiXmlElement root("Root");
    XmlAddTextW(&root, "Fits", std::u16string(1022, u'x').c_str());
    XmlAddTextW(&root, "TooLong", std::u16string(1023, u'x').c_str());
    // 340 three-byte characters plus two bytes: 1022 bytes.
    XmlAddTextW(&root, "Wide", (std::u16string(340, u'\u4F1A') + u"ab").c_str());
    XmlAddTextA(&root, "AnsiLong", std::string(1023, 'y').c_str());
    ASSERT_NE(XmlGetText(&root, "Fits"), nullptr);
    EXPECT_EQ(std::strlen(XmlGetText(&root, "Fits")), 1022u);
    // One byte over the limit drops the whole value, with no shortened copy and no child element.
    EXPECT_EQ(XmlGetText(&root, "TooLong"), nullptr);
    // 342 UTF-16 units turn into 340 * 3 + 2 = 1022 bytes, the largest size still accepted.
    ASSERT_NE(XmlGetText(&root, "Wide"), nullptr);
    EXPECT_EQ(XmlGetText(&root, "AnsiLong"), nullptr);
    EXPECT_EQ(childCount(root), 2);
}

TEST(XmlTextTest, ReadingTexts) {
    TiXmlElement root("Root");
    // InsertEndChild stores a copy, so a temporary is enough. This child has no text node at all
    // and reads as null, while Empty has a node with empty text and reads as an empty string.
    root.InsertEndChild(TiXmlElement("NoNode"));
    XmlAddText(&root, "Empty", "");
    XmlAddText(&root, "Num", " 42abc");
    XmlAddText(&root, "Flt", "2.25");
    XmlAddTextGuid(&root, "G", &kGuid);
    XmlAddText(&root, "BadG", "{nope}");
    XmlAddText(&root, "U", "\xE4\xBC\x9A");

    EXPECT_EQ(XmlGetText(&root, "NoNode"), nullptr);
    ASSERT_NE(XmlGetText(&root, "Empty"), nullptr);
    EXPECT_STREQ(XmlGetText(&root, "Empty"), "");
    EXPECT_EQ(XmlGetText(&root, "Missing"), nullptr);
    EXPECT_EQ(XmlGetText(nullptr, "Num"), nullptr);

    int i = -1;
    EXPECT_EQ(XmlGetTextInt(&root, "Missing", &i), nullptr);
    EXPECT_EQ(i, -1);  // untouched
    // The stored text comes back unchanged, while the number skips the leading blank and stops at
    // the first letter: 42.
    EXPECT_STREQ(XmlGetTextInt(&root, "Num", &i), " 42abc");
    EXPECT_EQ(i, 42);
    double d = 0;
    EXPECT_NE(XmlGetTextFloat(&root, "Flt", &d), nullptr);
    EXPECT_DOUBLE_EQ(d, 2.25);

    GUID g{};
    EXPECT_NE(XmlGetTextGuid(&root, "G", &g), nullptr);
    EXPECT_EQ(g, kGuid);
    // Converts, so the text is returned; the GUID reading itself is not checked.
    EXPECT_NE(XmlGetTextGuid(&root, "BadG", &g), nullptr);

    char16_t wide[4];
    EXPECT_STREQ(XmlGetTextW(&root, "U", wide, 4), "\xE4\xBC\x9A");
    EXPECT_EQ(std::u16string(wide), u"\u4F1A");
    // Refused although one unit and one NUL would fill two places, so the wide reader asks for
    // more room than the text and one NUL.
    EXPECT_EQ(XmlGetTextW(&root, "U", wide, 2), nullptr);
    char ansi[8];
    EXPECT_NE(XmlGetTextA(&root, "U", ansi, 8), nullptr);
    EXPECT_STREQ(ansi, "\xE4\xBC\x9A");
    EXPECT_EQ(XmlGetTextA(&root, "U", ansi, 4), nullptr);  // 3 bytes + 2 NULs do not fit

    char copy[4];
    // This one needs room for a single NUL only: 3 bytes + 1 = 4 fits, 3 does not.
    EXPECT_EQ(XmlCopyText(&root, "U", copy, 3), nullptr);
    ASSERT_NE(XmlCopyText(&root, "U", copy, 4), nullptr);
    EXPECT_STREQ(copy, "\xE4\xBC\x9A");
}

TEST(XmlTextTest, NextTextWalksSiblingsOfTheSameName) {
    TiXmlElement root("List");
    XmlAddText(&root, "Item", "one");
    XmlAddText(&root, "Other", "x");
    XmlAddText(&root, "Item", "two");
    const TiXmlElement* first = root.FirstChildElement("Item");
    // The search starts after the given element and skips Other; after the last Item it returns
    // null.
    EXPECT_STREQ(XmlGetNextText(first, "Item"), "two");
    EXPECT_EQ(XmlGetNextText(first->NextSiblingElement("Item"), "Item"), nullptr);
}

TEST(XmlTextTest, SetTextReplacesOrAppends) {
    TiXmlElement root("Root");
    XmlSetText(&root, "A", "1");  // missing: appended
    XmlSetText(&root, "A", "2");  // text node replaced
    XmlSetTextInt(&root, "B", 7);
    XmlSetTextW(&root, "B", u"8");
    XmlSetTextFloat(&root, "C", 0.5);
    XmlSetTextGuid(&root, "D", &kGuid);
    // First child an element: it stays and a text node follows it.
    TiXmlElement* e = root.InsertEndChild(TiXmlElement("E"))->ToElement();
    // e points to the copy inside the tree, so this child and the text below reach root.
    e->InsertEndChild(TiXmlElement("Inner"));
    XmlSetText(&root, "E", "tail");
    EXPECT_EQ(print(root),
              "<Root><A>2</A><B>8</B><C>0.500</C><D>{0290FEBF-B376-4EBD-8B23-664D03E4DD6B}</D>"
              "<E><Inner />tail</E></Root>");
}

TEST(XmlValueTest, MessageFormAndReading) {
    TiXmlElement cmd("cmd");
    EXPECT_EQ(XmlSetCmdId(&cmd, 30000), 1);
    EXPECT_EQ(XmlSetCmdVer(&cmd, "1.2"), 1);
    EXPECT_EQ(XmlAddValue(&cmd, "UserName", "a&b\"<c>"), 1);
    EXPECT_EQ(XmlAddValueInt(&cmd, "ClientType", 3), 1);
    // U+1F600 lies outside the 16-bit range: two UTF-16 units join into the four UTF-8 bytes F0 9F
    // 98 80.
    EXPECT_EQ(XmlAddValueW(&cmd, "Title", u"\u4F1A\U0001F600"), 1);
    EXPECT_EQ(XmlAddValueGuid(&cmd, "Id", &kGuid), 1);
    EXPECT_EQ(print(cmd),
              // TinyXML quotes a value holding '"' with apostrophes.
              "<cmd id=\"30000\" ver=\"1.2\"><UserName val='a&amp;b&quot;&lt;c&gt;' /><ClientType val=\"3\" />"
              "<Title val=\"\xE4\xBC\x9A\xF0\x9F\x98\x80\" /><Id val=\"{0290FEBF-B376-4EBD-8B23-664D03E4DD6B}\" />"
              "</cmd>");

    // The bare message element.
    TiXmlElement bare("cmd");
    XmlSetCmdId(&bare, 6501);
    EXPECT_EQ(print(bare), "<cmd id=\"6501\" />");

    // With no buffer the stored text itself is returned, unescaped, since escaping happens only
    // when printing. The wide reader has to convert, so it fails without a buffer or with size 0.
    EXPECT_STREQ(XmlGetValue(&cmd, "UserName", nullptr, 0), "a&b\"<c>");
    char16_t wide[8];
    EXPECT_NE(XmlGetValueW(&cmd, "Title", wide, 8), nullptr);
    EXPECT_EQ(std::u16string(wide), u"\u4F1A\U0001F600");
    EXPECT_EQ(XmlGetValueW(&cmd, "Title", nullptr, 8), nullptr);
    EXPECT_EQ(XmlGetValueW(&cmd, "Title", wide, 0), nullptr);
    GUID g{};
    EXPECT_NE(XmlGetValueGuid(&cmd, "Id", &g), nullptr);
    EXPECT_EQ(g, kGuid);
    EXPECT_EQ(XmlGetValueGuid(&cmd, "Missing", &g), nullptr);
    EXPECT_STREQ(XmlGetCmdVer(&cmd), "1.2");
}

TEST(XmlValueTest, AddAppendsSetNeedsTheChild) {
    TiXmlElement cmd("cmd");
    XmlAddValueInt(&cmd, "N", 1);
    // Adding does not look for an existing N, so there are now two, and the readers and setters
    // below use the first.
    XmlAddValueInt(&cmd, "N", 2);
    EXPECT_EQ(childCount(cmd), 2);
    int v = 0;
    EXPECT_STREQ(XmlGetValueInt(&cmd, "N", &v), "1");  // the first one
    EXPECT_EQ(v, 1);

    // Unlike XmlSetText, which appends a missing child, the value setters return 0 and create
    // nothing.
    EXPECT_EQ(XmlSetValue(&cmd, "Missing", "x"), 0);
    EXPECT_EQ(XmlSetValueInt(&cmd, "Missing", 1), 0);
    EXPECT_EQ(XmlSetValueW(&cmd, "Missing", u"x"), 0);
    EXPECT_EQ(XmlSetValueGuid(&cmd, "Missing", &kGuid), 0);
    EXPECT_EQ(childCount(cmd), 2);

    EXPECT_EQ(XmlSetValueInt(&cmd, "N", 5), 1);
    XmlGetValueInt(&cmd, "N", &v);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(XmlSetValue(&cmd, "N", "t"), 1);
    EXPECT_STREQ(XmlGetValue(&cmd, "N", nullptr, 0), "t");
    EXPECT_EQ(XmlSetValueW(&cmd, "N", u"w"), 1);
    EXPECT_STREQ(XmlGetValue(&cmd, "N", nullptr, 0), "w");
    EXPECT_EQ(XmlSetValueGuid(&cmd, "N", &kGuid), 1);
    EXPECT_STREQ(XmlGetValue(&cmd, "N", nullptr, 0), "{0290FEBF-B376-4EBD-8B23-664D03E4DD6B}");

    // Null arguments.
    EXPECT_EQ(XmlAddValue(&cmd, "X", nullptr), 0);
    EXPECT_EQ(XmlAddValue(nullptr, "X", "x"), 0);
    EXPECT_EQ(XmlAddValueInt(&cmd, nullptr, 1), 0);
    EXPECT_EQ(XmlAddValueW(&cmd, "X", nullptr), 0);
    EXPECT_EQ(XmlSetCmdId(nullptr, 1), 0);
    EXPECT_EQ(XmlSetCmdVer(&cmd, nullptr), 0);
    EXPECT_EQ(XmlSetCmdSeq(nullptr, 1), 0);
    EXPECT_EQ(childCount(cmd), 2);
}

TEST(XmlValueTest, GetValueBufferMustHoldTheNul) {
    TiXmlElement cmd("cmd");
    XmlAddValue(&cmd, "V", "abcd");
    char buf[8] = "zzzzzzz";
    // Four characters and the NUL need 5 bytes, so size 4 is refused rather than cut short.
    EXPECT_EQ(XmlGetValue(&cmd, "V", buf, 4), nullptr);
    EXPECT_STREQ(XmlGetValue(&cmd, "V", buf, 5), "abcd");
    EXPECT_STREQ(buf, "abcd");
    cmd.InsertEndChild(TiXmlElement("NoVal"));
    EXPECT_EQ(XmlGetValue(&cmd, "NoVal", nullptr, 0), nullptr);
    EXPECT_EQ(XmlGetValue(&cmd, "Gone", nullptr, 0), nullptr);
}

TEST(XmlValueTest, CmdAttributes) {
    TiXmlElement cmd("cmd");
    unsigned short id = 99;
    EXPECT_EQ(XmlGetCmdId(&cmd, &id), nullptr);
    EXPECT_EQ(id, 99);  // untouched
    cmd.SetAttribute("id", 70000);
    EXPECT_STREQ(XmlGetCmdId(&cmd, &id), "70000");
    // 70000 - 65536 = 4464; the returned text keeps the full number, so only it shows the
    // overflow.
    EXPECT_EQ(id, 4464);  // low 16 bits
    EXPECT_EQ(XmlSetCmdSeq(&cmd, -5), 1);
    int seq = 0;
    EXPECT_STREQ(XmlGetCmdSeq(&cmd, &seq), "-5");
    EXPECT_EQ(seq, -5);
    EXPECT_EQ(XmlGetCmdVer(&cmd), nullptr);
    EXPECT_EQ(XmlGetCmdId(nullptr, &id), nullptr);
}

TEST(XmlParseCmdTest, ParsesOneMessage) {
    const std::string text = "<cmd id=\"6501\" ver=\"1.2\"><RoomID val=\"5\" /></cmd>tail";
    TiXmlElement cmd("");
    // The result points just behind the closing tag, into the caller's buffer, so a caller can
    // carry on with what follows the message.
    const char* end = XmlParseCmd(&cmd, text.c_str(), static_cast<int>(text.size()));
    ASSERT_NE(end, nullptr);
    EXPECT_STREQ(end, "tail");
    unsigned short id = 0;
    XmlGetCmdId(&cmd, &id);
    EXPECT_EQ(id, 6501);
    int v = 0;
    EXPECT_NE(XmlGetValueInt(&cmd, "RoomID", &v), nullptr);
    EXPECT_EQ(v, 5);
}

TEST(XmlParseCmdTest, Rejects) {
    // A length of -1 stands for the whole text in this table only; -5 is passed on as it is.
    // Length 8 cuts right after id=, before the value. Texts with a NUL inside are built with an
    // explicit size, since a plain literal would end at that NUL.
    struct Case {
        const char* what;
        std::string text;
        int length;
    } cases[] = {
        {"other name", "<msg id=\"1\" />", -1},
        {"name case", "<CMD id=\"1\" />", -1},
        {"malformed", "<cmd id=\"1\"><a></cmd>", -1},
        {"unterminated", "<cmd id=\"1\">", -1},
        {"not xml", "hello", -1},
        {"length 0", "<cmd id=\"1\" />", 0},
        {"negative length", "<cmd id=\"1\" />", -5},
        {"cut by length", "<cmd id=\"1\" />", 8},
        {"cut by a NUL", std::string("<cmd id=\"1\"\0 />", 15), 15},
        {"truncated UTF-8 at the end", "<cmd>\xF0", -1},
        // A bare '<' would trip an assertion inside the parser.
        {"bare <", "<", -1},
        {"< and blanks", " \t< \n", -1},
        {"< after a byte-order mark", "\xEF\xBB\xBF<", -1},
        {"< then a NUL", std::string("<\0\0\0\x08ic", 7), 7},
    };
    for (const auto& c : cases) {
        TiXmlElement cmd("");
        int length = c.length == -1 ? static_cast<int>(c.text.size()) : c.length;
        EXPECT_EQ(XmlParseCmd(&cmd, c.text.data(), length), nullptr) << c.what;
    }
    TiXmlElement cmd("");
    EXPECT_EQ(XmlParseCmd(&cmd, nullptr, 10), nullptr);
}

TEST(XmlParseCmdTest, NeverReadsPastTheBuffer) {
    // A full 65536-byte frame with no terminator, in a heap block of exactly
    // that size (the sanitizer build catches any read beyond it).
    const std::string head = "<cmd id=\"1\"><V val=\"";
    std::vector<char> frame(65536, 'x');
    // Only the opening part is copied in, so the val attribute runs on as x to the last byte and
    // no quote ends it.
    std::memcpy(frame.data(), head.data(), head.size());
    TiXmlElement cmd("");
    EXPECT_EQ(XmlParseCmd(&cmd, frame.data(), static_cast<int>(frame.size())), nullptr);

    // A complete message filling the buffer exactly, then a multibyte lead
    // byte as the very last byte of a buffer.
    std::string whole = "<cmd id=\"2\" />";
    std::vector<char> exact(whole.begin(), whole.end());
    TiXmlElement ok("");
    const char* end = XmlParseCmd(&ok, exact.data(), static_cast<int>(exact.size()));
    ASSERT_NE(end, nullptr);
    // One past the last byte: the message was accepted with no NUL behind it, and the pointer is
    // into this buffer and not into a working copy.
    EXPECT_EQ(end, exact.data() + exact.size());

    std::string lead = "<cmd id=\"3\">\xF0";
    // 0xF0 announces a four-byte sequence, so a parser that relies on it would look three bytes
    // past the end.
    std::vector<char> tail(lead.begin(), lead.end());
    TiXmlElement bad("");
    EXPECT_EQ(XmlParseCmd(&bad, tail.data(), static_cast<int>(tail.size())), nullptr);
}

// A message ending inside a UTF-8 sequence, at the end of a block of exactly
// its size: refused, and nothing past the block is read. The whole sequence
// parses.
TEST(XmlParseCmdTest, MessagesCutInsideUtf8AreReadOnlyToTheirEnd) {
    // Each head matches the close at the same index. The first puts the cut sequence into text,
    // the second into an element name.
    const std::string heads[] = {"<cmd id=\"1\">abc", "<cmd id=\"1\"><V"};
    const std::string closes[] = {"</cmd>", " val=\"2\" /></cmd>"};
    for (int i = 0; i < 2; ++i) {
        for (const cututf8::Tail& tail : cututf8::Tails()) {
            // A cut tail gets no closing part, so its last byte is the last byte of the block; the
            // whole sequence gets one and must parse.
            const std::string text = heads[i] + tail.bytes + (tail.clean ? closes[i] : std::string());
            const cututf8::PageEndBlock block(text);
            ASSERT_NE(block.data(), nullptr);
            TiXmlElement cmd("");
            const char* end = XmlParseCmd(&cmd, block.data(), static_cast<int>(block.size()));
            if (!tail.clean) {
                EXPECT_EQ(end, nullptr) << heads[i] << ", " << tail.what;
                continue;
            }
            EXPECT_EQ(end, block.data() + block.size()) << heads[i];
            if (i == 0) {
                EXPECT_STREQ(cmd.GetText(), "abc\xE2\x82\xAC");
            } else {
                EXPECT_NE(cmd.FirstChildElement("V\xE2\x82\xAC"), nullptr);
            }
        }
    }
}

TEST(XmlParseCmdTest, DeepNestingIsSafe) {
    // The largest frame nested as deeply as it can be.
    std::string deep = "<cmd>";
    while (deep.size() + 3 <= 65535) deep += "<a>";
    // From 5 bytes, 3 at a time, the loop adds 21843 open elements and stops at 65534 bytes. None
    // is closed, so null is expected; the point is that this depth does not exhaust the stack.
    TiXmlElement cmd("");
    EXPECT_EQ(XmlParseCmd(&cmd, deep.data(), static_cast<int>(deep.size())), nullptr);
}

}  // namespace
