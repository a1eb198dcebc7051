// Services that must run on the UI thread catch a call from another thread
// at their entry: a debug build stops at the call, a release build logs it
// once per entry with the function's name. A call on the UI thread passes.
#include "shell/uithread.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <functional>
#include <thread>

#include "panels/qml/docimpl.h"
#include "tools/cchatdisplayer.h"
#include "video/vlvideoprovider.h"
#include "widgets/messageboxmanage.h"

namespace {

// Entries whose bodies do nothing harmful off the UI thread with the objects
// below (a release build goes on with the call).
struct Entry {
    const char* name;
    const char* function;  // as the check names it
    std::function<void()> call;
};

class UiThreadCheck : public ::testing::Test {
protected:
    UiThreadCheck() {
        MessageboxManage::getInstance();  // made here, on the UI thread
        entries = {
            {"chat message", "CChatDisplayer::recvMessage",
             [this] { chat.recvMessage(1, 0, Qt::black, QString(), 0, QString(), 0, QString(), QFont()); }},
            {"message boxes", "MessageboxManage::closeAll", [] { MessageboxManage::getInstance()->closeAll(); }},
            {"shared documents", "DocImpl::cancelUpload", [this] { docs.cancelUpload(7); }},
            {"preview picture", "VlVideoProvider::setImage", [this] { provider.setImage(QImage()); }},
        };
    }

    static void onWorker(const std::function<void()>& call) {
        std::thread worker(call);
        worker.join();
    }

    CChatDisplayer chat;
    DocImpl docs;
    VlVideoProvider provider;
    std::vector<Entry> entries;
};

#ifdef QT_NO_DEBUG

QMutex g_lock;
QStringList g_warnings;

void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Only the check's own lines: a service may warn of other things.
    if (type != QtWarningMsg || !text.contains(QLatin1String("off the UI thread"))) return;
    QMutexLocker lock(&g_lock);
    g_warnings << text;
}

QStringList takeWarnings() {
    QMutexLocker lock(&g_lock);
    QStringList out;
    out.swap(g_warnings);
    return out;
}

TEST_F(UiThreadCheck, AWorkerCallIsLoggedOncePerEntryAndAUiThreadCallIsNot) {
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        e.call();
        EXPECT_TRUE(takeWarnings().isEmpty());

        onWorker(e.call);
        onWorker(e.call);
        const QStringList warnings = takeWarnings();
        ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
        EXPECT_TRUE(warnings.front().contains(QLatin1String(e.function))) << warnings.front().toStdString();
        EXPECT_TRUE(warnings.front().contains(QLatin1String("off the UI thread")));

        e.call();
        EXPECT_TRUE(takeWarnings().isEmpty());
    }
    qInstallMessageHandler(previous);
}

#else

TEST_F(UiThreadCheck, AWorkerCallStopsTheProgramAndAUiThreadCallDoesNot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        e.call();
        EXPECT_DEATH(onWorker(e.call), std::string(e.function) + ".*called off the UI thread");
    }
}

#endif

}  // namespace
