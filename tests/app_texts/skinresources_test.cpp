// The style sheets and pictures compiled into the program: every sheet the
// windows ask for is there and parses; every picture a sheet, a QML document
// or the code names is a resource, at 1x and 2x. The names are read out of the
// sheets, the QML documents and the sources themselves.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include "qml/qmlresources.h"
#include "shell/guicommon.h"
#include "shell/skinimages.h"
#include "support/qtmessagecapture.h"
#include "velmora_test_paths.h"

namespace {

QString AtTwo(const QString& path) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

// ":/x" and "qrc:/x" name the same resource.
QString ResourcePath(QString path) {
    path = path.trimmed();
    if (path.startsWith(QLatin1Char('"')) || path.startsWith(QLatin1Char('\''))) path = path.mid(1, path.size() - 2);
    if (path.startsWith(QLatin1String("qrc:"))) path = path.mid(3);
    return path;
}

// Every picture at both scales, the 2x one twice the size of the other.
void ExpectPicture(const QString& path, const QString& where) {
    SCOPED_TRACE((where + QStringLiteral(": ") + path).toStdString());
    QImageReader one(path);
    QImageReader two(AtTwo(path));
    const QSize size = one.size();
    ASSERT_TRUE(one.canRead()) << one.errorString().toStdString();
    ASSERT_TRUE(two.canRead()) << two.errorString().toStdString();
    EXPECT_EQ(size * 2, two.size());
}

QStringList Sheets() {
    QStringList names;
    QDirIterator it(QStringLiteral(":/qss/qss"));
    while (it.hasNext()) names << it.next().section(QLatin1Char('/'), -1);
    names.sort();
    return names;
}

}  // namespace

TEST(SkinResources, EveryWindowSheetIsThereAndParses) {
    initSkinImages();
    const QStringList expected{QStringLiteral("MeetingCallDialog.qss"), QStringLiteral("QTVelmora.qss"),
                               QStringLiteral("chatpushbutton.qss"),    QStringLiteral("meetingtoolbar.qss"),
                               QStringLiteral("setting.qss"),           QStringLiteral("upgrade.qss"),
                               QStringLiteral("vlmeeting.qss")};
    EXPECT_EQ(expected, Sheets());
    for (const QString& name : expected) {
        SCOPED_TRACE(name.toStdString());
        const testsupport::QtMessageCapture messages;
        QWidget widget;
        ASSERT_TRUE(GuiCommon::setWidgetQss(&widget, name));
        EXPECT_FALSE(widget.styleSheet().isEmpty());
        widget.ensurePolished();
        EXPECT_TRUE(messages.lines("Could not parse").isEmpty())
            << messages.lines("Could not parse").join('\n').toStdString();
        EXPECT_TRUE(messages.lines("open qss fail").isEmpty());
    }
}

TEST(SkinResources, EveryPictureOfTheSheetsIsAResource) {
    initSkinImages();
    static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    int found = 0;
    for (const QString& name : Sheets()) {
        QString qss;
        ASSERT_TRUE(GuiCommon::readQss(name, qss));
        auto it = url.globalMatch(qss);
        while (it.hasNext()) {
            ExpectPicture(ResourcePath(it.next().captured(1)), name);
            ++found;
        }
    }
    EXPECT_GT(found, 200);
}

// The QML documents are resources too; a picture named in one, as a whole
// path, is a resource.
TEST(SkinResources, EveryPictureOfTheQmlDocumentsIsAResource) {
    initSkinImages();
    initQmlResources();
    static const QRegularExpression path(QStringLiteral("[\"'](qrc:/[^\"'+]+\\.(?:png|gif|jpg|bmp|svg))[\"']"));
    QSet<QString> seen;
    QDirIterator it(QStringLiteral(":/VlQml"), QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.endsWith(QLatin1String(".qml")) && !file.endsWith(QLatin1String(".js"))) continue;
        QFile doc(file);
        ASSERT_TRUE(doc.open(QIODevice::ReadOnly)) << file.toStdString();
        auto m = path.globalMatch(QString::fromUtf8(doc.readAll()));
        while (m.hasNext()) {
            const QString picture = ResourcePath(m.next().captured(1));
            seen.insert(picture);
            ExpectPicture(picture, file);
        }
    }
    EXPECT_FALSE(seen.isEmpty());
}

// Pictures the C++ sources and the shipped database (the emoticon table)
// name as whole resource paths.
TEST(SkinResources, EveryPictureOfTheCodeIsAResource) {
    initSkinImages();
    static const QRegularExpression path(QStringLiteral("(?:qrc)?(:/[A-Za-z0-9_@/.\\-]+\\.(?:png|gif|jpg|bmp|svg))"));
    int found = 0;
    QDirIterator it(QString::fromStdString(testpaths::ShellSourceDir()),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.sql")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile source(file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
        auto m = path.globalMatch(QString::fromUtf8(source.readAll()));
        while (m.hasNext()) {
            ExpectPicture(m.next().captured(1), file);
            ++found;
        }
    }
    // The emoticons alone are 35.
    EXPECT_GT(found, 35);
}

// The emoticons are GIF files, as their names say; the others PNG.
TEST(SkinResources, PicturesAreWhatTheirNamesSay) {
    initSkinImages();
    const struct {
        const char* path;
        const char* format;
        QSize size;
    } cases[] = {
        {":/emotion/image/expression/weix.gif", "gif", QSize(24, 24)},
        {":/emotion/image/expression/weix@2x.gif", "gif", QSize(48, 48)},
        {":/new/prefix1/image/skin/DlgBottomCameraNormal.png", "png", QSize(40, 40)},
        {":/new/prefix1/image/skin/VideoBG1.bmp", "bmp", QSize(160, 90)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QImageReader reader(QString::fromLatin1(c.path));
        EXPECT_EQ(QByteArray(c.format), reader.format());
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(c.size, image.size());
    }
    // A GIF keeps its transparent corner and its drawn middle.
    const QImage gif(QStringLiteral(":/emotion/image/expression/weix@2x.gif"));
    EXPECT_EQ(0, qAlpha(gif.pixel(0, 0)));
    EXPECT_EQ(255, qAlpha(gif.pixel(24, 24)));
}
