// The chat button in the meeting toolbar: it toggles the chat panel and shows
// by its look whether the panel is open; the first showing places the panel
// at 30 % x 25 % of the primary screen and later showings keep where the
// user moved it; it opens ready to type in; closing the panel or Escape in it
// gives the button look 0.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include "chattestenv.h"
#include "meeting/cmeetingmanager.h"
#include "panels/chatui.h"
#include "tools/chatpushbutton.h"
#include "tools/meetingtoolbar.h"
#include "widgets/vlpushbutton.h"

namespace {

TEST(ToolbarChatTest, ButtonTogglesThePanelAndFollowsItsClose) {
    MeetingContainer container;
    CMeetingManager manager;
    MeetingToolbar toolbar;
    ChatUI chat;
    chat.setDataContainer(&container);
    chat.init(&manager);
    toolbar.setChatUi(&chat);
    VLPushButton* button = toolbar.chatPushBtn()->getChatBtn();
    EXPECT_EQ(button->qssState(), 0);

    button->click();
    EXPECT_TRUE(chat.isVisible());
    EXPECT_EQ(button->qssState(), 1);
    // Opened to write in: the keys go to the message box.
    EXPECT_EQ(chat.focusWidget(), chat.findChild<QTextEdit*>(QStringLiteral("ChatUI_sendText")));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(chat.pos(), QPoint(static_cast<int>(0.3 * screen.width()), static_cast<int>(0.25 * screen.height())));
    EXPECT_FALSE(chat.isFirstShow());

    // Moved by the user, closed with the button, opened again: where it was.
    chat.move(50, 60);
    button->click();
    EXPECT_FALSE(chat.isVisible());
    EXPECT_EQ(button->qssState(), 0);
    button->click();
    EXPECT_EQ(chat.pos(), QPoint(50, 60));

    // The title bar's close and Escape both give look 0.
    chat.close();
    EXPECT_EQ(button->qssState(), 0);
    button->click();
    ASSERT_EQ(button->qssState(), 1);
    QTest::keyClick(&chat, Qt::Key_Escape);
    EXPECT_FALSE(chat.isVisible());
    EXPECT_EQ(button->qssState(), 0);
}

}  // namespace
