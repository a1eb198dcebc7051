// The contacts search: a plain substring of the name, else of the address,
// ignoring case, in the lists' order; an empty key keeps the results; the
// search follows every reload; the product's list never yields an address
// without an account. The detail window's manager copies rows by id.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "contacts/vlcontactsdetailwinmgr.h"

namespace {

struct Row {
    quint64 id;
    const char* name;
    const char* email;
    int ustate;
};

const QList<Row> kRows = {
    {11, "Alice", "ann@x.test", -1},   {12, "Kalle", "k@y.test", 1},
    {13, "Bob", "bob@SALT.test", 0},   {14, "Zed", "zed@x.test", 2},
    {15, "Carol", "carol@x.test", -1}, {(quint64(1) << 32) + 16, "Wide Al", "w@x.test", 0},
};

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_mgr = ImContactsMgr::createInstance();
        fill(kRows);
    }
    void TearDown() override { ImContactsMgr::destroyInstance(); }

    // A reload as the contacts table gives it.
    void fill(const QList<Row>& rows) {
        emit m_mgr->sigBeforContactsUpdated();
        m_mgr->clearContacts();
        for (const Row& r : rows) {
            ImContactsModelData d;
            d.setUserId(r.id);
            d.setRemarkName(QString::fromLatin1(r.name));
            d.setEmail(QString::fromLatin1(r.email));
            d.setUstate(r.ustate);
            d.setFstate(1);
            m_mgr->allContactsModel()->appendContact(&d);
            if (r.ustate != -1) m_mgr->velmoraContactsModel()->appendContact(&d);
        }
        emit m_mgr->sigContactsUpdated();
    }
    QList<quint64> found() const {
        QList<quint64> out;
        for (const ImContactsModelData* r : m_mgr->contactsImpl()->searchContactsModel()->dataList())
            out << r->userId();
        return out;
    }
    ImContactsMgr* m_mgr = nullptr;
};

}  // namespace

TEST_F(SearchTest, FindsNamesAndAddresses) {
    const quint64 wide = (quint64(1) << 32) + 16;
    struct Case {
        const char* name;
        int list;
        QString key;
        QList<quint64> want;
    };
    const QList<Case> cases = {
        {"AL: names with al, then an address with al", 0, "AL", {11, 12, 13, wide}},
        {"the product's list leaves out those without account", 1, "AL", {12, 13, wide}},
        {"an address part", 0, "x.TEST", {11, 14, 15, wide}},
        {"no trimming of the key", 0, " al", {wide}},
        {"nothing", 0, "qq", {}},
    };
    ImContactsImpl* impl = m_mgr->contactsImpl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        impl->searchContacts(c.list, c.key);
        EXPECT_EQ(found(), c.want);
        if (c.list == 1) {
            for (const ImContactsModelData* r : impl->searchContactsModel()->dataList()) EXPECT_NE(r->ustate(), -1);
        }
    }
}

TEST_F(SearchTest, EmptyKeyKeepsAndReloadsFollow) {
    ImContactsImpl* impl = m_mgr->contactsImpl();
    ImContactsModel* results = impl->searchContactsModel();
    impl->searchContacts(0, QStringLiteral("al"));
    ASSERT_EQ(found().size(), 4);
    // An empty key leaves the last results.
    impl->searchContacts(0, QString());
    EXPECT_EQ(found().size(), 4);
    // An unknown list: the results stay as they were.
    impl->searchContacts(2, QStringLiteral("zed"));
    EXPECT_EQ(found().size(), 4);
    // A reload without Kalle: the open search loses it.
    impl->searchContacts(0, QStringLiteral("al"));
    QList<Row> fewer = kRows;
    fewer.removeAt(1);
    fill(fewer);
    EXPECT_FALSE(found().contains(12));
    EXPECT_EQ(found().size(), 3);
    // Cleared: empty, and a reload does not refill it.
    impl->clearSearchData();
    EXPECT_EQ(results->count(), 0);
    fill(kRows);
    EXPECT_EQ(results->count(), 0);
}

TEST_F(SearchTest, DetailWindowCopiesTheRowAndFollowsUpdates) {
    VlContactsDetailWinMgr* win = VlContactsDetailWinMgr::createInstance();
    QSignalSpy edit(win, &VlContactsDetailWinMgr::isEditChanged);
    win->setContactById(12, true);
    EXPECT_EQ(win->getContactsData()->remarkName(), QStringLiteral("Kalle"));
    EXPECT_TRUE(win->isEdit());
    // A user missing from the list keeps the shown contact; the mode is set.
    win->setContactById(999, false);
    EXPECT_EQ(win->getContactsData()->userId(), 12u);
    EXPECT_FALSE(win->isEdit());
    EXPECT_EQ(edit.count(), 2);
    // A renamed contact reaches the open window.
    QList<Row> renamed = kRows;
    renamed[1].name = "Kalle B";
    fill(renamed);
    EXPECT_EQ(win->getContactsData()->remarkName(), QStringLiteral("Kalle B"));
    VlContactsDetailWinMgr::destroyInstance();
}

TEST_F(SearchTest, AStatePushPatchesTheOpenResultInPlace) {
    ImContactsImpl* impl = m_mgr->contactsImpl();
    ImContactsModel* results = impl->searchContactsModel();
    impl->searchContacts(0, QStringLiteral("al"));
    ASSERT_EQ(found().size(), 4);
    const ImContactsModelData* kalle = results->modelDataById(12);
    QSignalSpy reset(results, &QAbstractItemModel::modelReset);
    QSignalSpy changed(results, &QAbstractItemModel::dataChanged);
    m_mgr->slotContactsStateChange({{12, Im::ImUserStateMeeting}});
    // The same rows, their state changed and announced; no reset.
    EXPECT_EQ(results->modelDataById(12), kalle);
    EXPECT_EQ(kalle->ustate(), 2);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(results->index(1).data(ImContactsModel::UstateRole).toInt(), 2);
}
