// The meeting search over the loaded lists: what matches (title, description
// and host joined, literal, any case), which lists each type reads, and when
// a search runs again.
#include <gtest/gtest.h>

#include "home/meetinglistmodel.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "home/vlmeetinglistsearchimpl.h"
#include "homefixtures.h"
#include "im/meetinginfo.h"

namespace {

using hometest::room;

// The three texts are joined with nothing between them, giving "Budget a+bQuarterly reviewBob
// Demo". That is why "a+bQuar" and "ewBob" match, while "b review" does not occur anywhere in it.
// ".*" and "(" would be a wildcard and a broken group if the key were read as a regular
// expression; here both are plain text that the meeting lacks.
TEST(MeetingSearchMatchTest, KeyIsLiteralCaseInsensitiveAndMaySpanFields) {
    MeetingInfo meeting;
    meeting.loadFromDetail(room(1, 0, 0, "Budget a+b", "Quarterly review", "Bob Demo"));
    const struct {
        const char* key;
        bool match;
    } cases[] = {
        {"a+b", true},       {"aab", false},
        {"A+B", true},       {"budget", true},
        {"b review", false}, {"a+bQuar", true},  // end of the title, start of the description
        {"ewBob", true},                         // end of the description, start of the host
        {".*", false},       {"Quarterly review", true},
        {"demo", true},      {"(", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(
            VlMeetingListSearchImpl::isMatch(meeting, VlMeetingListSearchImpl::keyPattern(QString::fromUtf8(c.key))),
            c.match);
    }
}

class MeetingSearchTest : public ::testing::Test {
protected:
    // The lists are filled straight through their group models, so a search has rows to read
    // without any request. Room 1 goes into both lists on purpose, and "Sales" is there to be left
    // out.
    void SetUp() override {
        VlMeetingListMgr* lists = VlMeetingListMgr::createInstance();
        m_search = lists->getSearchImpl();
        VlMeetingListGroupModel* upcoming = lists->getScheduleImpl()->getScheduleGroupModel();
        VlMeetingListGroupModel* past = lists->getHistoricalImpl()->getHistoricalGroupModel();
        upcoming->addMeeting(room(1, 0, 1800000000, "Design sync"));
        upcoming->addMeeting(room(2, 1, 1800003600, "Sales"));
        past->addMeeting(room(1, 2, 1700000000, "Design sync"));
        past->addMeeting(room(3, 2, 1700003600, "Design retro"));
    }
    void TearDown() override { VlMeetingListMgr::destroyInstance(); }
    // Room ids come back in row order with repeats kept, so comparing with a list checks order and
    // duplicates as well as membership.
    QList<uint> hits() const {
        QList<uint> ids;
        const MeetingListModel* model = m_search->getSearchListModel();
        for (int row = 0; row < model->rowCount(); ++row) ids << model->at(row)->roomId();
        return ids;
    }
    VlMeetingListSearchImpl* m_search = nullptr;
};

// Type 0 reads upcoming then past, 1 only upcoming and 2 only past. 7 stands for a value outside
// that range and gives the same rows as 2.
TEST_F(MeetingSearchTest, TypesChooseTheLists) {
    const struct {
        int type;
        QList<uint> ids;
    } cases[] = {
        {0, {1, 1, 3}},  // upcoming first; a meeting in both lists twice
        {1, {1}},
        {2, {1, 3}},
        {7, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The same search object serves every row of the table, so a search has to replace the
        // earlier hits; appending would leave 1, 1, 3, 1 after the second case.
        EXPECT_TRUE(m_search->search(c.type, QStringLiteral("design")));
        EXPECT_EQ(hits(), c.ids);
    }
}

TEST_F(MeetingSearchTest, ResearchRunsOnlyTheLastKeyedSearchOfTheSameType) {
    VlMeetingListGroupModel* upcoming = VlMeetingListMgr::getInstance()->getScheduleImpl()->getScheduleGroupModel();

    EXPECT_FALSE(m_search->search(0, QString()));
    EXPECT_TRUE(hits().isEmpty());
    upcoming->addMeeting(room(9, 0, 1800007200, "Design new"));
    // The return value is true even when nothing ran, so only the rows show whether a search took
    // place.
    EXPECT_TRUE(m_search->research(0));
    EXPECT_TRUE(hits().isEmpty());  // no key: nothing ran

    EXPECT_TRUE(m_search->search(2, QStringLiteral("design")));
    EXPECT_EQ(hits(), (QList<uint>{1, 3}));
    upcoming->addMeeting(room(10, 0, 1800010800, "Design later"));
    EXPECT_TRUE(m_search->research(0));  // another type: nothing ran
    EXPECT_EQ(hits(), (QList<uint>{1, 3}));

    EXPECT_TRUE(m_search->search(0, QStringLiteral("design")));
    upcoming->addMeeting(room(11, 0, 1800014400, "Design last"));
    EXPECT_TRUE(m_search->research(0));
    // Rooms 9 and 10 were added while no type 0 search ran, and they appear now together with 11.
    // The past hits 1 and 3 follow the upcoming ones.
    EXPECT_EQ(hits(), (QList<uint>{1, 9, 10, 11, 1, 3}));

    // Clearing drops the remembered key as well as the rows, otherwise the research below would
    // fill the list again.
    m_search->clear();
    EXPECT_TRUE(hits().isEmpty());
    EXPECT_TRUE(m_search->research(0));
    EXPECT_TRUE(hits().isEmpty());
}

}  // namespace
