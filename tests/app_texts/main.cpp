// GoogleTest on a QApplication (offscreen): fonts, screens and style sheets
// need one. The environment is made private before anything reads it: each
// process gets its own home, since CTest runs the cases in parallel and they
// write the same settings files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
    QString base = QDir::temp().filePath(QStringLiteral("velmora-app-texts-test"));
    if (std::getenv("VELMORA_PRIVATE_HOME") && std::getenv("HOME")) base = QString::fromLocal8Bit(std::getenv("HOME"));
    QDir().mkpath(base);
    QTemporaryDir home(base + QStringLiteral("/run-XXXXXX"));
    const QByteArray path = home.path().toLocal8Bit();
    setenv("HOME", path.constData(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (path + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (path + "/.cache").constData(), 1);
    if (!std::getenv("VELMORA_PRIVATE_HOME")) setenv("TZ", "Asia/Shanghai", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
