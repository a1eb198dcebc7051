// The meetings `make run` shows: the REST server program started as
// scripts/run-client.sh starts it (port 0, the shared demo configuration),
// the first demo account signed in, and the home window's lists loaded
// through the real list manager.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <functional>
#include <vector>

#include "../rest/restresults.h"
#include "../support/collectedwrappers.h"
#include "../support/eventwait.h"
#include "../support/restsignin.h"
#include "../support/waitscale.h"
#include "home/meetinglistmodel.h"
#include "home/recurringmeetinglistimpl.h"
#include "home/vlcancelmeetinghttp.h"
#include "home/vlmeetingaddhttp.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "im/homerestenv.h"
#include "im/meetinghttptypes.h"
#include "im/meetinginfo.h"
#include "im/vlmeetingstatus.h"
#include "rest/basehttprequest.h"
#include "rest/gcdisposal.h"
#include "rest/httpapiaction.h"
#include "rest/meetingstatehttpapiactions.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "velmora_test_paths.h"

namespace {

// Upper limit for a single wait; a wait ends as soon as its condition holds.
constexpr int kWaitMs = testsupport::kRoadWaitMs;
using testsupport::WaitUntil;

// The parts of a listed meeting that the tests compare, copied out of the item model.
struct Item {
    QString theme;
    int status;
    bool isHost;
};

// Every test gets its own server process, thread pool and set of singletons. SetUp() starts the
// server first because the client's root addresses need its port, and TearDown() takes things down
// in an order that matters.
class DemoListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Noted before the server starts. The demo meetings lie on days relative to today, so
        // tests compare this date again later and skip when midnight has passed in between.
        m_today = QDate::currentDate();
        // As scripts/run-client.sh runs it; it ends when its input closes.
        m_server.setProgram(QString::fromStdString(testpaths::PeerRest()));
        // With port 0 the system picks a free port, so parallel runs do not collide. The chosen
        // one is read from the server's output below.
        m_server.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--config"),
                               QString::fromStdString(testpaths::DemoConfig())});
        // Errors go straight to the test's own error output, while standard output stays readable
        // here for the two lines that are needed.
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start();
        ASSERT_TRUE(m_server.waitForStarted(kWaitMs)) << m_server.errorString().toStdString();
        QString tlsPort;
        QString caFile;
        QElapsedTimer timer;
        timer.start();
        // Both lines are needed and may come in either order; the timer bounds the whole search.
        while ((tlsPort.isEmpty() || caFile.isEmpty()) && timer.elapsed() < kWaitMs) {
            // Lines already buffered are looked for first, because waitForReadyRead() reports only
            // new data. A silent second is no failure as long as the process still runs.
            if (!m_server.canReadLine() && !m_server.waitForReadyRead(1000)) {
                ASSERT_EQ(QProcess::Running, m_server.state()) << "peer_rest ended before it listened";
                continue;
            }
            while (m_server.canReadLine()) {
                const QStringList words = QString::fromUtf8(m_server.readLine()).trimmed().split(QLatin1Char(' '));
                // Only lines of a keyword and one value count, such as "TLSPORT 40123"; other
                // output is passed over.
                if (words.size() != 2) continue;
                if (words[0] == QLatin1String("TLSPORT")) tlsPort = words[1];
                if (words[0] == QLatin1String("CAFILE")) caFile = words[1];
            }
        }
        ASSERT_FALSE(tlsPort.isEmpty());
        ASSERT_FALSE(caFile.isEmpty());

        // The roots and CA the profile of `make run` names.
        CBaseHttpRequest::SetTransportSettings(caFile, 16 * 1024 * 1024);
        const std::string base = "https://127.0.0.1:" + tlsPort.toStdString();
        // Set before any request is made: the paths of the API calls are built on these two roots.
        CHttpApiAction::InitRootUrl(base + "/api", base + "/local");
        m_pool = std::make_unique<CThreadPool>(4);
        UcHttpApiKeyMgr::createInstance();
        LoginUserMgr::createInstance();
        VlMeetingStatus::createInstance();
        // The environment gets a plain pointer while the fixture keeps the ownership, so
        // TearDown() has to withdraw it before the pool is deleted.
        HomeRestEnv::setThreadPool(m_pool.get());
        // Objects handed to the collector are only gathered here and are deleted together in
        // TearDown(). The lambda holds this, so it must be removed before the fixture goes.
        HomeRestEnv::setCollector([this](VelmoraGcData* data) { m_collected.push_back(data); });
    }

    void TearDown() override {
        // The list manager goes first, while the thread pool and the login singletons that SetUp()
        // made are still there.
        VlMeetingListMgr::destroyInstance();
        HomeRestEnv::setThreadPool(nullptr);
        HomeRestEnv::setCollector(nullptr);
        // By now nobody can fetch the pool from the environment any more. It goes before the
        // collected objects, so those are not deleted while the pool still exists.
        m_pool.reset();
        testgc::DisposeCollected(m_collected);
        VlMeetingStatus::destroyInstance();
        LoginUserMgr::destroyInstance();
        UcHttpApiKeyMgr::destroyInstance();
        if (m_server.state() != QProcess::NotRunning) {
            // The server ends when its input closes. Killing it is the fallback after the time
            // limit, and the second wait lets the process be reaped before m_server is destroyed.
            m_server.closeWriteChannel();
            if (!m_server.waitForFinished(kWaitMs)) m_server.kill();
            m_server.waitForFinished(kWaitMs);
        }
    }

    // Signs the account in over REST and keeps the keys, as the sign-in does.
    void SignIn(const char* email, const char* password) {
        // A fatal failure only leaves this helper, not the test that called it, so the tests wrap
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(0, resttest::SignIn(m_pool.get(), email, password, QString::fromLatin1(email)));
    }

    // Schedules a one-hour meeting through the client's wrapper; its room id.
    uint Schedule(const QString& name, const QDateTime& start) {
        VlMeetingAddHttp add;
        // Connected before the request is sent, so the answer cannot be missed.
        QSignalSpy added(&add, &VlMeetingAddHttp::sigScheduleMeetingResult);
        // The seconds are the fixed text 00: a start at 12:34:56 is sent as 12:34:00.
        const QString utc = QStringLiteral("yyyy-MM-dd HH:mm:00");
        const QDateTime at = start.toUTC();
        // Only a non-fatal check is possible here, since the ASSERT macros need a function that
        // returns nothing.
        EXPECT_TRUE(add.request(name, at.toString(utc), at.addSecs(3600).toString(utc), QStringLiteral("085"),
                                QString(), nullptr));
        // Room id 0 stands for "no meeting"; callers check for it before they go on.
        if (!WaitUntil([&] { return added.count() == 1; })) return 0;
        EXPECT_EQ(0, added.last().at(0).toInt()) << name.toStdString();
        return added.last().at(1).value<VlMeetingAdd>().response.roomId;
    }

    // One state report as the meeting entry sends it; the service's code.
    template <class Action, class Param>
    int Report(uint roomId) {
        Action action;
        resttest::Results<Param, MeetingStateHttpApiResponse> results;
        action.SetThreadPool(m_pool.get());
        action.SetNotify(&results);
        Param param;
        param.roomId = static_cast<int32_t>(roomId);
        action.Execute(&param);
        // 99 is a made-up code for "no answer in time". It differs from the 0 that callers expect,
        // so a timeout fails their check.
        if (!results.WaitFor(1)) return 99;
        return results.Entries()[0].code;
    }

    static QStringList GroupTitles(const VlMeetingListGroupModel* groups) {
        QStringList out;
        for (int row = 0; row < groups->rowCount(); ++row)
            out << groups->data(groups->index(row), VlMeetingListGroupModel::TitleRole).toString();
        return out;
    }

    // Reads the nested models into plain vectors. Entry n belongs to title n of GroupTitles(),
    // which the tests use to find a group by its day.
    static std::vector<std::vector<Item>> GroupItems(const VlMeetingListGroupModel* groups) {
        std::vector<std::vector<Item>> out;
        for (int row = 0; row < groups->rowCount(); ++row) {
            const auto* items = qobject_cast<MeetingListModel*>(
                groups->data(groups->index(row), VlMeetingListGroupModel::ItemModelRole).value<QObject*>());
            // Added before the null check, so a group without an item model still takes its place
            // and the later groups keep their numbers.
            out.emplace_back();
            if (items == nullptr) continue;
            for (int i = 0; i < items->rowCount(); ++i) {
                const QModelIndex at = items->index(i);
                out.back().push_back({items->data(at, MeetingListModel::ThemeRole).toString(),
                                      items->data(at, MeetingListModel::MeetingStatusRole).toInt(),
                                      items->data(at, MeetingListModel::IsHostMeetingRole).toBool()});
            }
        }
        return out;
    }

    // All themes in display order with the group borders removed, for checks that do not care
    // about the day.
    static QStringList Themes(const VlMeetingListGroupModel* groups) {
        QStringList out;
        for (const auto& group : GroupItems(groups))
            for (const Item& item : group) out << item.theme;
        return out;
    }

    QProcess m_server;
    QDate m_today;
    std::unique_ptr<CThreadPool> m_pool;
    // Plain pointers that nobody else deletes; DisposeCollected() frees them once the pool is
    // gone.
    std::vector<VelmoraGcData*> m_collected;
};

TEST_F(DemoListsTest, FirstDemoAccountSeesTheDemoMeetings) {
    ASSERT_NO_FATAL_FAILURE(SignIn("alice@demo.velmora.test", "alice-demo"));
    VlMeetingListMgr* lists = VlMeetingListMgr::createInstance();
    // Only starts the requests; the lists fill later, while WaitUntil() below is waiting.
    lists->loadAll();
    VlMeetingListGroupModel* upcoming = lists->getScheduleImpl()->getScheduleGroupModel();
    VlMeetingListGroupModel* past = lists->getHistoricalImpl()->getHistoricalGroupModel();
    MeetingListModel* recurring = lists->getRecurringImpl()->getRecurringMeetingListModel();
    // The conditions use "at least", so a surplus meeting also ends the wait and is then reported
    // by the exact checks below instead of as a timeout.
    ASSERT_TRUE(WaitUntil([&] {
        return upcoming->totalItemCount() >= 5 && past->totalItemCount() >= 2 && recurring->rowCount() >= 2;
    })) << upcoming->totalItemCount()
        << " " << past->totalItemCount() << " " << recurring->rowCount();
    // The expected titles come from m_today. If the date has changed, the server's days and the
    // client's may differ, and the result would say nothing.
    if (QDate::currentDate() != m_today) GTEST_SKIP() << "the day turned while the lists loaded";

    // Upcoming: the running demo room first, then the days in the order the
    // server sent them, each meeting alice's own.
    const QString day = QStringLiteral("yyyy-MM-dd");
    EXPECT_EQ(QStringList({QStringLiteral("meeting"), m_today.toString(day), m_today.addDays(1).toString(day),
                           m_today.addYears(1).toString(day)}),
              GroupTitles(upcoming));
    const std::vector<std::vector<Item>> groups = GroupItems(upcoming);
    const std::vector<std::vector<const char*>> themes = {
        {"Demo room"}, {"Team stand-up"}, {"Design review", "Late call"}, {"Annual planning"}};
    // Fatal on failure, because the loops below index both lists with the same numbers.
    ASSERT_EQ(themes.size(), groups.size());
    for (size_t g = 0; g < themes.size(); ++g) {
        ASSERT_EQ(themes[g].size(), groups[g].size()) << "group " << g;
        for (size_t i = 0; i < themes[g].size(); ++i) {
            SCOPED_TRACE(themes[g][i]);
            EXPECT_EQ(QString::fromUtf8(themes[g][i]), groups[g][i].theme);
            // The first group holds the running room with status 1; meetings under a day have not
            // begun and show 0.
            EXPECT_EQ(g == 0 ? 1 : 0, groups[g][i].status);
            EXPECT_TRUE(groups[g][i].isHost);
        }
    }
    // One running room, one meeting today, two tomorrow and one next year.
    EXPECT_EQ(5, upcoming->totalItemCount());

    // The rest of the seven: the two past meetings and the weekly one.
    EXPECT_EQ(QStringList({QStringLiteral("Retrospective"), QStringLiteral("Missed sync")}), Themes(past));
    QStringList repeating;
    for (int i = 0; i < recurring->rowCount(); ++i)
        repeating << recurring->data(recurring->index(i), MeetingListModel::ThemeRole).toString();
    // Only this one is looked for by name: the recurring list holds further entries whose names
    // are not checked here.
    EXPECT_TRUE(repeating.contains(QStringLiteral("Weekly one-to-one"))) << repeating.join('|').toStdString();
}

// Meetings scheduled through the client keep their times: each is listed
// under its own day as not begun, never under "meeting" at 00:00; a past
// meeting that was never held is listed under its planned day, not 1970.
TEST_F(DemoListsTest, ScheduledMeetingsAreListedAtTheirTimes) {
    ASSERT_NO_FATAL_FAILURE(SignIn("alice@demo.velmora.test", "alice-demo"));
    // Whole minutes, as the schedule form sends them.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() / 60 * 60);
    // Two hours on, but not past 23:59 of the same day: 10:00 gives 12:00, and 22:30 gives 23:59.
    // Otherwise an evening run would put this meeting under tomorrow.
    const QDateTime laterToday =
        now.addSecs(std::min<qint64>(2 * 3600, now.secsTo(QDateTime(now.date(), QTime(23, 59)))));
    const struct {
        const char* name;
        QDateTime start;
    } cases[] = {
        {"Now", now},
        {"Later today", laterToday},
        {"Tomorrow", QDateTime(now.date().addDays(1), QTime(9, 30))},
        {"Past", now.addDays(-2)},
    };
    VlMeetingAddHttp add;
    QSignalSpy added(&add, &VlMeetingAddHttp::sigScheduleMeetingResult);
    // Maps the room id the server assigned to the index of the case, which is how the listed
    // meetings are recognised below.
    QMap<uint, int> byRoom;
    const QString utc = QStringLiteral("yyyy-MM-dd HH:mm:00");
    for (int i = 0; i < 4; ++i) {
        const QDateTime start = cases[i].start.toUTC();
        ASSERT_TRUE(add.request(QString::fromLatin1(cases[i].name), start.toString(utc),
                                start.addSecs(3600).toString(utc), QStringLiteral("085"), QString(), nullptr));
        // One request at a time: the answer to case i has to arrive before the next is sent, so
        // last() surely belongs to this case.
        ASSERT_TRUE(WaitUntil([&] { return added.count() == i + 1; })) << cases[i].name;
        ASSERT_EQ(0, added.last().at(0).toInt()) << cases[i].name;
        byRoom.insert(added.last().at(1).value<VlMeetingAdd>().response.roomId, i);
    }

    VlMeetingListMgr* lists = VlMeetingListMgr::createInstance();
    lists->loadAll();
    VlMeetingListGroupModel* upcoming = lists->getScheduleImpl()->getScheduleGroupModel();
    VlMeetingListGroupModel* past = lists->getHistoricalImpl()->getHistoricalGroupModel();
    // Nine are the five demo meetings and the four scheduled here. The one from two days ago
    // counts too, because it was never held and stays in the upcoming list.
    ASSERT_TRUE(WaitUntil([&] { return upcoming->totalItemCount() >= 9 && past->totalItemCount() >= 2; }))
        << upcoming->totalItemCount() << " " << past->totalItemCount();

    int seen = 0;
    for (int row = 0; row < upcoming->rowCount(); ++row) {
        const QString title = upcoming->data(upcoming->index(row), VlMeetingListGroupModel::TitleRole).toString();
        const auto* items = qobject_cast<MeetingListModel*>(
            upcoming->data(upcoming->index(row), VlMeetingListGroupModel::ItemModelRole).value<QObject*>());
        ASSERT_NE(nullptr, items);
        for (int i = 0; i < items->rowCount(); ++i) {
            const QModelIndex at = items->index(i);
            const uint roomId = items->data(at, MeetingListModel::RoomIdRole).toUInt();
            // The demo's own meetings share these groups and are not part of this check.
            if (!byRoom.contains(roomId)) continue;
            const auto& c = cases[byRoom.value(roomId)];
            SCOPED_TRACE(c.name);
            ++seen;
            EXPECT_EQ(c.start.date().toString(QStringLiteral("yyyy-MM-dd")), title);
            EXPECT_EQ(0, items->data(at, MeetingListModel::MeetingStatusRole).toInt());
            MeetingInfo info;
            // Fetches the full meeting by its room id, since the model roles read above do not
            // show whether the exact times survived.
            ASSERT_TRUE(upcoming->findGroupItemInfo(roomId, &info));
            // QDateTime compares moments in time, so the result does not depend on whether a side
            // is held as UTC or as local time.
            EXPECT_EQ(c.start, info.hopeStartTime());
            EXPECT_EQ(c.start.addSecs(3600), info.hopeEndTime());
            EXPECT_EQ(0, info.meetingStatus());
        }
    }
    // Without this count the loop would also pass if none of the four meetings were listed.
    EXPECT_EQ(4, seen);

    // Tomorrow's group in the order of the day: 09:30, then the demo's 10:30
    // and 23:45, whatever order they were scheduled in.
    const QString tomorrow = now.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList titles = GroupTitles(upcoming);
    const std::vector<std::vector<Item>> groups = GroupItems(upcoming);
    // Fatal on failure, because indexOf() would give -1 below and the cast would turn it into a
    // huge index.
    ASSERT_TRUE(titles.contains(tomorrow));
    QStringList tomorrows;
    for (const Item& item : groups[static_cast<size_t>(titles.indexOf(tomorrow))]) tomorrows << item.theme;
    EXPECT_EQ(QStringList({QStringLiteral("Tomorrow"), QStringLiteral("Design review"), QStringLiteral("Late call")}),
              tomorrows);

    // The past list: held and missed meetings of yesterday, under yesterday.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // Placed this late because only the last check depends on the day the server started with.
    if (QDate::currentDate() != m_today) GTEST_SKIP() << "the day turned while the lists loaded";
    // Both past demo meetings fall on the same day, so there is one title for the two.
    EXPECT_EQ(QStringList({yesterday}), GroupTitles(past));
}

// A meeting scheduled here can be cancelled: the service agrees, the next
// list no longer holds it, and a second cancel is refused.
TEST_F(DemoListsTest, ScheduledMeetingCanBeCancelled) {
    ASSERT_NO_FATAL_FAILURE(SignIn("alice@demo.velmora.test", "alice-demo"));
    // A day ahead, so the meeting has certainly not begun when it is cancelled.
    const uint roomId = Schedule(QStringLiteral("To cancel"), QDateTime::currentDateTime().addDays(1));
    ASSERT_NE(0u, roomId);

    VlCancelMeetingHttp cancel;
    QSignalSpy cancelled(&cancel, &VlCancelMeetingHttp::httpApiActionResult);
    ASSERT_TRUE(cancel.request(roomId));
    ASSERT_TRUE(WaitUntil([&] { return cancelled.count() == 1; }));
    EXPECT_EQ(0, cancelled.last().at(0).toInt());
    // The signal hands back the request's parameters, which shows which meeting the answer is
    // about.
    EXPECT_EQ(roomId, cancelled.last().at(1).value<MeetingCancelHttpApiParam>().roomId);

    VlMeetingListMgr* lists = VlMeetingListMgr::createInstance();
    // Loaded only after the cancel was confirmed, so the list reflects it. The other lists are not
    // needed here.
    lists->getScheduleImpl()->load();
    VlMeetingListGroupModel* upcoming = lists->getScheduleImpl()->getScheduleGroupModel();
    ASSERT_TRUE(WaitUntil([&] { return upcoming->totalItemCount() >= 5; }));
    EXPECT_FALSE(Themes(upcoming).contains(QStringLiteral("To cancel")));
    // Without a target the lookup only tells whether the room is listed. It checks by id what the
    // line above checks by name.
    EXPECT_FALSE(upcoming->findGroupItemInfo(roomId, nullptr));

    // True means only that the request went out; the refusal comes with the second signal.
    ASSERT_TRUE(cancel.request(roomId));
    ASSERT_TRUE(WaitUntil([&] { return cancelled.count() == 2; }));
    EXPECT_NE(0, cancelled.last().at(0).toInt());
}

// A meeting that was started and then ended is listed under the past
// meetings, by the day it was held, and leaves the upcoming list.
TEST_F(DemoListsTest, EndedMeetingIsListedUnderPast) {
    ASSERT_NO_FATAL_FAILURE(SignIn("alice@demo.velmora.test", "alice-demo"));
    // Planned ten minutes ahead but started at once, so the planned time and the time it was held
    // differ.
    const uint roomId = Schedule(QStringLiteral("Held today"), QDateTime::currentDateTime().addSecs(600));
    ASSERT_NE(0u, roomId);
    // The extra brackets keep the comma between the template arguments from splitting the macro's
    // arguments. The start has to be reported before the stop.
    ASSERT_EQ(0, (Report<CMeetingStartHttpApiAction, MeetingStartHttpApiParam>(roomId)));
    ASSERT_EQ(0, (Report<CMeetingStopHttpApiAction, MeetingStopHttpApiParam>(roomId)));

    VlMeetingListMgr* lists = VlMeetingListMgr::createInstance();
    lists->loadAll();
    VlMeetingListGroupModel* upcoming = lists->getScheduleImpl()->getScheduleGroupModel();
    VlMeetingListGroupModel* past = lists->getHistoricalImpl()->getHistoricalGroupModel();
    // Three are the demo's two past meetings and the one just ended.
    ASSERT_TRUE(WaitUntil([&] { return upcoming->totalItemCount() >= 5 && past->totalItemCount() >= 3; }))
        << upcoming->totalItemCount() << " " << past->totalItemCount();
    EXPECT_FALSE(Themes(upcoming).contains(QStringLiteral("Held today")));
    // Latest first: today's meeting before yesterday's two.
    EXPECT_EQ(
        QStringList({QStringLiteral("Held today"), QStringLiteral("Retrospective"), QStringLiteral("Missed sync")}),
        Themes(past));
    // The order of the themes above holds on any day; only the title below depends on the date.
    if (QDate::currentDate() != m_today) GTEST_SKIP() << "the day turned while the lists loaded";
    // value(0) gives an empty text for an empty list, so a missing group shows as a failed
    // comparison and not as a crash.
    EXPECT_EQ(m_today.toString(QStringLiteral("yyyy-MM-dd")), GroupTitles(past).value(0));
}

}  // namespace
