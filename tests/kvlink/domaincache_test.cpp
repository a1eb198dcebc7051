// Host-name cache: answers kept 300000 ms, failures never kept, an expired
// entry refreshed (or dropped and looked up again when the refresh fails).
#include "kvlink/domaincache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class DomainCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        cache_.SetClock([this] { return now_; });
        cache_.SetResolver([this](const char* name, DWORD* address) {
            lookups_.push_back(name);
            auto it = answers_.find(name);
            if (it == answers_.end()) return false;
            *address = it->second;
            return true;
        });
    }

    CDomainCache cache_;
    DWORD now_ = 5000;
    std::map<std::string, DWORD> answers_;
    std::vector<std::string> lookups_;
};

TEST_F(DomainCacheTest, KeepsAnAnswerFor300000MsThenLooksItUpAgain) {
    answers_["rooms.example"] = 0x0A00000A;
    EXPECT_EQ(cache_.Resolve("rooms.example"), 0x0A00000Au);
    now_ += CDomainCache::kLifetimeMs - 1;
    EXPECT_EQ(cache_.Resolve("rooms.example"), 0x0A00000Au);
    EXPECT_EQ(lookups_.size(), 1u);

    answers_["rooms.example"] = 0x0B00000A;
    now_ += 1;  // exactly 300000 ms old
    EXPECT_EQ(cache_.Resolve("rooms.example"), 0x0B00000Au);
    EXPECT_EQ(lookups_.size(), 2u);
    EXPECT_EQ(cache_.Size(), 1u);
}

TEST_F(DomainCacheTest, FailedRefreshDropsTheEntryAndLooksUpOnceMore) {
    answers_["front.example"] = 0x0100007F;
    ASSERT_EQ(cache_.Resolve("front.example"), 0x0100007Fu);
    answers_.clear();
    now_ += CDomainCache::kLifetimeMs;
    EXPECT_EQ(cache_.Resolve("front.example"), CDomainCache::kNoAddress);
    EXPECT_EQ(lookups_, (std::vector<std::string>{"front.example", "front.example", "front.example"}));
    EXPECT_EQ(cache_.Size(), 0u);
}

TEST_F(DomainCacheTest, FailuresAreNeverKeptNorReportedAsAnAddress) {
    // A resolver that "succeeds" with no usable address is a failure too.
    answers_["zero.example"] = 0;
    answers_["broadcast.example"] = 0xFFFFFFFF;
    for (const char* name : {"missing.example", "zero.example", "broadcast.example"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cache_.Resolve(name), CDomainCache::kNoAddress);
        EXPECT_EQ(cache_.Resolve(name), CDomainCache::kNoAddress);
    }
    EXPECT_EQ(lookups_.size(), 6u);
    EXPECT_EQ(cache_.Size(), 0u);
    EXPECT_EQ(cache_.Resolve(nullptr), 0u);
}

TEST_F(DomainCacheTest, NamesDifferingInCaseAreSeparateEntries) {
    answers_["A"] = 0x01010101;
    answers_["a"] = 0x02020202;
    EXPECT_EQ(cache_.Resolve("A"), 0x01010101u);
    EXPECT_EQ(cache_.Resolve("a"), 0x02020202u);
    EXPECT_EQ(cache_.Size(), 2u);
}

TEST(DomainCacheSystem, ResolvesNumericTextWithoutTheNetwork) {
    CDomainCache cache;
    EXPECT_EQ(cache.Resolve("127.0.0.1"), 0x0100007Fu);
    EXPECT_EQ(cache.Size(), 1u);
}

}  // namespace
