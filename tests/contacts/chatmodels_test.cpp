// The chat list and a conversation's messages: unread and temporary totals,
// lookups by (id, source) with 64-bit ids, moving a chat, roles, time groups
// and the oldest acknowledged id.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "contacts/chatscontentmodel.h"
#include "contacts/chatscontentmodeldata.h"
#include "contacts/chatslistmodel.h"
#include "contacts/chatslistmodeldata.h"

namespace {

// 4294967301, whose low 32 bits are 5. An id cut to 32 bits anywhere would then be found as 5.
constexpr quint64 kWide = (quint64(1) << 32) + 5;
// The first value that turns negative when squeezed into a signed 32-bit integer.
constexpr quint64 k2p31 = quint64(1) << 31;
// 9007199254740991, the top of the range in which a double holds every integer exactly. Ids that
// pass through QML's numbers stay correct up to here.
constexpr quint64 kMaxExact = (quint64(1) << 53) - 1;

const QDateTime kBase = QDateTime::fromSecsSinceEpoch(1488672000, Qt::UTC);

ChatsListModelData chat(quint64 id, int source = 0, int unread = 0, bool temporary = false) {
    ChatsListModelData c;
    c.setClientId(id);
    c.setSource(source);
    c.setUnReadCount(unread);
    c.setTemporary(temporary);
    c.setClientName(QStringLiteral("c%1").arg(id));
    return c;
}

// The group time is left unset, because the model works it out from the neighbouring rows when the
// message is added.
ChatsContentModelData message(qint64 id, qint64 atSecs, const QString& guid = QString()) {
    ChatsContentModelData m;
    m.setMsgId(id);
    m.setMsgTime(kBase.addSecs(atSecs));
    m.setContent(QStringLiteral("m%1").arg(id));
    m.setMsgGuid(guid);
    return m;
}

QList<quint64> order(const ChatsListModel& m) {
    QList<quint64> out;
    for (int i = 0; i < m.count(); ++i) out << m.findListModelDataByIndex(i)->clientId();
    return out;
}

// The model is declared first, so it exists before the tester attaches and outlives it. In Fatal
// mode a breach of Qt's model rules, such as unannounced row changes, aborts the test.
struct Fixture {
    ChatsListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

}  // namespace

TEST(ChatsList, UnreadAndTemporaryTotals) {
    Fixture f;
    ChatsListModel& m = f.model;
    EXPECT_EQ(m.count(), 0);
    EXPECT_EQ(m.allUnReadCount(), 0);
    EXPECT_EQ(m.findListModelDataByIndex(0), nullptr);

    // The signal carries the new total, not the change: 5 after the first chat and 5 + 3 = 8 after
    // the second.
    QSignalSpy unread(&m, &ChatsListModel::allUnReadCountChanged);
    m.appendChat(chat(1, 0, 5));
    m.appendChat(chat(2, 0, 3));
    ASSERT_EQ(unread.count(), 2);
    EXPECT_EQ(unread.at(0).at(0).toInt(), 5);
    EXPECT_EQ(unread.at(1).at(0).toInt(), 8);
    EXPECT_TRUE(m.removeChat(0));
    // Removing the chat with 5 unread messages takes them off at once: 8 - 5 = 3.
    EXPECT_EQ(m.allUnReadCount(), 3);

    ChatsListModelData* temp = m.appendChat(chat(kWide, 0, 0, true));
    EXPECT_EQ(m.temporaryCount(), 1);
    EXPECT_EQ(m.count(), 2);
    ASSERT_NE(temp->contentModel(), nullptr);
    // The row is the parent of its messages, so Qt deletes them together with it.
    EXPECT_EQ(temp->contentModel()->parent(), temp);
    // Unlike the unread role below, clearing the temporary flag moves its total at once.
    EXPECT_TRUE(m.setChatData(kWide, 0, ChatsListModel::TemporaryRole, false));
    EXPECT_EQ(m.temporaryCount(), 0);

    // The unread role leaves the total until it is recomputed.
    EXPECT_TRUE(m.setChatData(2, 0, ChatsListModel::UnReadCountRole, 10));
    EXPECT_EQ(m.allUnReadCount(), 3);
    m.refreshAllUnReadCount();
    EXPECT_EQ(m.allUnReadCount(), 10);

    // Held across clear on purpose. After the removal above, row 0 is the chat with id 2.
    ChatsListModelData* kept = m.findListModelDataByIndex(0);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    m.clear();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(m.allUnReadCount(), 0);
    EXPECT_EQ(m.temporaryCount(), 0);
    // Deleted later: still readable until the event loop runs.
    EXPECT_EQ(kept->clientId(), 2u);
}

TEST(ChatsList, LookupsMatchIdAndSourceWithWideIds) {
    Fixture f;
    ChatsListModel& m = f.model;
    m.appendChat(chat(7, 0));
    m.appendChat(chat(kWide, 0));
    m.appendChat(chat(k2p31, 1));
    m.appendChat(chat(kMaxExact, 0));
    // Id 7 exists only under source 0. The pair identifies a chat, so the same id under another
    // source is a miss.
    EXPECT_EQ(m.findListModelDataById(7, 1), nullptr);
    EXPECT_EQ(m.findListModelDataById(7, 0)->clientId(), 7u);
    EXPECT_EQ(m.indexOfChat(5, 0), -1);  // the low 32 bits of the wide id
    EXPECT_EQ(m.indexOfChat(kWide, 0), 1);
    EXPECT_EQ(m.indexOfChat(k2p31, 1), 2);
    EXPECT_FALSE(m.containsChat(k2p31, 0));
    EXPECT_EQ(m.data(m.index(3), ChatsListModel::ClientIdRole).toULongLong(), kMaxExact);
    EXPECT_EQ(m.contentModelById(kMaxExact, 0), m.findListModelDataByIndex(3)->contentModel());
    EXPECT_EQ(m.contentModelById(kMaxExact, 1), nullptr);
    // The number is written out, not the enumerator, so a shift in the role numbers shows up here.
    EXPECT_EQ(m.roleNames().value(263), QByteArray("itemActive"));

    // Role 266 and unknown roles are refused.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(m.setChatData(7, 0, ChatsListModel::ContentModelRole, QVariant()));
    EXPECT_FALSE(m.setChatData(7, 0, 300, 1));
    EXPECT_FALSE(m.setChatData(8, 0, ChatsListModel::ClientNameRole, "x"));
    // None of the three refusals may emit, or views would refresh for a change that did not
    // happen.
    EXPECT_EQ(changed.count(), 0);
    // The flag is set through a variant, and any non-zero number such as 2 converts to true.
    EXPECT_TRUE(m.setChatData(7, 0, ChatsListModel::ItemActiveRole, 2));
    EXPECT_TRUE(m.findListModelDataByIndex(0)->active());
    ASSERT_EQ(changed.count(), 1);
    // The signal names just the role that changed, so views need not read the others again.
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>({ChatsListModel::ItemActiveRole}));
}

TEST(ChatsList, MoveAndUpdate) {
    struct Case {
        const char* name;
        int from;
        int to;
        bool ok;
        QList<quint64> after;
    };
    // The target is the row's final index: 0 to 4 ends in the last row. Qt's beginMoveRows counts
    // differently, as it wants 5 for that same move.
    const QList<Case> cases = {
        {"to top", 3, 0, true, {3, 0, 1, 2, 4}},
        {"to bottom", 0, 4, true, {1, 2, 3, 4, 0}},
        {"onto itself", 2, 2, true, {0, 1, 2, 3, 4}},
        {"target out of range", 0, 5, false, {0, 1, 2, 3, 4}},
        {"source negative", -1, 0, false, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (quint64 id = 0; id < 5; ++id) f.model.appendChat(chat(id));
        // For the negative source this pointer is not used, since it is compared only after a
        // successful move.
        ChatsListModelData* moved = f.model.findListModelDataByIndex(c.from);
        EXPECT_EQ(f.model.moveModelInfo(c.from, c.to), c.ok);
        EXPECT_EQ(order(f.model), c.after);
        if (c.ok) {
            // The same object must sit at the new place, so pointers and bindings to the row
            // survive the move.
            EXPECT_EQ(f.model.findListModelDataByIndex(c.to), moved);
        }
    }

    // copyFrom keeps the presence; updateChat keeps the row's own messages.
    Fixture f;
    ChatsListModelData* row = f.model.appendChat(chat(1));
    ChatsContentModel* own = row->contentModel();
    ChatsListModelData source = chat(1, 0, 0, true);
    // Set on the source only, to show that neither updateChat nor the copy constructor carries it
    // over.
    source.setUserState(1);
    source.setClientName(QStringLiteral("Ann"));
    EXPECT_TRUE(f.model.updateChat(0, source));
    EXPECT_EQ(row->userState(), 0);
    EXPECT_EQ(row->clientName(), QStringLiteral("Ann"));
    EXPECT_EQ(row->contentModel(), own);
    // The update brings in the temporary flag, and the total must follow it.
    EXPECT_EQ(f.model.temporaryCount(), 1);
    EXPECT_FALSE(f.model.updateChat(1, source));
    const ChatsListModelData copy(source);
    EXPECT_EQ(copy.userState(), 0);
    // The source has state 1 and the copy 0, yet they are equal, so comparison leaves the presence
    // out.
    EXPECT_TRUE(copy == source);
}

TEST(ChatsContent, TimeGroupsAndLastMessage) {
    ChatsListModel list;
    ChatsListModelData* row = list.appendChat(chat(1));
    ChatsContentModel* m = row->contentModel();
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m->appendMsg(message(10, 0));
    m->appendMsg(message(11, 60));   // exactly 60 s: same group
    // The gap is measured from the previous message, not from the group's start, so a steady
    // exchange can stay in one group for longer than a minute.
    m->appendMsg(message(12, 121));  // 61 s after the last: a new group
    EXPECT_EQ(m->msgAt(0)->groupTime(), kBase);
    EXPECT_EQ(m->msgAt(1)->groupTime(), kBase);
    EXPECT_EQ(m->msgAt(2)->groupTime(), kBase.addSecs(121));
    // The chat row shows the newest message.
    EXPECT_EQ(row->lastMsgContent(), QStringLiteral("m12"));
    EXPECT_EQ(row->lastMsgTime(), kBase.addSecs(121));
    // An older message within 60 s of the first row takes its group.
    m->prependMsg(message(9, -30));
    EXPECT_EQ(m->msgAt(0)->groupTime(), kBase);
    // 61 s before the row at -30, so it falls outside that group and starts one with its own time.
    m->prependMsg(message(8, -91));
    EXPECT_EQ(m->msgAt(0)->groupTime(), kBase.addSecs(-91));
    EXPECT_EQ(row->lastMsgContent(), QStringLiteral("m12"));
    // Two messages were put in front, so the newest is now row 4. The role gives whole seconds
    // since the epoch, not a date object.
    EXPECT_EQ(m->data(m->index(4), ChatsContentModel::MsgTimeRole).toUInt(), 1488672000u + 121);
    EXPECT_EQ(m->data(m->index(4), ChatsContentModel::MsgIdRole).toLongLong(), 12);
    EXPECT_FALSE(m->data(m->index(4), 300).isValid());
}

TEST(ChatsContent, GuidsIdsAndRemoval) {
    ChatsContentModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(m.firstMsgId(), 0);
    m.appendMsg(message(0, 0, QStringLiteral("{a}")));
    EXPECT_EQ(m.firstMsgId(), 0);
    m.appendMsg(message(0, 1, QStringLiteral("{b}")));
    m.appendMsg(message(qint64(kMaxExact), 2));
    m.appendMsg(message(5, 3));
    // The first non-zero id in row order, not the smallest: 5 comes later and does not count. Rows
    // with id 0 are skipped.
    EXPECT_EQ(m.firstMsgId(), qint64(kMaxExact));
    EXPECT_EQ(m.indexOfMsgId(5), 3);
    EXPECT_EQ(m.indexOfMsgId(6), -1);

    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // Two rows have an empty guid themselves. An empty guid must match nothing, or the change
    // would hit the first of them.
    const QVariantMap none{{"msgGuid", QString()}};
    const QVariantMap other{{"msgGuid", QStringLiteral("{z}")}};
    const QVariantMap b{{"msgGuid", QStringLiteral("{b}")}};
    EXPECT_FALSE(m.setMsgRole(none, ChatsContentModel::MsgStateRole, 2));
    EXPECT_FALSE(m.setMsgRole(other, ChatsContentModel::MsgStateRole, 2));
    EXPECT_FALSE(m.setMsgRole(b, 300, 2));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(m.setMsgRole(b, ChatsContentModel::MsgStateRole, 2));
    EXPECT_TRUE(m.setMsgRole(b, ChatsContentModel::MsgIdRole, 77));
    EXPECT_EQ(m.findMsgByGuid(QStringLiteral("{b}"))->msgState(), 2);
    // Row 1 had id 0 and was skipped before. With 77 it comes ahead of the wide id and becomes the
    // first.
    EXPECT_EQ(m.firstMsgId(), 77);
    EXPECT_EQ(changed.count(), 2);

    // msgId emits only on a change; msgState always.
    ChatsContentModelData* row = m.msgAt(1);
    QSignalSpy ids(row, &ChatsContentModelData::msgIdChanged);
    QSignalSpy states(row, &ChatsContentModelData::msgStateChanged);
    row->setMsgId(77);
    row->setMsgState(2);
    EXPECT_EQ(ids.count(), 0);
    EXPECT_EQ(states.count(), 1);

    EXPECT_FALSE(m.removeMsgAt(-1));
    EXPECT_FALSE(m.removeMsgAt(m.count()));
    EXPECT_TRUE(m.removeMsgByGuid(QStringLiteral("{a}")));
    EXPECT_FALSE(m.removeMsgByGuid(QStringLiteral("{a}")));
    EXPECT_EQ(m.count(), 3);
    // After the removal row 0 is "{b}", and the update replaces its content in place, guid
    // included.
    EXPECT_TRUE(m.updateMsgAt(0, message(3, 9, QStringLiteral("{c}"))));
    EXPECT_EQ(m.msgAt(0)->msgGuid(), QStringLiteral("{c}"));
    // With 3 rows, index 3 is just past the end and is refused, not appended.
    EXPECT_FALSE(m.updateMsgAt(3, message(3, 9)));
    const ChatsContentModelData copy(*m.msgAt(0));
    EXPECT_TRUE(copy == *m.msgAt(0));
    m.clear();
    EXPECT_EQ(m.count(), 0);
}
