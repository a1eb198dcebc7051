// The chat row, the chats page's badge and the chat window's input, offscreen:
// row times (today a time, yesterday and earlier a date), "99+" above 99
// unread, long texts shown cut at 4096 characters and plain, the input cut
// at 1024 characters and blanks never sent, and a chat that sends stays open
// while its row moves to the top.
#include <QGlyphRun>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <memory>

#include "contacts/chatscontentimpl.h"
#include "contacts/chatscontentmodel.h"
#include "contacts/chatscontentmodeldata.h"
#include "contacts/chatscontentwinmgr.h"
#include "contacts/chatsdatamgr.h"
#include "contacts/chatsimpl.h"
#include "contacts/chatslistmodel.h"
#include "contacts/chatslistmodeldata.h"
#include "contacts/chatsopenlistmodel.h"
#include "database/imchatmsgdetail.h"
#include "database/imnewchatmsg.h"
#include "im/immicroservice.h"
#include "qmlfixture.h"
#include "shell/cvllanguagemanager.h"
#include "support/eventwait.h"

namespace {

// A fixed present, so that the expected times and dates do not depend on the day the test runs.
const QDateTime kNow(QDate(2017, 3, 7), QTime(15, 30));

// Adds helpers to the shared QML fixture: one builds a single chat row on its own, the others look
// up items in the tree and read their text.
class ChatWindowQmlTest : public QmlSingletonsTest {
protected:
    // One row delegate over `row`, measured against kNow.
    std::unique_ptr<QQuickItem> makeRow(ChatsListModelData* row) {
        // The component lives only as long as this call, but the item it made belongs to the
        // caller. The item refers to row by pointer, so row has to outlive it.
        makeEngine();
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick 2.15\nimport Chats 1.0\nVlChatsItemDelegate { width: 300; height: 65 }",
                          QUrl(QStringLiteral("qrc:/VlQml/VlQml/Chats/Chats/rowtest.qml")));
        // beginCreate hands the object over before its creation is finished. The cast gives null
        // when the QML does not load, and the component's error text then says why.
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.beginCreate(m_engine->rootContext())));
        EXPECT_NE(item, nullptr) << component.errorString().toStdString();
        if (!item) return item;
        // Must follow beginCreate, or the item stays half built. The two properties are set after
        // it, so the row's texts have to follow the change.
        component.completeCreate();
        item->setProperty("nowTime", kNow);
        item->setProperty("chatData", QVariant::fromValue(static_cast<QObject*>(row)));
        return item;
    }
    // The shown message whose text is text, or null.
    static QQuickItem* messageText(QQuickItem* root, const QString& text) {
        // Compares the whole text as well as the name, since every message in the window has an
        // item called msgText.
        if (root->objectName() == QLatin1String("msgText") && root->property("text").toString() == text) return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* hit = messageText(child, text)) return hit;
        return nullptr;
    }
    static QString textOf(QQuickItem* root, const char* name) {
        QObject* o = find(root, QString::fromLatin1(name));
        return o == nullptr ? QStringLiteral("<none>") : o->property("text").toString();
    }
};

}  // namespace

TEST_F(ChatWindowQmlTest, RowShowsTimeOrDateBadgeAndCutText) {
    struct Case {
        const char* name;
        QDateTime last;
        int unread;
        QString time;
        QString badge;
        bool badgeShown;
    };
    // The calendar day decides, not the hours gone by: 23:59 on March 6 is less than 16 hours
    // before kNow and still shows as a date. The badge changes between 99 and 100, and with 0
    // unread it keeps its text but is hidden. An empty time marks the row that shows a clock time.
    const QList<Case> cases = {
        {"today: the time", QDateTime(QDate(2017, 3, 7), QTime(9, 5)), 5, "", "5", true},
        {"yesterday: a date", QDateTime(QDate(2017, 3, 6), QTime(23, 59)), 99, "Mar 6, 2017", "99", true},
        {"long ago", QDateTime(QDate(2017, 3, 5), QTime(8, 0)), 100, "Mar 5, 2017", "99+", true},
        {"none unread", QDateTime(QDate(2016, 12, 25), QTime(8, 0)), 0, "Dec 25, 2016", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatsListModelData row;
        row.setClientName(QStringLiteral("<b>Ann</b>"));
        row.setLastMsgTime(c.last);
        row.setUnReadCount(c.unread);
        row.setLastMsgContent(QString(5000, QLatin1Char('x')));
        // item is declared after row and so destroyed first, which keeps its pointer to row valid.
        auto item = makeRow(&row);
        ASSERT_NE(item, nullptr);
        const QString time = textOf(item.get(), "timeText");
        // Only the start is compared, because the locale may write more after the minutes, such as
        // AM.
        if (QByteArray(c.time.toUtf8()).isEmpty())
            EXPECT_TRUE(time.startsWith(QStringLiteral("09:05"))) << time.toStdString();
        else
            EXPECT_EQ(time, c.time);
        QObject* badge = find(item.get(), QStringLiteral("unreadBadge"));
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->property("visible").toBool(), c.badgeShown);
        EXPECT_EQ(textOf(item.get(), "unreadText"), c.badge);
        // Peer text is plain and cut for display; the row keeps it whole.
        EXPECT_EQ(textOf(item.get(), "nameText"), QStringLiteral("<b>Ann</b>"));
        // 0 is Qt's plain text format. With it the tags in the name are shown as letters and not
        // turned into bold type.
        EXPECT_EQ(find(item.get(), QStringLiteral("nameText"))->property("textFormat").toInt(), 0);
        EXPECT_EQ(textOf(item.get(), "lastMsgText").size(), 4096);
        EXPECT_EQ(row.lastMsgContent().size(), 5000);
    }
}

TEST_F(ChatWindowQmlTest, HomeBadgeFollowsTheUnreadTotal) {
    ChatsListModel* list = ChatsDataMgr::getInstance()->chatsListModel();
    makeEngine();
    QQmlComponent component(m_engine.get());
    // A small item whose property is bound to the total. It is made once, while the list is empty,
    // and the later values can only arrive through the model's change signal.
    component.setData(
        "import QtQuick 2.15\nItem { property int unread: O_ChatsDataMgr.chatsListModel().allUnReadCount }",
        QUrl(QStringLiteral("qrc:/VlQml/VlQml/Home/Home/badgetest.qml")));
    std::unique_ptr<QObject> probe(component.create(m_engine->rootContext()));
    ASSERT_NE(probe, nullptr) << component.errorString().toStdString();
    ChatsListModelData row;
    row.setClientId(7);
    row.setUnReadCount(60);
    list->appendChat(row);
    // The same object is changed and added again. The first chat has to keep its own 60, or the
    // total below would be 80 instead of 100.
    row.setClientId(8);
    row.setUnReadCount(40);
    list->appendChat(row);
    EXPECT_EQ(probe->property("unread").toInt(), 100);
    // Row 0 is chat 7 with 60 unread, so 40 remain.
    list->removeChat(0);
    EXPECT_EQ(probe->property("unread").toInt(), 40);
    list->clear();
    EXPECT_EQ(probe->property("unread").toInt(), 0);
}

TEST_F(ChatWindowQmlTest, InputIsCutAt1024AndBlanksAreNotSent) {
    ChatsListModel* list = ChatsDataMgr::getInstance()->chatsListModel();
    ChatsListModelData row;
    row.setClientId(7);
    row.setClientName(QStringLiteral("Ann"));
    list->appendChat(row);
    makeEngine();
    ChatsContentWinMgr* win = ChatsContentWinMgr::getInstance();
    // Chooses the chat before the window is shown, so that it opens on this one.
    win->setCurrentChatInfo(7, 0, 0);
    win->show();
    // The window's state can change some turns of the event loop later, so the test waits for it
    // instead of reading it at once.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return win->showState(); }));
    QQuickWindow* chatWin = window("ChatWin");
    ASSERT_NE(chatWin, nullptr);
    EXPECT_EQ(ChatsDataMgr::getInstance()->chatsContentImpl()->chatsOpenListModel()->count(), 1);
    // The row in the chat list is marked as active while its chat is open in the window.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return list->findListModelDataByIndex(0)->active(); }));
    QObject* input = find(chatWin, QStringLiteral("chatInput"));
    QObject* send = find(chatWin, QStringLiteral("sendButton"));
    ASSERT_NE(input, nullptr);
    ASSERT_NE(send, nullptr);
    QObject* note = find(chatWin, QStringLiteral("inputLimitNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->property("visible").toBool());
    // Exactly at the limit: all of it is kept and no note appears.
    input->setProperty("text", QString(1024, QLatin1Char('a')));
    EXPECT_FALSE(note->property("visible").toBool()) << "nothing was cut";
    // One character more: the last is dropped and the note appears.
    input->setProperty("text", QString(1025, QLatin1Char('a')));
    EXPECT_EQ(input->property("text").toString().size(), 1024);
    EXPECT_TRUE(note->property("visible").toBool()) << "a cut text is told";
    EXPECT_FALSE(note->property("text").toString().isEmpty());
    EXPECT_TRUE(send->property("enabled").toBool());
    // Spaces, a line break and a tab are text, but nothing worth sending, so the button is
    // disabled.
    input->setProperty("text", QStringLiteral("  \n\t "));
    EXPECT_FALSE(send->property("enabled").toBool());
    EXPECT_FALSE(note->property("visible").toBool()) << "the note goes with the long text";
    // A message shows its text under a time heading.
    ChatsContentModelData msg;
    msg.setContent(QStringLiteral("<i>plain</i>"));
    msg.setMsgId(3);
    msg.setChatsType(1);
    msg.setMsgTime(QDateTime(QDate(2017, 3, 5), QTime(9, 7)));
    list->contentModelById(7, 0)->appendMsg(msg);
    // The view makes the item for a new message while events are handled, so it may not be there
    // yet when appendMsg returns.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return find(chatWin, QStringLiteral("msgText")) != nullptr; }));
    EXPECT_EQ(find(chatWin, QStringLiteral("msgText"))->property("text").toString(), QStringLiteral("<i>plain</i>"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return find(chatWin, QStringLiteral("sectionHeading")) != nullptr; }));
    const QString heading = find(chatWin, QStringLiteral("sectionHeading"))->property("text").toString();
    // The day has two digits here, unlike the "Mar 5, 2017" of the chat row. What follows the
    // minutes is left open.
    EXPECT_TRUE(heading.startsWith(QStringLiteral("Mar 05, 2017 09:07"))) << heading.toStdString();
    // The header names the chat in plain text.
    EXPECT_EQ(find(chatWin, QStringLiteral("headerName"))->property("text").toString(), QStringLiteral("Ann"));
    // Without the IM service the header says so rather than a presence.
    QObject* state = find(chatWin, QStringLiteral("headerState"));
    ASSERT_NE(state, nullptr);
    // Kept so that the same text can be expected once the link is back.
    const QString presence = state->property("text").toString();
    // The signal is emitted by hand, which shows the header a lost connection without a server.
    emit ImBizService::getInstance()->connection()->sgl_linkChanged(false);
    EXPECT_TRUE(state->property("visible").toBool());
    EXPECT_EQ(state->property("text").toString(),
              CVLLanguageManager::getInstance()->text(QStringLiteral("VL90868"),
                                                      QStringLiteral("聊天已断开，正在重新连接…")));
    emit ImBizService::getInstance()->connection()->sgl_linkChanged(true);
    EXPECT_EQ(state->property("text").toString(), presence);
    win->immediateClose();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !win->showState(); }));
    // Closing the window also has to empty the list of open chats and clear the row's active mark.
    // If the mark stayed, the chat would still pass for one being read.
    EXPECT_EQ(ChatsDataMgr::getInstance()->chatsContentImpl()->chatsOpenListModel()->count(), 0);
    EXPECT_FALSE(list->findListModelDataByIndex(0)->active());
}

// A bubble is as wide as its text: a short message stays on one line, never
// with its last letter on a line of its own ("restar" / "t"); a message with
// several lines is as wide as its widest line.
TEST_F(ChatWindowQmlTest, ABubbleFitsItsTextOnOneLine) {
    ChatsListModel* list = ChatsDataMgr::getInstance()->chatsListModel();
    ChatsListModelData row;
    row.setClientId(8);
    row.setClientName(QStringLiteral("Bo"));
    list->appendChat(row);
    makeEngine();
    ChatsContentWinMgr* win = ChatsContentWinMgr::getInstance();
    win->setCurrentChatInfo(8, 0, 0);
    win->show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return win->showState(); }));
    QQuickWindow* chatWin = window("ChatWin");
    ASSERT_NE(chatWin, nullptr);
    // The word "restart" would count 2 if the bubble were too narrow by a letter. The last text
    // has a line break of its own, so 2 is right there.
    const struct {
        const char* text;
        int lines;
    } cases[] = {{"restart", 1}, {"ok", 1}, {"a", 1}, {"Let me restart the call", 1}, {"Two\nlines here", 2}};
    // Counted up before use, so the messages get 11 to 15. The type taken from id % 2 then runs 1,
    // 0, 1, 0, 1.
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ChatsContentModelData msg;
        msg.setContent(QString::fromUtf8(c.text));
        msg.setMsgId(++id);
        msg.setChatsType(id % 2);  // own and others' bubbles alike
        msg.setMsgTime(QDateTime(QDate(2017, 3, 5), QTime(9, 7)));
        list->contentModelById(8, 0)->appendMsg(msg);
        // Filled in by the lambda below. It starts at null for each case, and as the texts differ,
        // a bubble from an earlier case cannot be found by mistake.
        QQuickItem* text = nullptr;
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            text = messageText(chatWin->contentItem(), QString::fromUtf8(c.text));
            return text != nullptr;
        }));
        // lineCount is the number of lines as laid out, so it includes breaks made by wrapping.
        EXPECT_EQ(text->property("lineCount").toInt(), c.lines);
    }
    win->immediateClose();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !win->showState(); }));
}

// Emoji in a chat are drawn from a font that has them (the colour emoji font
// of the install script), never as empty boxes.
TEST(ChatFonts, EmojiHaveGlyphs) {
    QFont font;
    font.setPixelSize(14);
    // Three emoji, each four bytes long in UTF-8.
    QTextLayout layout(QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\x9F\x8E\x89"), font);
    // Glyphs exist only once a line has been laid out between beginLayout and endLayout; without
    // createLine the list of runs would be empty.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    // Text is split into runs by font, so fallback fonts appear here with their own names. Glyph 0
    // is the one a font draws for a character it lacks, usually an empty box.
    for (const QGlyphRun& run : runs)
        for (quint32 glyph : run.glyphIndexes())
            EXPECT_NE(glyph, 0u) << "no emoji in " << run.rawFont().familyName().toStdString();
}

// Sending brings the chat to the top of the chat list, which takes its row
// out and puts it back: the chat must stay open and selected through that,
// and once the window closes, later messages count as unread again.
TEST_F(ChatWindowQmlTest, SendingFromALowerChatKeepsItOpenAndLaterMessagesUnread) {
    struct Case {
        const char* name;
        QList<qint64> open;  // opened in this order; the last one is current
    };
    // Chat 8 is sent from in both cases. It is the second row of the list, so it really has to
    // move up.
    const QList<Case> cases = {
        {"the only open chat", {8}},
        {"one of two open chats", {7, 8}},
    };
    ChatsListModel* list = ChatsDataMgr::getInstance()->chatsListModel();
    ChatsOpenListModel* open = ChatsDataMgr::getInstance()->chatsContentImpl()->chatsOpenListModel();
    makeEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Added anew in each pass, since the list is cleared at the end of the loop.
        for (qint64 id : {7, 8}) {
            ChatsListModelData row;
            row.setClientId(static_cast<qulonglong>(id));
            row.setClientName(id == 7 ? QStringLiteral("Ann") : QStringLiteral("Bob"));
            list->appendChat(row);
        }
        ChatsContentWinMgr* win = ChatsContentWinMgr::getInstance();
        for (qint64 id : c.open) {
            win->setCurrentChatInfo(id, 0, 0);
            win->show();
            // Waits for each chat to be in the open list before the next one is chosen, so that
            // the order of opening is certain.
            ASSERT_TRUE(testsupport::WaitUntil([&] { return win->showState() && open->containsOpenChat(id, 0); }));
        }
        QQuickWindow* chatWin = window("ChatWin");
        ASSERT_NE(chatWin, nullptr);
        // Sending may only start when chat 8 is the active one, otherwise the checks below could
        // not tell a lost mark from one that was not set yet.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return list->findListModelDataById(8, 0)->active(); }));
        QObject* container = find(chatWin, QStringLiteral("chatContainer"));
        QObject* input = find(chatWin, QStringLiteral("chatInput"));
        ASSERT_NE(container, nullptr);
        ASSERT_NE(input, nullptr);
        input->setProperty("text", QStringLiteral("shall we walk"));
        // send is a function of the QML item, so it is called by name; the call returns false if
        // there is no such function.
        ASSERT_TRUE(QMetaObject::invokeMethod(container, "send"));
        // Lets work that was queued when the row was taken out and put back run, so that a late
        // close or change of chat would show below.
        QCoreApplication::processEvents();
        // Chat 7 stood here before the message was sent.
        EXPECT_EQ(list->findListModelDataByIndex(0)->clientId(), 8u);
        EXPECT_TRUE(win->showState());
        // Neither the chat sent from nor another open one may have been closed when the row left
        // the list for a moment.
        EXPECT_EQ(open->count(), c.open.size());
        EXPECT_EQ(open->indexOfOpenChat(8, 0), 0);
        // The window still points at chat 8; after losing it, the window could have switched to
        // chat 7 in the second case.
        EXPECT_EQ(win->clientId(), 8);
        EXPECT_TRUE(list->findListModelDataById(8, 0)->active());
        EXPECT_EQ(find(chatWin, QStringLiteral("headerName"))->property("text").toString(), QStringLiteral("Bob"));
        // The message was added once, and the moved row still leads to the same messages.
        EXPECT_EQ(list->contentModelById(8, 0)->count(), 1);

        win->immediateClose();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !win->showState(); }));
        // News of three messages from user 8, passed straight to the slot as if the service had
        // reported them. The count is carried separately from the message text, so one detail can
        // stand for three.
        ImNewChatMsg chat;
        chat.setDestId(8);
        chat.setMsgSource(0);
        chat.setNewMsgCount(3);
        ImChatMsgDetail msg;
        msg.setSrcUserId(8);
        msg.setMsgContent(QStringLiteral("three"));
        ChatsDataMgr::getInstance()->chatsImpl()->slotNewChatMsg(QVariant::fromValue(chat), QVariant::fromValue(msg));
        EXPECT_FALSE(list->findListModelDataById(8, 0)->active());
        // With the window closed all three count as unread. An active mark left over from before
        // the move would keep this at 0.
        EXPECT_EQ(list->findListModelDataById(8, 0)->unReadCount(), 3);
        // Chat 7 has nothing unread, so the total equals the count of chat 8.
        EXPECT_EQ(list->allUnReadCount(), 3);
        // The next case starts from an empty list and adds chats 7 and 8 in their first order
        // again.
        list->clear();
    }
}

namespace {
// Sends the keys to the window and not to an item, so they arrive wherever the focus is. Only
// Latin-1 characters work, as toLatin1 gives 0 for others.
void typeInto(QWindow* window, const QString& text) {
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
}
}  // namespace

// Under xvfb-run: keys typed into the frameless chat window reach its input,
// Return sends (the input empties and the message is shown as being sent)
// and Ctrl+Return breaks the line instead.
TEST_F(ChatWindowQmlTest, RealXTypedKeysReachTheChatInput) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a real X display (xvfb-run)";
    ChatsListModel* list = ChatsDataMgr::getInstance()->chatsListModel();
    ChatsListModelData row;
    row.setClientId(7);
    row.setClientName(QStringLiteral("Ann"));
    list->appendChat(row);
    makeEngine();
    ChatsContentWinMgr* win = ChatsContentWinMgr::getInstance();
    win->setCurrentChatInfo(7, 0, 0);
    win->show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return win->showState(); }));
    QQuickWindow* chatWin = window("ChatWin");
    ASSERT_NE(chatWin, nullptr);
    // The order matters: the window must be on screen before it can become active, and it must be
    // active before focus in it receives keys.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chatWin));
    chatWin->requestActivate();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return chatWin->isActive(); }));
    auto* input = qobject_cast<QQuickItem*>(find(chatWin, QStringLiteral("chatInput")));
    ASSERT_NE(input, nullptr);
    // Without this the keys could go to another item of the window.
    input->forceActiveFocus();
    typeInto(chatWin, QStringLiteral("hi"));
    // Were this to send, "hi" would leave as a message of its own and the input would hold only
    // "there".
    QTest::keyClick(chatWin, Qt::Key_Return, Qt::ControlModifier);
    typeInto(chatWin, QStringLiteral("there"));
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("hi\nthere"));
    QTest::keyClick(chatWin, Qt::Key_Return);
    // Checked right after the key press, so the input has to be emptied at once and not when an
    // answer arrives.
    EXPECT_TRUE(input->property("text").toString().isEmpty());
    ChatsContentModel* messages = list->contentModelById(7, 0);
    // One message, not two, with the line break kept inside it.
    ASSERT_EQ(messages->count(), 1);
    EXPECT_EQ(messages->msgAt(0)->content(), QStringLiteral("hi\nthere"));
    win->immediateClose();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !win->showState(); }));
}
