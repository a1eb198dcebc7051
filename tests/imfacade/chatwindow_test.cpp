// The chat window's view-model end to end against the local IM server and a
// real chat store: a chat opened from the contacts starts temporary and
// hidden, the first message makes it permanent and puts the server's id on
// the message by its GUID, answers arrive in the selected chat read and in
// another chat unread, an unanswered send shows as failed and its resend
// replaces the stored copy, and history pages back to the first message.
#include <QSignalSpy>

#include "contacts/chatscontentimpl.h"
#include "contacts/chatscontentmodel.h"
#include "contacts/chatscontentmodeldata.h"
#include "contacts/chatscontentwinmgr.h"
#include "contacts/chatsdatamgr.h"
#include "contacts/chatsimpl.h"
#include "contacts/chatslistmodel.h"
#include "contacts/chatslistmodeldata.h"
#include "contacts/chatsopenlistmodel.h"
#include "contacts/imchatimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "database/imdatabase.h"
#include "im/imcommand.h"
#include "imfacadefixture.h"
#include "shell/loginusermgr.h"

using namespace imfacade;

namespace {

class ChatWindowTest : public ImWorld {
protected:
    void SetUp() override {
        ImWorld::SetUp();
        ImDatabase::createInstance();
        LoginUserMgr::createInstance();
        ImContactsMgr::createInstance();
        ChatsContentWinMgr::createInstance();
        mgr = ChatsDataMgr::createInstance();
        list = mgr->chatsListModel();
        content = mgr->chatsContentImpl();
    }
    void TearDown() override {
        ChatsDataMgr::destroyInstance();
        ChatsContentWinMgr::destroyInstance();
        ImContactsMgr::destroyInstance();
        if (ImDatabase* db = ImDatabase::getInstance()) {
            const QString path = db->path();
            db->close();
            QFile::remove(path);
        }
        ImDatabase::destroyInstance();
        LoginUserMgr::destroyInstance();
        ImWorld::TearDown();
    }
    void login(quint64 user, const char* password) {
        signIn(user, password);
        LoginUser u;
        u.setUserId(user);
        u.setDisplayName(QStringLiteral("Alice"));
        LoginUserMgr::getInstance()->setLoginUser(u);
    }
    // Selects a chat and waits for its newest page.
    void select(quint64 id, int source = 0) {
        QSignalSpy atEnd(content, &ChatsContentImpl::chatsContentViewAtEnd);
        ASSERT_TRUE(content->switchChat(static_cast<qint64>(id), source, true));
        ASSERT_TRUE(waitFor([&] { return atEnd.count() == 1; })) << "no first page";
        EXPECT_FALSE(content->loading());
    }
    ChatsContentModelData* last(quint64 id) const {
        ChatsContentModel* m = list->contentModelById(id, 0);
        return m == nullptr ? nullptr : m->msgAt(m->count() - 1);
    }
    int storedWith(quint64 peer, const QString& text) const {
        QVector<ImChatMsgDetail> all;
        ImDatabase::getInstance()->queryChatMsgs(peer, 0, 0, 1000, all);
        int n = 0;
        for (const ImChatMsgDetail& d : all) n += d.msgContent() == text ? 1 : 0;
        return n;
    }

    ChatsDataMgr* mgr = nullptr;
    ChatsListModel* list = nullptr;
    ChatsContentImpl* content = nullptr;
};

}  // namespace

TEST_F(ChatWindowTest, FirstMessageAnswersAndResend) {
    startPeer();
    login(kAlice, "alice-demo");
    ASSERT_TRUE(waitFor([] { return ImContactsMgr::getInstance()->allContactsModel()->count() == 2; }));
    ChatsContentWinMgr* win = ChatsContentWinMgr::getInstance();

    // Opened as the contacts page does: a temporary row, off the page.
    win->setCurrentChatInfo(kBob, 0, 1);
    ASSERT_TRUE(content->addChatsUser(kBob, 0, 1));
    EXPECT_FALSE(content->addChatsUser(kBob, 0, 1));
    ChatsListModelData* bob = list->findListModelDataById(kBob, 0);
    ASSERT_NE(bob, nullptr);
    EXPECT_TRUE(bob->temporary());
    EXPECT_EQ(bob->clientName(), QStringLiteral("Bob"));
    EXPECT_EQ(list->temporaryCount(), 1);
    select(kBob);
    EXPECT_TRUE(bob->active());

    // "hi" shows at once as being sent; the server numbers it 1 in this
    // conversation and the reply finds it by its GUID.
    EXPECT_TRUE(content->sendChatMsg(kBob, 0, QStringLiteral("hi")));
    ChatsContentModelData* hi = last(kBob);
    ASSERT_NE(hi, nullptr);
    EXPECT_EQ(hi->msgState(), 1);
    EXPECT_EQ(hi->chatsType(), 0);
    EXPECT_FALSE(hi->msgGuid().isEmpty());
    EXPECT_FALSE(bob->temporary());
    EXPECT_EQ(list->temporaryCount(), 0);
    EXPECT_EQ(list->indexOfChat(kBob, 0), 0);
    ASSERT_TRUE(waitFor([&] { return hi->msgState() == 0; }));
    EXPECT_EQ(hi->msgId(), 1);
    EXPECT_EQ(m_peer->unreadCount(kBob, kAlice), 1u);

    // Bob answers in the selected chat: shown, read at once.
    QSignalSpy received(mgr->chatsImpl(), &ChatsImpl::chatsMsgRecived);
    const int readMarks = m_peer->requestCount(ImCommand::SetUnreadMsgRead);
    EXPECT_EQ(m_peer->injectMessage(kBob, kAlice, QStringLiteral("hello")), 2u);
    ASSERT_TRUE(waitFor([&] { return received.count() == 1; }));
    EXPECT_EQ(last(kBob)->content(), QStringLiteral("hello"));
    EXPECT_EQ(last(kBob)->chatsType(), 1);
    EXPECT_EQ(bob->unReadCount(), 0);
    ASSERT_TRUE(waitFor([&] { return m_peer->requestCount(ImCommand::SetUnreadMsgRead) > readMarks; }));
    EXPECT_EQ(m_peer->unreadCount(kAlice, kBob), 0u);

    // Carol writes into another chat: unread, counted in the total; her
    // conversation is numbered on its own.
    EXPECT_EQ(m_peer->injectMessage(kCarol, kAlice, QStringLiteral("psst")), 1u);
    ASSERT_TRUE(waitFor([&] { return list->containsChat(kCarol, 0); }));
    EXPECT_EQ(list->findListModelDataById(kCarol, 0)->unReadCount(), 1);
    EXPECT_EQ(list->allUnReadCount(), 1);
    EXPECT_EQ(received.count(), 1);

    // An unanswered send fails when the request times out; the resend
    // deletes the stored copy and sends anew.
    ImBizService::getInstance()->connection()->setRequestTimeout(200);
    m_peer->shaping().dropReplies = 1;
    EXPECT_TRUE(content->sendChatMsg(kBob, 0, QStringLiteral("lost")));
    ChatsContentModelData* lost = last(kBob);
    ASSERT_TRUE(waitFor([&] { return lost->msgState() == 2; }));
    EXPECT_EQ(storedWith(kBob, QStringLiteral("lost")), 1);
    ImBizService::getInstance()->connection()->setRequestTimeout(5000);
    ChatsContentModel* messages = list->contentModelById(kBob, 0);
    const int rows = messages->count();
    const QString oldGuid = lost->msgGuid();
    QSignalSpy atEnd(content, &ChatsContentImpl::chatsContentViewAtEnd);
    EXPECT_TRUE(content->reSendChatMsg(kBob, 0, rows - 1));
    EXPECT_EQ(atEnd.count(), 1);
    EXPECT_EQ(messages->count(), rows);
    EXPECT_EQ(messages->findMsgByGuid(oldGuid), nullptr);
    ChatsContentModelData* again = last(kBob);
    ASSERT_TRUE(waitFor([&] { return again->msgState() == 0; }));
    EXPECT_EQ(storedWith(kBob, QStringLiteral("lost")), 1);

    // Closing the last open chat lets it go: not selected, messages dropped,
    // so a later message for it counts as unread.
    EXPECT_TRUE(content->closeChat(0, kBob, 0));
    EXPECT_EQ(content->chatsOpenListModel()->count(), 0);
    EXPECT_FALSE(bob->active());
    EXPECT_FALSE(bob->loaded());
    EXPECT_EQ(messages->count(), 0);
    m_peer->injectMessage(kBob, kAlice, QStringLiteral("still there?"));
    ASSERT_TRUE(waitFor([&] { return bob->unReadCount() == 1; }));
    EXPECT_EQ(messages->count(), 0);
}

TEST_F(ChatWindowTest, HistoryPagesBackToTheFirstMessage) {
    startPeer();
    for (int i = 1; i <= 25; ++i) m_peer->injectMessage(kBob, kAlice, QStringLiteral("n%1").arg(i));
    login(kAlice, "alice-demo");
    // The server's unread summary fills the list at login.
    ASSERT_TRUE(waitFor([&] { return list->allUnReadCount() == 25; }));
    ASSERT_TRUE(mgr->chatsImpl()->startChats(kBob, 0));
    EXPECT_EQ(ChatsContentWinMgr::getInstance()->clientId(), static_cast<qint64>(kBob));
    ASSERT_TRUE(content->addChatsUser(kBob, 0, 0));
    // Selected twice while its first page is on its way: asked once, shown once.
    QSignalSpy firstPage(content, &ChatsContentImpl::chatsContentViewAtEnd);
    EXPECT_TRUE(content->switchChat(kBob, 0, true));
    EXPECT_TRUE(content->switchChat(kBob, 0, true));
    ASSERT_TRUE(waitFor([&] { return firstPage.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(firstPage.count(), 1);
    EXPECT_EQ(m_peer->requestCount(ImCommand::GetChatMsg), 1);
    EXPECT_EQ(list->allUnReadCount(), 0);
    ChatsContentModel* messages = list->contentModelById(kBob, 0);
    ASSERT_EQ(messages->count(), 20);
    EXPECT_EQ(messages->msgAt(0)->content(), QStringLiteral("n6"));
    EXPECT_EQ(messages->msgAt(19)->content(), QStringLiteral("n25"));
    EXPECT_EQ(messages->msgAt(0)->chatsType(), 1);

    QSignalSpy older(content, &ChatsContentImpl::loadHistoryMsgEnd);
    EXPECT_TRUE(content->loadHistoryChatsMsg(kBob, 0, 1));
    ASSERT_TRUE(waitFor([&] { return older.count() == 1; }));
    ASSERT_EQ(messages->count(), 25);
    EXPECT_EQ(messages->msgAt(0)->msgId(), 1);
    EXPECT_EQ(messages->msgAt(5)->content(), QStringLiteral("n6"));
    // Nothing is older than id 1: no request.
    const int pages = m_peer->requestCount(ImCommand::GetChatMsg);
    EXPECT_TRUE(content->loadHistoryChatsMsg(kBob, 0, 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_peer->requestCount(ImCommand::GetChatMsg), pages);
    EXPECT_EQ(older.count(), 1);
    EXPECT_FALSE(content->loading());

    // Deselecting drops the messages; selecting again loads the newest 20.
    EXPECT_TRUE(content->switchChat(kBob, 0, false));
    EXPECT_EQ(messages->count(), 0);
    select(kBob);
    EXPECT_EQ(messages->count(), 20);
    EXPECT_EQ(messages->msgAt(19)->content(), QStringLiteral("n25"));
}

TEST_F(ChatWindowTest, UnreadSummaryComesOnceTheImServiceSignsIn) {
    startPeer();
    m_peer->injectMessage(kBob, kAlice, QStringLiteral("waiting"));
    m_peer->injectMessage(kCarol, kAlice, QStringLiteral("one"));
    m_peer->injectMessage(kCarol, kAlice, QStringLiteral("two"));
    // The account first, as the program signs in: the IM service is not yet
    // signed in, so the summary cannot be asked for at once.
    LoginUser u;
    u.setUserId(kAlice);
    m_user = kAlice;
    LoginUserMgr::getInstance()->setLoginUser(u);
    mgr->chatsImpl();
    EXPECT_EQ(list->count(), 0);
    signIn(kAlice, "alice-demo");
    ASSERT_TRUE(waitFor([&] { return list->allUnReadCount() == 3; }));
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->findListModelDataById(kCarol, 0)->lastMsgContent(), QStringLiteral("two"));
}

TEST_F(ChatWindowTest, AReloadedFailedMessageKeepsItsGuidSoItsResendReplacesTheCopy) {
    startPeer();
    login(kAlice, "alice-demo");
    ASSERT_TRUE(waitFor([] { return ImContactsMgr::getInstance()->allContactsModel()->count() == 2; }));
    ChatsContentWinMgr::getInstance()->setCurrentChatInfo(kBob, 0, 1);
    ASSERT_TRUE(content->addChatsUser(kBob, 0, 1));
    select(kBob);
    ImBizService::getInstance()->connection()->setRequestTimeout(200);
    m_peer->shaping().dropReplies = 1;
    EXPECT_TRUE(content->sendChatMsg(kBob, 0, QStringLiteral("lost")));
    ChatsContentModelData* lost = last(kBob);
    ASSERT_TRUE(waitFor([&] { return lost->msgState() == 2; }));
    ImBizService::getInstance()->connection()->setRequestTimeout(5000);
    const QString guid = lost->msgGuid();

    // The chat is left and its stored page read again: the unsent copy
    // (id 0) comes back failed, under its own GUID.
    EXPECT_TRUE(content->switchChat(kBob, 0, false));
    QVector<ImChatMsgDetail> page;
    ASSERT_TRUE(ImDatabase::getInstance()->queryChatMsgs(kBob, 0, 0, 20, page));
    content->slotChatMsgFinished(0, true, kBob, Im::ImMsgSourceUser, QVariant::fromValue(page));
    ChatsContentModel* messages = list->contentModelById(kBob, 0);
    ChatsContentModelData* reloaded = messages->findMsgByGuid(guid);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->msgState(), 2);
    EXPECT_EQ(reloaded->chatsType(), 0);

    // Its resend deletes that copy and sends anew: one copy stays.
    int index = -1;
    for (int i = 0; i < messages->count(); ++i)
        if (messages->msgAt(i) == reloaded) index = i;
    ASSERT_GE(index, 0);
    EXPECT_TRUE(content->reSendChatMsg(kBob, 0, index));
    ChatsContentModelData* again = last(kBob);
    ASSERT_TRUE(waitFor([&] { return again->msgState() == 0; }));
    EXPECT_EQ(storedWith(kBob, QStringLiteral("lost")), 1);
}

// The IM server goes away during a chat and comes back on its address: the
// window hears that the link is down (presence is unknown then), a message
// sent meanwhile shows as not sent at once, and the link is up again once
// the client has signed in anew.
TEST_F(ChatWindowTest, TheWindowHearsTheImServerGoAndComeBack) {
    startPeer();
    login(kAlice, "alice-demo");
    ASSERT_TRUE(waitFor([] { return ImContactsMgr::getInstance()->allContactsModel()->count() == 2; }));
    ChatsContentWinMgr::getInstance()->setCurrentChatInfo(kBob, 0, 1);
    ASSERT_TRUE(content->addChatsUser(kBob, 0, 1));
    select(kBob);
    EXPECT_TRUE(content->imConnected());
    QSignalSpy link(content, &ChatsContentImpl::imConnectedChanged);

    const quint16 port = m_peer->port();
    m_peer.reset();
    ASSERT_TRUE(waitFor([&] { return !content->imConnected(); })) << "the loss is not told";
    EXPECT_EQ(link.count(), 1);
    EXPECT_TRUE(content->sendChatMsg(kBob, 0, QStringLiteral("meanwhile")));
    ChatsContentModelData* meanwhile = last(kBob);
    ASSERT_NE(meanwhile, nullptr);
    EXPECT_EQ(meanwhile->msgState(), 2) << "a message that cannot go shows so at once";

    m_peer = std::make_unique<ImPeer>(demoConfig());
    ASSERT_TRUE(m_peer->start(port));
    ASSERT_TRUE(waitFor([&] { return content->imConnected(); }, 20000)) << "the return is not told";
    EXPECT_EQ(link.count(), 2) << "one word for the loss however many attempts, one for the return";
    EXPECT_TRUE(m_peer->isSignedIn(kAlice));
}
