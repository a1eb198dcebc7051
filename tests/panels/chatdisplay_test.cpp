// The chat display: the header and body HTML of each kind of message in both
// languages (known answers), escaping of names and bodies, the emoticon
// tokens, rendering again after a language switch, the chat log and the
// context menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "chattestenv.h"
#include "database/cvelmoradb.h"
#include "panels/vlemotiongrid.h"
#include "shell/guicommon.h"
#include "shell/systeminfoabout.h"
#include "tools/cchatdisplayer.h"

namespace {

// The opening of each header expected below. It ends with a space inside the span, before the
// sender's name or the system text.
const QString kHead =
    QStringLiteral("<span style=\"color:#ff0000; font-family:Arial;font-size:11px;text-decoration:;\"> ");

// The target is the sender's id, a space and the live id if there is one: "7 " or "9 77". The name
// must come in already escaped. The two-argument arg() fills both places in one pass, so a %1
// within a name stays as it is.
QString link(const QString& target, const QString& name) {
    return QStringLiteral("<font color='Lime'><a href='%1'>%2</a></font>").arg(target, name);
}

// User 1 is the local user and user 7 another member. User 9 is not added to the room, so messages
// from 9 take their name from the live name sent along.
class ChatDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        MeetingStator::getInstance()->reset();
        container.addUser(1, 2, 0, true);
        container.addUser(7, 2);
        container.room.Name = u"Weekly";
        // The expected headers contain the time, so the clock has to stand still. An afternoon
        // hour makes the two forms differ: 15:04:05 and 03:04:05 PM.
        display.setClock([] { return chattest::fixedTime(); });
        display.setDataContainer(&container);
    }
    // The time mode lives in a singleton; destroying it keeps a 12-hour setting from leaking into
    // the next test.
    void TearDown() override { SystemInfoAbout::destroyInstance(); }

    static void twelveHour(bool on) {
        if (!SystemInfoAbout::getInstance()) SystemInfoAbout::createInstance();
        // The mode is true for 24 hours, hence the negation.
        SystemInfoAbout::getInstance()->setTimeMode(!on);
    }
    void send(int src, int dst, const QString& msg, long srcLive = 0, const QString& srcLiveName = {},
              QFont font = QFont(QStringLiteral("Arial"), 10)) {
        display.recvMessage(src, dst, QColor(0x33, 0x33, 0x33), msg, srcLive, srcLiveName, 0, QString(), font);
    }
    // Gives an empty string when nothing was recorded, so a comparison fails cleanly instead of
    // calling back() on an empty list.
    QString lastHtml() const { return display.records().empty() ? QString() : display.records().back().html; }

    chattest::Languages languages;
    // Declared before the display, which holds a pointer to it, and so destroyed after it.
    MeetingContainer container;
    CChatDisplayer display;
};

TEST_F(ChatDisplayTest, HeadersInBothLanguages) {
    struct Case {
        const char* name;
        int language;
        bool twelve;
        int src, dst;
        long live;
        const char* liveName;
        QString header;
    };
    // The body is the same in each case: neither language, time mode nor sender may change it.
    const QString body = QStringLiteral(
        "&nbsp;<span style=\"color:#333333; font-family:Arial;font-size:12px;text-decoration:;\">hi</span><br>");
    const Case cases[] = {
        {"system, English", 1, false, 0, 0, 0, "", kHead + "System message[15:04:05] :</span><br>"},
        {"system, Chinese", 2, false, 0, 0, 0, "", kHead + QString::fromUtf8("系统消息[15:04:05] :</span><br>")},
        {"to everyone, English, 12-hour", 1, true, 7, 0, 0, "",
         kHead + link("7 ", "User 7") + " said to " + link("0 ", "Everyone") + " [03:04:05 PM] :</span><br>"},
        {"to everyone, Chinese, 12-hour", 2, true, 7, 0, 0, "",
         kHead + link("7 ", "User 7") + QString::fromUtf8(" 对 ") + link("0 ", QString::fromUtf8("所有人")) +
             QString::fromUtf8(" 说 [03:04:05 下午] :</span><br>")},
        {"from the local user", 1, false, 1, 7, 0, "",
         kHead + "You said to " + link("7 ", "User 7") + " [15:04:05] :</span><br>"},
        {"from a live user, name escaped", 1, false, 9, 1, 77, "Guest <b>",
         kHead + link("9 77", "Guest &lt;b&gt;") + " said to You [15:04:05] :</span><br>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        languages.set(c.language);
        twelveHour(c.twelve);
        send(c.src, c.dst, QStringLiteral("hi"), c.live, QString::fromUtf8(c.liveName));
        EXPECT_EQ(lastHtml(), c.header + body);
    }
    EXPECT_EQ(display.messageCount(), 6u);
    // An empty document already has one block, so six blocks for six messages means the first
    // message fills that block instead of leaving an empty line on top.
    EXPECT_EQ(display.document()->blockCount(), 6);
}

TEST_F(ChatDisplayTest, BodyStyleOfAFont) {
    struct Case {
        const char* name;
        bool bold, italic, underline, strike;
        int points;
        QString style;
    };
    // The pixel size is the point size plus 2 here: 10 gives 12 and 14 gives 16. Bold and italic
    // add their own properties, while underline and strike-out share text-decoration, with a space
    // after each word.
    const Case cases[] = {
        {"plain 10 pt", false, false, false, false, 10,
         "color:#333333; font-family:Arial;font-size:12px;text-decoration:;"},
        {"bold italic underlined struck 10 pt", true, true, true, true, 10,
         "color:#333333; font-family:Arial;font-weight: bold;font-style: italic;font-size:12px;"
         "text-decoration:underline line-through ;"},
        {"underlined 14 pt", false, false, true, false, 14,
         "color:#333333; font-family:Arial;font-size:16px;text-decoration:underline ;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font(QStringLiteral("Arial"), c.points);
        font.setBold(c.bold);
        font.setItalic(c.italic);
        font.setUnderline(c.underline);
        font.setStrikeOut(c.strike);
        send(7, 0, QStringLiteral("x"), 0, QString(), font);
        EXPECT_TRUE(lastHtml().endsWith("&nbsp;<span style=\"" + c.style + "\">x</span><br>"))
            << lastHtml().toStdString();
    }
    // A family cannot leave its style attribute.
    send(7, 0, QStringLiteral("x"), 0, QString(), QFont(QStringLiteral("A\";color:red\" onclick=\"x"), 10));
    // Quotes, semicolon, colon and equals sign are dropped while letters and spaces stay, so the
    // rest of the string remains one harmless family name.
    EXPECT_TRUE(lastHtml().contains(QStringLiteral("font-family:Acolorred onclickx;"))) << lastHtml().toStdString();
}

TEST_F(ChatDisplayTest, BodiesAreTextAndOnlyKnownTokensBecomePictures) {
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());
    VLEmotionGrid grid;
    grid.loadEmotions();
    // The handler refers to the local grid, so the grid must live as long as messages are rendered
    // in this test.
    display.setEmotionHandler([&grid](QString t) { return grid.tokensToHtml(t); });
    struct Case {
        QString msg;
        QString body;   // between the body span's tags
        QString shown;  // the text a reader sees
    };
    // Entities in a message are decoded once and the result is escaped again, so "&lt;b&gt;" reads
    // as <b> but makes no tag, and "&#65;&#x42;" becomes AB. Each line-break character turns into
    // a space; "\r\n" gives two, which HTML shows as one. The token prefix is case-sensitive:
    // /:E6(WEIX) becomes a picture, which plain text holds as U+FFFC, while /:e6(WEIX) stays text.
    // /:E5(ABC) leaves its content in lower case.
    const Case cases[] = {
        {"&lt;b&gt;", "&lt;b&gt;", "<b>"},
        {"<img src=\"x\">", "&lt;img src=&quot;x&quot;&gt;", "<img src=\"x\">"},
        {"a&amp;b &#65;&#x42;", "a&amp;b AB", "a&b AB"},
        {"one\ntwo\r\nthree", "one two  three", "one two three"},
        {"/:E6(WEIX)", "<img src=\":/emotion/image/expression/weix.gif\" />", QString(QChar(0xFFFC))},
        {"/:e6(WEIX)", "/:e6(WEIX)", "/:e6(WEIX)"},
        {"/:E5(ABC)", "abc", "abc"},
        {"/:Ex", "/:ex", "/:ex"},
        {"/:E6(&lt;)", "&lt;", "<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg.toStdString());
        send(7, 0, c.msg);
        const QString html = lastHtml();
        // The header's span ends with the same characters, so the search starts at the &nbsp; that
        // precedes the body.
        const int open = html.indexOf(QStringLiteral("px;text-decoration:;\">"), html.indexOf("&nbsp;"));
        ASSERT_GE(open, 0);
        const int from = open + QStringLiteral("px;text-decoration:;\">").size();
        // Cuts from the end of the opening tag to the closing tags, leaving what the message
        // itself produced.
        EXPECT_EQ(html.mid(from, html.size() - from - QStringLiteral("</span><br>").size()), c.body);
        const QString text = display.document()->lastBlock().text();
        EXPECT_TRUE(text.contains(c.shown)) << text.toStdString();
    }
}

TEST_F(ChatDisplayTest, EmptyMessageIsDroppedAndLongNamesShowInFull) {
    // An empty message must leave neither a count nor a record, or later indexes would be off by
    // one.
    send(7, 0, QString());
    EXPECT_EQ(display.messageCount(), 0u);
    EXPECT_TRUE(display.records().empty());
    // 1,100 bytes of UTF-8.
    const QString name = QString(550, QChar(0xE9));
    // This is a copy; the new name counts only once modify() has put it back.
    RoomUserInfo u = container.user(7);
    u.DisplayName = GuiCommon::qstringToWString(name);
    container.modify(u);
    send(7, 0, QStringLiteral("x"));
    EXPECT_TRUE(lastHtml().contains(link("7 ", name)));
}

TEST_F(ChatDisplayTest, LanguageSwitchRendersAgainWithoutTouchingText) {
    languages.set(2);
    twelveHour(true);
    // The message is made of the very words the headers use in both languages. Replacing words in
    // the finished text on a switch would alter it; rendering again from the stored message leaves
    // it alone.
    const QString userText = QString::fromUtf8("所有人 对 你 说 上午 You said to Everyone");
    send(7, 0, userText);
    send(0, 0, QStringLiteral("notice"));
    // Nothing is called on the display: the switch alone has to rebuild both the records' HTML and
    // the document.
    languages.set(1);
    ASSERT_EQ(display.records().size(), 2u);
    EXPECT_TRUE(display.records()[0].html.startsWith(kHead + link("7 ", "User 7") + " said to " +
                                                     link("0 ", "Everyone") + " [03:04:05 PM] :"));
    EXPECT_TRUE(display.records()[1].html.startsWith(kHead + "System message[03:04:05 PM] :"));
    const QString plain = display.toPlainText();
    EXPECT_TRUE(plain.contains(userText)) << plain.toStdString();
    EXPECT_EQ(display.document()->blockCount(), 2);
    // Each record still points at its own block.
    for (const ChatRecord& r : display.records()) {
        const QTextBlock b = display.document()->findBlock(r.startPos);
        EXPECT_EQ(b.blockNumber(), r.messageIndex);
        // A block's length includes its closing separator, hence the - 1: a block at 0 with length
        // 10 ends at 9 and the next one starts at 10. Positions left over from the other language
        // would fail here, since the headers differ in length.
        EXPECT_EQ(b.position() + b.length() - 1, r.endPos);
    }
    // Going back shows that a second switch works from the message too, and the menu's texts
    // follow along.
    languages.set(2);
    EXPECT_TRUE(display.toPlainText().contains(QString::fromUtf8(" 对 所有人 说 [03:04:05 下午]")));
    EXPECT_EQ(display.copyAction()->text(), QString::fromUtf8("复制"));
    languages.set(1);
    EXPECT_EQ(display.copyAction()->text(), QStringLiteral("Copy"));
    EXPECT_EQ(display.selectAllAction()->text(), QStringLiteral("Select All"));
}

TEST_F(ChatDisplayTest, ChatLogIsOneUtf8EntryPerMessageInsideTheDaysFolder) {
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());
    VLEmotionGrid grid;
    grid.loadEmotions();
    display.setEmotionHandler([&grid](QString t) { return grid.tokensToHtml(t); });
    QTemporaryDir dir;
    MsgNotifyParam p;
    container.config.ReadMsgNotifyParam(p);
    p.SaveChatMsg = 1;
    p.ChatMsgSavePath = GuiCommon::qstringToWString(dir.path());
    container.config.WriteMsgNotifyParam(p);
    // A room name that would climb out of the day's folder. It has to come out as __x, and the
    // last check makes sure no x.txt appeared one level up.
    container.room.Name = u"../x";
    // The display is told after each write to the settings, here and when saving is turned off
    // below.
    display.msgSettingChange();
    const QString file = dir.path() + "/2026-03-02/__x.txt";
    EXPECT_EQ(display.chatFileName(), file);
    // The line break followed by a time imitates a new entry; in the log it becomes a space and
    // the text stays on the body's line.
    send(7, 0, QString::fromUtf8("a&lt;b&gt;\n[00:00:00] forged 中"));
    // The log is plain text: the picture is left out and only the x remains.
    send(0, 0, QStringLiteral("/:E6(WEIX)x"));
    // A live user's name cannot forge lines either.
    send(9, 0, QStringLiteral("y"), 77, QStringLiteral("Eve\r\n[00:00:00] x"));
    // Saving off: the file stays but nothing more is written.
    p.SaveChatMsg = 0;
    container.config.WriteMsgNotifyParam(p);
    display.msgSettingChange();
    send(7, 0, QStringLiteral("not logged"));
    QFile f(file);
    // Opened without the Text flag, so the line ends are compared byte for byte.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An entry is a header line, a body line that starts with a space, and an empty line; the
    // first two end in \r\n and the last in \n. The name's "\r\n" has become two spaces.
    const QString expected = QString::fromUtf8(
        " User 7 said to Everyone [15:04:05] :\r\n a<b> [00:00:00] forged 中\r\n\n"
        " System message[15:04:05] :\r\n x\r\n\n"
        " Eve  [00:00:00] x said to Everyone [15:04:05] :\r\n y\r\n\n");
    EXPECT_EQ(QString::fromUtf8(f.readAll()), expected);
    EXPECT_FALSE(QDir(dir.path()).exists(QStringLiteral("x.txt")));
}

TEST_F(ChatDisplayTest, NameLinksAndContextMenu) {
    QSignalSpy clicked(&display, &CChatDisplayer::clickUserName);
    // The target must come through QUrl unchanged, with the trailing space that stands for a
    // missing live id.
    for (const char* target : {"7 ", "0 ", "9 77"}) emit display.anchorClicked(QUrl(QString::fromLatin1(target)));
    ASSERT_EQ(clicked.count(), 3);
    EXPECT_EQ(clicked[0][0].toString(), QStringLiteral("7 "));
    EXPECT_EQ(clicked[1][0].toString(), QStringLiteral("0 "));
    EXPECT_EQ(clicked[2][0].toString(), QStringLiteral("9 77"));

    send(7, 0, QStringLiteral("copy me"));
    int runs = 0;
    // Takes the place of showing the menu, which would wait for a user; it just counts the calls.
    display.setContextMenuRunner([&runs](QMenu*, QPoint) { ++runs; });
    display.resize(300, 200);
    display.show();
    struct Case {
        bool select;
        bool copy, all;
    };
    // With a selection Copy is enabled and Select All is not; without one it is the other way
    // round.
    for (const Case& c : {Case{true, true, false}, Case{false, false, true}}) {
        QTextCursor cursor = display.textCursor();
        cursor.movePosition(QTextCursor::End);
        if (c.select) cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 3);
        // textCursor() returns a copy, so the selection takes effect only when it is set back.
        display.setTextCursor(cursor);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(250, 190), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        // Mouse events of a scrolling widget arrive at its viewport. sendEvent returns after they
        // are handled, so the actions can be checked at once.
        QApplication::sendEvent(display.viewport(), &press);
        EXPECT_EQ(display.copyAction()->isEnabled(), c.copy);
        EXPECT_EQ(display.selectAllAction()->isEnabled(), c.all);
    }
    // One menu for each right press, whether or not text was selected.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(display.contextMenu()->objectName(), QStringLiteral("NormalMenu"));
    EXPECT_EQ(display.contextMenu()->actions().size(), 2);
}

}  // namespace
