// Small stateless helpers every window uses: wide-string conversions, cutting
// texts, e-mail checks, size, date, time and time-zone texts, style sheets,
// colours, fonts, paths and the support pages. Call on the UI thread (the
// conversions and text cutting are safe from any thread).
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <string>

#include "platform/wintypes.h"

class QApplication;
class QWidget;

// The program's e-mail pattern, applied without regard to case; group 1 is
// the part before the at sign.
extern const QString g_strEmailPattern;

namespace GuiCommon {

// Conversions between the core's UTF-16 strings and QString. Lossless at any
// length, surrogate pairs and lone surrogates included.
QString wstringToQString(const std::u16string& text);
std::u16string qstringToWString(const QString& text);

bool checkEmailLength(const QString& text);
// The part before the at sign of the first e-mail address in `text`, or "".
QString emailUserName(const QString& text);
QString guidToString(GUID guid);
// "0 BYTES", "1.50 KB", "3.00 GB"; the count is taken unsigned.
QString fileSizeText(unsigned int bytes);

// Prefix of `text` whose UTF-8 form reaches `limitBytes`; the text itself when
// it is shorter. The cut never splits a surrogate pair.
QString truncateTextByBytes(const QString& text, int limitBytes);
// As truncateTextByBytes with room for "..." and "..." appended.
QString elideTextByBytes(const QString& text, int limitBytes);
QString elideTextByWidth(const QString& text, int width, const QFont& font);

// Day 1 (Monday) to 7 (Sunday) in the current language; "" otherwise.
QString weekdayName(int dayOfWeek);
QString dateText(unsigned int unixSeconds);
QString timeText(unsigned int unixSeconds);
QString dateIsoText(unsigned int unixSeconds);

QString timeZoneName();
QString timeZoneDisplayText();
void timeZoneOffset(int& standardMinutes, int& daylightSeconds);

// Style sheets from ":/qss/qss/<name>".
bool readQss(const QString& fileName, QString& qss);
bool setWidgetQss(QWidget* widget, const QString& fileName);
bool setAppQss(QApplication* app, const QString& fileName);
QString headColor(const QString& name);
QString headColorStyleSheet(const QString& name);

// Fonts and colours of the core's chat records.
LOGFONTW ConvertQFont2LOGFONT(const QFont& font);
LOGFONTW chatLogFont(const QFont& font);
QFont logFontToQFont(const LOGFONTW& logFont);
int weightFromInteger(int windowsWeight);
QColor colorFromColorRef(COLORREF color);

QString applicationDirPath();
// Opens the folder (or the folder holding the file) with the desktop's file
// manager; no shell or command line is involved.
// Shows the folder of path in the desktop's file manager; false when no
// program took the request (none installed).
bool showInExplorer(const QString& path);
void deleteDir(const QString& path);
// https pages on the product's web site, whose host is that of the first
// web-service address of the core configuration; empty without one.
QUrl supportUrl();
// The site's home page.
QUrl productHomeUrl();
QUrl feedbackUrl();
// The signed-in user's remembered account name, lower-cased; "" otherwise.
QString loginAccount();

}  // namespace GuiCommon
