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

constexpr DWORD kHost = 1001;
constexpr DWORD kMe = 1002;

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
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
    }
    void TearDown() override {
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
    panel.copyUrlButton()->click();
    EXPECT_EQ(QStringLiteral("https://meet.example.test/j/88000001?k=a&b=c d"),
              QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

TEST_F(InviteUITest, UnknownHostAndInviterGiveEmptyNames) {
    room.users.Clear();
    InviteUI panel;
    EXPECT_EQ(QStringLiteral("会议主题:Weekly review\r\n会议室号:88000001\r\n主席:\r\n"
                             "会议链接:https://meet.example.test/j/88000001?k=a&b=c d\r\n"),
              panel.meetingInfoText());
    EXPECT_TRUE(panel.mailBody().startsWith(QStringLiteral("你好。\n邀请你参加")));
}

TEST_F(InviteUITest, DefaultMailAddressEncodesEachPartOnce) {
    InviteUI panel;
    EXPECT_EQ(kBody, panel.mailBody());
    panel.show();
    panel.defaultMailButton()->click();
    ASSERT_EQ(1u, urls.urls.size());
    const QUrl url = urls.urls.front();
    const QByteArray raw = url.toEncoded();
    EXPECT_EQ("mailto:?subject=" + QUrl::toPercentEncoding(QStringLiteral("Hi，来和我一起参加会议吧")) +
                  "&body=" + QUrl::toPercentEncoding(kBody),
              raw);
    EXPECT_TRUE(raw.contains("%0AAnn%20%26%20Bo%0ALee"));
    EXPECT_FALSE(raw.contains("%250A"));
    EXPECT_EQ(kBody, QUrlQuery(url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded));
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(InviteUITest, WebMailAddressHasFixedPathAndEncodedParts) {
    InviteUI panel;
    panel.webMailButton()->click();
    ASSERT_EQ(1u, urls.urls.size());
    const QByteArray raw = urls.urls.front().toEncoded();
    EXPECT_EQ("https://mail.google.com/mail/u/0/?view=cm&fs=1&tf=1&to&su=" +
                  QUrl::toPercentEncoding(QStringLiteral("Hi，来和我一起参加会议吧")) +
                  "&body=" + QUrl::toPercentEncoding(kBody),
              raw);
}

TEST(InviteUIOrigin, WebMailSettingTable) {
    struct Case {
        const char* setting;
        const char* origin;
    };
    const Case cases[] = {
        {"https://mail.google.com", "https://mail.google.com"},
        {"https://mail.example.test/some/path?x=1", "https://mail.example.test"},
        {"https://mail.example.test:8443/", "https://mail.example.test:8443"},
        {"HTTP://Mail.Example.Test", "http://mail.example.test"},
        {"javascript:alert(1)", "https://mail.google.com"},
        {"file:///etc/passwd", "https://mail.google.com"},
        {"https://user:pw@evil.example.test", "https://mail.google.com"},
        {"", "https://mail.google.com"},
        {"mail.example.test", "https://mail.google.com"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString::fromLatin1(c.origin), InviteUI::webMailOrigin(QString::fromLatin1(c.setting))) << c.setting;
}

TEST_F(InviteUITest, InviteStaysHiddenWithoutAnInvitationSender) {
    InviteUI panel;
    panel.show();
    EXPECT_FALSE(panel.sendButton()->isVisible());
    EXPECT_FALSE(panel.sendButton()->isEnabled());
}

}  // namespace
