// The start-up gate in this process with a web service whose host cannot be
// resolved: the program says "network error" in a box, never opens the
// welcome window, and ends with 0 once the box is answered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTimer>

#include "../shellwindows.h"
#include "config/confconfig.h"
#include "login/welcomecontainer.h"
#include "shell/cvllanguagemanager.h"
#include "support/privateenv.h"
#include "top/velmoraapp.h"
#include "top/vlsystemtray.h"
#include "widgets/meessageboxcell.h"
#include "widgets/vlpushbutton.h"

namespace {

int g_argc = 1;
char g_name[] = "test_app_gate";
char* g_argv[] = {g_name, nullptr};

}  // namespace

TEST(Gate, AnUnresolvableHostShowsTheNetworkErrorAndEndsWithZero) {
    VelmoraApp app(g_argc, g_argv);
    ASSERT_TRUE(app.init());
    VLSystemTray* tray = VelmoraApp::systemTray();
    ASSERT_NE(nullptr, tray);
    EXPECT_TRUE(tray->trayIcon()->isVisible());

    QString shownText;
    Qt::TextFormat format = Qt::AutoText;
    bool menuEmptyWhileWaiting = false;
    bool welcomeSeen = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (WelcomeContainer* welcome = VelmoraApp::welcomeContainer()) welcomeSeen |= welcome->isVisible();
        if (clock.elapsed() > 30000) {
            app.exit(7);
            return;
        }
        MeessageBoxCell* box = ShownBox();
        if (!box || !shownText.isEmpty()) return;
        shownText = box->textLabel()->text();
        format = box->textLabel()->textFormat();
        menuEmptyWhileWaiting = tray->trayIcon()->contextMenu() == tray->emptyMenu();
        box->yesButton()->click();
    });
    poll.start();
    const int rc = app.exec();
    EXPECT_EQ(0, rc);
    EXPECT_EQ(CVLLanguageManager::getInstance()->text(QStringLiteral("VL10393"), QStringLiteral("网络异常")),
              shownText);
    EXPECT_FALSE(shownText.isEmpty());
    EXPECT_EQ(Qt::PlainText, format);
    EXPECT_TRUE(menuEmptyWhileWaiting);
    EXPECT_FALSE(welcomeSeen) << "the welcome window never opens";
}

int main(int argc, char** argv) {
    if (!UseScratchHome()) return 2;
    {
        // No web-service host at all: the lookup fails without asking any
        // name server.
        CConfConfig profile;
        profile.LoadConfig(nullptr);
        LoginParam login;
        profile.ReadLoginParam(login);
        login.WebServiceAddr = u"http:///";
        login.SetServerAddr = 1;
        login.LastServerAddr = u"127.0.0.1";
        profile.WriteLoginParam(login);
        profile.SaveConfig();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
