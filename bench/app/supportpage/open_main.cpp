// One run of the support window's first opening, as the home window opens
// it: from the call that builds and shows the window (the web module and its
// browser engine loaded by it) to the end of the first successful load of
// the installed page. Prints "support page loaded in <ms> ms" and ends.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "config/confconfig.h"
#include "shell/shellservices.h"
#include "upgrade/conversationspage.h"

int main(int argc, char** argv) {
    // The browser engine, loaded later from the web module, shares GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication app(argc, argv);
    auto config = std::make_unique<CConfConfig>();
    config->LoadConfig(nullptr);
    OldClientConfig client;
    config->ReadClientConfig(client);
    client.Intercom.AppOsName = "Linux";
    client.Intercom.Width = 380;
    client.Intercom.Height = 560;
    config->WriteClientConfig(client);
    CConfConfig* raw = config.get();
    ShellServices::setCoreConfigProvider([raw] { return raw; });

    QElapsedTimer clock;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        ConversationsPage* page = ConversationsPage::existingInstance();
        if (page == nullptr || !page->isLoaded()) return;
        look.stop();
        std::printf("support page loaded in %.3f ms\n", static_cast<double>(clock.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        ConversationsPage::getInstance()->showConversation();
        look.start();
    });
    const int rc = QApplication::exec();
    ConversationsPage::destroyInstance();
    ShellServices::reset();
    return rc;
}
