// Style-sheet, colour, font, path and page helpers of GuiCommon.
#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QWidget>
#include <cmath>
#include <cstring>

#include "config/iconfconfig.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/shellservices.h"
#include "shell/skinimages.h"

namespace GuiCommon {

namespace {

// Windows font constants of the chat record.
constexpr BYTE kDefaultCharset = 1;
constexpr BYTE kOutDevicePrecis = 5;
constexpr BYTE kOutRasterPrecis = 6;
constexpr BYTE kOutTtOnlyPrecis = 7;
constexpr BYTE kOutOutlinePrecis = 8;
constexpr BYTE kDraftQuality = 1;
constexpr BYTE kProofQuality = 2;
constexpr BYTE kNonAntialiasedQuality = 3;
constexpr BYTE kAntialiasedQuality = 4;
constexpr BYTE kClearTypeQuality = 5;
constexpr BYTE kFfRoman = 0x10;
constexpr BYTE kFfSwiss = 0x20;
constexpr BYTE kFfModern = 0x30;
constexpr BYTE kFfDecorative = 0x50;

// Windows keeps fonts at 96 logical dots per inch.
int pixelSizeOf(const QFont& font) {
    // A font sized in points reports a pixel size of -1 and is converted instead: 9 points become
    // 12 pixels.
    if (font.pixelSize() > 0) return font.pixelSize();
    return static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
}

QString productHost() {
    IConfConfig* config = ShellServices::coreConfig();
    if (!config) return QString();
    LoginParam login;
    if (!config->ReadLoginParam(login)) return QString();
    // The setting may hold several addresses separated by ';'; value(0) takes the first.
    const QString first = QString::fromStdU16String(login.WebServiceAddr).split(QLatin1Char(';')).value(0).trimmed();
    if (first.isEmpty()) return QString();
    // fromUserInput adds a scheme to a bare host name; without one, host() would find nothing.
    return QUrl::fromUserInput(first).host();
}

QUrl productPage(const QString& path) {
    const QString host = productHost();
    if (host.isEmpty()) return QUrl();
    QUrl url;
    // Only the host comes from the configuration. Its scheme, port and path are not carried over.
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(path);
    return url;
}

}  // namespace

bool readQss(const QString& fileName, QString& qss) {
    initSkinImages();
    const QString path = QStringLiteral(":/qss/qss/") + fileName;
    qCDebug(lcShell).noquote() << "load qss from " + path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcShell) << "open qss fail";
        return false;
    }
    QByteArray content = file.readAll();
    const int zero = content.indexOf('\0');
    if (zero >= 0) content.truncate(zero);
    // qss is written only on success, so a failed read leaves the caller's string as it was. Each
    // byte becomes one character, so the sheets cannot carry text beyond Latin-1.
    qss = QString::fromLatin1(content);
    return true;
}

bool setWidgetQss(QWidget* widget, const QString& fileName) {
    QString qss;
    // A failed read returns before setStyleSheet, and the widget keeps the sheet it had.
    if (!widget || !readQss(fileName, qss)) return false;
    widget->setStyleSheet(qss);
    return true;
}

bool setAppQss(QApplication* app, const QString& fileName) {
    QString qss;
    if (!app || !readQss(fileName, qss)) return false;
    app->setStyleSheet(qss);
    return true;
}

QString headColor(const QString& name) {
    static const QStringList palette = {QStringLiteral("#B66FC0"), QStringLiteral("#EC6B61"), QStringLiteral("#699FD3"),
                                        QStringLiteral("#EABE4B"), QStringLiteral("#88A5ED"), QStringLiteral("#2B9F68"),
                                        QStringLiteral("#9DA9B3")};
    // The explicit seed 0 keeps Qt's per-process random seed out, so a name does not change colour
    // with each start. The divisor must equal the palette's size.
    return palette.at(static_cast<int>(qHash(name, 0) % 7u));
}

QString headColorStyleSheet(const QString& name) {
    const QString color = headColor(name);
    return QStringLiteral("color:%1;border-color:%2;").arg(color, color);
}

LOGFONTW ConvertQFont2LOGFONT(const QFont& font) {
    LOGFONTW lf;
    // Fields not set below stay 0, which Windows takes as its default. The zeros also terminate
    // the face name, which is copied without its own terminator.
    std::memset(&lf, 0, sizeof(lf));
    const int pixels = pixelSizeOf(font);
    // A negative height means character height to Windows; a positive one would mean cell height.
    lf.lfHeight = -pixels;
    // Scales Qt's 0 to 99 weights to 0 to 900: Bold, 75, becomes 681. Normal is passed as 0,
    // "don't care".
    lf.lfWeight = font.weight() == QFont::Normal ? 0 : font.weight() * 900 / 99;
    lf.lfItalic = font.style() != QFont::StyleNormal ? 1 : 0;
    lf.lfCharSet = kDefaultCharset;

    const int strategy = font.styleStrategy();
    // The first flag that matches decides; with none of them the precision stays 0.
    if (strategy & QFont::PreferBitmap) {
        lf.lfOutPrecision = kOutRasterPrecis;
    } else if (strategy & QFont::PreferDevice) {
        lf.lfOutPrecision = kOutDevicePrecis;
    } else if (strategy & QFont::PreferOutline) {
        lf.lfOutPrecision = kOutOutlinePrecis;
    } else if (strategy & QFont::ForceOutline) {
        lf.lfOutPrecision = kOutTtOnlyPrecis;
    }

    if (strategy & QFont::PreferMatch) {
        lf.lfQuality = kDraftQuality;
    } else if (strategy & QFont::PreferQuality) {
        lf.lfQuality = kProofQuality;
    }
    // Tested apart from the match and quality flags and after them, so an antialiasing flag
    // overrides their value: PreferQuality with NoAntialias ends as kNonAntialiasedQuality.
    if (strategy & QFont::PreferAntialias) {
        lf.lfQuality = (strategy & QFont::NoSubpixelAntialias) ? kAntialiasedQuality : kClearTypeQuality;
    } else if (strategy & QFont::NoAntialias) {
        lf.lfQuality = kNonAntialiasedQuality;
    } else if (strategy & QFont::NoSubpixelAntialias) {
        lf.lfQuality = kAntialiasedQuality;
    }

    switch (font.styleHint()) {
        case QFont::SansSerif:
            lf.lfPitchAndFamily = kFfSwiss;
            break;
        case QFont::Serif:
            lf.lfPitchAndFamily = kFfRoman;
            break;
        case QFont::TypeWriter:
        case QFont::System:
            lf.lfPitchAndFamily = kFfModern;
            break;
        case QFont::Decorative:
            lf.lfPitchAndFamily = kFfDecorative;
            break;
        default:
            break;
    }

    QString family = font.family();
    // LF_FACESIZE includes the terminating zero, so the name may fill one unit less.
    if (family.size() > LF_FACESIZE - 1) {
        qCCritical(lcShell, "%s: Family name '%s' is too long.", "GuiCommon::ConvertQFont2LOGFONT",
                   qUtf8Printable(family));
        family.truncate(LF_FACESIZE - 1);
    }
    // Must come before the next test, which may replace this default in turn: an empty family in
    // italics ends as Arial. Upright, 20 pixels gives Arial too, while 18 and 24 keep MS Sans
    // Serif.
    if (family.isEmpty()) family = QStringLiteral("MS Sans Serif");
    if (family == QLatin1String("MS Sans Serif") && (lf.lfItalic || (pixels > 18 && pixels != 24))) {
        family = QStringLiteral("Arial");
    }
    if (family == QLatin1String("Courier") && !(strategy & QFont::PreferBitmap)) family = QStringLiteral("Courier New");
    std::memcpy(lf.lfFaceName, family.utf16(), static_cast<size_t>(family.size()) * sizeof(char16_t));
    return lf;
}

LOGFONTW chatLogFont(const QFont& font) {
    LOGFONTW lf = ConvertQFont2LOGFONT(font);
    // Size and weight are fixed whatever the font says; family, italics, precision and quality
    // still come from it.
    lf.lfHeight = 12;
    lf.lfWidth = 0;
    lf.lfWeight = 400;
    return lf;
}

QFont logFontToQFont(const LOGFONTW& logFont) {
    // The scan is bounded because a name may fill the whole array without a zero.
    int length = 0;
    while (length < LF_FACESIZE && logFont.lfFaceName[length] != 0) ++length;
    QFont font(QString::fromUtf16(logFont.lfFaceName, length));
    font.setItalic(logFont.lfItalic != 0);
    // Weight 0 means "don't care" and keeps QFont's default; weightFromInteger would turn it into
    // Light. The height is not used, so the caller has to set the size.
    if (logFont.lfWeight != 0) font.setWeight(weightFromInteger(logFont.lfWeight));
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    font.setOverline(false);
    return font;
}

int weightFromInteger(int windowsWeight) {
    // Each bound belongs to the heavier step: 399 is Light, 400 Normal, 600 DemiBold, 700 Bold,
    // 800 Black.
    if (windowsWeight < 400) return QFont::Light;
    if (windowsWeight < 600) return QFont::Normal;
    if (windowsWeight < 700) return QFont::DemiBold;
    if (windowsWeight < 800) return QFont::Bold;
    return QFont::Black;
}

QColor colorFromColorRef(COLORREF color) {
    // Red sits in the lowest byte: 0x0000FF is red and 0xFF0000 blue. The top byte is ignored and
    // the colour is opaque.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF), 255);
}

QString applicationDirPath() { return QCoreApplication::applicationDirPath(); }

bool showInExplorer(const QString& path) {
    QString native = QDir::toNativeSeparators(path);
    // One pass only halves a longer run ("////" becomes "//"), so the replacement repeats until no
    // pair is left.
    const QString doubled = QString(QDir::separator()) + QDir::separator();
    while (native.contains(doubled)) native.replace(doubled, QString(QDir::separator()));
    const QFileInfo info(native);
    // A path that is not an existing folder, a missing one included, opens its parent.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    // The desktop's own opener, handed a file URL: no shell parses the path.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void deleteDir(const QString& path) {
    QDir dir(path);
    if (!dir.exists()) return;
    // NoDotAndDotDot keeps the recursion from climbing into the parent folder. NoSymLinks leaves
    // links out, so their targets are not touched.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            deleteDir(entry.absoluteFilePath());
        } else {
            const bool removed = QFile::remove(entry.absoluteFilePath());
            qCDebug(lcShell) << "GuiCommon::deleteDir " << removed << entry.absoluteFilePath();
        }
    }
    // rmdir removes only an empty folder, so it comes after the entries. A file that could not be
    // removed, or a link passed over, keeps its folder and those above it in place.
    dir.rmdir(dir.absolutePath());
}

QUrl supportUrl() { return productPage(QStringLiteral("/support/index.html")); }

QUrl productHomeUrl() { return productPage(QStringLiteral("/")); }

QUrl feedbackUrl() { return productPage(QStringLiteral("/about/feedback.html")); }

QString loginAccount() {
    if (!ShellServices::isLogin()) return QString();
    IConfConfig* config = ShellServices::coreConfig();
    if (!config) return QString();
    LoginParam login;
    config->ReadLoginParam(login);
    // front() on an empty list is undefined, so this check has to come first.
    if (login.UserName.empty()) return QString();
    return wstringToQString(login.UserName.front()).toLower();
}

}  // namespace GuiCommon
