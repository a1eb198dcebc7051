// The invitation panel: the copied meeting summary and link, and the mail
// addresses handed to the desktop, each part percent-encoded exactly once.
#include "attendees/inviteui.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPushButton>
#include <QUrlQuery>

#include "attendeefixture.h"

namespace {

// The room holds a host, a local inviter whose name contains an ampersand and a line break, and a
// link with its own query and a space, so the mail body is full of characters that would damage a
// link if they went in unescaped.
class InviteUITest : public AttendeeTest {
protected:
    void SetUp() override {
        AttendeeTest::SetUp();
        SetLocal(kMe);
        Add({kHost, u"Hanna Host", 3}, false);
        Add({kMe, u"Ann & Bo\nLee", 2}, false);
        room.room.Name = u"Weekly review";
        room.room.LoginRoomNo = 88000001;
        room.room.AttendUrl = u"https://meet.example.test/j/88000001?k=a&b=c d";
        // From here on both link types go to the open slot of urls, so a click neither starts a
        // mail client nor a browser and the exact address can be read back.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
    }
    void TearDown() override {
        // The handlers are process-wide and point at urls, a member of this fixture, so they have
        // to be removed before it is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        AttendeeTest::TearDown();
    }
    UrlCatcher urls;
};

const QString kBody = QStringLiteral(
    "你好。\nAnn & Bo\nLee邀请你参加正在进行中的会议。\n请在PC,Mac,iOS和Android上，通过以下链接加入会议："
    "https://meet.example.test/j/88000001?k=a&b=c d\n或通过以下会议室号加入：88000001\n");

TEST_F(InviteUITest, CopiedInformationIsFourCrLfLines) {
    InviteUI panel;
    panel.copyInfoButton()->click();
    EXPECT_EQ(QStringLiteral("会议主题:Weekly review\r\n会议室号:88000001\r\n主席:Hanna Host\r\n"
                             "会议链接:https://meet.example.test/j/88000001?k=a&b=c d\r\n"),
              QGuiApplication::clipboard()->text(QClipboard::Clipboard));
    // The second click replaces the whole clipboard text with the bare link, without a label or a
    // line end.
    panel.copyUrlButton()->click();
    EXPECT_EQ(QStringLiteral("https://meet.example.test/j/88000001?k=a&b=c d"),
              QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

TEST_F(InviteUITest, UnknownHostAndInviterGiveEmptyNames) {
    // With no user records neither id can be turned into a name, yet the room's own fields still
    // fill the topic, number and link lines.
    room.users.Clear();
    InviteUI panel;
    EXPECT_EQ(QStringLiteral("会议主题:Weekly review\r\n会议室号:88000001\r\n主席:\r\n"
                             "会议链接:https://meet.example.test/j/88000001?k=a&b=c d\r\n"),
              panel.meetingInfoText());
    EXPECT_TRUE(panel.mailBody().startsWith(QStringLiteral("你好。\n邀请你参加")));
}

TEST_F(InviteUITest, MailAddressesCarryEachPartEncodedOnce) {
    // Both links read back to the subject and the body as built, line breaks
    // and the value's own "&" included, and close the panel.
    const QString subject = QStringLiteral("Hi，来和我一起参加会议吧");
    EXPECT_EQ(kBody, InviteUI().mailBody());
    const struct {
        const char* name;
        QPushButton* (InviteUI::*button)() const;
        const char* scheme;
        const char* subjectKey;
    } cases[] = {
        {"default mail client", &InviteUI::defaultMailButton, "mailto", "subject"},
        {"web mail", &InviteUI::webMailButton, "https", "su"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The catcher serves both cases, so it is emptied to make the count of one below belong to
        // this click alone.
        urls.urls.clear();
        InviteUI panel;
        panel.show();
        (panel.*c.button)()->click();
        ASSERT_EQ(1u, urls.urls.size());
        const QUrl url = urls.urls.front();
        EXPECT_EQ(QString::fromLatin1(c.scheme), url.scheme());
        const QByteArray raw = url.toEncoded();
        // A line break is %0A, a space %20 and an ampersand %26. Encoding a second time would turn
        // the percent sign itself into %25, which is how %250A would arise.
        EXPECT_TRUE(raw.contains("%0AAnn%20%26%20Bo%0ALee")) << raw.constData();
        EXPECT_FALSE(raw.contains("%250A"));
        // Decoding takes off one level only. A bare ampersand from the name or the link would end
        // the body item early and make this comparison fail.
        const QUrlQuery query(url);
        EXPECT_EQ(kBody, query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded));
        EXPECT_EQ(subject, query.queryItemValue(QString::fromLatin1(c.subjectKey), QUrl::FullyDecoded));
        EXPECT_FALSE(panel.isVisible());
    }
    // The list is emptied only at the start of a pass, so it still holds the link of the last
    // case, web mail.
    EXPECT_EQ(QStringLiteral("mail.google.com"), urls.urls.front().host());
    EXPECT_EQ(QStringLiteral("/mail/u/0/"), urls.urls.front().path());
}

}  // namespace
