// The chat objects' owner and the chat list controller against the local IM
// server and a real chat store: login fills the list from the store, pushes
// raise unread counts and bring chats to the top, group chats stay out,
// deleting keeps the messages, logout empties the list and the next login
// shows only that user's chats.
#include <QSignalSpy>

#include "contacts/chatscontentmodel.h"
#include "contacts/chatsdatamgr.h"
#include "contacts/chatsimpl.h"
#include "contacts/chatslistmodel.h"
#include "contacts/chatslistmodeldata.h"
#include "contacts/imchatimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "database/imdatabase.h"
#include "imfacadefixture.h"
#include "shell/guicommon.h"
#include "shell/loginusermgr.h"

using namespace imfacade;

namespace {

constexpr quint64 kGroup = 9000;

ImChatMsgDetail msg(quint64 src, quint64 dest, quint64 id, quint64 time, int source = 0, quint64 group = 0) {
    ImChatMsgDetail m;
    m.setSrcUserId(src);
    m.setDestUserId(dest);
    m.setGroupId(group);
    m.setMsgSource(source);
    m.setMsgId(id);
    m.setMsgTime(time);
    m.setMsgContent(QStringLiteral("m%1").arg(id));
    return m;
}

ImNewChatMsg conv(quint64 peer, int source, quint64 last, uint unread) {
    ImNewChatMsg c;
    c.setDestId(peer);
    c.setMsgSource(source);
    c.setLastMsgId(last);
    c.setNewMsgCount(unread);
    c.setDisplayName(QStringLiteral("n%1").arg(peer));
    return c;
}

Im::User::IMMsgData push(quint64 src, quint64 dest, quint64 id, int source = 0, quint64 group = 0) {
    Im::User::IMMsgData m;
    m.set_msg_type(0);
    m.set_msg_time(5000 + id);
    m.set_msg_content("pushed");
    m.set_msg_id(id);
    m.set_src_user_id(src);
    m.set_dest_user_id(dest);
    m.set_group_id(group);
    m.set_msg_source(source);
    return m;
}

QList<quint64> order(const ChatsListModel* m) {
    QList<quint64> out;
    for (int i = 0; i < m->count(); ++i) out << m->findListModelDataByIndex(i)->clientId();
    return out;
}

class ChatListTest : public ImWorld {
protected:
    void SetUp() override {
        ImWorld::SetUp();
        ImDatabase::createInstance();
        LoginUserMgr::createInstance();
    }
    void TearDown() override {
        ChatsDataMgr::destroyInstance();
        if (ImDatabase* db = ImDatabase::getInstance()) {
            const QString path = db->path();
            db->close();
            QFile::remove(path);
        }
        ImDatabase::destroyInstance();
        LoginUserMgr::destroyInstance();
        ImWorld::TearDown();
    }
    // Stores chats for a user, then closes the file again.
    void seed(quint64 user, const QVector<ImChatMsgDetail>& msgs, const QVector<ImNewChatMsg>& chats) {
        login(user);
        ASSERT_TRUE(ImDatabase::getInstance()->saveChatMsgs(msgs));
        ASSERT_TRUE(ImDatabase::getInstance()->saveNewChatMsgs(chats));
        LoginUserMgr::getInstance()->logout();
    }
    void login(quint64 user) {
        LoginUser u;
        u.setUserId(user);
        LoginUserMgr::getInstance()->setLoginUser(u);
    }
};

}  // namespace

TEST_F(ChatListTest, OneManagerOwnsTheChatObjects) {
    EXPECT_EQ(ChatsDataMgr::getInstance(), nullptr);
    ChatsDataMgr* mgr = ChatsDataMgr::createInstance();
    EXPECT_EQ(ChatsDataMgr::createInstance(), mgr);
    EXPECT_EQ(mgr->imChatImpl()->parent(), mgr);
    EXPECT_EQ(mgr->chatsListModel()->parent(), mgr);
    EXPECT_EQ(mgr->chatsImpl(), mgr->chatsImpl());
    EXPECT_EQ(mgr->chatsContentImpl(), mgr->chatsContentImpl());
    ChatsDataMgr::destroyInstance();
    EXPECT_EQ(ChatsDataMgr::getInstance(), nullptr);
}

TEST_F(ChatListTest, LoginFillsPushesRaiseAndLogoutEmpties) {
    startPeer();
    m_user = kAlice;
    seed(kAlice, {msg(kBob, kAlice, 11, 1100), msg(kWide, kAlice, 12, 1200), msg(kCarol, kGroup, 13, 1300, 1, kGroup)},
         {conv(kBob, 0, 11, 2), conv(kWide, 0, 12, 0), conv(kGroup, 1, 13, 4)});
    seed(kBob, {msg(kAlice, kBob, 21, 2100)}, {conv(kAlice, 0, 21, 1)});

    ChatsDataMgr* mgr = ChatsDataMgr::createInstance();
    ChatsListModel* list = mgr->chatsListModel();
    signIn(kAlice, "alice-demo");
    login(kAlice);
    // Newest first, the group left out; the unread summary asked for.
    EXPECT_EQ(order(list), QList<quint64>({kWide, kBob}));
    EXPECT_EQ(list->allUnReadCount(), 2);
    EXPECT_EQ(list->findListModelDataById(kWide, 0)->lastMsgContent(), QStringLiteral("m12"));
    ASSERT_TRUE(waitFor([&] { return m_peer->requestCount(0x408) == 1; }));

    // A push for a chat not open: unread rises, the chat goes to the top.
    QSignalSpy received(mgr->chatsImpl(), &ChatsImpl::chatsMsgRecived);
    Im::User::IMMsgData fromBob = push(kBob, kAlice, 30);
    mgr->imChatImpl()->slotRecvChatMsgResult(true, fromBob, 0x402);
    EXPECT_EQ(order(list), QList<quint64>({kBob, kWide}));
    EXPECT_EQ(list->findListModelDataById(kBob, 0)->unReadCount(), 3);
    EXPECT_EQ(list->allUnReadCount(), 3);
    EXPECT_EQ(received.count(), 0);

    // A group push changes nothing.
    Im::User::IMMsgData group = push(kCarol, 0, 31, 1, kGroup);
    mgr->imChatImpl()->slotRecvChatMsgResult(true, group, 0x402);
    EXPECT_EQ(order(list), QList<quint64>({kBob, kWide}));
    EXPECT_EQ(list->allUnReadCount(), 3);

    // The selected chat with its history shown: the message joins it,
    // unread stays 0 and the read mark goes to the server.
    ChatsListModelData* wide = list->findListModelDataById(kWide, 0);
    wide->setActive(true);
    wide->setLoaded(true);
    Im::User::IMMsgData fromWide = push(kWide, kAlice, 32);
    mgr->imChatImpl()->slotRecvChatMsgResult(true, fromWide, 0x402);
    EXPECT_EQ(order(list), QList<quint64>({kWide, kBob}));
    EXPECT_EQ(wide->unReadCount(), 0);
    EXPECT_EQ(wide->contentModel()->count(), 1);
    EXPECT_EQ(wide->lastMsgContent(), QStringLiteral("pushed"));
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toULongLong(), kWide);
    ASSERT_TRUE(waitFor([&] { return m_peer->requestCount(0x40A) >= 1; }));

    // A new partner's chat: a row at the top named by id.
    Im::User::IMMsgData stranger = push(77, kAlice, 33);
    mgr->imChatImpl()->slotRecvChatMsgResult(true, stranger, 0x402);
    EXPECT_EQ(order(list).value(0), 77u);
    EXPECT_EQ(list->findListModelDataById(77, 0)->clientName(), QStringLiteral("77"));
    // Once the service names the partner, the row takes the name and the
    // colour that name has everywhere else.
    mgr->chatsImpl()->slotChatuser({77}, {QStringLiteral("Zoe")}, {Im::ImUserStateOnline});
    EXPECT_EQ(list->findListModelDataById(77, 0)->clientName(), QStringLiteral("Zoe"));
    EXPECT_EQ(list->findListModelDataById(77, 0)->headColor(), GuiCommon::headColor(QStringLiteral("Zoe")));

    // Deleting a chat keeps its messages stored.
    const int unreadBefore = list->allUnReadCount();
    EXPECT_TRUE(mgr->chatsImpl()->deleteChats(kBob, 0));
    EXPECT_FALSE(list->containsChat(kBob, 0));
    EXPECT_EQ(list->allUnReadCount(), unreadBefore - 3);
    QVector<ImChatMsgDetail> kept;
    ASSERT_TRUE(ImDatabase::getInstance()->queryChatMsgs(kBob, 0, 0, 20, kept));
    EXPECT_EQ(kept.size(), 2);
    EXPECT_FALSE(mgr->chatsImpl()->deleteChats(kBob, 0));

    // Logout empties the list; the next user sees only their own chats.
    LoginUserMgr::getInstance()->logout();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->allUnReadCount(), 0);
    m_user = kBob;
    login(kBob);
    EXPECT_EQ(order(list), QList<quint64>({kAlice}));
}

TEST_F(ChatListTest, AddingAContactFromTheChatsPageShowsItsOwnResultOnly) {
    ImContactsMgr::createInstance();
    startPeer();
    ChatsDataMgr* mgr = ChatsDataMgr::createInstance();
    signIn(kAlice, "alice-demo");
    login(kAlice);
    ASSERT_TRUE(waitFor([&] { return ImContactsMgr::getInstance()->allContactsModel()->count() == 2; }));
    QSignalSpy toast(mgr->chatsImpl(), &ChatsImpl::sigErrorMsg);
    EXPECT_TRUE(mgr->chatsImpl()->addToContracts(kBob));
    ASSERT_EQ(toast.count(), 1);
    EXPECT_FALSE(toast.at(0).at(0).toString().isEmpty());
    // A result another window asked for shows nothing here.
    EXPECT_TRUE(mgr->imChatImpl()->addContacts(kBob));
    EXPECT_EQ(toast.count(), 1);
    ImContactsMgr::destroyInstance();
}
