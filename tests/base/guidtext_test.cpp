/*
 * Checks the conversion between a GUID and its 38-character braced text in both directions. One
 * constant serves the cases: it is written in lower case to a narrow buffer, written in upper case
 * through the COM-style platform functions, and read back from text of either case. The other
 * cases fix what short buffers, malformed text, null arguments and overlong input return.
 */
#include "base/guidtext.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/comguid.h"

namespace {

constexpr GUID kGuid = {0x33B5D98E, 0xE3AD, 0x4407, {0x83, 0x11, 0x96, 0x0D, 0xE9, 0x59, 0x1D, 0x2A}};

TEST(GuidTextTest, LowerCaseFormNeeds39Bytes) {
    char buf[64];
    // The text is 38 characters, so 38 units leave no room for the NUL and the call returns 0.
    EXPECT_EQ(GuidToString(&kGuid, buf, 38), 0);
    ASSERT_EQ(GuidToString(&kGuid, buf, 39), 38);
    EXPECT_STREQ(buf, "{33b5d98e-e3ad-4407-8311-960de9591d2a}");
    EXPECT_EQ(GuidToString(&kGuid, nullptr, 64), 0);
}

TEST(GuidTextTest, UpperCaseComFormRoundTrips) {
    char16_t wide[39];
    EXPECT_EQ(platform::StringFromGUID2(kGuid, wide, 38), 0);
    // This form counts the NUL in its result, 39 against the 38 of GuidToString.
    ASSERT_EQ(platform::StringFromGUID2(kGuid, wide, 39), 39);
    EXPECT_EQ(std::u16string(wide), u"{33B5D98E-E3AD-4407-8311-960DE9591D2A}");
    GUID back{};
    EXPECT_EQ(platform::CLSIDFromString(wide, &back), S_OK);
    EXPECT_EQ(back, kGuid);
}

TEST(GuidTextTest, StringToGuid) {
    struct Case {
        const char* text;
        HRESULT expected;
    } cases[] = {
        {"{33b5d98e-e3ad-4407-8311-960de9591d2a}", S_OK},
        {"{33B5D98E-E3AD-4407-8311-960DE9591D2A}", S_OK},
        {"33B5D98E-E3AD-4407-8311-960DE9591D2A", CO_E_CLASSSTRING},     // no braces
        {"{33B5D98E-E3AD-4407-8311-960DE9591D2}", CO_E_CLASSSTRING},    // short
        {"{33B5D98E-E3AD-4407-8311-960DE9591D2A}x", CO_E_CLASSSTRING},  // trailing text
        {"{33B5D98E-E3AD-4407-8311-960DE9591D2G}", CO_E_CLASSSTRING},   // not hex
        {"{33B5D98E_E3AD-4407-8311-960DE9591D2A}", CO_E_CLASSSTRING},   // separator
        {"", CO_E_CLASSSTRING},
    };
    for (const auto& c : cases) {
        GUID g{};
        EXPECT_EQ(StringToGuid(c.text, &g), c.expected) << c.text;
        if (c.expected == S_OK) {
            EXPECT_EQ(g, kGuid);
        }
    }
    GUID g{};
    EXPECT_EQ(StringToGuid(nullptr, &g), E_INVALIDARG);
    // The text is malformed too, so the result shows that a missing output is reported ahead of a
    // bad form.
    EXPECT_EQ(StringToGuid("{}", nullptr), E_INVALIDARG);
    // 63 characters and more do not fit the 64-unit buffer with the NULs.
    EXPECT_EQ(StringToGuid(std::string(63, 'a').c_str(), &g), E_OUTOFMEMORY);
    EXPECT_EQ(StringToGuid(std::string(64, 'a').c_str(), &g), E_OUTOFMEMORY);
    // 62 characters and two NULs fill the 64 units exactly, so the text is refused for its form
    // and not for its size.
    EXPECT_EQ(StringToGuid(std::string(62, 'a').c_str(), &g), CO_E_CLASSSTRING);
}

}  // namespace
