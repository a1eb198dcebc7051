// GoogleTest on a Qt event loop: the event sink's window needs one. The
// environment is made private before anything reads it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("VELMORA_PRIVATE_HOME")) {
        // Run outside CTest: still keep away from the user's own folders.
        const QByteArray home = QDir::temp().filePath("velmora-actions-join-test").toLocal8Bit();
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
