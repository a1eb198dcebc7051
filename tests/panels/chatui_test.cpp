// The chat panel: its receivers (keys and order, who gets none, what a
// leaving participant changes), what goes out for a typed input (escaping,
// emoticon tokens, the 5000-byte limit, pieces of 1024 units, colour), the
// refusals, the keys and the form.
#include "panels/chatui.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <functional>

#include "chattestenv.h"
#include "database/cvelmoradb.h"
#include "meeting/cmeetingmanager.h"
#include "panels/cchatemotion.h"
#include "panels/chatcompose.h"
#include "shell/guicommon.h"
#include "tools/cchatdisplayer.h"
#include "widgets/vltitlebar.h"
#include "widgets/vltoast.h"

namespace {

using chattest::SentChat;

// Drives a real ChatUI from both ends: tests emit the manager's signals or work the panel's
// widgets, then read the result from the receiver box, the display's records and the frames in the
// container's session double. The panel is given pointers to container and manager, so it is
// declared last and therefore destroyed first. The languages member comes before everything else,
// so the tables are loaded and English is set before SetUp builds the panel.
class ChatUiTest : public ::testing::Test {
protected:
    // User 1 is the local side: it gets no receiver entry and appears as src in what is sent.
    // Users 5 and 3 are added in descending order, so a sorted receiver list can be told from one
    // in order of arrival. A failed assertion here makes gtest skip the test body, so no test runs
    // with chat still null.
    void SetUp() override {
        ASSERT_TRUE(CVelmoraDb::getInstance()->open());
        MeetingStator::getInstance()->reset();
        container.addUser(1, 2, 0, true);
        container.addUser(5, 2);
        container.addUser(3, 2);
        container.room.EnablePubChat = 1;
        container.room.EnableP2PChat = 1;
        chat = std::make_unique<ChatUI>();
        chat->setDataContainer(&container);
        chat->init(&manager);
        chat->display()->setClock([] { return chattest::fixedTime(); });
    }
    // Reads the item data in list order. A key is the user id, a blank and the live user id;
    // participants have no second part, hence the trailing blank in "3 " against "900 5".
    QStringList keys() const {
        QStringList out;
        for (int i = 0; i < chat->receivers()->count(); ++i) out << chat->receivers()->itemData(i).toString();
        return out;
    }
    // Types the text, presses the button and returns only the chats this press added, by counting
    // before and slicing after. Several results mean the text was split; an empty one means
    // nothing went out. The input is left as the panel left it, so callers can check whether it
    // was cleared.
    std::vector<SentChat> sendText(const QString& text) {
        const size_t before = chattest::sentChats(container).size();
        chat->input()->setPlainText(text);
        chat->sendButton()->click();
        std::vector<SentChat> all = chattest::sentChats(container);
        return std::vector<SentChat>(all.begin() + static_cast<long>(before), all.end());
    }
    // The labels hold rich text, so each goes through a QTextDocument to get comparable plain
    // text. Every label visible over the panel is returned, which is why callers look with
    // contains() instead of comparing the list.
    QStringList toasts() const {
        QStringList out;
        for (QLabel* label : VLToast::getInstance()->visibleLabels(chat.get())) {
            QTextDocument doc;
            doc.setHtml(label->text());
            out << doc.toPlainText();
        }
        return out;
    }
    // Only fills a record. A test that needs the participant in the container as well must call
    // AddUser itself before emitting userEnter.
    RoomUserInfo user(DWORD id, const char16_t* name) {
        RoomUserInfo u;
        u.UserID = id;
        u.Right = 2;
        u.DisplayName = name;
        return u;
    }

    chattest::Languages languages;
    MeetingContainer container;
    CMeetingManager manager;
    std::unique_ptr<ChatUI> chat;
};

TEST_F(ChatUiTest, ReceiverKeysAndOrder) {
    EXPECT_EQ(keys(), QStringList({"0 ", "3 ", "5 "}));
    EXPECT_EQ(chat->receivers()->itemText(0), QStringLiteral("Everyone"));
    // An entering participant goes to its sorted place; terminals of type 8,
    // breakout participants and repeats get none.
    RoomUserInfo four = user(4, u"User 4");
    container.users.AddUser(four);
    emit manager.userEnter(four);
    RoomUserInfo terminal = user(8, u"Box");
    terminal.TerminalType = 8;
    emit manager.userEnter(terminal);
    RoomUserInfo grouped = user(9, u"Group");
    grouped.GroupState = 2;
    emit manager.userEnter(grouped);
    // The same participant enters a second time; the list below must still hold "4 " once.
    emit manager.userEnter(four);
    EXPECT_EQ(keys(), QStringList({"0 ", "3 ", "4 ", "5 "}));
    // Live users after the participants, by name; a repeat changes nothing.
    emit manager.liveUser(900, 5, QStringLiteral("Bob"));
    // Al has the higher id but must come before Bob, which shows that live users are ordered by
    // name and not by id or arrival.
    emit manager.liveUser(901, 5, QStringLiteral("Al"));
    emit manager.liveUser(900, 5, QStringLiteral("Renamed"));
    EXPECT_EQ(keys(), QStringList({"0 ", "3 ", "4 ", "5 ", "901 5", "900 5"}));
    EXPECT_EQ(chat->receivers()->itemText(5), QStringLiteral("Bob"));
    // A name of 1,100 UTF-8 bytes is kept in full.
    const QString longName(550, QChar(0xE9));
    RoomUserInfo six = user(6, u"");
    six.DisplayName = GuiCommon::qstringToWString(longName);
    container.users.AddUser(six);
    emit manager.userEnter(six);
    EXPECT_EQ(chat->receivers()->itemText(chat->receivers()->findData(QStringLiteral("6 "))), longName);
}

TEST_F(ChatUiTest, SelectingAndClickingNamesChooseTheReceiver) {
    emit manager.liveUser(900, 5, QStringLiteral("Bob"));
    struct Case {
        QString key;
        int dst, live;
        QString liveName;
    };
    // The order matters: everyone is picked right after the live user, so a live id or name left
    // over from "900 5" would show up in the last case.
    for (const Case& c : {Case{"5 ", 5, 0, ""}, Case{"900 5", 900, 5, "Bob"}, Case{"0 ", 0, 0, ""}}) {
        chat->receivers()->setCurrentIndex(chat->receivers()->findData(c.key));
        EXPECT_EQ(chat->dstUserId(), c.dst);
        EXPECT_EQ(chat->dstLiveUserId(), c.live);
        EXPECT_EQ(chat->dstLiveUserName(), c.liveName);
    }
    // A clicked name carries the same key as the item data, so it can be looked up in the box
    // directly. Both the stored id and the box's selection have to follow.
    emit chat->display()->clickUserName(QStringLiteral("3 "));
    EXPECT_EQ(chat->dstUserId(), 3);
    EXPECT_EQ(chat->receivers()->currentData().toString(), QStringLiteral("3 "));
    emit chat->display()->clickUserName(QStringLiteral("42 "));  // not listed: unchanged
    EXPECT_EQ(chat->dstUserId(), 3);
}

TEST_F(ChatUiTest, OnlyTheChosenReceiverLeavingChangesTheChoice) {
    chat->receivers()->setCurrentIndex(chat->receivers()->findData(QStringLiteral("5 ")));
    // Removing 3 moves "5 " from index 2 to index 1. The choice must follow the key and not the
    // position.
    emit manager.userLeave(container.user(3));
    EXPECT_EQ(chat->dstUserId(), 5);
    EXPECT_EQ(chat->receivers()->currentData().toString(), QStringLiteral("5 "));
    emit manager.userLeave(container.user(5));
    // No receiver is -1 because 0 already means everyone. Falling back to 0 would turn the next
    // private message into a public one.
    EXPECT_EQ(chat->dstUserId(), -1);
    EXPECT_EQ(keys(), QStringList({"0 "}));
    // Nothing goes out, to everyone least of all, until a receiver is picked.
    EXPECT_TRUE(sendText(QStringLiteral("private")).empty());
    // A refused text stays in the input, so the user can pick another receiver and send it again.
    EXPECT_EQ(chat->input()->toPlainText(), QStringLiteral("private"));
    EXPECT_TRUE(toasts().contains(QStringLiteral("You cannot send messages to this user.")));
    chat->receivers()->setCurrentIndex(0);
    const std::vector<SentChat> sent = sendText(QStringLiteral("public now"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].dst, 0);
}

TEST_F(ChatUiTest, WhatGoesOutForAnInput) {
    struct Case {
        const char* name;
        QString input;
        QStringList pieces;  // empty: refused with the toast
    };
    // 5000 units are four full pieces of 1024 (4096) and a last one of 904.
    const QString a5000(5000, QChar('a'));
    const QString a1500(1500, QChar('a'));
    const QString a1024(1024, QChar('a'));
    // The pieces are compared after field() has undone one level of XML escaping. An expected
    // "&lt;" therefore means the text was escaped once as content and once more when framed. The
    // size limit counts UTF-8 bytes, not characters: 1700 Chinese characters take 3 bytes each,
    // 5100 in all, and are refused although they are far fewer than 5000 units.
    const Case cases[] = {
        {"escaped specials", "a < b & c > d", {"a &lt; b &amp; c &gt; d"}},
        {"two lines joined by a blank", "one\ntwo", {"one two"}},
        {"exactly 5000 bytes",
         a5000,
         {a5000.left(1024), a5000.mid(1024, 1024), a5000.mid(2048, 1024), a5000.mid(3072, 1024), a5000.mid(4096)}},
        {"5001 bytes", a5000 + "a", {}},
        {"1700 Chinese characters", QString(1700, QChar(0x4E2D)), {}},
        {"1500 ASCII characters", a1500, {a1500.left(1024), a1500.mid(1024)}},
        {"exactly 1024", a1024, {a1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quint32 echoed = chat->display()->messageCount();
        const std::vector<SentChat> sent = sendText(c.input);
        QStringList texts;
        for (const SentChat& s : sent) texts << s.text;
        EXPECT_EQ(texts, c.pieces);
        // Stops the test before sent[0] is read below if the number of pieces is wrong.
        ASSERT_EQ(sent.size(), static_cast<size_t>(c.pieces.size()));
        // Each piece is echoed as a message of its own, and a refused input echoes nothing.
        EXPECT_EQ(chat->display()->messageCount() - echoed, static_cast<quint32>(c.pieces.size()));
        if (c.pieces.isEmpty()) {
            EXPECT_EQ(chat->input()->toPlainText(), c.input);
            EXPECT_TRUE(toasts().contains(QStringLiteral("A chat message can hold at most 5000 bytes.")));
        } else {
            EXPECT_TRUE(chat->input()->toPlainText().isEmpty());
            EXPECT_EQ(sent[0].src, 1);
            EXPECT_EQ(sent[0].dst, 0);
        }
    }
}

TEST_F(ChatUiTest, EmoticonGoesAsItsTokenAtTheCaret) {
    chat->input()->setPlainText(QStringLiteral("ab"));
    QTextCursor cursor = chat->input()->textCursor();
    // Between the two letters, so that the picture has to land at the caret and not at the end.
    cursor.setPosition(1);
    chat->input()->setTextCursor(cursor);
    emit chat->emotionPopup()->selected(214, QStringLiteral("default"));
    emit chat->emotionPopup()->selected(-1, QStringLiteral("default"));  // an empty cell: nothing
    const size_t before = chattest::sentChats(container).size();
    chat->sendButton()->click();
    const std::vector<SentChat> sent = chattest::sentChats(container);
    ASSERT_EQ(sent.size(), before + 1);
    // The input holds a picture, which becomes its token on sending, while the local echo checked
    // next turns it back into an img element.
    EXPECT_EQ(sent.back().text, QStringLiteral("a/:E6(WEIX)b"));
    EXPECT_TRUE(chat->display()->records().back().html.contains(
        QStringLiteral("a<img src=\":/emotion/image/expression/weix.gif\" />b")));
}

// The emoticon popup is a window of its own: however the panel goes, the
// popup goes with it, and the next press on the button opens it again.
TEST_F(ChatUiTest, EmoticonPopupGoesWithThePanel) {
    const struct {
        const char* how;
        std::function<void(ChatUI*)> close;
    } cases[] = {
        {"hide", [](ChatUI* c) { c->hide(); }},
        {"close", [](ChatUI* c) { c->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        chat->show();
        chat->emotionButton()->click();
        ASSERT_TRUE(chat->emotionPopup()->isVisible());
        c.close(chat.get());
        EXPECT_FALSE(chat->emotionPopup()->isVisible());
        chat->show();
        chat->emotionButton()->click();
        EXPECT_TRUE(chat->emotionPopup()->isVisible());
        // With the popup open, the same button closes it. So the press after a hidden panel only
        // opens the popup if no stale open state is left behind.
        chat->emotionButton()->click();
        EXPECT_FALSE(chat->emotionPopup()->isVisible());
    }
}

TEST_F(ChatUiTest, ColourGoesOutAsTheReceiversReadIt) {
    // On the wire red is the lowest byte: 0x11, 0x22, 0x33 becomes 0x332211. The grey reads the
    // same both ways, so only the second case can reveal swapped channels. The local record keeps
    // the QColor itself.
    const struct {
        QColor color;
        unsigned wire;
    } cases[] = {{QColor(0x33, 0x33, 0x33), 0x333333u}, {QColor(0x11, 0x22, 0x33), 0x332211u}};
    for (const auto& c : cases) {
        chat->input()->setPlainText(QStringLiteral("x"));
        // Without a selection, setTextColor would affect only text typed afterwards and leave the
        // "x" in its old colour.
        chat->input()->selectAll();
        chat->input()->setTextColor(c.color);
        chat->sendButton()->click();
        const std::vector<SentChat> sent = chattest::sentChats(container);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().color, c.wire);
        EXPECT_EQ(chat->display()->records().back().color, c.color);
    }
}

TEST_F(ChatUiTest, LiveUserAndRightsDecideHowAndWhetherItGoes) {
    emit manager.liveUser(900, 5, QStringLiteral("Bob"));
    chat->receivers()->setCurrentIndex(chat->receivers()->findData(QStringLiteral("900 5")));
    std::vector<SentChat> sent = sendText(QStringLiteral("hello live"));
    ASSERT_EQ(sent.size(), 1u);
    // For a live user the key is split over two fields: 900 goes out as the destination and 5 as
    // the live user id, with user type 7 marking the kind of receiver.
    EXPECT_EQ(sent[0].dst, 900);
    EXPECT_EQ(sent[0].dstUserType, 7);
    EXPECT_EQ(sent[0].dstLiveUserId, 5);
    EXPECT_TRUE(chat->display()->records().back().html.contains(QStringLiteral("<a href='900 5'>Bob</a>")));

    // The right is changed in the room data without any signal, so the panel has to read it when
    // sending. Public and private chat are separate: with public chat off, a message to 3 still
    // goes out until EnableP2PChat is cleared too.
    container.room.EnablePubChat = 0;
    chat->receivers()->setCurrentIndex(0);
    EXPECT_TRUE(sendText(QStringLiteral("to all")).empty());
    EXPECT_TRUE(toasts().contains(QStringLiteral("You cannot send messages to this user.")));
    chat->receivers()->setCurrentIndex(chat->receivers()->findData(QStringLiteral("3 ")));
    EXPECT_EQ(sendText(QStringLiteral("to three")).size(), 1u);
    container.room.EnableP2PChat = 0;
    EXPECT_TRUE(sendText(QStringLiteral("to three again")).empty());
}

TEST_F(ChatUiTest, EnterAndShiftEnterSendWithoutALineBreak) {
    chat->show();
    for (Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        const size_t before = chattest::sentChats(container).size();
        chat->input()->setPlainText(QStringLiteral("typed"));
        QTest::keyClick(chat->input(), Qt::Key_Return, mods);
        EXPECT_EQ(chattest::sentChats(container).size(), before + 1);
        EXPECT_TRUE(chat->input()->toPlainText().isEmpty());
    }
    // Key_Enter is the keypad key, Key_Return the main one. The input is empty here after the last
    // send, so any character in it would be an inserted line break.
    QTest::keyClick(chat->input(), Qt::Key_Enter);
    EXPECT_TRUE(chat->input()->toPlainText().isEmpty()) << "an empty input sends nothing and gets no line break";
}

TEST_F(ChatUiTest, FormAndTexts) {
    EXPECT_EQ(chat->objectName(), QStringLiteral("ChatUI"));
    EXPECT_EQ(chat->size(), QSize(300, 480));
    // 0x801 is Qt::Window (0x1) with Qt::FramelessWindowHint (0x800).
    EXPECT_EQ(static_cast<int>(chat->windowFlags()), 0x801);
    EXPECT_EQ(chat->display()->objectName(), QStringLiteral("ChatUI_recvText"));
    EXPECT_TRUE(chat->display()->isReadOnly());
    EXPECT_EQ(chat->sendButton()->property("type").toString(), QStringLiteral("right"));
    EXPECT_EQ(chat->sendButton()->text(), QStringLiteral("Send"));
    EXPECT_EQ(chat->emotionButton()->toolTip(), QStringLiteral("Emoticons"));
    EXPECT_EQ(chat->fontButton()->toolTip(), QStringLiteral("Font"));
    // The panel already exists when the language changes, so its button and the "everyone" entry
    // must be retranslated in place.
    languages.set(2);
    EXPECT_EQ(chat->sendButton()->text(), QString::fromUtf8("发送"));
    EXPECT_EQ(chat->receivers()->itemText(0), QString::fromUtf8("所有人"));
    // The title bar's exit closes the panel: closed(), no rejected().
    QSignalSpy closed(chat.get(), &MeetingSubUI::closed);
    // QDialog's own close handling would reject a visible dialog, so this spy proves that the
    // panel replaces it.
    QSignalSpy rejected(chat.get(), &QDialog::rejected);
    chat->show();
    chat->close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(rejected.count(), 0);
}

TEST_F(ChatUiTest, FontChoiceGoesWithTheMessage) {
    // Stands in for running the modal dialog, which would block the test. It writes the choice
    // into the reference, and its return value says whether the choice was accepted.
    chat->setFontDialogRunner([](QWidget* dialog, QFont& chosen) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("chat_fontdlg"));
        chosen = QFont(QStringLiteral("Courier"), 14);
        chosen.setItalic(true);
        return true;
    });
    chat->fontButton()->click();
    EXPECT_EQ(chat->chatFont().pointSize(), 14);
    EXPECT_EQ(chat->input()->font().family(), QStringLiteral("Courier"));
    sendText(QStringLiteral("styled"));
    EXPECT_TRUE(chat->display()->records().back().html.contains(
        QStringLiteral("font-family:Courier;font-style: italic;font-size:16px;")));
    // SentChat has no font fields, so the point size is looked for in the raw frame.
    const std::string last = container.lastSent();
    EXPECT_NE(last.find("14"), std::string::npos) << last;
    // A false return is a cancelled dialog: the font chosen before must stay.
    chat->setFontDialogRunner([](QWidget*, QFont&) { return false; });
    chat->fontButton()->click();
    EXPECT_EQ(chat->chatFont().pointSize(), 14);
}

TEST(ChatComposeTest, SplitKeepsReferencesTokensAndPairsWhole) {
    // A plain cut falls after 1024 units, and whatever straddles it moves whole to the second
    // piece. "&amp;" at 1020 would lose its semicolon, so the first piece ends at 1020. The
    // ten-unit token at 1018 reaches to 1027, so it ends at 1018. The surrogate pair occupies 1023
    // and 1024, so it ends at 1023.
    const struct {
        const char* name;
        QString text;
        int firstPiece;
    } cases[] = {
        {"reference across the cut", QString(1020, 'a') + "&amp;b", 1020},
        {"token across the cut", QString(1018, 'a') + "/:E6(WEIX)b", 1018},
        {"surrogate pair across the cut", QString(1023, 'a') + QString::fromUcs4(U"\U0001F600") + "b", 1023},
        {"nothing across the cut", QString(1030, 'a'), 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList pieces = ChatCompose::split(c.text);
        ASSERT_EQ(pieces.size(), 2);
        EXPECT_EQ(pieces[0].size(), c.firstPiece);
        EXPECT_EQ(pieces.join(QString()), c.text);
    }
    // Empty text gives no piece at all, not one empty piece.
    EXPECT_TRUE(ChatCompose::split(QString()).isEmpty());
}

}  // namespace
