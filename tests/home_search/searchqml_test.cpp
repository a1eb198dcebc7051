// The search panel documents (offscreen): the history page against the real
// history store, and the result groups' five-row limit against the real
// meeting search.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml>
#include <cstring>
#include <memory>

#include "../home/homefixtures.h"
#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "home/meetinglistmodel.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "home/vlmeetinglistsearchimpl.h"
#include "home/vlsearchmgr.h"
#include "im/vlmeetingstatus.h"
#include "qml/qmlresources.h"
#include "searchfixture.h"
#include "shell/qmlcontrolsstyle.h"
#include "shell/systeminfoabout.h"
#include "shell/vllanguage.h"

namespace {

using hometest::room;
using searchtest::ManualTimer;
using searchtest::rows;
using searchtest::setUser;

// Loads the search panel's QML into a real engine and compares what its items show with the C++
// objects behind them. SetUp registers the types, builds the singletons and sets them as context
// properties, all before a test calls create. typeAndPause changes the results through the
// manager, while items and shown read the page's tree. Tests that need layout or mouse input put
// the item into a shown window and detach it before that window goes.
class SearchQmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        initQmlResources();
        // What the QML engine registers for these returns in the program.
        qmlRegisterType<VlSearchHistoricalImpl>("VlImpl", 1, 0, "VlSearchHistoricalImpl");
        qmlRegisterType<VlSearchHistoricalModel>("VlImpl", 1, 0, "VlSearchHistoricalModel");
        qmlRegisterType<MeetingListModel>("VlImpl", 1, 0, "MeetingListModel");
        qmlRegisterType<VlMeetingListSearchImpl>("VlImpl", 1, 0, "VlMeetingListSearchImpl");
        qmlRegisterType<VlMeetingListScheduleImpl>("VlImpl", 1, 0, "VlMeetingListScheduleImpl");
        qmlRegisterType<VlMeetingListHistoricalImpl>("VlImpl", 1, 0, "VlMeetingListHistoricalImpl");
        qmlRegisterType<ImContactsImpl>("VlImpl", 1, 0, "ImContactsImpl");
        qmlRegisterType<ImContactsModel>("VlImpl", 1, 0, "ImContactsModel");
        setUser(42);
        // Offscreen windows draw without GL.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        qmlControlsStyle::createInstance();
        SystemInfoAbout::createInstance();
        VlLanguage::createInstance();
        VlMeetingListMgr* lists = VlMeetingListMgr::createInstance();
        VlMeetingListGroupModel* past = lists->getHistoricalImpl()->getHistoricalGroupModel();
        // Seven meetings are two more than a result group shows at first. The theme matches both
        // budget and budget <, and its markup characters would show up if a row treated the text
        // as HTML.
        for (uint id = 1; id <= 7; ++id) past->addMeeting(room(id, 2, 1700000000 + id * 3600, "Budget <b>"));
        m_mgr = VlSearchMgr::createInstance();
        m_timer = new ManualTimer;
        m_mgr->setDelayTimer(m_timer);
        QFile::remove(m_mgr->getSearchHistoricalImpl()->filePath());
        m_engine = std::make_unique<QQmlEngine>();
        // The program's paths for the search area and the menus it shares.
        for (const char* path : {"qrc:/VlQml/VlQml/Styles", "qrc:/VlQml/VlQml/Controls", "qrc:/VlQml/VlQml/Globle",
                                 "qrc:/VlQml/VlQml/Search"})
            m_engine->addImportPath(QString::fromLatin1(path));
        // The documents look these objects up by name while they are created, so the properties
        // have to be set before the first create. The engine does not own them; TearDown destroys
        // them one by one.
        QQmlContext* root = m_engine->rootContext();
        root->setContextProperty(QStringLiteral("O_VlLan"), VlLanguage::getInstance());
        root->setContextProperty(QStringLiteral("O_Style"), qmlControlsStyle::getInstance());
        root->setContextProperty(QStringLiteral("O_SysInfo"), SystemInfoAbout::getInstance());
        root->setContextProperty(QStringLiteral("O_SearchMgr"), m_mgr);
        root->setContextProperty(QStringLiteral("O_vlMeetingListMgr"), lists);
    }
    void TearDown() override {
        // Items go before their engine, and the engine before the singletons that its context
        // properties point to. In another order a binding could still run against a destroyed
        // object.
        m_objects.clear();
        m_engine.reset();
        QFile::remove(m_mgr->getSearchHistoricalImpl()->filePath());
        VlSearchMgr::destroyInstance();
        VlMeetingListMgr::destroyInstance();
        VlLanguage::destroyInstance();
        SystemInfoAbout::destroyInstance();
        qmlControlsStyle::destroyInstance();
        LoginUserMgr::destroyInstance();
    }
    // Builds an object from QML source and keeps it in m_objects, so the returned pointer stays
    // valid until that list is cleared. On a QML error it records a failure with the engine's
    // message and returns null; that does not end the test, so callers assert on the pointer.
    QObject* create(const QByteArray& source) {
        QQmlComponent component(m_engine.get());
        // The URL names no real file. It gives the inline source a base for relative paths and a
        // name in error messages.
        component.setData(source, QUrl(QStringLiteral("qrc:/test/Main.qml")));
        QObject* object = component.create();
        if (object == nullptr) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        m_objects.emplace_back(object);
        return object;
    }
    void typeAndPause(const QString& key) {
        m_mgr->search(key);
        // Lets the whole pause pass at once, so the search has finished when this returns. Typing
        // the key that is already set starts no new pause.
        m_timer->advance(VlSearchMgr::kDelayMsec);
    }
    // Delegates are visual children only: walk the item tree.
    static QList<QQuickItem*> items(QObject* root, const QString& name) {
        // Collects matches depth first, each parent before its children. The root itself is not
        // tested, and a root that is no visual item gives an empty list.
        QList<QQuickItem*> found;
        auto* item = qobject_cast<QQuickItem*>(root);
        if (item == nullptr) return found;
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == name) found << child;
            found << items(child, name);
        }
        return found;
    }
    static bool shown(QObject* root, const char* name) {
        QObject* item = root->findChild<QObject*>(QString::fromLatin1(name));
        // A missing object counts as not shown, so a false result alone does not prove that the
        // name exists. The visible property also turns false when a parent item is hidden.
        return item != nullptr && item->property("visible").toBool();
    }

    VlSearchMgr* m_mgr = nullptr;
    ManualTimer* m_timer = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    // Declared after m_engine and therefore destroyed before it, which keeps the items from
    // outliving their engine.
    std::vector<std::unique_ptr<QObject>> m_objects;
};

TEST_F(SearchQmlTest, HistoryPageListsClearsAndEmptiesResultsOnEntry) {
    typeAndPause(QStringLiteral("team"));
    typeAndPause(QStringLiteral("budget"));
    // The results are filled before the page exists, so the empty list checked next comes from
    // creating the page. The history must survive that step.
    QObject* home = create("import Search 1.0\nVlSearchHome { width: 300; height: 400 }");
    ASSERT_NE(home, nullptr);
    // Entering the page dropped the last results.
    EXPECT_EQ(VlMeetingListMgr::getInstance()->getSearchImpl()->getSearchListModel()->rowCount(), 0);
    EXPECT_TRUE(shown(home, "historyHeader"));
    QStringList texts;
    for (QQuickItem* row : items(home, QStringLiteral("historyRow"))) texts << row->property("text").toString();
    EXPECT_EQ(texts, (QStringList{"budget", "team"}));

    // The signal is declared in QML and has no C++ member to point to, so the spy needs the string
    // form.
    QSignalSpy chosen(home, SIGNAL(historySelected(QString)));
    // Emits the signal by name instead of clicking a row. It shows that the signal exists and
    // takes one string, not that a row sends it.
    QMetaObject::invokeMethod(home, "historySelected", Q_ARG(QString, texts.at(1)));
    ASSERT_EQ(chosen.size(), 1);

    // Changes the store behind the page's back. The header and rows must follow at once through
    // the model, as no event loop runs before the checks.
    m_mgr->getSearchHistoricalImpl()->clearSearchHistorical();
    EXPECT_FALSE(shown(home, "historyHeader"));
    EXPECT_TRUE(items(home, QStringLiteral("historyRow")).isEmpty());
}

TEST_F(SearchQmlTest, ResultGroupsShowFiveUntilMoreAndResetWhenCleared) {
    QObject* detail = create("import Search 1.0\nVlSearchDetail { width: 300; height: 800 }");
    ASSERT_NE(detail, nullptr);
    QObject* meetings = detail->findChild<QObject*>(QStringLiteral("meetingsGroup"));
    QObject* contacts = detail->findChild<QObject*>(QStringLiteral("contactsGroup"));
    ASSERT_NE(meetings, nullptr);
    ASSERT_NE(contacts, nullptr);

    // The timer is not advanced here, so the manager is still searching while both groups are
    // empty. That is the state in which an early message about no results would appear.
    m_mgr->search(QStringLiteral("budget"));
    // While searching, no group claims there are no results.
    EXPECT_FALSE(shown(meetings, "groupEmpty"));
    EXPECT_FALSE(shown(contacts, "groupEmpty"));
    m_timer->advance(VlSearchMgr::kDelayMsec);

    EXPECT_EQ(meetings->property("total").toInt(), 7);
    // A closed group shows the smaller of its total and five: 5 of 7. Once expanded it shows all
    // 7, and the more entry gives way to the no more one.
    EXPECT_EQ(meetings->property("shown").toInt(), 5);
    EXPECT_TRUE(shown(meetings, "groupMore"));
    EXPECT_FALSE(shown(meetings, "groupNoMore"));
    meetings->setProperty("expanded", true);
    EXPECT_EQ(meetings->property("shown").toInt(), 7);
    EXPECT_FALSE(shown(meetings, "groupMore"));
    EXPECT_TRUE(shown(meetings, "groupNoMore"));
    // No contact search here yet: the group says so once searching ends.
    EXPECT_TRUE(shown(contacts, "groupEmpty"));

    m_mgr->clearSearchData();
    // If expanded stayed true, the next search would open with all of its rows instead of five.
    EXPECT_FALSE(meetings->property("expanded").toBool());
    EXPECT_TRUE(shown(meetings, "groupEmpty"));
    // Another key is typed because an unchanged one would not start a pause. It still matches all
    // seven themes, so five shown means that the limit is back and not that fewer meetings were
    // found.
    typeAndPause(QStringLiteral("budget <"));
    EXPECT_EQ(meetings->property("shown").toInt(), 5);
}

TEST_F(SearchQmlTest, MeetingRowMarksTheKeyAsLiteralText) {
    QObject* item = create("import Search 1.0\nVlSearchMeetingItem { width: 300 }");
    ASSERT_NE(item, nullptr);
    const struct {
        // The key is matched against the raw text, ignoring case, and the pieces are escaped
        // afterwards. In a<b>&c the key <b> is found first and then written as &lt;b&gt;; escaping
        // before matching would hide it. A dot is a plain character, not a pattern, each hit gets
        // its own tag, and an empty key marks nothing.
        const char* text;
        const char* key;
        const char* marked;
    } cases[] = {
        {"Budget review", "bud", "<font color=\"#00a0e9\">Bud</font>get review"},
        {"a<b>&c", "<b>", "a<font color=\"#00a0e9\">&lt;b&gt;</font>&amp;c"},
        {"x.y xy", ".", "x<font color=\"#00a0e9\">.</font>y xy"},
        {"aaa", "a",
         "<font color=\"#00a0e9\">a</font><font color=\"#00a0e9\">a</font><font color=\"#00a0e9\">a</font>"},
        {"plain", "", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QVariant marked;
        // A function written in QML without types takes and returns QVariant, so the arguments
        // must be wrapped or the call finds no match.
        ASSERT_TRUE(QMetaObject::invokeMethod(item, "mark", Q_RETURN_ARG(QVariant, marked),
                                              Q_ARG(QVariant, QString::fromUtf8(c.text)),
                                              Q_ARG(QVariant, QString::fromUtf8(c.key))));
        EXPECT_EQ(marked.toString(), QString::fromUtf8(c.marked));
    }
}

TEST_F(SearchQmlTest, MeetingRowShowsItsListsTimeAndKeepsEveryLineInside) {
    // The time is the one the meeting's list shows; an empty description takes
    // no line, and the row grows with its lines so the host is never covered.
    const qint64 planned = 1800000000;
    // Two minutes apart, because the row prints whole minutes; with a gap of a few seconds both
    // times could read the same. Status 0 and 3 show the planned time, 1 and 2 the real one.
    const qint64 real = planned + 120;
    const struct {
        int status;
        const char* desc;
        qint64 shownTime;
    } cases[] = {
        {0, "", planned},
        {1, "Agenda", real},
        {2, "", real},
        {3, "Agenda", planned},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto* item = qobject_cast<QQuickItem*>(create("import Search 1.0\nVlSearchMeetingItem { width: 300 }"));
        ASSERT_NE(item, nullptr);
        item->setProperty("theme", QStringLiteral("Budget"));
        item->setProperty("host", QStringLiteral("Alice Demo"));
        item->setProperty("desc", QString::fromUtf8(c.desc));
        item->setProperty("meetingStatus", c.status);
        item->setProperty("hopeStartTime", planned);
        item->setProperty("startTime", real);
        // Columns place their lines when the window polishes them.
        QQuickWindow window;
        window.resize(300, 200);
        item->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Both sides format in local time, so the check does not depend on the machine's time
        // zone.
        EXPECT_EQ(item->findChild<QObject*>(QStringLiteral("itemTime"))->property("text").toString(),
                  QDateTime::fromSecsSinceEpoch(c.shownTime).toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        auto* desc = item->findChild<QQuickItem*>(QStringLiteral("itemDesc"));
        auto* time = item->findChild<QQuickItem*>(QStringLiteral("itemTime"));
        auto* host = item->findChild<QQuickItem*>(QStringLiteral("itemHost"));
        ASSERT_TRUE(desc && time && host);
        // Before the first polish the lines all sit at y 0 and comparing them would mean nothing.
        // A time line below 0 shows that the column has been laid out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return time->y() > 0; }, 5000));
        EXPECT_EQ(desc->isVisible(), std::strlen(c.desc) > 0);
        // The host line follows the description if there is one, otherwise the time line, so the
        // gap is measured from whichever is the last visible line above it.
        const QQuickItem* above = desc->isVisible() ? desc : time;
        EXPECT_GE(host->y(), above->y() + above->height());
        // The host's y counts from its own parent, so its lower edge is mapped into the row before
        // it is compared with the row's height.
        EXPECT_LE(host->mapToItem(item, QPointF(0, host->height())).y(), item->height());
        // The window ends with this pass, but the item lives on in m_objects, so it is taken out
        // of the window first.
        item->setParentItem(nullptr);
    }
}

TEST_F(SearchQmlTest, RightButtonOpensTheMenuOfTheMeetingsOwnList) {
    // Waiting and running meetings take the upcoming list's menu, the others
    // the past list's; the entries follow the row's host flag and number.
    const struct {
        int status;
        bool host;
        // The names of the row's properties that hold the menus. Status 0 and 1 expect
        // scheduleMenu to open and historicalMenu to stay closed, 2 and 3 the reverse; entry names
        // an item inside the menu that opens.
        const char* opens;
        const char* closed;
        const char* entry;
        bool entryShown;
    } cases[] = {
        {0, true, "scheduleMenu", "historicalMenu", "cancel", true},
        {0, false, "scheduleMenu", "historicalMenu", "start", false},
        {1, false, "scheduleMenu", "historicalMenu", "join", true},
        {2, true, "historicalMenu", "scheduleMenu", "restart", true},
        {3, false, "historicalMenu", "scheduleMenu", "restart", false},
    };
    VlMeetingListMgr* lists = VlMeetingListMgr::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        QQuickWindow window;
        window.resize(300, 120);
        auto* item = qobject_cast<QQuickItem*>(create("import Search 1.0\nVlSearchMeetingItem { width: 300 }"));
        ASSERT_NE(item, nullptr);
        item->setProperty("roomId", 4001);
        item->setProperty("roomNum", QStringLiteral("880123"));
        item->setProperty("isHostMeeting", c.host);
        item->setProperty("meetingStatus", c.status);
        item->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        // The row sits at the window's origin, so the point is the same in both. It has to stay
        // inside the row if the row's size changes.
        QTest::mouseClick(&window, Qt::RightButton, Qt::NoModifier, QPoint(40, 30));
        auto* opened = item->property(c.opens).value<QObject*>();
        auto* closed = item->property(c.closed).value<QObject*>();
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(closed, nullptr);
        // A popup may report opened only after its enter transition, hence the polling. The later
        // checks rely on this wait, because an entry inside a closed menu is not visible whatever
        // the host flag says.
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened->property("opened").toBool(); }, 2000));
        EXPECT_FALSE(closed->property("opened").toBool());
        EXPECT_EQ(opened->property("roomNum").toString(), "880123");
        // The menu has to act on the list that holds the meeting, so the object itself is compared
        // and not just the menu's name.
        QObject* impl = opened->property("impl").value<QObject*>();
        if (c.status <= 1)
            EXPECT_EQ(impl, lists->getScheduleImpl());
        else
            EXPECT_EQ(impl, lists->getHistoricalImpl());
        auto* entry = opened->property(c.entry).value<QQuickItem*>();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->isVisible(), c.entryShown);

        // A left click neither opens a menu nor closes the other one.
        QMetaObject::invokeMethod(opened, "close");
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
        EXPECT_FALSE(opened->property("opened").toBool());
        item->setParentItem(nullptr);
    }
}

// A search that finds a contact lists it with the key marked, and its row's
// right button opens the contacts' menu for that contact.
TEST_F(SearchQmlTest, AFoundContactOpensTheContactsMenu) {
    // SetUp does not create these two, so this test sets their context properties before it
    // creates the page, and destroys both itself at the end.
    ImContactsMgr* contacts = ImContactsMgr::createInstance();
    VlMeetingStatus::createInstance();
    QQmlContext* root = m_engine->rootContext();
    root->setContextProperty(QStringLiteral("O_ImContactsMgr"), contacts);
    root->setContextProperty(QStringLiteral("O_vlMeetingStatus"), VlMeetingStatus::getInstance());
    ImContactsModelData ann;
    ann.setUserId(77);
    ann.setRemarkName(QStringLiteral("Annie"));
    ann.setEmail(QStringLiteral("annie@x.test"));
    ann.setUstate(1);
    ann.setFstate(1);
    // The model is given a pointer to a local object. ann is declared in the test body and so
    // outlives the contacts manager, which is destroyed on the last line.
    contacts->allContactsModel()->appendContact(&ann);

    QQuickWindow window;
    window.resize(300, 600);
    auto* detail = qobject_cast<QQuickItem*>(create("import Search 1.0\nVlSearchDetail { width: 300; height: 600 }"));
    ASSERT_NE(detail, nullptr);
    detail->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    typeAndPause(QStringLiteral("anni"));
    QObject* group = detail->findChild<QObject*>(QStringLiteral("contactsGroup"));
    ASSERT_NE(group, nullptr);
    // Both the remark name and the address contain anni, yet the contact may be listed only once.
    EXPECT_EQ(group->property("total").toInt(), 1);
    const QList<QQuickItem*> rowsFound = items(detail, QStringLiteral("contactsItemDelegate"));
    ASSERT_EQ(rowsFound.size(), 1);
    QQuickItem* row = rowsFound.first();
    // The key was typed in lower case, but the row keeps the name's own capital: Anni is marked
    // and the final e stays outside the tag.
    EXPECT_TRUE(row->findChild<QObject*>(QStringLiteral("nameText"))
                    ->property("text")
                    .toString()
                    .contains(QStringLiteral(">Anni</font>e")));

    // The row lies somewhere down the page, so its centre is mapped to window coordinates, which
    // mouseClick expects.
    const QPointF at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    QTest::mouseClick(&window, Qt::RightButton, Qt::NoModifier, at.toPoint());
    QObject* menu = row->property("menu").value<QObject*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("contactsMenu"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 2000));
    // The menu must carry the id of the clicked row's contact, 77, since its actions have no other
    // link to the row here.
    EXPECT_EQ(menu->property("userId").toULongLong(), 77u);
    QMetaObject::invokeMethod(menu, "close");
    detail->setParentItem(nullptr);
    // The items are destroyed here instead of in TearDown, because their bindings use the two
    // managers that go next.
    m_objects.clear();
    VlMeetingStatus::destroyInstance();
    ImContactsMgr::destroyInstance();
}

TEST_F(SearchQmlTest, ResultRowsCarryTheNumberAndHostFlagOfTheirMeeting) {
    QObject* detail = create("import Search 1.0\nVlSearchDetail { width: 300; height: 800 }");
    ASSERT_NE(detail, nullptr);
    typeAndPause(QStringLiteral("budget"));
    // These are the visible delegates, at most five, while the model holds all seven matches. Each
    // row's number is therefore looked for in the model's numbers and not compared position by
    // position.
    const QList<QQuickItem*> rows = items(detail, QStringLiteral("meetingRow"));
    // Without this check an empty list would pass, as the loop below would test nothing.
    ASSERT_FALSE(rows.isEmpty());
    MeetingListModel* model = VlMeetingListMgr::getInstance()->getSearchImpl()->getSearchListModel();
    QStringList numbers;
    for (int i = 0; i < model->rowCount(); ++i)
        numbers << model->data(model->index(i), MeetingListModel::RoomNumRole).toString();
    for (QQuickItem* row : rows) {
        EXPECT_TRUE(numbers.contains(row->property("roomNum").toString()))
            << row->property("roomNum").toString().toStdString();
        EXPECT_FALSE(row->property("isHostMeeting").toBool());  // another user's rooms
    }
}

}  // namespace
