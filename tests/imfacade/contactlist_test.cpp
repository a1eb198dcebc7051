// The contact lists: one contact's setters and group letter, the list
// model's order, selection count and removal, and the contacts manager
// against the local IM server (sign-in, presence pushes, a refused deletion,
// logout).
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTcpSocket>
#include <vector>

#include "Im.User.pb.h"
#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "im/imcommand.h"
#include "im/imtbldevice.h"
#include "imfacadefixture.h"
#include "shell/guicommon.h"

using namespace imfacade;

namespace {

// 2147483648, the first value that no longer fits a signed 32-bit integer. An id cut to int on its
// way would show up here.
constexpr quint64 k2p31 = quint64(1) << 31;
// 9007199254740991, the top of the range in which a double holds each integer exactly. QML numbers
// are doubles, so larger ids could not pass through them unchanged.
constexpr quint64 kMaxExact = (quint64(1) << 53) - 1;

ImContactsModelData contact(quint64 id, const QString& name, bool selected = false, const QString& email = QString()) {
    ImContactsModelData c;
    c.setUserId(id);
    c.setRemarkName(name);
    c.setEmail(email.isEmpty() ? QStringLiteral("u%1@demo.velmora.test").arg(id) : email);
    c.setSelected(selected);
    return c;
}

// Reads the rows in model order, so one comparison checks both content and order.
QStringList names(const ImContactsModel& m) {
    QStringList out;
    for (const ImContactsModelData* r : m.dataList()) out << r->remarkName();
    return out;
}

}  // namespace

TEST(ContactData, GroupLetterFollowsTheRemarkName) {
    struct Case {
        const char* name;
        QString remark;
        QString letter;
    };
    // An ASCII letter gives its capital as the group, so "alice" goes under A. The digit, the
    // underscore and the Chinese character all share "#".
    const QList<Case> cases = {
        {"lower", QStringLiteral("alice"), QStringLiteral("A")},
        {"upper", QStringLiteral("Zed"), QStringLiteral("Z")},
        {"cjk", QStringLiteral("张三"), QStringLiteral("#")},
        {"digit", QStringLiteral("7even"), QStringLiteral("#")},
        {"underscore", QStringLiteral("_x"), QStringLiteral("#")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImContactsModelData d;
        d.setRemarkName(c.remark);
        EXPECT_EQ(d.grouName(), c.letter);
        // An empty name keeps the letter.
        QSignalSpy group(&d, &ImContactsModelData::grouNameChanged);
        // The spy was made after the first name was set, so it counts only what this call emits,
        // which must be nothing.
        d.setRemarkName(QString());
        EXPECT_EQ(d.grouName(), c.letter);
        EXPECT_EQ(group.count(), 0);
    }
}

TEST(ContactData, SettersEmitOnChangeButInChatsAlways) {
    ImContactsModelData d;
    EXPECT_EQ(d.ustate(), 0);
    EXPECT_TRUE(d.grouName().isEmpty());
    QSignalSpy name(&d, &ImContactsModelData::remarkNameChanged);
    QSignalSpy state(&d, &ImContactsModelData::ustateChanged);
    QSignalSpy inChats(&d, &ImContactsModelData::inChatsChanged);
    // The second call sets the same name and must stay silent, so the count below is 1. Likewise
    // setUstate(0) repeats the default, and only the change to 2 is announced.
    d.setRemarkName(QStringLiteral("Ann"));
    d.setRemarkName(QStringLiteral("Ann"));
    d.setUstate(0);
    d.setUstate(2);
    // The same value twice, yet two signals are expected. A listener of inChats must therefore
    // cope with being told a value it already has.
    d.setInChats(true);
    d.setInChats(true);
    EXPECT_EQ(name.count(), 1);
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(inChats.count(), 2);

    // copyFrom: the copied group letter wins over the one the name gives.
    ImContactsModelData source;
    source.setUserId(kMaxExact);
    source.setRemarkName(QStringLiteral("bob"));
    // The name "bob" alone would give the letter B. The Q set by hand shows whether copyFrom takes
    // the letter over or works it out again.
    source.setGrouName(QStringLiteral("Q"));
    ImContactsModelData target;
    target.copyFrom(source);
    EXPECT_EQ(target.grouName(), QStringLiteral("Q"));
    EXPECT_EQ(target.userId(), kMaxExact);
    // A copy holds the values and has no parent.
    QObject parent;
    source.setParent(&parent);
    const ImContactsModelData copy(source);
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.remarkName(), QStringLiteral("bob"));
    // Needed before the scope ends: parent was declared after source and is destroyed first, and a
    // QObject deletes its children, which would here be an object on the stack.
    source.setParent(nullptr);
    // The trip through QVariant copies the contact in and out again, and the id must survive it in
    // full.
    EXPECT_EQ(QVariant::fromValue(copy).value<ImContactsModelData>().userId(), kMaxExact);
}

TEST(ContactModel, SortsAsciiInitialsFirstAndStably) {
    ImContactsModel m;
    // The tester listens to the model's signals and checks it for consistency at each change. A
    // wrong begin or end call aborts the test at once.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QStringList input = {"bob", "Bob", "alice", "_x", "#1", "", QStringLiteral("张三")};
    quint64 id = 1;
    for (const QString& n : input) {
        const ImContactsModelData c = contact(id++, n);
        // The contact is a local of this loop pass, so the model has to keep a copy of its own
        // rather than the pointer.
        m.appendContact(&c);
    }
    // Appending never sorts.
    EXPECT_EQ(names(m), input);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(&m, &QAbstractItemModel::layoutChanged);
    m.sortContacts();
    // "Bob" comes before "bob" although it was appended later, so names differing only in case are
    // not equal to the sort. "_x" follows the letters, and the empty name comes before "#1" and
    // the Chinese name.
    EXPECT_EQ(names(m), QStringList({"alice", "Bob", "bob", "_x", "", "#1", QStringLiteral("张三")}));
    // A sort is announced as one change of data in all 13 roles, not as a change of layout.
    // Persistent indexes therefore stay on their row number and show another contact afterwards.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>().size(), 13);
    EXPECT_EQ(moved.count(), 0);
    // The tables follow the new order.
    EXPECT_EQ(m.modelDataById(3)->remarkName(), QStringLiteral("alice"));
    EXPECT_EQ(m.data(m.index(0), ImContactsModel::UserIdRole).toULongLong(), 3u);

    // Equal names keep their order.
    ImContactsModel same;
    // Twenty rows rather than two or three, because an unstable sort often happens to keep equal
    // items in order when the range is very short.
    for (quint64 i = 1; i <= 20; ++i) {
        const ImContactsModelData c = contact(i, QStringLiteral("Kim"));
        same.appendContact(&c);
    }
    same.sortContacts();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(same.dataList().at(i)->userId(), quint64(i + 1));

    // Zero or one rows: nothing emitted.
    ImContactsModel one;
    const ImContactsModelData c = contact(1, QStringLiteral("x"));
    one.appendContact(&c);
    QSignalSpy oneChanged(&one, &QAbstractItemModel::dataChanged);
    one.sortContacts();
    EXPECT_EQ(oneChanged.count(), 0);
}

TEST(ContactModel, RolesLookupsAndSelection) {
    ImContactsModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QHash<int, QByteArray> roles = m.roleNames();
    EXPECT_EQ(roles.size(), 13);
    // Qt::UserRole is 256, so these are the 12th and 13th numbers after it. Delegates bind to the
    // names, and a change to either side breaks them without a compile error.
    EXPECT_EQ(roles.value(268), QByteArray("groupName"));
    EXPECT_EQ(roles.value(269), QByteArray("inChat"));
    // The model is still empty, so the index is invalid and data must return an invalid QVariant
    // rather than reach for a row.
    EXPECT_FALSE(m.data(m.index(0), 257).isValid());

    const quint64 ids[] = {k2p31, kWide, kMaxExact};
    QSignalSpy selectCount(&m, &ImContactsModel::selectCountChanged);
    for (quint64 id : ids) {
        // Only the kWide contact arrives selected, and appending must count it. The addresses are
        // stored with capitals, and the lookups below use other spellings, so the match must
        // ignore case.
        const ImContactsModelData c =
            contact(id, QStringLiteral("n%1").arg(id), id == kWide, QStringLiteral("U%1@Demo.test").arg(id));
        m.appendContact(&c);
    }
    EXPECT_EQ(m.count(), 3);
    EXPECT_EQ(m.selectCount(), 1);
    for (quint64 id : ids) {
        SCOPED_TRACE(id);
        ASSERT_NE(m.modelDataById(id), nullptr);
        // Both lookups must return the very same row object, not an equal copy.
        EXPECT_EQ(m.findModelDataById(id), m.modelDataById(id));
        EXPECT_EQ(m.modelDataById(id)->userId(), id);
        EXPECT_TRUE(m.containsEmail(QStringLiteral("u%1@demo.TEST").arg(id)));
    }
    // The low 32 bits alone name nobody.
    EXPECT_EQ(m.modelDataById(5), nullptr);
    EXPECT_EQ(m.modelDataByEmail(QStringLiteral("u%1@demo.test").arg(kWide))->userId(), kWide);
    // An unknown id and an unknown role are both refused with false, and neither touches a row.
    EXPECT_FALSE(m.setDataById(5, ImContactsModel::UstateRole, 1));
    EXPECT_FALSE(m.setDataById(kWide, 999, 1));

    // Selection through the model never goes below 0.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(m.setDataById(kWide, ImContactsModel::SelectedRole, false));
    EXPECT_EQ(m.selectCount(), 0);
    m.setSelectCount(0);
    // The row is already deselected. The call still succeeds and still emits dataChanged, which
    // makes the two changes counted below, but the selection count must stay at 0 and not fall to
    // -1.
    EXPECT_TRUE(m.setDataById(kWide, ImContactsModel::SelectedRole, false));
    EXPECT_EQ(m.selectCount(), 0);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>({ImContactsModel::SelectedRole}));
    EXPECT_TRUE(m.setDataById(k2p31, ImContactsModel::SelectedRole, true));
    EXPECT_TRUE(m.setDataById(kWide, ImContactsModel::SelectedRole, true));
    EXPECT_EQ(m.selectCount(), 2);
    EXPECT_TRUE(m.clearSelection());
    EXPECT_EQ(m.selectCount(), 0);
    for (const ImContactsModelData* r : m.dataList()) EXPECT_FALSE(r->selected());

    // inChat twice: two notices from the row.
    QSignalSpy inChats(m.modelDataById(kMaxExact), &ImContactsModelData::inChatsChanged);
    // The role is set through the model, and the signal comes from the row object itself. Setting
    // true again must not be filtered out on the way.
    m.setDataById(kMaxExact, ImContactsModel::InChatRole, true);
    m.setDataById(kMaxExact, ImContactsModel::InChatRole, true);
    EXPECT_EQ(inChats.count(), 2);
    EXPECT_TRUE(m.data(m.index(2), ImContactsModel::InChatRole).toBool());

    ImContactsModelData found;
    // The contact is copied into the caller's object, and the return value says whether there was
    // one. Check it first: after a miss the object holds nothing about the id asked for.
    EXPECT_TRUE(m.findContact(kMaxExact, found));
    EXPECT_EQ(found.remarkName(), QStringLiteral("n%1").arg(kMaxExact));
    EXPECT_FALSE(m.findContact(7, found));

    ImContactsModel empty;
    QSignalSpy none(&empty, &QAbstractItemModel::dataChanged);
    // An empty model counts as cleared, so the result is true, but there are no rows to announce.
    EXPECT_TRUE(empty.clearSelection());
    EXPECT_EQ(none.count(), 0);
}

TEST(ContactModel, BatchAppendAndSelectionAnnounceOneChangeEach) {
    ImContactsModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const ImContactsModelData first = contact(1, QStringLiteral("one"));
    m.appendContact(&first);
    const ImContactsModelData a = contact(kWide, QStringLiteral("wide"), true);
    const ImContactsModelData b = contact(3, QStringLiteral("three"));
    const ImContactsModelData c = contact(4, QStringLiteral("four"), true);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy counted(&m, &ImContactsModel::countChanged);
    // The null entry is skipped, so four entries make three rows, announced as a single insertion
    // of rows 1 to 3 behind the existing row 0.
    m.appendContacts({&a, nullptr, &b, &c});
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 3);
    EXPECT_EQ(counted.count(), 1);
    EXPECT_EQ(names(m), QStringList({"one", "wide", "three", "four"}));
    EXPECT_EQ(m.count(), 4);
    // "wide" and "four" arrive selected, which makes 2.
    EXPECT_EQ(m.selectCount(), 2);
    EXPECT_EQ(m.findModelDataById(kWide), m.at(1));
    EXPECT_TRUE(m.containsEmail(QStringLiteral("u3@demo.velmora.test")));
    // With nothing to add there must be no insertion signal at all. An insertion of no rows would
    // have its last row before its first, which Qt's models do not allow.
    m.appendContacts({});
    m.appendContacts({nullptr});
    EXPECT_EQ(inserted.count(), 1);

    // Unknown ids and rows already so are skipped; the changed rows go as one range.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy selectCount(&m, &ImContactsModel::selectCountChanged);
    // Id 5 is unknown and kWide is already selected, so only ids 3 and 1 change, at rows 2 and 0.
    // The announced range runs from 0 to 2 and takes in the unchanged row 1. The count goes from 2
    // to 4 in one signal.
    m.setSelectedByIds({5, 3, kWide, 1}, true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 2);
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>({ImContactsModel::SelectedRole}));
    EXPECT_EQ(selectCount.count(), 1);
    EXPECT_EQ(m.selectCount(), 4);
    m.setSelectedByIds({4}, false);
    EXPECT_EQ(m.selectCount(), 3);
    EXPECT_FALSE(m.at(3)->selected());
    m.setSelectedByIds({5, 4}, false);  // nothing changes: nothing announced
    // One change came from selecting the ids and one from deselecting id 4. Unlike setDataById,
    // this call is silent when a row already has the value.
    EXPECT_EQ(changed.count(), 2);
}

TEST(ContactModel, RemovalKeepsCountsAndTables) {
    ImContactsModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<ImContactsModelData> rows;
    rows.reserve(5);
    // Only c4 is selected, so the count shows below whether removing a selected row is taken into
    // account.
    for (quint64 id = 1; id <= 5; ++id) rows.emplace_back(contact(id, QStringLiteral("c%1").arg(id), id == 4));
    for (const ImContactsModelData& c : rows) m.appendContact(&c);
    EXPECT_EQ(m.selectCount(), 1);

    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    EXPECT_FALSE(m.removeContact(99));
    // Five rows have the numbers 0 to 4, so 5 is the first one out of range.
    EXPECT_FALSE(m.removeAt(5));
    EXPECT_EQ(removed.count(), 0);

    // Three rows, one selected, one not in the model.
    const ImContactsModelData stranger = contact(42, QStringLiteral("x"));
    // These point to the test's own contacts, not to the model's rows, so the model must match
    // them by what they hold and not by address. They are taken once the vector is full, since
    // growing it could move its elements.
    QList<ImContactsModelData*> gone = {&rows[1], &rows[3], &rows[4], const_cast<ImContactsModelData*>(&stranger)};
    // True although the stranger was not found: one unknown entry neither stops the removal of the
    // others nor makes it fail.
    EXPECT_TRUE(m.removeContacts(gone));
    EXPECT_EQ(m.count(), 2);
    EXPECT_EQ(m.selectCount(), 0);
    // Each removed row is announced by itself, unlike the batch append with its single signal.
    EXPECT_EQ(removed.count(), 3);
    EXPECT_EQ(names(m), QStringList({"c1", "c3"}));
    // c3 moved up from row 2 to row 1 when c2 went. Its lookup must still lead to it.
    EXPECT_EQ(m.modelDataById(3)->remarkName(), QStringLiteral("c3"));
    EXPECT_EQ(m.findModelDataById(3), m.modelDataById(3));
    EXPECT_FALSE(m.containsUser(2));

    EXPECT_TRUE(m.removeContact(1));
    EXPECT_EQ(m.count(), 1);
    EXPECT_EQ(m.modelDataById(3), m.dataList().at(0));

    QSignalSpy cleared(&m, &ImContactsModel::signalClear);
    // Clearing must empty the lookups along with the rows, or containsUser would still know id 3.
    m.clear();
    EXPECT_EQ(m.count(), 0);
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_FALSE(m.containsUser(3));
}

namespace {

// Gives each test a fresh contacts manager. A test starts the peer with config(), signs in as
// alice and waits for three contacts before it changes anything.
class ContactListTest : public ImWorld {
protected:
    void SetUp() override {
        ImWorld::SetUp();
        m_mgr = ImContactsMgr::createInstance();
    }
    void TearDown() override {
        // The manager goes before the world it was created in, the reverse of SetUp.
        ImContactsMgr::destroyInstance();
        ImWorld::TearDown();
    }
    // alice's friends: Bob (offline), carol (in a meeting), and an address
    // without an account under a wide id.
    ImPeerConfig config() {
        ImPeerConfig c = demoConfig();
        ImPeerFriend f;
        f.userId = kAlice;
        f.friendId = kWide;
        f.timestamp = 3;
        f.remarkName = QStringLiteral("ann");
        c.friends.append(f);
        // The state -1 keeps this friend out of the list of registered contacts, while the list of
        // all contacts still shows it.
        c.presence.insert(kWide, -1);
        return c;
    }
    // Not owned through this pointer: the instance is destroyed by destroyInstance in TearDown.
    ImContactsMgr* m_mgr = nullptr;
};

QList<quint64> idsOf(const ImContactsModel* m) {
    QList<quint64> out;
    for (const ImContactsModelData* r : m->dataList()) out << r->userId();
    return out;
}

}  // namespace

TEST_F(ContactListTest, SignInFillsBothListsAndPresencePatchesInPlace) {
    // Both models exist before sign-in and are filled in place, so these pointers stay good for
    // the whole test.
    ImContactsModel* all = m_mgr->allContactsModel();
    ImContactsModel* velmora = m_mgr->velmoraContactsModel();
    QAbstractItemModelTester allChecked(all, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester velmoraChecked(velmora, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy updated(m_mgr, &ImContactsMgr::sigContactsUpdated);
    startPeer(config());
    signIn(kAlice, "alice-demo");
    ASSERT_TRUE(waitFor([&] { return all->count() == 3; }));
    // Sorted: ann, Bob, then carol; the wide id without account only in all.
    EXPECT_EQ(idsOf(all), QList<quint64>({kWide, kBob, kCarol}));
    EXPECT_EQ(idsOf(velmora), QList<quint64>({kBob, kCarol}));
    EXPECT_EQ(all->modelDataById(kWide)->ustate(), -1);
    EXPECT_EQ(velmora->modelDataById(kCarol)->ustate(), 2);
    EXPECT_FALSE(all->modelDataById(kBob)->headColor().isEmpty());

    // A push patches both lists in place: one notice, no re-sort or move.
    updated.clear();
    QSignalSpy before(m_mgr, &ImContactsMgr::sigBeforContactsUpdated);
    QSignalSpy moved(all, &QAbstractItemModel::rowsMoved);
    QSignalSpy layout(all, &QAbstractItemModel::layoutChanged);
    const ImContactsModelData* bobRow = all->modelDataById(kBob);
    m_peer->pushPresence(kAlice, kBob, 1);
    ASSERT_TRUE(waitFor([&] { return updated.count() == 1; }));
    // The address of the row is compared, not only its content: a reload that replaced the row
    // would fail here. So bobRow may still be read on the next line.
    EXPECT_EQ(all->modelDataById(kBob), bobRow);
    EXPECT_EQ(bobRow->ustate(), 1);
    EXPECT_EQ(velmora->modelDataById(kBob)->ustate(), 1);
    EXPECT_EQ(idsOf(all), QList<quint64>({kWide, kBob, kCarol}));
    // This signal comes with a full reload, as the refused deletion further down shows, so a count
    // of 0 confirms that there was none.
    EXPECT_EQ(before.count(), 0);
    EXPECT_EQ(moved.count() + layout.count(), 0);
    // -1 does not move a contact out of the registered list until a reload.
    m_peer->pushPresence(kAlice, kCarol, -1);
    ASSERT_TRUE(waitFor([&] { return updated.count() == 2; }));
    EXPECT_TRUE(velmora->containsUser(kCarol));
    // A user in neither list: nothing changes, the notice still comes.
    m_peer->pushPresence(kAlice, 4242, 1);
    ASSERT_TRUE(waitFor([&] { return updated.count() == 3; }));
    EXPECT_EQ(all->count(), 3);

    // The chat window marks a chat open in the list of all contacts only.
    m_mgr->setContactInChat(kBob, true);
    EXPECT_TRUE(all->modelDataById(kBob)->inChats());
    EXPECT_FALSE(velmora->modelDataById(kBob)->inChats());
}

// A contact is listed, sorted, grouped and coloured by the name every other
// screen gives the same person: the remark name, else the names, else the
// address's local part (a contact without a remark name is not nameless).
TEST_F(ContactListTest, ContactsWithoutARemarkNameAreListedByTheirNames) {
    ImContactsModel* all = m_mgr->allContactsModel();
    startPeer(config());
    signIn(kAlice, "alice-demo");
    ASSERT_TRUE(waitFor([&] { return all->count() == 3; }));
    struct Case {
        quint64 id;
        const char* remark;
        const char* first;
        const char* last;
        const char* email;
        const char* shown;
        const char* group;
    };
    // "Mia " keeps the blank that joins first and last name although the last name is empty, while
    // "Berg" gets none in front. An address with nothing before its "@" is shown whole and goes
    // under "#".
    const Case cases[] = {
        {7001, "Zed", "Ann", "Lee", "ann.lee@example.test", "Zed", "Z"},
        {7002, "", "Ann", "Lee", "ann.lee@example.test", "Ann Lee", "A"},
        {7003, "", "Mia", "", "mia@example.test", "Mia ", "M"},
        {7004, "", "", "Berg", "lars@example.test", "Berg", "B"},
        {7005, "", "", "", "kim.work@example.test", "kim.work", "K"},
        {7006, "", "", "", "@x.test", "@x.test", "#"},
    };
    // The contacts are written straight into the local table, without the server. The manager
    // knows nothing of them until slotUpdateContactsEnd below makes it read the table again.
    ImTblDevice* table = ImTblDevice::getInstance();
    for (const Case& c : cases) {
        Im::User::FriendInfo f;
        f.set_user_id(c.id);
        f.set_remark_name(c.remark);
        f.set_first_name(c.first);
        f.set_last_name(c.last);
        f.set_email(c.email);
        f.set_fstate(1);
        f.set_ustate(-1);
        f.set_timestamp(100);
        ASSERT_TRUE(table->insertLinkman(f));
    }
    m_mgr->slotUpdateContactsEnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const ImContactsModelData* row = all->modelDataById(c.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->remarkName(), QString::fromUtf8(c.shown));
        EXPECT_EQ(row->grouName(), QString::fromUtf8(c.group));
        EXPECT_EQ(row->headColor(), GuiCommon::headColor(QString::fromUtf8(c.shown)));
    }
    // The demo's carol has no remark name: her account's name.
    EXPECT_EQ(all->modelDataById(kCarol)->remarkName().trimmed(), QStringLiteral("Carol Demo"));
    EXPECT_EQ(all->modelDataById(kCarol)->grouName(), QStringLiteral("C"));
}

// A friend who signs in on another computer turns the dot green, and grey
// again when the connection ends; nobody pushes anything by hand.
TEST_F(ContactListTest, FriendsSigningInAndOutChangeTheirState) {
    ImContactsModel* all = m_mgr->allContactsModel();
    startPeer(config());
    signIn(kAlice, "alice-demo");
    ASSERT_TRUE(waitFor([&] { return all->count() == 3; }));
    ASSERT_EQ(all->modelDataById(kBob)->ustate(), 0);

    // Bob signs in over a plain socket with a login frame built by hand, because this process is
    // already signed in as alice. The password goes as the hex form of its MD5 hash.
    QTcpSocket bob;
    bob.connectToHost(QHostAddress::LocalHost, m_peer->port());
    ASSERT_TRUE(bob.waitForConnected(5000));
    Im::User::UserLoginReq login;
    login.set_credential(ImPeer::md5Hex("bob-demo").toStdString());
    login.set_device_type(3);
    bob.write(ImPeer::frame(ImCommand::Login, 1, kBob, 0, 0, QByteArray::fromStdString(login.SerializeAsString())));
    // Looks the row up anew on each call, since a pointer kept across a reload could be stale. A
    // missing row gives -2, which equals neither state waited for.
    const auto bobState = [&] {
        const ImContactsModelData* row = all->modelDataById(kBob);
        return row != nullptr ? row->ustate() : -2;
    };
    ASSERT_TRUE(waitFor([&] { return bobState() == 1; }));
    EXPECT_EQ(m_mgr->velmoraContactsModel()->modelDataById(kBob)->ustate(), 1);

    // Closes the connection at once, without any logout message. The server has to notice the lost
    // connection by itself and tell alice.
    bob.abort();
    ASSERT_TRUE(waitFor([&] { return bobState() == 0; }));
}

// A new remark name reaches the list of contacts once the service took it.
TEST_F(ContactListTest, RenamedContactIsListedUnderItsNewName) {
    ImContactsModel* all = m_mgr->allContactsModel();
    startPeer(config());
    signIn(kAlice, "alice-demo");
    ASSERT_TRUE(waitFor([&] { return all->count() == 3; }));
    QSignalSpy renamed(ImBizService::getInstance(), &ImBizService::sgl_modifyFriendInfo);
    ASSERT_TRUE(ImBizService::getInstance()->modifyFriendInfo(kBob, QStringLiteral("Robert")));
    ASSERT_TRUE(waitFor([&] { return renamed.count() == 1; }));
    // The first argument says whether the service took the name. Without this check a refusal
    // would only show as a timeout in the wait below.
    ASSERT_TRUE(renamed.first().at(0).toBool());
    // The list is waited for separately, because the reply alone does not promise that the row
    // already has its new name.
    ASSERT_TRUE(waitFor([&] {
        const ImContactsModelData* row = all->modelDataById(kBob);
        return row != nullptr && row->remarkName() == QStringLiteral("Robert");
    }));
    EXPECT_EQ(m_mgr->velmoraContactsModel()->modelDataById(kBob)->remarkName(), QStringLiteral("Robert"));
}

TEST_F(ContactListTest, RefusedDeletionReloadsAndLogoutEmpties) {
    ImContactsModel* all = m_mgr->allContactsModel();
    ImContactsModel* velmora = m_mgr->velmoraContactsModel();
    startPeer(config());
    signIn(kAlice, "alice-demo");
    ASSERT_TRUE(waitFor([&] { return all->count() == 3; }));

    // A local removal the server then refuses comes back with the reload.
    m_mgr->slotContactsDelete(kBob);
    EXPECT_FALSE(all->containsUser(kBob));
    EXPECT_FALSE(velmora->containsUser(kBob));
    QSignalSpy before(m_mgr, &ImContactsMgr::sigBeforContactsUpdated);
    QSignalSpy updated(m_mgr, &ImContactsMgr::sigContactsUpdated);
    // The server refuses to delete someone who is no friend.
    ASSERT_TRUE(ImTblDevice::getInstance()->deleteFriend(4242));
    ASSERT_TRUE(waitFor([&] { return updated.count() == 1; }));
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_TRUE(all->containsUser(kBob));
    EXPECT_TRUE(velmora->containsUser(kBob));

    QSignalSpy allCleared(all, &ImContactsModel::signalClear);
    QSignalSpy velmoraCleared(velmora, &ImContactsModel::signalClear);
    // Empties the two models but keeps the objects: the pointers fetched at the start are still
    // used below, and each model announces its clearing once.
    ImContactsMgr::clear();
    EXPECT_EQ(all->count(), 0);
    EXPECT_EQ(velmora->count(), 0);
    EXPECT_EQ(allCleared.count(), 1);
    EXPECT_EQ(velmoraCleared.count(), 1);
}
