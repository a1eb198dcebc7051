// GoogleTest on a Qt GUI event loop (offscreen), for test programs whose code
// reads screens or shows windows. The environment is made private before
// anything reads it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdlib>

// Qt's offscreen platform plug-in never frees the screen it creates; full
// stacks let the leak checker tell those allocations from ours.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n";
}

int main(int argc, char** argv) {
    if (!std::getenv("VELMORA_PRIVATE_HOME")) {
        // Run outside CTest: still keep away from the user's own folders.
        const QString name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
        const QByteArray home = QDir::temp().filePath("velmora-" + name).toLocal8Bit();
        QDir().mkpath(QString::fromLocal8Bit(home));
        setenv("HOME", home.constData(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
