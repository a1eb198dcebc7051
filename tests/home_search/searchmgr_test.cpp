// The search box's manager: the pause after typing (driven by hand), what
// one expiry searches and records, and what login and logout do to it.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <memory>
#include <vector>

#include "../home/homefixtures.h"
#include "home/meetinglistmodel.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "home/vlmeetinglistsearchimpl.h"
#include "home/vlsearchmgr.h"
#include "im/meetinginfo.h"
#include "searchfixture.h"

namespace {

using hometest::room;
using searchtest::fileBytes;
using searchtest::ManualTimer;
using searchtest::rows;
using searchtest::setUser;

// Drives the search manager from typed text to results, with a hand-driven timer in place of the
// clock. A call to search sets the key and starts the pause, advance lets it run out, and the
// expiry searches the meeting lists and records the key. Tests watch three effects: resets of the
// result model, the room ids in it, and the history as list and file. The fixture sets the user,
// then the lists, then the manager, and takes them down in reverse. The last test runs the manager
// without lists.
class SearchMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUser(42);
        VlMeetingListMgr* lists = VlMeetingListMgr::createInstance();
        // The word budget occurs in one upcoming and one past meeting, in different case, so a
        // search for it must cover both lists and ignore case. It yields the ids 1, 2.
        lists->getScheduleImpl()->getScheduleGroupModel()->addMeeting(room(1, 0, 1800000000, "Budget review"));
        lists->getHistoricalImpl()->getHistoricalGroupModel()->addMeeting(room(2, 2, 1700000000, "Team budget"));
        lists->getHistoricalImpl()->getHistoricalGroupModel()->addMeeting(room(3, 2, 1700003600, "Roadmap"));
        m_results = lists->getSearchImpl()->getSearchListModel();
        m_mgr = VlSearchMgr::createInstance();
        m_timer = new ManualTimer;
        m_mgr->setDelayTimer(m_timer);
        m_history = m_mgr->getSearchHistoricalImpl();
        QFile::remove(m_history->filePath());
        m_history->load();
        // Created last, so resets during set-up are not counted. Each modelReset of the result
        // list stands for one meeting search.
        m_meetingSearches = std::make_unique<QSignalSpy>(m_results, &QAbstractItemModel::modelReset);
    }
    void TearDown() override {
        // The path is asked for while the manager that handed out m_history still exists.
        QFile::remove(m_history->filePath());
        VlSearchMgr::destroyInstance();
        VlMeetingListMgr::destroyInstance();
        LoginUserMgr::destroyInstance();
    }
    QList<uint> hits() const {
        QList<uint> ids;
        for (int row = 0; row < m_results->rowCount(); ++row) ids << m_results->at(row)->roomId();
        return ids;
    }
    // Each step: what the box holds now, then how long the user pauses.
    struct Step {
        const char* text;
        int pauseMsec;
    };
    void type(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            m_mgr->search(QString::fromUtf8(s.text));
            m_timer->advance(s.pauseMsec);
        }
    }

    VlSearchMgr* m_mgr = nullptr;
    ManualTimer* m_timer = nullptr;
    VlSearchHistoricalImpl* m_history = nullptr;
    MeetingListModel* m_results = nullptr;
    std::unique_ptr<QSignalSpy> m_meetingSearches;
};

TEST_F(SearchMgrTest, OnlyAPauseOfOneSecondSearches) {
    const struct {
        const char* name;
        // The rows run in order on one manager, so a running pause, the history and the results
        // carry over. After the first row budg has 1 ms of its pause left; the second row repeats
        // budg, which does not restart the pause, so 1 ms more ends it.
        std::vector<Step> steps;
        int searches;
        QStringList history;
        QList<uint> hits;
    } cases[] = {
        {"four quick letters: one search for the word",
         {{"b", 300}, {"bu", 300}, {"bud", 999}, {"budg", 999}},
         0,
         {},
         {}},
        {"then the pause ends", {{"budg", 1}}, 1, {"budg"}, {1, 2}},
        {"a letter typed and deleted", {{"r", 400}, {"", 1000}}, 0, {"budg"}, {1, 2}},
        {"spaces at the ends are the same key", {{" team ", 500}, {"team", 500}}, 1, {"team", "budg"}, {2}},
        {"each pause searches once",
         {{"road", 1000}, {"roadmap", 1000}, {"roadmap", 5000}},
         2,
         {"roadmap", "road", "team", "budg"},
         {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_meetingSearches->clear();
        type(c.steps);
        // In the spaces row both texts trim to team, so 500 + 500 ms make one full pause. In the
        // last row the repeated roadmap starts nothing, as the key is unchanged and its pause is
        // over: two searches.
        EXPECT_EQ(m_meetingSearches->size(), c.searches);
        EXPECT_EQ(rows(m_history), c.history);
        EXPECT_EQ(hits(), c.hits);
        EXPECT_EQ(m_timer->interval(), 1000);
    }
}

TEST_F(SearchMgrTest, SearchingFlagAndKeyNotifications) {
    QSignalSpy searching(m_mgr, &VlSearchMgr::searchingChanged);
    QSignalSpy keys(m_mgr, &VlSearchMgr::searchRealKeyChanged);

    EXPECT_TRUE(m_mgr->search(QStringLiteral("r")));
    EXPECT_TRUE(m_mgr->searching());
    EXPECT_TRUE(m_mgr->search(QString()));
    m_timer->advance(1000);
    EXPECT_FALSE(m_mgr->searching());
    QList<bool> flags;
    for (const QList<QVariant>& args : searching) flags << args.at(0).toBool();
    // searchingChanged is sent at each start of a pause, even if the flag is true already; the
    // expiry then sends false.
    EXPECT_EQ(flags, (QList<bool>{true, true, false}));
    QStringList seen;
    for (const QList<QVariant>& args : keys) seen << args.at(0).toString();
    EXPECT_EQ(seen, (QStringList{"r", ""}));
    EXPECT_TRUE(rows(m_history).isEmpty());
    EXPECT_EQ(m_meetingSearches->size(), 0);
    // An expiry with an empty key neither searches nor records, so no file appears.
    EXPECT_FALSE(QFile::exists(m_history->filePath()));

    // An unchanged key neither notifies nor restarts the pause.
    searching.clear();
    EXPECT_TRUE(m_mgr->search(QStringLiteral("  ")));
    EXPECT_TRUE(searching.isEmpty());
    const int starts = m_timer->starts;
    m_mgr->search(QStringLiteral("team"));
    m_timer->advance(600);
    m_mgr->search(QStringLiteral("team "));
    EXPECT_EQ(m_timer->starts, starts + 1);
    m_timer->advance(400);
    // The pause has run since the first team: 600 + 400 ms reach the 1000.
    EXPECT_EQ(rows(m_history), (QStringList{"team"}));
}

TEST_F(SearchMgrTest, ClearSearchDataEmptiesTheMeetingResult) {
    type({{"budget", 1000}});
    EXPECT_EQ(hits(), (QList<uint>{1, 2}));
    EXPECT_TRUE(m_mgr->clearSearchData());
    EXPECT_TRUE(hits().isEmpty());
    EXPECT_EQ(rows(m_history), (QStringList{"budget"}));
}

TEST_F(SearchMgrTest, LogoutEmptiesOnlyTheModelAndLoginLoadsTheNextUser) {
    type({{"budget", 1000}, {"team", 1000}});
    const QByteArray file = fileBytes(m_history->filePath());
    EXPECT_EQ(file, QByteArray("[42]\n1\\record=team\n2\\record=budget\nsize=2\n"));

    QSignalSpy keys(m_mgr, &VlSearchMgr::searchRealKeyChanged);
    m_mgr->resetSearch();
    EXPECT_TRUE(rows(m_history).isEmpty());
    EXPECT_TRUE(m_mgr->searchRealKey().isEmpty());
    // resetSearch empties the key without searchRealKeyChanged, so a listener does not learn of it
    // through that signal.
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_EQ(fileBytes(m_history->filePath()), file);

    setUser(7);
    // Loading reads the group of the user logged in at that moment, so setUser has to come first.
    m_mgr->loadSearchHistorical();
    EXPECT_TRUE(rows(m_history).isEmpty());
    setUser(42);
    m_mgr->loadSearchHistorical();
    EXPECT_EQ(rows(m_history), (QStringList{"team", "budget"}));
}

TEST_F(SearchMgrTest, APauseRunningAtLogoutRecordsNothing) {
    type({{"budget", 500}});
    m_mgr->resetSearch();
    setUser(0);
    // Completes the 1000 ms begun before logout. The checks hold whether the timer was stopped or
    // fires on the emptied key; either way nothing may be written under user 0.
    m_timer->advance(500);
    EXPECT_FALSE(m_mgr->searching());
    EXPECT_EQ(m_meetingSearches->size(), 0);
    EXPECT_FALSE(QFile::exists(m_history->filePath()));
}

TEST(SearchMgrLifeTest, InstanceAndWithoutMeetingLists) {
    EXPECT_EQ(VlSearchMgr::getInstance(), nullptr);
    // Destroying without an instance is allowed, and a second create below returns the first
    // instance.
    VlSearchMgr::destroyInstance();
    VlSearchMgr* mgr = VlSearchMgr::createInstance();
    EXPECT_EQ(VlSearchMgr::createInstance(), mgr);
    EXPECT_EQ(VlSearchMgr::getInstance(), mgr);
    auto* timer = new ManualTimer;
    mgr->setDelayTimer(timer);
    // No meeting lists and nobody logged in: nothing breaks.
    EXPECT_TRUE(mgr->clearSearchData());
    mgr->search(QStringLiteral("x"));
    timer->advance(1000);
    EXPECT_FALSE(mgr->searching());
    mgr->getSearchHistoricalImpl()->clearSearchHistorical();
    VlSearchMgr::destroyInstance();
    EXPECT_EQ(VlSearchMgr::getInstance(), nullptr);
}

}  // namespace
