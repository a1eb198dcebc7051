// The Twitter dialog (nothing opens it) and the contact state texts, and the
// web manager's cookie call before any web page was shown: nothing of the
// browser engine is loaded by either until a page is to be shown.
#include "invite/twitterinvite.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "../support/eventwait.h"
#include "invite/vlwebmgr.h"
#include "shell/cvllanguagemanager.h"
#include "web/vlwebmodule.h"

namespace {

TEST(UserStateText, KnownStatesAndEmptyForOthers) {
    const struct {
        int state;
        const char* text;
    } cases[] = {{0, "离线"}, {1, "在线"}, {2, "会议中"}, {-1, "未注册用户"}, {3, ""}, {-2, ""}};
    for (const auto& c : cases) {
        // No language table is loaded here: the defaults show.
        EXPECT_EQ(userStateText(c.state), QString::fromUtf8(c.text)) << c.state;
    }
}

TEST(TwitterInvite, FramelessOnTopFixedAndClosedByItsExitButton) {
    QWidget parent;
    TwitterInvite dialog(&parent);
    EXPECT_TRUE(dialog.isWindow());
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dialog.size(), QSize(500, 300));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_AlwaysShowToolTips));
    EXPECT_NE(dialog.findChild<QWidget*>(QStringLiteral("titleWidget")), nullptr);
    EXPECT_NE(dialog.findChild<QLabel*>(QStringLiteral("Logolabel")), nullptr);
    // The look is the upgrade windows' sheet, with rules for its three names.
    for (const char* name : {"#titleWidget", "#Logolabel", "#exitBtn"})
        EXPECT_TRUE(dialog.styleSheet().contains(QLatin1String(name))) << name;
    dialog.show();
    ASSERT_TRUE(dialog.isVisible());
    const QString title = dialog.titleLabel()->text();
    // A language switch changes nothing in it.
    dialog.onLanguageChanged();
    EXPECT_EQ(dialog.titleLabel()->text(), title);
    EXPECT_EQ(dialog.size(), QSize(500, 300));
    dialog.exitButton()->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(TwitterInvite, TheStartPageIsAnAllowedSetting) {
    EXPECT_EQ(TwitterInvite::startPage(QString()), QUrl());
    EXPECT_EQ(TwitterInvite::startPage(QStringLiteral("http://twitter.example/")), QUrl());
    EXPECT_EQ(TwitterInvite::startPage(QStringLiteral("file:///etc/passwd")), QUrl());
    EXPECT_EQ(TwitterInvite::startPage(QStringLiteral("https://twitter.com/")), QUrl("https://twitter.com/"));
    EXPECT_EQ(TwitterInvite::startPage(QStringLiteral("http://127.0.0.1:8080/x")), QUrl("http://127.0.0.1:8080/x"));
}

TEST(VlWebMgr, WithoutAWebPageTheCookieCallLoadsNothing) {
    VlWebMgr* mgr = VlWebMgr::createInstance();
    mgr->deleteAllCookies();
    mgr->deleteAllCookies();
    EXPECT_EQ(mgr->profileCount(), 0);
    // A non-profile object is refused and dropped when it goes.
    {
        QObject notAProfile;
        mgr->addProfile(&notAProfile);
        EXPECT_EQ(mgr->profileCount(), 1);
    }
    EXPECT_EQ(mgr->profileCount(), 0);
    mgr->deleteAllCookies();
    EXPECT_FALSE(VLWebModule::isLoaded());
    VlWebMgr::destroyInstance();
}

}  // namespace
