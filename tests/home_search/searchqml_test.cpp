// The search panel documents (offscreen): the history page against the real
// history store, and the result groups' five-row limit against the real
// meeting search.
#include <gtest/gtest.h>

#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtQml>
#include <memory>

#include "../home/homefixtures.h"
#include "home/meetinglistmodel.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "home/vlmeetinglistsearchimpl.h"
#include "home/vlsearchmgr.h"
#include "searchfixture.h"
#include "shell/qmlresources.h"
#include "shell/vllanguage.h"

namespace {

using hometest::room;
using searchtest::ManualTimer;
using searchtest::rows;
using searchtest::setUser;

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
        setUser(42);
        VlLanguage::createInstance();
        VlMeetingListMgr* lists = VlMeetingListMgr::createInstance();
        VlMeetingListGroupModel* past = lists->getHistoricalImpl()->getHistoricalGroupModel();
        for (uint id = 1; id <= 7; ++id) past->addMeeting(room(id, 2, 1700000000 + id * 3600, "Budget <b>"));
        m_mgr = VlSearchMgr::createInstance();
        m_timer = new ManualTimer;
        m_mgr->setDelayTimer(m_timer);
        QFile::remove(m_mgr->getSearchHistoricalImpl()->filePath());
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/VlQml/VlQml/Search"));
        QQmlContext* root = m_engine->rootContext();
        root->setContextProperty(QStringLiteral("O_VlLan"), VlLanguage::getInstance());
        root->setContextProperty(QStringLiteral("O_SearchMgr"), m_mgr);
        root->setContextProperty(QStringLiteral("O_vlMeetingListMgr"), lists);
    }
    void TearDown() override {
        m_objects.clear();
        m_engine.reset();
        QFile::remove(m_mgr->getSearchHistoricalImpl()->filePath());
        VlSearchMgr::destroyInstance();
        VlMeetingListMgr::destroyInstance();
        VlLanguage::destroyInstance();
        LoginUserMgr::destroyInstance();
    }
    QObject* create(const QByteArray& source) {
        QQmlComponent component(m_engine.get());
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
        m_timer->advance(VlSearchMgr::kDelayMsec);
    }
    // Delegates are visual children only: walk the item tree.
    static QList<QQuickItem*> items(QObject* root, const QString& name) {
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
        return item != nullptr && item->property("visible").toBool();
    }

    VlSearchMgr* m_mgr = nullptr;
    ManualTimer* m_timer = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::vector<std::unique_ptr<QObject>> m_objects;
};

TEST_F(SearchQmlTest, HistoryPageListsClearsAndEmptiesResultsOnEntry) {
    typeAndPause(QStringLiteral("team"));
    typeAndPause(QStringLiteral("budget"));
    QObject* home = create("import Search 1.0\nVlSearchHome { width: 300; height: 400 }");
    ASSERT_NE(home, nullptr);
    // Entering the page dropped the last results.
    EXPECT_EQ(VlMeetingListMgr::getInstance()->getSearchImpl()->getSearchListModel()->rowCount(), 0);
    EXPECT_TRUE(shown(home, "historyHeader"));
    QStringList texts;
    for (QQuickItem* row : items(home, QStringLiteral("historyRow"))) texts << row->property("text").toString();
    EXPECT_EQ(texts, (QStringList{"budget", "team"}));

    QSignalSpy chosen(home, SIGNAL(historySelected(QString)));
    QMetaObject::invokeMethod(home, "historySelected", Q_ARG(QString, texts.at(1)));
    ASSERT_EQ(chosen.size(), 1);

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

    m_mgr->search(QStringLiteral("budget"));
    // While searching, no group claims there are no results.
    EXPECT_FALSE(shown(meetings, "groupEmpty"));
    EXPECT_FALSE(shown(contacts, "groupEmpty"));
    m_timer->advance(VlSearchMgr::kDelayMsec);

    EXPECT_EQ(meetings->property("total").toInt(), 7);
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
    EXPECT_FALSE(meetings->property("expanded").toBool());
    EXPECT_TRUE(shown(meetings, "groupEmpty"));
    typeAndPause(QStringLiteral("budget <"));
    EXPECT_EQ(meetings->property("shown").toInt(), 5);
}

TEST_F(SearchQmlTest, MeetingRowMarksTheKeyAsLiteralText) {
    QObject* item = create("import Search 1.0\nVlSearchMeetingItem { width: 300 }");
    ASSERT_NE(item, nullptr);
    const struct {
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
        ASSERT_TRUE(QMetaObject::invokeMethod(item, "mark", Q_RETURN_ARG(QVariant, marked),
                                              Q_ARG(QVariant, QString::fromUtf8(c.text)),
                                              Q_ARG(QVariant, QString::fromUtf8(c.key))));
        EXPECT_EQ(marked.toString(), QString::fromUtf8(c.marked));
    }
}

}  // namespace
