// The small Win32-like vocabulary the code base speaks, on Linux.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using ULONG = uint32_t;
using LONG = int32_t;
using BOOL = int;
using HRESULT = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using HANDLE = void*;
using HWND = void*;
using HMODULE = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr HRESULT S_OK = 0;
// A success code too: SUCCEEDED(S_FALSE) is true, so a caller that needs the difference, as with
// CanUnloadNow, must compare with S_OK itself.
constexpr HRESULT S_FALSE = 1;
// The cast turns the unsigned pattern into a negative int32_t: 0x80004001 becomes -2147467263, and
// that sign is what FAILED tests.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000Au);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Same bits as WAIT_FAILED, but this one is a timeout passed in and the other a result handed
// back.
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
};

// The members add up to 4 + 2 + 2 + 8 = 16 bytes without padding, which is what lets the operators
// below compare raw memory.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
// Orders by bytes in memory, not by field value: on a little-endian machine Data1 = 0x100 (00 01
// 00 00) sorts before Data1 = 1 (01 00 00 00). Good enough for sorted containers, but not a
// numeric order.
inline bool operator<(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }

constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// COM-style reference-counted interface root.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected and not virtual, so code holding an IUnknown pointer cannot delete through it and
    // has to call Release.
    ~IUnknown() = default;
};

// ---- Appended: dates, sockets, paths, thread priorities ----
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);

// Counts the terminating null, so a buffer of this size holds at most 259 bytes of text.
constexpr DWORD MAX_PATH = 260;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// 100-ns intervals since 1601-01-01.
struct FILETIME {
    // The low half comes first; the full count is (high << 32) | low, with high widened to 64 bits
    // before the shift.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// ---- Appended: font record of chat messages ----
using WCHAR = char16_t;
using COLORREF = DWORD;
// Counts the terminating null: a face name has at most 31 UTF-16 units.
constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

// ---- Appended: component classes ----
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

// Invalid handle (such as socket 0).
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);

// ---- Appended: rectangles ----
// Right and bottom are one past the last pixel.
struct RECT {
    // Width is right - left with no added one: left 10 and right 30 cover 20 pixels, 10 to 29.
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
// Holds because LONG is int32_t; the native long of 64-bit Linux would double the size to 32
// bytes.
static_assert(sizeof(RECT) == 16, "RECT keeps its 32-bit Windows layout");

// ---- Appended: bitmap information header ----
// The Windows bitmap information header (40 bytes, the same in the 32-bit and
// the native layout). biCompression is a FourCC, 0 for uncompressed RGB or 3
// for RGB with bit fields; RGB pictures are stored bottom-up.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // A positive height means the first stored row is the bottom one.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER keeps its Windows layout");
