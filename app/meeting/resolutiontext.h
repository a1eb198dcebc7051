// The camera resolution texts of the zoom preview and the Bramble device:
// the setting "resolution" as "w*h" (default "1280*720"), the device's
// request as "w,h" and the device's list as "w,h;w,h;...". Sizes outside
// 1 to 16384 pixels, signs, blanks inside numbers, extra separators and
// digits past int's range are malformed.
//
// Thread: any.
#pragma once

#include <QSize>
#include <QString>
#include <QVector>
#include <optional>

namespace ResolutionText {

constexpr int kMaxSide = 16384;

// "1280*720" -> 1280 x 720; empty when malformed.
std::optional<QSize> parseStar(const QString& text);
// "1280,720" -> 1280 x 720; empty when malformed.
std::optional<QSize> parseComma(const QString& text);
// "1280,720;1920,1080" -> the sizes in order; empty when any entry is
// malformed. Empty entries (a trailing ";") are skipped.
QVector<QSize> parseList(const QString& text);
// The device request for a stored "w*h": "w,h"; the default "1280,720"
// when the stored text is malformed.
QString deviceRequest(const QString& stored);

}  // namespace ResolutionText
