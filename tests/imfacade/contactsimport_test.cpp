// Adding contacts by address and importing address books, against the local
// IM server: batches of 100 one after the other, the counts and texts of the
// outcome, replies of other importers, time-outs, the contact limit, and the
// typed addresses' own, repeated and existing entries.
#include <QSignalSpy>

#include "contacts/addcontactsimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/importcontactsimpl.h"
#include "imfacadefixture.h"
#include "shell/loginusermgr.h"

using namespace imfacade;

namespace {

// %1 takes the number of contacts added and %2 the number not added. The tests compare the whole
// text, so even the full stop at the end counts.
const char* kAdded = "已成功添加%1个含邮箱的联系人，%2个联系人未添加.";

QString added(int addedCount, int notAdded) { return QString::fromUtf8(kAdded).arg(addedCount).arg(notAdded); }

// Makes n distinct addresses numbered from "from": entries(3, 100) gives friend100 to friend102.
// Tests that share one server session use separate ranges, so that an address imported earlier
// does not turn up again as a repeat.
QList<Im::FriendImportInfo> entries(int n, int from = 0) {
    QList<Im::FriendImportInfo> out;
    for (int i = from; i < from + n; ++i) {
        Im::FriendImportInfo e;
        e.email = QStringLiteral("friend%1@import.test").arg(i);
        e.displayName = QStringLiteral("friend%1").arg(i);
        out << e;
    }
    return out;
}

// Holds the three arguments of sigImportFinished in their order. Both flags start as false, so an
// import that never reports does not pass for a success.
struct Outcome {
    bool successed = false;
    bool noFailed = false;
    QString text;
};

class ImportTest : public ImWorld {
protected:
    // The server has to be running before the sign-in, which waits for its answer.
    void start(ImPeerConfig config) {
        startPeer(std::move(config));
        signIn(kAlice, "alice-demo");
    }
    void start() { start(demoConfig()); }

    // Runs one import to its end.
    Outcome run(ImportContactsImpl& importer, const QList<Im::FriendImportInfo>& list, int preCounted) {
        // The spy exists before the import starts, so an outcome emitted inside importContacts()
        // is counted as well as one that comes with a later reply.
        QSignalSpy done(&importer, &ImportContactsImpl::sigImportFinished);
        importer.importContacts(list, preCounted);
        EXPECT_TRUE(waitFor([&] { return done.count() > 0; })) << "no outcome";
        // The signal alone does not show that the importer is idle again, so its busy state is
        // waited for separately.
        EXPECT_TRUE(waitFor([&] { return !importer.busy(); }));
        Outcome o;
        // The expectations above do not leave the function when they fail. Without this return,
        // first() would be called on an empty list after a time-out.
        if (done.isEmpty()) return o;
        o.successed = done.first().at(0).toBool();
        o.noFailed = done.first().at(1).toBool();
        o.text = done.first().at(2).toString();
        // One outcome per import.
        QCoreApplication::processEvents();
        EXPECT_EQ(done.count(), 1);
        return o;
    }
};

}  // namespace

TEST_F(ImportTest, BatchesOfAHundredOneAfterTheOther) {
    start();
    ImportContactsImpl importer;
    const Outcome o = run(importer, entries(250), 0);
    // The 250 entries split into two full batches and the remaining 50. The 250 distinct addresses
    // found on the server below show that no entry was lost or sent twice at a batch border.
    EXPECT_EQ(m_peer->importBatches(), QList<int>({100, 100, 50}));
    EXPECT_TRUE(o.successed);
    EXPECT_TRUE(o.noFailed);
    EXPECT_EQ(o.text, added(250, 0));
    EXPECT_EQ(m_peer->importedAddresses(kAlice).size(), 250);
}

TEST_F(ImportTest, OutcomesOfOneBatch) {
    struct Case {
        const char* name;
        QList<Im::FriendImportInfo> list;
        int preCounted;
        // Room is counted on top of what alice already has at that moment, so a case does not
        // depend on what earlier cases added.
        int room;  // contacts the limit still allows; -1: no limit
        // Counts batches, not entries: three entries in one request are 1.
        int sent;
        bool successed;
        bool noFailed;
        QString text;
    };
    Im::FriendImportInfo blank;  // the server counts it as not added
    // The cases run in this order in one session, and what they import stays on the server.
    // Pre-counted contacts go into the added number of the text: two pre-counted and one refused
    // give 2 added, 1 not added. When the limit stops a batch, the pre-counted one alone is
    // reported, 1 added and 0 not added, and the import still counts as successful.
    const QList<Case> cases = {
        {"empty list: nothing sent", {}, 0, -1, 0, false, true, QString::fromUtf8("联系人为空，请检查后重试。")},
        {"pre-counted two, the one sent not added", {blank}, 2, -1, 1, true, false, added(2, 1)},
        {"nothing added, nothing pre-counted",
         {blank},
         0,
         -1,
         1,
         false,
         false,
         QString::fromUtf8("请输入有效的电子邮件地址")},
        {"contact limit reached", entries(3, 100), 0, 2, 1, false, true,
         QString::fromUtf8("联系人已到达上限，请删除一些现在联系人后重试.")},
        {"contact limit after pre-counted", entries(3, 200), 1, 2, 1, true, true, added(1, 0)},
        {"within the limit", entries(3, 300), 0, 3, 1, true, true, added(3, 0)},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The contacts alice has from the demo configuration before any import; they use up the
        // limit too.
        const int friends = 2;
        // With nothing imported yet and room for 2, the limit becomes 2 + 0 + 2 = 4, so a batch of
        // three does not fit. A limit of 0 switches the check off.
        m_peer->setContactLimit(c.room < 0 ? 0 : friends + m_peer->importedAddresses(kAlice).size() + c.room);
        // The server keeps its batch list over all cases, so only the difference belongs to this
        // one.
        const int sentBefore = m_peer->importBatches().size();
        ImportContactsImpl importer;
        const Outcome o = run(importer, c.list, c.preCounted);
        EXPECT_EQ(m_peer->importBatches().size() - sentBefore, c.sent);
        EXPECT_EQ(o.successed, c.successed);
        EXPECT_EQ(o.noFailed, c.noFailed);
        EXPECT_EQ(o.text, c.text);
    }
}

// Both importers use the one service, whose reply signal goes to whoever listens. The idle
// importer has sent nothing, so it must neither report an outcome nor become busy through the
// other's reply.
TEST_F(ImportTest, AnotherImportersReplyChangesNothing) {
    start();
    ImportContactsImpl mine;
    ImportContactsImpl other;
    QSignalSpy mineDone(&mine, &ImportContactsImpl::sigImportFinished);
    const Outcome o = run(other, entries(3), 0);
    EXPECT_TRUE(o.successed);
    EXPECT_EQ(mineDone.count(), 0);
    EXPECT_FALSE(mine.busy());
}

TEST_F(ImportTest, ATimeOutEndsTheImportWithWhatWasAdded) {
    start();
    // Shortened only after the sign-in, so that the sign-in itself still has the normal time to
    // finish.
    ImBizService::getInstance()->connection()->setRequestTimeout(300);
    // The first reply arrives; the second is never answered.
    bool first = true;
    // Connected before the importer exists, so this slot comes ahead of the importer's own: the
    // drop is set up by the time the importer reacts to the first reply and sends the second
    // batch.
    QObject::connect(ImBizService::getInstance(), &ImBizService::sgl_friendImport, m_peer.get(), [this, &first] {
        if (first) m_peer->shaping().dropReplies = 1;
        first = false;
    });
    ImportContactsImpl importer;
    const Outcome o = run(importer, entries(250), 0);
    // The second batch did go out and is listed, but the last 50 entries are never sent. The text
    // reports only the 100 confirmed ones and does not call the unanswered batch not added.
    EXPECT_EQ(m_peer->importBatches(), QList<int>({100, 100}));
    EXPECT_TRUE(o.successed);
    EXPECT_TRUE(o.noFailed);
    EXPECT_EQ(o.text, added(100, 0));
}

TEST_F(ImportTest, AReplyThatCountsNothingEndsTheImport) {
    start();
    // Result 0 and nothing counted: the same batch is not sent again.
    m_peer->setImportAnswer(0, 0);
    ImportContactsImpl importer;
    const Outcome o = run(importer, entries(150), 0);
    // The 150 entries would make two batches, yet the remaining 50 do not follow either. Result 0
    // is not enough for a success; at least one contact has to be counted as added.
    EXPECT_EQ(m_peer->importBatches(), QList<int>({100}));
    EXPECT_FALSE(o.successed);
    EXPECT_EQ(o.text, QString::fromUtf8("请输入有效的电子邮件地址"));
}

namespace {

// The page is given only the typed text, so the user's own address and the existing contacts have
// to come from the shared managers. This fixture fills both before a test types anything.
class AddByAddressTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        m_mgr = ImContactsMgr::createInstance();
        // The login user manager outlives a single test, so it is created only when absent, and
        // TearDown() clears its user instead of destroying it.
        if (LoginUserMgr::getInstance() == nullptr) LoginUserMgr::createInstance();
        LoginUserMgr::getInstance()->loginUser()->setUserId(kAlice);
        // Mixed case on purpose: a case below types the same address in lower case and it must
        // still be recognised as the user's own.
        LoginUserMgr::getInstance()->loginUser()->setEmail(QStringLiteral("Alice@Demo.Velmora.Test"));
        start();
        // Without the loaded list, the addresses of existing contacts would look new and be sent
        // to the server.
        ASSERT_TRUE(waitFor([&] { return m_mgr->allContactsModel()->count() == 2; }));
    }
    void TearDown() override {
        LoginUserMgr::getInstance()->loginUser()->setUserId(0);
        LoginUserMgr::getInstance()->loginUser()->setEmail(QString());
        ImContactsMgr::destroyInstance();
        ImportTest::TearDown();
    }
    ImContactsMgr* m_mgr = nullptr;
};

}  // namespace

TEST_F(AddByAddressTest, TypedAddressesBecomeEntries) {
    // 119 letters and the 10 characters of "@long.test" make 129.
    const QString long129 = QString(119, QLatin1Char('x')) + QStringLiteral("@long.test");
    struct Case {
        const char* name;
        QString typed;
        QStringList sent;  // addresses the server received, lower case
        bool successed;
        bool noFailed;
        QString text;
        // Whether the loading state changed at all. It is expected exactly in the cases that send
        // something.
        bool loadingSeen;
    };
    const QList<Case> cases = {
        {"address, upper case, exact repeat: one, as typed",
         "Ann@x.test;ANN@X.TEST;Ann@x.test",
         {"ann@x.test"},
         true,
         true,
         added(1, 0),
         true},
        {"own address only", "alice@demo.velmora.test", {}, true, true, added(1, 0), false},
        {"existing contacts count as added",
         "bob@demo.velmora.test; carol@demo.velmora.test\n",
         {},
         true,
         true,
         added(2, 0),
         false},
        {"existing and new", "BOB@demo.velmora.test;kim@y.test", {"kim@y.test"}, true, true, added(2, 0), true},
        {"at sign first, no at sign", "@x.org;plain", {"@x.org", "plain"}, true, true, added(2, 0), true},
        {"129 characters skipped", long129, {}, false, true, QString::fromUtf8("请输入有效的电子邮件地址"), false},
        {"only separators", " ;\n; ;", {}, false, true, QString::fromUtf8("请输入有效的电子邮件地址"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Imported addresses add up over the cases; subtracting this earlier set leaves those the
        // present case sent.
        const QSet<QString> before = m_peer->importedAddresses(kAlice);
        AddContactsImpl page;
        QSignalSpy done(&page, &AddContactsImpl::sigImportFinished);
        QSignalSpy loading(&page, &AddContactsImpl::loadingChanged);
        page.addContactsByEnter(c.typed);
        ASSERT_TRUE(waitFor([&] { return done.count() > 0; }));
        EXPECT_EQ(done.first().at(0).toBool(), c.successed);
        EXPECT_EQ(done.first().at(1).toBool(), c.noFailed);
        EXPECT_EQ(done.first().at(2).toString(), c.text);
        EXPECT_FALSE(page.loading());
        // A spy is a list of emissions, so a non-empty one means the state changed at least once.
        // The check above shows that it is off again at the end.
        EXPECT_EQ(!loading.isEmpty(), c.loadingSeen);
        QSet<QString> now = m_peer->importedAddresses(kAlice);
        now.subtract(before);
        EXPECT_EQ(now, QSet<QString>(c.sent.begin(), c.sent.end()));
    }
}

// The service makes an added address a contact and says so; the next sync
// brings it into the list, named by its local part.
TEST_F(AddByAddressTest, AddedAddressReachesTheContactList) {
    AddContactsImpl page;
    QSignalSpy done(&page, &AddContactsImpl::sigImportFinished);
    page.addContactsByEnter(QStringLiteral("dave@example.test"));
    ASSERT_TRUE(waitFor([&] { return done.count() > 0; }));
    EXPECT_TRUE(done.first().at(0).toBool());
    ImContactsModel* all = m_mgr->allContactsModel();
    // The two demo contacts and the new one. The outcome comes before the list is synchronised,
    // hence the second wait.
    ASSERT_TRUE(waitFor([&] { return all->count() == 3; })) << all->count();
    EXPECT_TRUE(all->containsEmail(QStringLiteral("dave@example.test")));
}

TEST_F(AddByAddressTest, EntriesKeepTheTypedCaseAndTheLocalPartAsName) {
    AddContactsImpl page;
    QSignalSpy done(&page, &AddContactsImpl::sigImportFinished);
    // The two addresses differ only in case, so one entry remains: the first, spelled as typed.
    page.addContactsByEnter(QStringLiteral("Ann.Lee@X.test;ann.lee@x.TEST"));
    ASSERT_TRUE(waitFor([&] { return done.count() > 0; }));
    Im::User::FriendImportReq req;
    ASSERT_TRUE(req.ParseFromString(m_peer->lastRequestBody(0x200).toStdString()));
    ASSERT_EQ(req.import_info_size(), 1);
    EXPECT_EQ(req.import_info(0).email(), "Ann.Lee@X.test");
    EXPECT_EQ(req.import_info(0).display_name(), "Ann.Lee");
    EXPECT_TRUE(req.flag2());
}

// Differs from a text of separators only, which ends with a failed outcome and a message: an empty
// text gives no outcome at all.
TEST_F(AddByAddressTest, EmptyTextDoesNothing) {
    AddContactsImpl page;
    QSignalSpy done(&page, &AddContactsImpl::sigImportFinished);
    QSignalSpy loading(&page, &AddContactsImpl::loadingChanged);
    page.addContactsByEnter(QString());
    // Lets queued signals and requests come through first, so that the zeros below mean something.
    QCoreApplication::processEvents();
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(loading.count(), 0);
    EXPECT_TRUE(m_peer->importBatches().isEmpty());
}
