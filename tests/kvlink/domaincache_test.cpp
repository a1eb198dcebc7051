// Host-name cache: answers kept 300000 ms, failures never kept, an expired
// entry refreshed (or dropped and looked up again when the refresh fails).
#include "domaincache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Drives CDomainCache with a hand-moved clock and a scripted resolver, so expiry can be tested
// without waiting. SetUp installs two lambdas that capture the fixture: one returns m_now, the
// other logs the name in m_lookups and answers from m_answers, failing for a name that is not
// there. The tests change m_answers and m_now between Resolve calls and then judge the caching by
// how many lookups were logged.
class DomainCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cache.SetClock([this] { return m_now; });
        m_cache.SetResolver([this](const char* name, DWORD* address) {
            m_lookups.push_back(name);
            auto it = m_answers.find(name);
            if (it == m_answers.end()) return false;
            *address = it->second;
            return true;
        });
    }

    CDomainCache m_cache;
    DWORD m_now = 5000;
    std::map<std::string, DWORD> m_answers;
    std::vector<std::string> m_lookups;
};

TEST_F(DomainCacheTest, KeepsAnAnswerFor300000MsThenLooksItUpAgain) {
    m_answers["rooms.example"] = 0x0A00000A;
    EXPECT_EQ(m_cache.Resolve("rooms.example"), 0x0A00000Au);
    // One millisecond short of the lifetime: the answer is 299999 ms old and must still come from
    // the cache, so the lookup count stays at 1.
    m_now += CDomainCache::kLifetimeMs - 1;
    EXPECT_EQ(m_cache.Resolve("rooms.example"), 0x0A00000Au);
    EXPECT_EQ(m_lookups.size(), 1u);

    m_answers["rooms.example"] = 0x0B00000A;
    m_now += 1;  // exactly 300000 ms old
    EXPECT_EQ(m_cache.Resolve("rooms.example"), 0x0B00000Au);
    EXPECT_EQ(m_lookups.size(), 2u);
    EXPECT_EQ(m_cache.Size(), 1u);
}

TEST_F(DomainCacheTest, FailedRefreshDropsTheEntryAndLooksUpOnceMore) {
    m_answers["front.example"] = 0x0100007F;
    ASSERT_EQ(m_cache.Resolve("front.example"), 0x0100007Fu);
    m_answers.clear();
    m_now += CDomainCache::kLifetimeMs;
    EXPECT_EQ(m_cache.Resolve("front.example"), CDomainCache::kNoAddress);
    // One lookup for the first answer, one for the refresh at expiry and one more after the entry
    // was dropped.
    EXPECT_EQ(m_lookups, (std::vector<std::string>{"front.example", "front.example", "front.example"}));
    EXPECT_EQ(m_cache.Size(), 0u);
}

TEST_F(DomainCacheTest, FailuresAreNeverKeptNorReportedAsAnAddress) {
    // A resolver that "succeeds" with no usable address is a failure too.
    m_answers["zero.example"] = 0;
    m_answers["broadcast.example"] = 0xFFFFFFFF;
    for (const char* name : {"missing.example", "zero.example", "broadcast.example"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(m_cache.Resolve(name), CDomainCache::kNoAddress);
        EXPECT_EQ(m_cache.Resolve(name), CDomainCache::kNoAddress);
    }
    // Three names resolved twice each give six lookups, so no failure was remembered between the
    // two calls.
    EXPECT_EQ(m_lookups.size(), 6u);
    EXPECT_EQ(m_cache.Size(), 0u);
    EXPECT_EQ(m_cache.Resolve(nullptr), 0u);
}

TEST_F(DomainCacheTest, NamesDifferingInCaseAreSeparateEntries) {
    m_answers["A"] = 0x01010101;
    m_answers["a"] = 0x02020202;
    EXPECT_EQ(m_cache.Resolve("A"), 0x01010101u);
    EXPECT_EQ(m_cache.Resolve("a"), 0x02020202u);
    EXPECT_EQ(m_cache.Size(), 2u);
}

TEST(DomainCacheSystem, ResolvesNumericTextWithoutTheNetwork) {
    CDomainCache cache;
    // The DWORD holds the address with its first part in the low byte: 127 is 0x7F at the bottom
    // and the final 1 is 0x01 at the top.
    EXPECT_EQ(cache.Resolve("127.0.0.1"), 0x0100007Fu);
    EXPECT_EQ(cache.Size(), 1u);
}

}  // namespace
