// ChatCompose: what the chat panel sends. The input's HTML body becomes the
// message text (emoticon pictures as tokens, tags removed, the references
// that Qt's serialiser wrote kept, lines joined by blanks), which is cut into
// pieces of at most 1024 UTF-16 units that never split a surrogate pair, a
// character reference or an emoticon token.
//
// Thread: any (pure functions).
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/wintypes.h"

class ChatCompose {
public:
    static constexpr int kMaxBytes = 5000;
    static constexpr int kPieceUnits = 1024;

    // The message text of the input's HTML; imageToToken gives the token of
    // a picture path ("" for a picture that is no emoticon).
    static QString htmlToMessage(const QString& html, const std::function<QString(const QString&)>& imageToToken);
    // Whether the message fits the 5000-byte limit in UTF-8.
    static bool fitsLimit(const QString& message);
    // The pieces to send, in order; none for an empty message.
    static QStringList split(const QString& message, int maxUnits = kPieceUnits);
    // The colour as the receivers read it: 0x00BBGGRR.
    static DWORD toColorRef(const QColor& color);
};
