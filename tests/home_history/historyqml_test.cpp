// The past-meeting window's documents in the program's QML engine against
// the local REST server (offscreen, software scene graph): opening it for a
// past meeting fills the list, the header, the details and the tab titles;
// a room without past meetings closes the window.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>
#include <memory>

#include "historyfixture.h"
#include "home/historicalmeetinginfoimpl.h"
#include "home/meetinglistmodel.h"
#include "home/recurringmeetingdetailwinmgr.h"
#include "home/vlhistoricalmeetinginfomgr.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "im/meetinginfo.h"
#include "qml/qmlresources.h"
#include "rest/uchttpapikeymgr.h"
#include "shell/loginusermgr.h"
#include "top/vlqmlengine.h"

namespace historytest {
namespace {

// Gives each case a fresh QML engine on top of the REST fixture. The cases reach view-models only
// through the windows the engine loaded, so window() finds a root window and find() or findType()
// walks down from it. The singletons are created before the engine is set up and destroyed after
// it is gone, an order that SetUp and TearDown must keep between them.
class HistoryQmlTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        createQmlSingletons();
        // The static's initialiser runs once per process, so the resources are registered by the
        // first case and later cases skip it. The lambda returns a value only so that there is
        // something to initialise.
        static const bool resources = [] {
            initQmlResources();
            return true;
        }();
        (void)resources;
        m_engine = std::make_unique<VlQmlEngine>();
        m_engine->setup();
    }
    void TearDown() override {
        // The engine goes first and takes its windows with it, since their bindings may still
        // refer to the singletons destroyed on the next line.
        m_engine.reset();
        destroyQmlSingletons();
        // The suite's own singletons outlive this case.
        LoginUserMgr::createInstance();
        // Created only when absent, so an instance that came through destroyQmlSingletons() is
        // kept as it is.
        if (UcHttpApiKeyMgr::getInstance() == nullptr) UcHttpApiKeyMgr::createInstance();
        HistoryTest::TearDown();
    }

    // Looks at the engine's root objects only, not at windows nested below them. Gives null when
    // no root has the name, and also when the one that has it is not a window, so callers assert
    // on the result.
    QQuickWindow* window(const char* name = "HistoricalMeetingInfoWin") const {
        for (QObject* root : m_engine->rootObjects())
            if (root->objectName() == QLatin1String(name)) return qobject_cast<QQuickWindow*>(root);
        return nullptr;
    }
    // Depth-first search by objectName, null for a null root or no match. It follows two trees
    // because an item's visual parent need not be its QObject parent: delegates made by a view may
    // be found only through childItems(). An object reachable both ways is simply visited twice.
    // The result is not owned and can go away with its delegate, so cases that wait look it up
    // again on each poll.
    static QObject* find(QObject* root, const QString& name) {
        if (root == nullptr) return nullptr;
        if (root->objectName() == name) return root;
        for (QObject* child : root->children())
            if (QObject* hit = find(child, name)) return hit;
        if (auto* item = qobject_cast<QQuickItem*>(root))
            for (QQuickItem* child : item->childItems())
                if (QObject* hit = find(child, name)) return hit;
        // A window is not an item itself; its scene hangs under contentItem(), so the walk has to
        // step over to it.
        if (auto* win = qobject_cast<QQuickWindow*>(root)) return find(win->contentItem(), name);
        return nullptr;
    }
    // The same walk as find(), but matching by class through qobject_cast, which accepts
    // subclasses of T too. It gets hold of a view-model created inside the QML without needing an
    // objectName on it.
    template <typename T>
    static T* findType(QObject* root) {
        if (root == nullptr) return nullptr;
        if (auto* hit = qobject_cast<T*>(root)) return hit;
        for (QObject* child : root->children())
            if (T* hit = findType<T>(child)) return hit;
        if (auto* item = qobject_cast<QQuickItem*>(root))
            for (QQuickItem* child : item->childItems())
                if (T* hit = findType<T>(child)) return hit;
        if (auto* win = qobject_cast<QQuickWindow*>(root)) return findType<T>(win->contentItem());
        return nullptr;
    }

    // Built anew for each case. Pointers from window(), find() and findType() into its windows end
    // with it.
    std::unique_ptr<VlQmlEngine> m_engine;
};

// The chosen id is kFirstRoomId + 3, and ids rise by one per row, so row 3 has to be selected in
// the model as well as in the QML list.
TEST_F(HistoryQmlTest, OpeningForAPastMeetingShowsItsRoom) {
    VlHistoricalMeetingInfoMgr* mgr = VlHistoricalMeetingInfoMgr::getInstance();
    ASSERT_NE(mgr, nullptr);
    MeetingInfo chosen;
    chosen.setRoomId(kFirstRoomId + 3);
    chosen.setNum(QString::fromLatin1(kRoomNo));
    chosen.setHost(QStringLiteral("Alice Demo"));
    mgr->setMeetingInfo(&chosen);
    mgr->show();
    QQuickWindow* win = window();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(waitUntil([&] { return mgr->showState(); }));
    HistoricalMeetingInfoImpl* impl = nullptr;
    // The row count is needed beside loading(): a view-model that has not started yet is not
    // loading either. The lookup is repeated because the object may not exist on the first poll.
    ASSERT_TRUE(waitUntil([&] {
        impl = findType<HistoricalMeetingInfoImpl>(win);
        return impl != nullptr && !impl->loading() && impl->meetingListModel()->rowCount() == 250;
    }));
    EXPECT_EQ(impl->curIndex(), 3);
    QObject* list = find(win, "historyList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("currentIndex").toInt(), 3);
    // The header is built from the number and host handed to setMeetingInfo().
    EXPECT_EQ(find(win, "historyHeader")->property("text").toString(),
              QString::fromUtf8("会议室号:660001  主席:Alice Demo"));
    // The title carries the server's total of 45, not the 30 rows of the first page. It is polled
    // because this answer comes by a request separate from the list's.
    ASSERT_TRUE(waitUntil([&] {
        QObject* tab = find(win, "historyTab0");
        return tab != nullptr && tab->property("text").toString() == QString::fromUtf8("参会人(45)");
    }));
    EXPECT_EQ(find(win, "historyTab1")->property("text").toString(), QString::fromUtf8("邀请人(3)"));
    EXPECT_FALSE(find(win, "historyBusy")->property("visible").toBool());
    // One load for the opening: three pages of the list, three first pages.
    EXPECT_EQ(sent("/cli/meeting/records").size(), 3u);
    // One each for attendees, invitees and messages. A second load during the opening, for
    // instance one per changed manager property, would raise this count.
    EXPECT_EQ(sent("/cli/meeting/get").size(), 3u);

    // Another room that has no past meeting: the window closes itself.
    MeetingInfo empty;
    empty.setRoomId(1);
    empty.setNum(QString::fromLatin1(kEmptyRoomNo));
    mgr->setMeetingInfo(&empty);
    // No second show() is needed: changing the room of a shown window starts a load, and its empty
    // result hides the window.
    ASSERT_TRUE(waitUntil([&] { return !mgr->showState(); }));
    EXPECT_FALSE(win->isVisible());
}

// Loads the page document alone, without a window manager, once with seeded meetings and once with
// none. Each round builds its own page and host window.
TEST_F(HistoryQmlTest, ThePastTabListsPastMeetingsByDayOrOffersToStart) {
    const struct {
        const char* name;
        int meetings;
        bool emptyView;
    } cases[] = {{"two past meetings", 2, false}, {"none", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<restpeer::SeedMeeting> seeds;
        for (int i = 0; i < c.meetings; ++i) {
            restpeer::SeedMeeting s;
            s.listType = 2;
            s.roomId = 8100 + i;
            s.number = std::to_string(660100 + i);
            s.name = "Held " + std::to_string(i);
            s.ownerId = 1001;
            s.ownerName = "Alice Demo";
            s.status = "2";
            // The starts lie exactly 86400000 ms, one day, apart, so the two meetings fall on
            // different dates whatever the machine's UTC offset. That is why the expected number
            // of groups equals the number of meetings.
            s.hopeStartMs = 1700000000000LL + i * 86400000LL;
            s.hopeEndMs = s.hopeStartMs + 3600000;
            s.realStartMs = s.hopeStartMs;
            s.realEndMs = s.hopeEndMs;
            seeds.push_back(s);
        }
        peer()->SetSeededMeetings(seeds);
        QQmlComponent component(m_engine.get(),
                                QUrl("qrc:/VlQml/VlQml/HistoricalMeeting/HistoricalMeeting/MeetingListHistorical.qml"));
        std::unique_ptr<QObject> page(component.create());
        // create() gives null when the document does not load, and errorString() then tells which
        // QML line failed.
        ASSERT_TRUE(page) << component.errorString().toStdString();
        // Views lay out only inside a window.
        QQuickWindow host;
        host.resize(400, 600);
        // This sets the visual parent only; the unique_ptr keeps ownership. The host is declared
        // later, so it is destroyed first and releases the item before the page is deleted.
        qobject_cast<QQuickItem*>(page.get())->setParentItem(host.contentItem());
        page->setProperty("width", 400);
        page->setProperty("height", 600);
        host.show();
        // Called by name because it is a function of the QML document, and here no surrounding
        // view calls it.
        QMetaObject::invokeMethod(page.get(), "afterSwitchEnter");
        QObject* list = find(page.get(), "historicalGroupList");
        QObject* emptyView = find(page.get(), "historicalEmptyView");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(emptyView, nullptr);
        // Waited for before looking at the groups: in the "none" case zero groups is also what an
        // untouched page shows.
        ASSERT_TRUE(waitUntil([&] { return sent("/cli/meeting/list").size() == 1; }));
        // Two meetings on two days: two day groups.
        const int groups = c.meetings;
        EXPECT_TRUE(waitUntil([&] {
            return list->property("count").toInt() == groups && emptyView->property("visible").toBool() == c.emptyView;
        })) << list->property("count").toInt();
        // The next round waits for exactly one list request, so this round's must not be counted
        // with it.
        peer()->ClearRequests();
    }
}

// The recurring meeting's window lists its occurrences with their state and
// shows the chosen one with its details and the attendee, invitee and chat
// tabs, as the past-meeting window does.
TEST_F(HistoryQmlTest, TheRecurringWindowShowsTheOccurrencesAndTheChosenOne) {
    // The seed shares kRoomNo with the history the fixture keeps, so those records become its past
    // occurrences. Its own id, 8200, lies outside theirs, which start at 500001, so the two kinds
    // of row cannot be confused.
    restpeer::SeedMeeting recurring;
    recurring.listType = 3;
    recurring.roomId = 8200;
    recurring.number = kRoomNo;
    recurring.name = "Weekly";
    recurring.ownerId = 1001;
    recurring.ownerName = "Alice Demo";
    recurring.hopeStartMs = 1700000000000LL;
    recurring.hopeEndMs = recurring.hopeStartMs + 3600000;
    recurring.repeatRule = "FREQ=WEEKLY";
    peer()->SetSeededMeetings({recurring});
    RecurringMeetingDetailWinMgr* mgr = RecurringMeetingDetailWinMgr::getInstance();
    ASSERT_NE(mgr, nullptr);
    mgr->setMeeting(QString::fromLatin1(kRoomNo), recurring.roomId, QStringLiteral("Alice Demo"));
    mgr->show();
    QQuickWindow* win = window("RecurringMeetingDetailWin");
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(waitUntil([&] { return mgr->showState(); }));
    HistoricalMeetingInfoImpl* occurrences = nullptr;
    QObject* list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        occurrences = findType<HistoricalMeetingInfoImpl>(win);
        list = find(win, "occurrenceList");
        return occurrences != nullptr && list != nullptr && !occurrences->loading() &&
               list->property("count").toInt() > 0;
    }));
    // Compared with the model instead of a fixed number, since the meeting itself is listed along
    // with the records.
    EXPECT_EQ(list->property("count").toInt(), occurrences->meetingListModel()->rowCount());
    EXPECT_EQ(list->property("currentIndex").toInt(), occurrences->curIndex());
    // The meeting itself, not yet begun, heads its past occurrences.
    QStringList states;
    // A std::function, because the lambda has to call itself. A list view creates delegates only
    // around its visible part, so the collected states cover some of the rows and are tested with
    // contains(), not counted.
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->objectName() == QLatin1String("occurrenceStatus")) states << item->property("text").toString();
        for (QQuickItem* child : item->childItems()) collect(child);
    };
    collect(qobject_cast<QQuickItem*>(list));
    EXPECT_TRUE(states.contains(QString::fromUtf8("即将开始"))) << states.join(",").toStdString();
    EXPECT_TRUE(states.contains(QString::fromUtf8("历史会议"))) << states.join(",").toStdString();
    // The meeting itself, not held yet, shows its planned start and length.
    EXPECT_EQ(list->property("currentIndex").toInt(), 0);
    // The planned length is 3600000 ms, or 60 minutes, giving 1 hour and 0 minutes. Only the end
    // is compared, because the planned start comes before it in the same row.
    const QString length = find(win, "occurrenceRow2")->property("text").toString();
    EXPECT_TRUE(length.endsWith(QString::fromUtf8("1 小时  0 分钟"))) << length.toStdString();
    // Choosing a past occurrence shows its content.
    mgr->setRoomId(kFirstRoomId + 3);
    // The attendee and inviter lists come by requests of their own.
    auto tabText = [&](const char* name) {
        // A tab that is missing gives an empty string, so the poll just tries again and the
        // failure message below can be printed without a null pointer.
        QObject* tab = find(win, name);
        return tab ? tab->property("text").toString() : QString();
    };
    ASSERT_TRUE(waitUntil([&] {
        return tabText("occurrenceTab0") == QString::fromUtf8("参会人(45)") &&
               tabText("occurrenceTab1") == QString::fromUtf8("邀请人(3)");
    })) << tabText("occurrenceTab0").toStdString()
        << " " << tabText("occurrenceTab1").toStdString();
    EXPECT_EQ(find(win, "occurrenceTab2")->property("text").toString(), QString::fromUtf8("聊天记录"));
    // The label alone would pass startsWith(), so the size check makes sure that a title follows
    // it.
    const QString topic = find(win, "occurrenceRow0")->property("text").toString();
    EXPECT_TRUE(topic.startsWith(QString::fromUtf8("会议主题:"))) << topic.toStdString();
    EXPECT_GT(topic.size(), QString::fromUtf8("会议主题:").size()) << "the chosen occurrence's title";
    // Closed while the engine is still alive, so that TearDown begins with the window already
    // hidden.
    mgr->immediateClose();
    ASSERT_TRUE(waitUntil([&] { return !mgr->showState(); }));
}

}  // namespace
}  // namespace historytest
