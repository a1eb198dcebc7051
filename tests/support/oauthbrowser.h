// What the tests of the sign-in pages in the real browser share (the
// calendar exports and the contact imports): a program run under xvfb-run
// with the local OAuth provider, a QML item shown in a window of its own, the
// provider's sign-in form awaited and answered by script in the item's web
// view, and the home's REST pool for the requests the pages send.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QString>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/velmoragcdata.h"
#include "eventwait.h"
#include "im/homerestenv.h"
#include "oauthpeer.h"
#include "privateenv.h"
#include "qmltestshell.h"
#include "rest/threadpool.h"

namespace oauthbrowser {

// The main of such a program: a private home outside CTest, the browser's
// sandbox on (off only as root, where the engine refuses to start with it),
// a real X display (the browser needs GL) with shared GL contexts, the QML
// shell, the program's QML types (`registerTypes`), and the local OAuth
// provider made from `options` in `*provider` while the tests run. 1 when the
// provider cannot start, else what the tests return.
inline int Main(int argc, char** argv, const oauthpeer::OAuthPeerOptions& options, oauthpeer::OAuthPeer** provider,
                const std::function<void()>& registerTypes) {
    UsePrivateHomeOutsideCTest(argv[0]);
    unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    qmltest::CreateShell();
    registerTypes();
    *provider = new oauthpeer::OAuthPeer(options);
    std::string error;
    if (!(*provider)->Start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    delete *provider;
    *provider = nullptr;
    qmltest::DestroyShell();
    return rc;
}

// Loads `type` of the QML module `module` (version 1.0) filling a visible
// window of `width` x `height` into `engine`, whose import folders and
// context the caller has set; the item, or null when it did not load.
inline QQuickItem* ShowInWindow(QQmlApplicationEngine* engine, const char* module, const char* type, int width,
                                int height) {
    const QString doc = QStringLiteral(
                            "import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport %1 1.0\n"
                            "Window { width: %3; height: %4; visible: true\n"
                            "  property alias item: item\n  %2 { id: item; anchors.fill: parent } }")
                            .arg(QLatin1String(module), QLatin1String(type))
                            .arg(width)
                            .arg(height);
    engine->loadData(doc.toUtf8());
    if (engine->rootObjects().isEmpty()) return nullptr;
    return engine->rootObjects().first()->property("item").value<QQuickItem*>();
}

// The web view of a sign-in page (its `webView` property) and its title.
inline QObject* WebView(QQuickItem* page) { return page->property("webView").value<QObject*>(); }
inline QString Title(QQuickItem* page) { return WebView(page)->property("title").toString(); }

// Waits up to `ms` until the provider's sign-in form ("Demo ..." ) has
// loaded in the page's web view, or `ended` holds; false on the bound.
inline bool WaitForSignInForm(QQuickItem* page, int ms, const std::function<bool()>& ended = nullptr) {
    return testsupport::WaitUntil(
        [&] {
            return (ended && ended()) ||
                   (Title(page).startsWith(QLatin1String("Demo ")) && !WebView(page)->property("loading").toBool());
        },
        ms);
}

// Answers the provider's form as bob with the button of id `button` ("allow"
// or "deny").
inline void AnswerSignIn(QQuickItem* page, const char* button) {
    QMetaObject::invokeMethod(WebView(page), "runJavaScript",
                              Q_ARG(QString, QStringLiteral("document.getElementById('account').value = "
                                                            "'bob@demo.velmora.test';"
                                                            "document.getElementById('%1').click();")
                                                 .arg(QLatin1String(button))));
}

// The home's REST thread pool and a collector that keeps the finished
// requests, for one test.
class RestPool {
public:
    void Start() {
        m_pool = std::make_unique<CThreadPool>(2);
        HomeRestEnv::setThreadPool(m_pool.get());
        HomeRestEnv::setCollector([this](VelmoraGcData* data) { m_collected.push_back(data); });
    }
    // No request runs any more; the collected requests are deleted.
    void Stop() {
        m_pool.reset();
        for (VelmoraGcData* d : m_collected) delete d;
        m_collected.clear();
        HomeRestEnv::setThreadPool(nullptr);
        HomeRestEnv::setCollector(nullptr);
    }

private:
    std::unique_ptr<CThreadPool> m_pool;
    std::vector<VelmoraGcData*> m_collected;
};

}  // namespace oauthbrowser
