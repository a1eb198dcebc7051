// The chat window's list of open chats and its manager's current chat:
// neighbours on close, moves to the top, lookups by (id, source) with 64-bit
// ids, and the manager's four signals on every change of the current chat.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "contacts/chatscontentwinmgr.h"
#include "contacts/chatsopenlistmodel.h"

namespace {

// The low 32 bits of kWideChatId are 5, so an id cut to 32 bits would turn into 5, an id that the
// lookup test also puts in the list.
constexpr qint64 kWideChatId = (qint64(1) << 32) + 5;
// 2^53 - 1 is the top of the range in which a double, and so a number in QML, holds each integer
// exactly.
constexpr qint64 kMaxExactChatId = (qint64(1) << 53) - 1;

// The model is declared before the tester, so the tester is given a built model and goes away
// before it. The constructor's body runs after both exist, which puts the first appends under the
// tester's checks too; in Fatal mode a broken model rule ends the run.
struct OpenChatsFixture {
    explicit OpenChatsFixture(const QList<qint64>& ids) {
        for (qint64 id : ids) model.appendOpenChat({id, 0});
    }
    ChatsOpenListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    // Reads the ids through index() and data(), as a view would, so the order compared is the one
    // the model shows.
    QList<qint64> ids() const {
        QList<qint64> out;
        for (int i = 0; i < model.count(); ++i)
            out << model.data(model.index(i), ChatsOpenListModel::ClientIdRole).toLongLong();
        return out;
    }
};

}  // namespace

// The neighbour is asked for while the closing chat is still in the list. The next row wins, the
// row before serves only for the last one, and -1 stands for no neighbour or a bad index: {7, 8}
// at 1 gives 7.
TEST(OpenChats, NeighbourTakesTheClosedPlace) {
    struct Case {
        const char* name;
        QList<qint64> ids;
        int index;
        qint64 neighbour;
    };
    const QList<Case> cases = {
        {"only one", {7}, 0, -1},
        {"last of two: the one before", {7, 8}, 1, 7},
        {"first of three: the next", {7, 8, 9}, 0, 8},
        {"middle: the next", {7, kWideChatId, kMaxExactChatId}, 1, kMaxExactChatId},
        {"negative", {7, 8}, -1, -1},
        {"past the end", {7, 8}, 2, -1},
        {"empty", {}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenChatsFixture f(c.ids);
        EXPECT_EQ(f.model.neighbourClientId(c.index), c.neighbour);
    }
}

// `to` is the row's index after the move, not the destination of beginMoveRows: moving 0 to 2 in
// {1, 2, 3} gives {2, 3, 1}, where Qt's call would need 3. An index outside the list on either
// side leaves the order alone.
TEST(OpenChats, MovesOnlyWithinTheList) {
    struct Case {
        const char* name;
        int from;
        int to;
        QList<qint64> after;
    };
    const QList<Case> cases = {
        {"last to top", 2, 0, {3, 1, 2}},
        {"top to last", 0, 2, {2, 3, 1}},
        {"target past the end", 0, 3, {1, 2, 3}},
        {"source negative", -1, 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenChatsFixture f({1, 2, 3});
        f.model.moveOpenChat(c.from, c.to);
        EXPECT_EQ(f.ids(), c.after);
    }
}

TEST(OpenChats, LookupsMatchIdAndSource) {
    OpenChatsFixture f({});
    f.model.appendOpenChat({kWideChatId, 1});
    f.model.appendOpenChat({kMaxExactChatId, 0});
    f.model.appendOpenChat({5, 0});
    // The same id with another source, or the id cut to 32 bits, is another chat.
    EXPECT_EQ(f.model.indexOfOpenChat(kWideChatId, 0), -1);
    EXPECT_EQ(f.model.indexOfOpenChat(5, 1), -1);
    EXPECT_EQ(f.model.indexOfOpenChat(kWideChatId, 1), 0);
    EXPECT_EQ(f.model.indexOfOpenChat(kMaxExactChatId, 0), 1);
    // A failed removal must leave the row, since the later checks count on three rows being there.
    EXPECT_FALSE(f.model.removeOpenChat(kWideChatId, 0));
    // The cast gives 5. Only (5, 0) and the wide id with source 1 are in the list, so a comparison
    // in 32 bits would wrongly find a match here.
    EXPECT_FALSE(f.model.containsOpenChat(static_cast<qint32>(kWideChatId), 1));
    EXPECT_EQ(f.model.data(f.model.index(1), ChatsOpenListModel::ClientIdRole).toLongLong(), kMaxExactChatId);
    EXPECT_FALSE(f.model.data(f.model.index(1), Qt::DisplayRole).isValid());
    EXPECT_EQ(f.model.roleNames().value(ChatsOpenListModel::ClientIdRole), QByteArray("clientId"));
    EXPECT_EQ(f.model.roleNames().value(ChatsOpenListModel::SourceRole), QByteArray("source"));

    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    // Row 2 turns from (5, 0) into (6, 1). Row 3 is past the end, so that update is refused
    // without a signal and the spy counts one change.
    EXPECT_TRUE(f.model.updateOpenChat(2, {6, 1}));
    EXPECT_FALSE(f.model.updateOpenChat(3, {6, 1}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(f.model.containsOpenChat(6, 1));

    EXPECT_TRUE(f.model.removeOpenChat(kWideChatId, 1));
    // Index 5 is outside the two rows left and must change nothing.
    f.model.removeOpenChatAt(5);
    EXPECT_EQ(f.model.count(), 2);
    f.model.clear();
    EXPECT_EQ(f.model.rowCount(), 0);
}

TEST(OpenChats, CurrentChatAlwaysAnnouncesAllFour) {
    ChatsContentWinMgr* mgr = ChatsContentWinMgr::createInstance();
    EXPECT_EQ(mgr->clientId(), -1);
    EXPECT_EQ(mgr->source(), 0);
    EXPECT_EQ(mgr->from(), 0u);
    // The lambdas write to this list by reference, so it has to live as long as the connections;
    // the manager is destroyed before the test returns.
    QList<QString> order;
    QObject::connect(mgr, &ChatsContentWinMgr::clientIdChanged, [&] { order << QStringLiteral("clientId"); });
    QObject::connect(mgr, &ChatsContentWinMgr::sourceChanged, [&] { order << QStringLiteral("source"); });
    QObject::connect(mgr, &ChatsContentWinMgr::fromChanged, [&] { order << QStringLiteral("from"); });
    QSignalSpy current(mgr, &ChatsContentWinMgr::currentChatInfoChanged);
    for (int round = 0; round < 2; ++round) {  // the second time with the same values
        mgr->setCurrentChatInfo(kMaxExactChatId, 0, 1);
        // The list holds the three property signals in their order. The fourth signal is only
        // counted by the spy, so its place among them is not checked.
        EXPECT_EQ(order, QList<QString>({"clientId", "source", "from"}));
        order.clear();
    }
    ASSERT_EQ(current.count(), 2);
    EXPECT_EQ(current.at(1).at(0).toLongLong(), kMaxExactChatId);
    EXPECT_EQ(mgr->clientId(), kMaxExactChatId);
    EXPECT_EQ(mgr->from(), 1u);
    ChatsContentWinMgr::destroyInstance();
    EXPECT_EQ(ChatsContentWinMgr::getInstance(), nullptr);
}
