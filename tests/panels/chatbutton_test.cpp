// The chat button's unread badge: counting while the panel is closed, the
// number or the mark by ChatMsgHotShow (switching at once), clearing on a
// click, and where the badge sits.
#include <gtest/gtest.h>

#include <QTest>

#include "chattestenv.h"
#include "meeting/cmeetingmanager.h"
#include "shell/vlsignaler.h"
#include "tools/chatmessageunreadtip.h"
#include "tools/chatpushbutton.h"
#include "widgets/vlpushbutton.h"

namespace {

// Drives the button through the manager's signal and the settings signal, and reads the result
// from the badge. Look 0 of the inner chat button stands for a closed panel and look 1 for an open
// one.
class ChatButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        button.setDataContainer(&container);
        button.setMeetingManager(&manager);
    }
    void messages(int n) {
        for (int i = 0; i < n; ++i)
            emit manager.chatMsg(7, 0, QColor(), QStringLiteral("m"), 0, QString(), 0, QString(), QFont());
    }
    // Reads the whole parameter first so that its other fields survive the write. The signal comes
    // last, so that whoever reads the settings on it finds the new value.
    void setHotShow(int on) {
        MsgNotifyParam p;
        container.config.ReadMsgNotifyParam(p);
        p.ChatMsgHotShow = static_cast<uint32_t>(on);
        container.config.WriteMsgNotifyParam(p);
        emit VLSignaler::getInstance()->sig_setting_messageChanged();
    }
    ChatMessageUnReadTip* tip() const { return button.unreadTip(); }

    MeetingContainer container;
    CMeetingManager manager;
    ChatPushButton button;
};

TEST_F(ChatButtonTest, CountsWhileThePanelIsClosed) {
    struct Step {
        const char* what;
        int look;  // of the chat button before the messages; -1 untouched
        int messages;
        int tipLook;
        QString text;
    };
    // The steps share one button and build on each other, so their order matters. The first 2
    // messages and the 5 sent at look 1 are not counted: 3, then 3 + 96 = 99, then 100, which
    // shows as 99+.
    const Step steps[] = {
        {"before the toolbar sets a look", -1, 2, 0, ""},
        {"three while closed", 0, 3, 2, "3"},
        {"while open nothing changes", 1, 5, 2, "3"},
        {"up to 99", 0, 96, 2, "99"},
        {"the 100th", 0, 1, 2, "99+"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.look >= 0) button.getChatBtn()->setQssState(s.look, true);
        messages(s.messages);
        EXPECT_EQ(tip()->qssState(), s.tipLook);
        EXPECT_EQ(tip()->text(), s.text);
    }
    // Only the text stops at 99+; the count behind it goes on.
    EXPECT_EQ(tip()->count(), 100);
    button.getChatBtn()->click();
    EXPECT_EQ(tip()->qssState(), 0);
    EXPECT_EQ(tip()->count(), 0);
    EXPECT_TRUE(tip()->text().isEmpty());
}

TEST_F(ChatButtonTest, MarkModeAndSwitchingAtOnce) {
    setHotShow(0);
    button.getChatBtn()->setQssState(0, true);
    // Mark mode shows no number but still counts, which is why switching to numbers below brings
    // up 3 without a new message.
    messages(3);
    EXPECT_EQ(tip()->qssState(), 1);
    EXPECT_TRUE(tip()->text().isEmpty());
    setHotShow(1);
    EXPECT_EQ(tip()->qssState(), 2);
    EXPECT_EQ(tip()->text(), QStringLiteral("3"));
    setHotShow(0);
    EXPECT_EQ(tip()->qssState(), 1);
    EXPECT_TRUE(tip()->text().isEmpty());
    // With nothing pending only the next message's look changes.
    button.getChatBtn()->click();
    setHotShow(1);
    EXPECT_EQ(tip()->qssState(), 0);
    messages(1);
    EXPECT_EQ(tip()->qssState(), 2);
    EXPECT_EQ(tip()->text(), QStringLiteral("1"));
}

TEST_F(ChatButtonTest, Geometry) {
    EXPECT_EQ(button.size(), QSize(40, 40));
    EXPECT_EQ(button.getChatBtn()->objectName(), QStringLiteral("chatBtn"));
    EXPECT_EQ(button.getChatBtn()->geometry(), QRect(0, 0, 40, 40));
    EXPECT_EQ(tip()->objectName(), QStringLiteral("chatmsg_unread_tip"));
    // 22 + 18 = 40, so the badge ends at the button's right edge, and y -5 lifts it above the top.
    EXPECT_EQ(tip()->geometry(), QRect(22, -5, 18, 18));
    EXPECT_EQ(tip()->alignment(), Qt::AlignCenter);
}

}  // namespace
