// The whiteboard and screen-paint components of Sketchpad as the conference
// core drives them (operations in slot order).
#pragma once

#include "nexel32/grainnotify.h"
#include "platform/wintypes.h"

// {DEEB95A4-4E68-4968-9CFE-90C3FCE6FAF4}
constexpr CLSID CLSID_WSketchpad = {0xDEEB95A4, 0x4E68, 0x4968, {0x9C, 0xFE, 0x90, 0xC3, 0xFC, 0xE6, 0xFA, 0xF4}};
// {175FF232-B605-4B66-9704-570BE74DAF64}
constexpr IID IID_IWSketchpad = {0x175FF232, 0xB605, 0x4B66, {0x97, 0x04, 0x57, 0x0B, 0xE7, 0x4D, 0xAF, 0x64}};
// {7B4CAE0A-AA51-47A1-B472-A212AAC9F1D6}
constexpr CLSID CLSID_ScreenPaint = {0x7B4CAE0A, 0xAA51, 0x47A1, {0xB4, 0x72, 0xA2, 0x12, 0xAA, 0xC9, 0xF1, 0xD6}};
// {A3CBEEFA-9302-4F35-936D-FEBD4035E60C}
constexpr IID IID_IScreenPaint = {0xA3CBEEFA, 0x9302, 0x4F35, {0x93, 0x6D, 0xFE, 0xBD, 0x40, 0x35, 0xE6, 0x0C}};

// The main program's marshal callback: callable from any thread, it runs
// handler(param) on the user-interface thread.
using SketchpadMarshal = void (*)(void (*handler)(void* param), void* param);

struct IWSketchpad : public IUnknown {
    // sessions: queried for ISessionManager2; fileManager: queried for
    // IFileManager when not null. E_POINTER without a notify record.
    virtual HRESULT Init(IUnknown* sessions, IUnknown* fileManager, const GRAIN_NOTIFY* notify,
                         SketchpadMarshal marshal) = 0;
    // E_FAIL without a parent window or when the connection cannot be started.
    virtual HRESULT Login(HWND parent, int unused, const GUID& server, DWORD userId, DWORD checkCode, WORD appId,
                          const char* addr) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT SetOption(DWORD value) = 0;
    virtual HRESULT SetRight(DWORD right) = 0;
    virtual HRESULT SetDocShareParam(DWORD outType, DWORD saveNotify, DWORD saveInServer) = 0;
    virtual HRESULT SetFileFolder(const char16_t* folder) = 0;

protected:
    ~IWSketchpad() = default;
};

struct IScreenPaint : public IUnknown {
    virtual HRESULT Start(void* param) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT SetPosition(int x, int y) = 0;
    virtual HRESULT SetLanguage(DWORD language) = 0;

protected:
    ~IScreenPaint() = default;
};
