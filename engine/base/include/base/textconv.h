// Text in the system's three encodings: ANSI (UTF-8 on this platform), UTF-16
// for the configuration and wide interfaces, UTF-8 for XML and the wire; and a
// few small text helpers.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "platform/wintypes.h"

// Conversions take (source, destination, destination size in output units).
// They succeed only when the destination holds the converted text, its NUL
// and one further NUL; the result counts the text and its NUL ("abc" gives 4).
// 0 means failure and the destination is untouched. Malformed input is
// converted with U+FFFD in place of each bad sequence.
int AnsiToWide(const char* src, char16_t* dst, int size);
int WideToAnsi(const char16_t* src, char* dst, int size);
int Utf8ToWide(const char* src, char16_t* dst, int size);
int WideToUtf8(const char16_t* src, char* dst, int size);
int AnsiToUtf8(const char* src, char* dst, int size);
int Utf8ToAnsi(const char* src, char* dst, int size);

// `value` in `radix` (signed for 10, unsigned otherwise; lower-case letters);
// returns the characters written. `out` holds at least 34 units.
int IntToWideText(char16_t* out, int value, int radix);
int IntToWideDec(char16_t* out, int value);
int IntToWideHex(char16_t* out, int value);

// Formats into 1024 units and writes the result to the debug output.
// Directives: %d %D %l %L (int, decimal), %s %S (UTF-16 text), %x %X (int,
// lower-case hexadecimal). A '%' before any other character is written as is.
void DebugTrace(const char16_t* format, ...);

// Replace every occurrence in place; return the text (null for null).
char* ReplaceChar(char* text, char from, char to);
char16_t* ReplaceCharW(char16_t* text, char16_t from, char16_t to);
// First occurrence of `ch` (the NUL included), or null.
char16_t* FindCharW(char16_t* text, char16_t ch);
const char16_t* FindCharW(const char16_t* text, char16_t ch);
// UTF-16 units up to the NUL.
int WideLength(const char16_t* text);
// Characters of UTF-8 text, each counted from its lead byte.
int Utf8CharCount(const char* text);

// The value of one hexadecimal digit (either case), or -1.
int HexDigitValue(char c);
// Reads 2 * count hexadecimal digits into count bytes; false at the first
// character that is not a digit (the bytes before it are written).
bool HexToBytes(const char* digits, size_t count, unsigned char* out);
// Two digits per byte, most significant first.
std::string BytesToHex(const unsigned char* data, size_t length, bool upperCase);

namespace GRAINLIB {
namespace detail {
// DebugTrace's formatter: writes at most size-1 units and a NUL; returns the
// units written without the NUL.
int FormatTrace(char16_t* out, int size, const char16_t* format, va_list args);
}  // namespace detail
}  // namespace GRAINLIB
