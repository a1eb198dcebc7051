// GuiCommon's fonts, colours, style sheets, folders and pages, and
// VLPublicFunc.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstring>

#include "shell/guicommon.h"
#include "shell/vlpublicfunc.h"
#include "shelltestenv.h"

namespace {

// Counts UTF-16 units up to the first NUL but never past LF_FACESIZE, so a face name that fills
// the whole array is read without running off its end. The explicit length passed to fromUtf16 is
// what makes the missing terminator harmless.
QString faceName(const LOGFONTW& lf) {
    int n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
    return QString::fromUtf16(lf.lfFaceName, n);
}

TEST(GuiCommonFont, WeightsFromWindows) {
    // Pairs of a Windows weight and the Qt 5 weight expected for it. Neighbouring rows sit on both
    // sides of a band's edge: 399 still gives 25 (Light) while 400 gives 50 (Normal). From 800 up
    // the answer is 87 (Black), so QFont::ExtraBold, 81, is not the result for 800.
    const int cases[][2] = {{0, 25},   {399, 25}, {400, 50}, {599, 50}, {600, 63},
                            {699, 63}, {700, 75}, {799, 75}, {800, 87}, {1000, 87}};
    for (const auto& c : cases) EXPECT_EQ(GuiCommon::weightFromInteger(c[0]), c[1]) << c[0];
}

TEST(GuiCommonFont, QFontToLogFont) {
    QFont normal(QStringLiteral("Tahoma"));
    normal.setPixelSize(13);
    LOGFONTW lf = GuiCommon::ConvertQFont2LOGFONT(normal);
    // A negative lfHeight asks Windows for a character height, a positive one for a cell height,
    // so 13 pixels must come out as -13.
    EXPECT_EQ(lf.lfHeight, -13);
    // Normal weight is passed as 0, the "don't care" weight of LOGFONT, and not as 400.
    EXPECT_EQ(lf.lfWeight, 0);
    EXPECT_EQ(lf.lfItalic, 0);
    // 1 is DEFAULT_CHARSET.
    EXPECT_EQ(lf.lfCharSet, 1);
    EXPECT_EQ(faceName(lf), QStringLiteral("Tahoma"));

    QFont bold = normal;
    bold.setWeight(QFont::Bold);
    // Weights other than normal are scaled from Qt's 0 to 99 range: 75 * 900 / 99 is 681 in
    // integer division. The result is not the Windows bold of 700, and 681 lies in the band that
    // weightFromInteger maps to 63, so a weight does not survive a round trip through the two
    // functions.
    EXPECT_EQ(GuiCommon::ConvertQFont2LOGFONT(bold).lfWeight, 681);

    // MS Sans Serif is replaced by Arial when the font is italic or has a size such as 20. The
    // italic row at 12 pixels and the upright row at 20 show that either condition is enough
    // alone, while upright 18 and 24 keep the face. Courier becomes Courier New unless a bitmap
    // font is preferred, which the next case covers.
    const struct {
        const char* family;
        int pixels;
        bool italic;
        const char* face;
    } faces[] = {
        {"MS Sans Serif", 20, true, "Arial"},          {"MS Sans Serif", 12, true, "Arial"},
        {"MS Sans Serif", 20, false, "Arial"},         {"MS Sans Serif", 24, false, "MS Sans Serif"},
        {"MS Sans Serif", 18, false, "MS Sans Serif"}, {"Courier", 12, false, "Courier New"},
    };
    for (const auto& f : faces) {
        QFont font(QString::fromLatin1(f.family));
        font.setPixelSize(f.pixels);
        font.setItalic(f.italic);
        EXPECT_EQ(faceName(GuiCommon::ConvertQFont2LOGFONT(font)), QString::fromLatin1(f.face))
            << f.family << " " << f.pixels << " " << f.italic;
    }
    QFont bitmapCourier(QStringLiteral("Courier"));
    // Preferring bitmaps keeps the raster face Courier and sets the output precision to 6,
    // OUT_RASTER_PRECIS.
    bitmapCourier.setStyleStrategy(QFont::PreferBitmap);
    lf = GuiCommon::ConvertQFont2LOGFONT(bitmapCourier);
    EXPECT_EQ(faceName(lf), QStringLiteral("Courier"));
    EXPECT_EQ(lf.lfOutPrecision, 6);

    // The face field holds 32 units, so a 40-letter family is cut to 31 letters and the last unit
    // stays free for the terminator.
    QFont longName(QString(40, QLatin1Char('F')));
    lf = GuiCommon::ConvertQFont2LOGFONT(longName);
    EXPECT_EQ(faceName(lf), QString(31, QLatin1Char('F')));
    EXPECT_EQ(lf.lfFaceName[31], 0);

    QFont hinted(QStringLiteral("Tahoma"));
    // The hint chooses the family bits and the strategy chooses the quality: Serif gives 0x10
    // (FF_ROMAN), and PreferAntialias gives 5 (CLEARTYPE_QUALITY). Below, TypeWriter gives 0x30
    // (FF_MODERN) and NoAntialias gives 3 (NONANTIALIASED_QUALITY).
    hinted.setStyleHint(QFont::Serif, QFont::PreferAntialias);
    lf = GuiCommon::ConvertQFont2LOGFONT(hinted);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x10);
    EXPECT_EQ(lf.lfQuality, 5);
    hinted.setStyleHint(QFont::TypeWriter, QFont::NoAntialias);
    lf = GuiCommon::ConvertQFont2LOGFONT(hinted);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x30);
    EXPECT_EQ(lf.lfQuality, 3);
}

TEST(GuiCommonFont, ChatFontAndBack) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(30);
    font.setWeight(QFont::Bold);
    font.setItalic(true);
    // The chat font does not follow the size or weight it is given: 30 pixels bold still comes out
    // as height 12 and weight 400.
    const LOGFONTW chat = GuiCommon::chatLogFont(font);
    EXPECT_EQ(chat.lfHeight, 12);
    EXPECT_EQ(chat.lfWidth, 0);
    EXPECT_EQ(chat.lfWeight, 400);

    LOGFONTW lf;
    // Zeroing first matters because lfStrikeOut is never set below, yet strikeOut() is expected to
    // be false.
    std::memset(&lf, 0, sizeof(lf));
    const char16_t face[] = u"Segoe UI";
    // sizeof(face) counts the terminator too: 8 letters and a NUL make 18 bytes.
    std::memcpy(lf.lfFaceName, face, sizeof(face));
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfHeight = -99;
    QFont back = GuiCommon::logFontToQFont(lf);
    EXPECT_EQ(back.family(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(back.weight(), QFont::Bold);
    EXPECT_TRUE(back.italic());
    EXPECT_TRUE(back.underline());
    EXPECT_FALSE(back.strikeOut());
    // LOGFONT has no overline field, so the converted font must leave it off.
    EXPECT_FALSE(back.overline());
    // A face name without a terminator stops at the field's end.
    for (int i = 0; i < LF_FACESIZE; ++i) lf.lfFaceName[i] = u'Z';
    lf.lfWeight = 0;
    back = GuiCommon::logFontToQFont(lf);
    EXPECT_EQ(back.family(), QString(LF_FACESIZE, QLatin1Char('Z')));
}

TEST(GuiCommonColour, ColorRefAndHeadColours) {
    // A COLORREF keeps red in its lowest byte: 0x00332211 reads as red 0x11, green 0x22, blue
    // 0x33. Its top byte is not an alpha value, and a top byte of 0 still gives an opaque colour.
    EXPECT_EQ(GuiCommon::colorFromColorRef(0x00332211), QColor(0x11, 0x22, 0x33, 255));
    EXPECT_EQ(GuiCommon::colorFromColorRef(0xFF0000FF).alpha(), 255);
    const QStringList palette = {QStringLiteral("#B66FC0"), QStringLiteral("#EC6B61"), QStringLiteral("#699FD3"),
                                 QStringLiteral("#EABE4B"), QStringLiteral("#88A5ED"), QStringLiteral("#2B9F68"),
                                 QStringLiteral("#9DA9B3")};
    for (const QString& name : {QString(), QStringLiteral("Alice"), QStringLiteral("张三")}) {
        const QString colour = GuiCommon::headColor(name);
        // The colour is the name's hash with a fixed seed of 0, modulo the 7 palette entries.
        // Reordering or resizing the palette, or changing the seed, would give existing names
        // other colours. The empty name gets a colour by the same rule.
        EXPECT_EQ(colour, palette.at(static_cast<int>(qHash(name, 0) % 7))) << name.toStdString();
        EXPECT_EQ(GuiCommon::headColorStyleSheet(name), QStringLiteral("color:%1;border-color:%1;").arg(colour));
    }
}

TEST(GuiCommonStyle, MissingStyleSheet) {
    // The string is filled beforehand so that the test can tell a failed read that leaves the
    // output alone from one that clears it.
    QString qss = QStringLiteral("untouched");
    EXPECT_FALSE(GuiCommon::readQss(QStringLiteral("no-such.qss"), qss));
    EXPECT_EQ(qss, QStringLiteral("untouched"));
    QWidget widget;
    widget.setStyleSheet(QStringLiteral("QWidget{}"));
    // When the file cannot be read, the widget must keep the style sheet it already has.
    EXPECT_FALSE(GuiCommon::setWidgetQss(&widget, QStringLiteral("no-such.qss")));
    EXPECT_EQ(widget.styleSheet(), QStringLiteral("QWidget{}"));
}

// Records the URLs handed to the desktop opener instead of opening them.
class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    // Must stay a slot: setUrlHandler is given the method name "open" as text and calls it through
    // the meta-object, which is also why the moc output is included at the end.
    void open(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};

TEST(GuiCommonPaths, ShowInExplorerOpensTheFolder) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Recordings"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/meeting.mp4"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    // The doubled slashes have to be cleaned up, and a path to a file has to open the folder that
    // holds it. The next call passes the folder itself, which is opened as it is and not replaced
    // by its parent.
    GuiCommon::showInExplorer(dir.path() + QStringLiteral("//Recordings//meeting.mp4"));
    GuiCommon::showInExplorer(folder);
    // A name with shell metacharacters is only ever a file URL.
    GuiCommon::showInExplorer(folder + QStringLiteral("/a;b $(x) & c.mp4"));
    // Done before the assertion below, since a failing ASSERT leaves the test at once and would
    // skip the clean-up.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.urls.size(), 3);
    // The last path names a file that was never created, and its folder is still the one opened.
    for (const QUrl& url : recorder.urls) EXPECT_EQ(url, QUrl::fromLocalFile(folder));
}

TEST(GuiCommonPaths, DeleteDirRemovesTheTreeButNotLinkTargets) {
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString root = dir.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/a/b")));
    // The dot file is there because a plain directory listing leaves hidden entries out, and a
    // leftover one would keep the folder from being removed.
    for (const QString& name : {QStringLiteral("/f.txt"), QStringLiteral("/.hidden"), QStringLiteral("/a/b/g.txt")}) {
        QFile f(root + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile keep(outside.filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // A link to a directory outside the tree: a recursive delete that followed it would remove
    // keep.txt.
    ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("/a/link")));

    GuiCommon::deleteDir(root);
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));
    // The link is left, so its folder stays; everything else is gone.
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/f.txt")));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/a/b")));

    // A second tree without links shows that the root folder itself goes too when nothing in it is
    // left behind.
    const QString plain = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(QDir().mkpath(plain + QStringLiteral("/x/y")));
    GuiCommon::deleteDir(plain);
    EXPECT_FALSE(QFileInfo::exists(plain));
}

TEST(GuiCommonPaths, SupportPagesAndAccount) {
    shelltest::CoreConfigScope core;
    LoginParam login;
    core.config().ReadLoginParam(login);
    // Two addresses separated by a semicolon. The page URLs take the host of the first one and
    // drop its scheme, port and path, so http on port 8080 becomes plain https.
    login.WebServiceAddr = u"http://ws.velmora.example:8080/Service.asmx;http://backup.example/";
    login.UserName = {u"Alice@Example.COM", u"bob@example.com"};
    core.config().WriteLoginParam(login);

    EXPECT_EQ(GuiCommon::supportUrl(), QUrl(QStringLiteral("https://ws.velmora.example/support/index.html")));
    EXPECT_EQ(GuiCommon::feedbackUrl(), QUrl(QStringLiteral("https://ws.velmora.example/about/feedback.html")));

    EXPECT_EQ(GuiCommon::loginAccount(), QString());  // nobody signed in
    // The stored names have not changed since the line above; the sign-in state alone makes the
    // account appear. The first name in the list is used, in lower case.
    ShellServices::setLoginProbe([] { return true; });
    EXPECT_EQ(GuiCommon::loginAccount(), QStringLiteral("alice@example.com"));
    login.UserName.clear();
    core.config().WriteLoginParam(login);
    EXPECT_EQ(GuiCommon::loginAccount(), QString());

    // Without a service address there is no host to build on, and the result is an empty URL, not
    // one with a missing host.
    login.WebServiceAddr.clear();
    core.config().WriteLoginParam(login);
    EXPECT_TRUE(GuiCommon::supportUrl().isEmpty());
}

TEST(PublicFunc, MacAddressSkipsLoopbackAndZeros) {
    using E = VLPublicFunc::InterfaceEntry;
    // The first usable entry in list order wins. lo, tun0 without an address and dummy0 with zeros
    // are passed over, then eth0 is taken and eth1 is not reached.
    EXPECT_EQ(VLPublicFunc::pickMacAddress({E{QStringLiteral("lo"), QStringLiteral("00:00:00:00:00:00"), true},
                                            E{QStringLiteral("tun0"), QString(), false},
                                            E{QStringLiteral("dummy0"), QStringLiteral("00:00:00:00:00:00"), false},
                                            E{QStringLiteral("eth0"), QStringLiteral("52:54:00:12:34:56"), false},
                                            E{QStringLiteral("eth1"), QStringLiteral("52:54:00:AB:CD:EF"), false}}),
              QStringLiteral("52:54:00:12:34:56"));
    EXPECT_EQ(VLPublicFunc::pickMacAddress({E{QStringLiteral("lo"), QStringLiteral("00:00:00:00:00:00"), true}}),
              QString());
    // The program's address is the pick over the machine's interfaces,
    // whatever they are.
    EXPECT_EQ(VLPublicFunc::getInstance()->localMacAddress(),
              VLPublicFunc::pickMacAddress(VLPublicFunc::systemInterfaces()));
    EXPECT_EQ(VLPublicFunc::getInstance(), VLPublicFunc::getInstance());
}

TEST(PublicFunc, DelayProcessesEvents) {
    VLPublicFunc* f = VLPublicFunc::getInstance();
    bool fired = false;
    // A zero timer fires when events are next processed, so it tells whether a delay ran the event
    // loop.
    QTimer::singleShot(0, [&] { fired = true; });
    f->delay(0);  // no time to wait: returns before any event runs
    EXPECT_FALSE(fired);
    QElapsedTimer timer;
    timer.start();
    // This wait does process events, so the timer left pending by delay(0) fires during it.
    f->delay(20);
    EXPECT_TRUE(fired);
    EXPECT_GE(timer.elapsed(), 20);
    // The returned value must be strictly greater than the wait asked for, not equal to it.
    EXPECT_GT(f->busyWait(2), 2);
}

}  // namespace

#include "guicommonstyle_test.moc"
