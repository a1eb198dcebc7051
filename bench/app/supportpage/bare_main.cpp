// The baseline of the support-page benchmark: a bare program that makes a
// QWebEngineView, loads the installed support page and shows it; from the
// view's construction to its first successful load. Prints "support page
// loaded in <ms> ms" and ends.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication app(argc, argv);
    const QUrl page = QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/web/conversation.html");
    QElapsedTimer clock;
    std::unique_ptr<QWebEngineView> view;
    QTimer::singleShot(0, [&] {
        clock.start();
        view = std::make_unique<QWebEngineView>();
        QObject::connect(view.get(), &QWebEngineView::loadFinished, [&](bool ok) {
            if (!ok) return;
            std::printf("support page loaded in %.3f ms\n", static_cast<double>(clock.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        view->resize(382, 601);
        view->load(page);
        view->show();
    });
    const int rc = QApplication::exec();
    view.reset();
    return rc;
}
