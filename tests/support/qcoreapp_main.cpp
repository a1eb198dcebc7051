// GoogleTest on a Qt event loop, for test programs whose code posts to a
// QObject (the event sink's window, timers). The environment is made private
// before anything reads it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>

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
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
