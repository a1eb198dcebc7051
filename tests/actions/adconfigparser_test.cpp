// The advertisement configuration as downloaded: text cut inside a UTF-8
// sequence is refused without reading past the received bytes.
#include "actions/adconfigparser.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "support/cututf8.h"

namespace {

const char kId[] = "{11111111-2222-3333-4444-555555555555}";

// A configuration whose one advertisement is named by the text that ends the
// block; the rest of the file follows only in the clean case.
std::string Config(const std::string& name, bool whole) {
    const std::string head = std::string("<Root><ProductList><DefaultGroupId>g</DefaultGroupId></ProductList>") +
                             "<AdList><Ad><Id>" + kId + "</Id><Name>" + name;
    if (!whole) return head;
    return head + "</Name><Type>5</Type></Ad></AdList><AdGroup><Group><Id>g</Id><Ad>" + kId +
           "</Ad></Group></AdGroup></Root>";
}

TEST(AdConfigText, CutUtf8IsRefusedFromAnExactBlock) {
    struct Text {
        std::string bytes;
        bool parses;
    };
    for (const cututf8::Tail& tail : cututf8::Tails()) {
        // The fuzzer's finding, then a configuration cut in a name.
        const Text texts[] = {{"<Root>abc" + tail.bytes, false}, {Config("abc" + tail.bytes, tail.clean), tail.clean}};
        for (const Text& text : texts) {
            const cututf8::PageEndBlock block(text.bytes);
            ASSERT_NE(block.data(), nullptr);
            const std::string_view view(block.data(), block.size());
            std::list<ADEntry> entries;
            EXPECT_EQ(AdConfigParser::Parse(view, u"KVS001", entries), text.parses) << tail.what << ": " << text.bytes;
            std::list<ADEntry> local;
            EXPECT_FALSE(AdConfigParser::ParseLocalList(view, local)) << tail.what;
            if (!text.parses) continue;
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_STREQ(entries.front().Name, "abc\xE2\x82\xAC");
        }
    }
}

}  // namespace
