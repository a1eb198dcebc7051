/*
 * Drives CVoteInfo from id creation through timing, ballots and merging of a tally to saving as
 * XML and loading back. VoteTest gives its tests a vote of three questions with two options each
 * and installs Now as tick source, so time moves only when a test changes g_now. VoteFileTest adds
 * a scratch file on top of that. The tick source is shared by the whole class, so it is set before
 * a test and reset after it.
 */
#include "conference/voteinfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/textconv.h"
#include "support/scratchpath.h"

namespace {

DWORD g_now = 0;
DWORD Now() { return g_now; }

class VoteTest : public ::testing::Test {
protected:
    // m_vote is constructed before SetUp runs, so its id does not come from this tick source.
    // Setting g_now again matters because another test may have left it elsewhere.
    void SetUp() override {
        CVoteInfo::SetTickSource(Now);
        g_now = 1000;
        m_vote.Name = u"Lunch";
        m_vote.Duration = 2;
        for (int i = 0; i < 3; ++i) {
            VoteItem item;
            item.Type = i;
            item.Content = u"Q" + std::u16string(1, char16_t(u'0' + i));
            item.Options = {{u"a", 0, 0}, {u"b", 0, 0}};
            m_vote.Items.push_back(item);
        }
    }
    void TearDown() override { CVoteInfo::SetTickSource(nullptr); }

    CVoteInfo m_vote;
};

// The counter supplies the low 16 bits. b follows a by exactly 1 because the tick stands still and
// both are made on one thread.
TEST_F(VoteTest, IdsComeFromTickThreadAndACounter) {
    DWORD base = CVoteInfo::m_dwVoteIDBase;
    CVoteInfo a;
    CVoteInfo b;
    EXPECT_EQ(base & 0xFFFFu, a.ID & 0xFFFFu);
    EXPECT_EQ(a.ID + 1, b.ID);
    EXPECT_EQ(15, a.Duration);
    EXPECT_EQ(0u, a.Creator);
}

TEST_F(VoteTest, RemainingTimeCountsDownAcrossTheTickWrap) {
    EXPECT_EQ(0u, m_vote.GetVoteRemainSecond());
    // 1000 ms remain before the tick wraps to 0. Adding 61000 gives 60000, yet unsigned
    // subtraction still yields 61 s elapsed, so 120 - 61 = 59 s remain. After 121 s the result
    // must stop at 0 and not go negative.
    g_now = 0xFFFFFFFFu - 999;  // one second before the wrap
    m_vote.StartVote();
    EXPECT_EQ(120u, m_vote.GetVoteRemainSecond());
    g_now += 61000;
    EXPECT_EQ(59u, m_vote.GetVoteRemainSecond());
    g_now += 60000;
    EXPECT_EQ(0u, m_vote.GetVoteRemainSecond());
    m_vote.StopVote();
    EXPECT_EQ(0, m_vote.IsVoting());
}

// In the first ballot question 5 does not exist and option 7 is skipped, but option 1 after it
// still counts; the raw answer keeps the 7. The second ballot is ignored. A vote and an abstention
// are tracked apart, so user 5 appears once in each.
TEST_F(VoteTest, EachUserIsCountedOncePerKind) {
    m_vote.StartVote();
    m_vote.AddVoteResult(5, 0, {{0, {1}}, {5, {0}}, {1, {0, 7, 1}}});
    m_vote.AddVoteResult(5, 0, {{0, {0}}});
    m_vote.AddVoteResult(5, 1, {});
    m_vote.AddVoteResult(5, 1, {});
    EXPECT_EQ(1u, m_vote.GetVotedUserCount());
    EXPECT_EQ(1u, m_vote.GetGiveupUserCount());
    EXPECT_EQ(0, m_vote.Items[0].Options[0].Count);
    EXPECT_EQ(1, m_vote.Items[0].Options[1].Count);
    EXPECT_EQ(1, m_vote.Items[1].Options[0].Count);
    EXPECT_EQ(1, m_vote.Items[1].Options[1].Count);
    EXPECT_EQ((std::list<int>{0, 7, 1}), m_vote.Items[1].Answers.at(5));
    EXPECT_EQ(0u, m_vote.Items[2].Answers.size());

    m_vote.StartVote();  // a restart clears the tally
    EXPECT_EQ(0u, m_vote.GetVotedUserCount());
    EXPECT_TRUE(m_vote.Items[1].Answers.empty());
    EXPECT_EQ(0, m_vote.Items[1].Options[0].Count);
}

// Stricter than AddVoteResult: option 1 is marked, then the bad 5 ends the work, so option 0 and
// question 2 stay unmarked.
TEST_F(VoteTest, LocalResultStopsAtTheFirstBadIndex) {
    m_vote.UpdateLocalResult({{0, {1, 5, 0}}, {7, {0}}, {2, {0}}});
    EXPECT_EQ(0, m_vote.Items[0].Options[0].Selected);
    EXPECT_EQ(1, m_vote.Items[0].Options[1].Selected);
    EXPECT_EQ(0, m_vote.Items[2].Options[0].Selected);
}

// Texts and counts come from the other vote where both have an entry. The local Selected mark is
// kept, as are option b and question 1, which other lacks.
TEST_F(VoteTest, TallyIsTakenOverUpToTheShorterList) {
    CVoteInfo other = m_vote;
    other.Items.resize(1);
    other.Items[0].Content = u"new";
    other.Items[0].Options.resize(1);
    other.Items[0].Options[0].Count = 4;
    other.Items[0].Options[0].Selected = 1;
    other.AddVoteResult(8, 1, {});
    m_vote.Items[0].Options[0].Selected = 0;
    m_vote.UpdateVoteResult(other);
    EXPECT_EQ(u"new", m_vote.Items[0].Content);
    EXPECT_EQ(4, m_vote.Items[0].Options[0].Count);
    EXPECT_EQ(0, m_vote.Items[0].Options[0].Selected);
    EXPECT_EQ(u"b", m_vote.Items[0].Options[1].Text);
    EXPECT_EQ(u"Q1", m_vote.Items[1].Content);
    EXPECT_EQ(1u, m_vote.GetGiveupUserCount());
}

TEST_F(VoteTest, ItemOperationsCheckTheirIndex) {
    VoteItem out;
    EXPECT_EQ(0, m_vote.FindItem(3, out));
    EXPECT_EQ(0, m_vote.FindItem(-1, out));
    EXPECT_EQ(1, m_vote.FindItem(u"Q1"));
    EXPECT_EQ(0, m_vote.FindItem(u"q1"));
    EXPECT_EQ(0, m_vote.FindItem(static_cast<const char16_t*>(nullptr)));
    m_vote.UpdateItem(3, out);
    m_vote.DeleteItem(7);
    EXPECT_EQ(3u, m_vote.Items.size());
    m_vote.DeleteItem(0);
    ASSERT_EQ(1, m_vote.FindItem(0, out));
    EXPECT_EQ(u"Q1", out.Content);
}

class VoteFileTest : public VoteTest {
protected:
    void SetUp() override {
        VoteTest::SetUp();
        m_path8 = testsupport::MakeScratchFile("votefile");
        ASSERT_FALSE(m_path8.empty());
        // Widens byte by byte, which is right for an ASCII path. The vote takes the UTF-16 form,
        // the streams the narrow one.
        m_path = std::u16string(m_path8.begin(), m_path8.end());
    }
    void TearDown() override {
        std::remove(m_path8.c_str());
        VoteTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // reads it.
    void WriteFile(const std::string& text) { std::ofstream(m_path8) << text; }

    std::string m_path8;
    std::u16string m_path;
};

TEST_F(VoteFileTest, SavedVoteLoadsBackWithoutItsTally) {
    m_vote.ID = 4000000000u;
    m_vote.Desc = u"中午吃什么";
    m_vote.RememName = 1;
    m_vote.StartVote();
    m_vote.AddVoteResult(3, 0, {{0, {0}}});
    ASSERT_EQ(1, m_vote.Save(m_path.c_str()));
    std::ifstream in(m_path8);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>")) << text;
    EXPECT_NE(std::string::npos, text.find("<ID>4000000000</ID>"));

    CVoteInfo loaded;
    ASSERT_EQ(1, loaded.Load(m_path.c_str()));
    EXPECT_EQ(4000000000u, loaded.ID);
    EXPECT_EQ(u"Lunch", loaded.Name);
    EXPECT_EQ(u"中午吃什么", loaded.Desc);
    EXPECT_EQ(2, loaded.Duration);
    EXPECT_EQ(1, loaded.RememName);
    ASSERT_EQ(3u, loaded.Items.size());
    EXPECT_EQ(2, loaded.Items[2].Type);
    EXPECT_EQ(u"Q2", loaded.Items[2].Content);
    ASSERT_EQ(2u, loaded.Items[0].Options.size());
    EXPECT_EQ(u"b", loaded.Items[0].Options[1].Text);
    EXPECT_EQ(0, loaded.Items[0].Options[0].Count);
}

// A failed Load still overwrites the head: the ID becomes 1, then 2. An item without options is
// dropped, which leaves none in the first text; the second lacks Duration. In the third the item
// with 259 characters of content is dropped and an empty option is skipped, leaving one of each.
TEST_F(VoteFileTest, LoadNeedsTheHeadAndAtLeastOneItemWithOptions) {
    CVoteInfo loaded;
    EXPECT_EQ(0, loaded.Load(nullptr));
    EXPECT_EQ(0, loaded.Load(u"/nonexistent/vote.xml"));
    WriteFile(
        "<Vote><ID>1</ID><Name>n</Name><Duration>3</Duration><RememName>0</RememName>"
        "<VoteItem><Type>1</Type><Content>c</Content></VoteItem></Vote>");
    EXPECT_EQ(0, loaded.Load(m_path.c_str()));
    EXPECT_TRUE(loaded.Items.empty());
    EXPECT_EQ(1u, loaded.ID);

    WriteFile("<Vote><ID>2</ID><Name>n</Name><RememName>0</RememName></Vote>");
    EXPECT_EQ(0, loaded.Load(m_path.c_str()));
    EXPECT_EQ(2u, loaded.ID);

    WriteFile(
        "<Vote><ID>3</ID><Name>n</Name><Duration>3</Duration><RememName>0</RememName>"
        "<VoteItem><Type>1</Type><Content>" +
        std::string(259, 'x') +
        "</Content><Option>o</Option></VoteItem>"
        "<VoteItem><Type>1</Type><Content>ok</Content><Option></Option><Option>o</Option></VoteItem></Vote>");
    ASSERT_EQ(1, loaded.Load(m_path.c_str()));
    ASSERT_EQ(1u, loaded.Items.size());
    EXPECT_EQ(u"ok", loaded.Items[0].Content);
    EXPECT_EQ(1u, loaded.Items[0].Options.size());

    WriteFile("<Vote><ID>");
    EXPECT_EQ(0, loaded.Load(m_path.c_str()));
}

TEST_F(VoteFileTest, PathTooLongForItsBufferFails) {
    std::u16string longPath = u"/tmp/" + std::u16string(300, u'v');
    EXPECT_EQ(0, m_vote.Save(longPath.c_str()));
    EXPECT_EQ(0, m_vote.Save(nullptr));
}

}  // namespace
