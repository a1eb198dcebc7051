// The support page is built by its first show only: sign-in and sign-out
// before that note the user and build nothing; the page takes the noted user
// when it is built. And the audio-test window's placement properties.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "home/vlaudiotestmgr.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "support/fakewebview.h"
#include "upgrade/conversationspage.h"

namespace {

void signInAs(const char* email) {
    LoginUser user;
    user.setUserId(1001);
    user.setKeyCode(QStringLiteral("key"));
    user.setEmail(QString::fromLatin1(email));
    LoginUserMgr::getInstance()->setLoginUser(user);
}

TEST(SupportPage, SignInNotesTheUserAndBuildsNoPageUntilTheFirstShow) {
    const bool ownMgr = LoginUserMgr::getInstance() == nullptr;
    if (ownMgr) LoginUserMgr::createInstance();
    ConversationsPage::destroyInstance();
    // No browser engine offscreen: the page gets a stand-in view.
    ConversationsPage::setViewFactory([](QWidget* parent) { return new FakeWebView(parent); });

    // Logins and logouts before any show: nothing is built.
    for (const char* email : {"alice@demo.velmora.test", "bob@demo.velmora.test"}) {
        SCOPED_TRACE(email);
        signInAs(email);
        ConversationsPage::onImLoginSuccess();
        EXPECT_EQ(nullptr, ConversationsPage::existingInstance());
        EXPECT_EQ(QString::fromLatin1(email), ConversationsPage::heldUserEmail());
    }
    ConversationsPage::onLogout();
    EXPECT_EQ(nullptr, ConversationsPage::existingInstance());
    EXPECT_TRUE(ConversationsPage::heldUserEmail().isEmpty());

    // The first show builds the page for the user signed in then.
    signInAs("carol@demo.velmora.test");
    ConversationsPage::onImLoginSuccess();
    ConversationsPage* page = ConversationsPage::getInstance();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(QStringLiteral("carol@demo.velmora.test"), page->userEmail());
    page->showConversation();
    EXPECT_TRUE(page->isVisible());

    // Once built, the same page follows later logins and logouts.
    signInAs("alice@demo.velmora.test");
    ConversationsPage::onImLoginSuccess();
    EXPECT_EQ(page, ConversationsPage::existingInstance());
    EXPECT_EQ(QStringLiteral("alice@demo.velmora.test"), page->userEmail());
    ConversationsPage::onLogout();
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(page->userEmail().isEmpty());

    ConversationsPage::destroyInstance();
    EXPECT_EQ(nullptr, ConversationsPage::existingInstance());
    ConversationsPage::setViewFactory(nullptr);
    if (ownMgr) LoginUserMgr::destroyInstance();
}

TEST(AudioTestWindow, PlacementSettersStoreAndAlwaysEmit) {
    VlAudioTestMgr* mgr = VlAudioTestMgr::createInstance();
    QSignalSpy xs(mgr, &VlAudioTestMgr::nXChanged);
    QSignalSpy ys(mgr, &VlAudioTestMgr::nYChanged);
    EXPECT_EQ(0, mgr->nX());
    EXPECT_EQ(0, mgr->nY());
    // The in-meeting window places it through the property system.
    EXPECT_TRUE(mgr->setProperty("nX", 355));
    EXPECT_TRUE(mgr->setProperty("nX", 355));
    EXPECT_TRUE(mgr->setProperty("nY", -20));
    EXPECT_EQ(355, mgr->nX());
    EXPECT_EQ(-20, mgr->nY());
    EXPECT_EQ(2, xs.count());
    EXPECT_EQ(1, ys.count());
    VlAudioTestMgr::destroyInstance();
}

}  // namespace
