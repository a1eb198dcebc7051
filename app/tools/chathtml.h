// ChatHtml: the text conversions of the meeting chat that must be safe
// against any sender. A received body is escaped text plus emoticon tokens;
// it is decoded once (the references the sender's conversion left), made one
// line, escaped again and only then given to the token expander, so nothing
// a peer sends turns into markup.
//
// Thread: any (pure functions).
#pragma once

#include <QString>

class ChatHtml {
public:
    // "&", "<", ">", double and single quote as references.
    static QString escape(const QString& text);
    // Named references amp, lt, gt, quot, apos, nbsp and numeric ones
    // (decimal or hexadecimal, a valid code point other than 0); anything
    // else is left as it is.
    static QString decodeEntities(const QString& text);
    // Line and paragraph breaks and other control characters as blanks, so a
    // body stays one line in the display and in the chat log.
    static QString oneLine(const QString& text);
    // A received body as safe HTML before the emoticon tokens are expanded:
    // decodeEntities, oneLine, escape.
    static QString safeBodyText(const QString& message);
    // A font family usable inside a style attribute: letters, digits, blanks
    // and "-_." only, at most 64 characters.
    static QString safeFontFamily(const QString& family);
    // The plain text of our own message HTML (tags removed, "<br>" as CR LF,
    // references decoded), as the chat log keeps it.
    static QString logText(const QString& messageHtml);
    // A room name usable as a file name inside the day's folder: separators,
    // control characters and ".." replaced, at most 120 characters.
    static QString safeFileName(const QString& name);
};
