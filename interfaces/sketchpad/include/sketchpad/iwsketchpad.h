// The whiteboard and screen-paint components of Sketchpad (operations in slot
// order) and the whiteboard's event callback.
#pragma once

#include <cstdint>

#include "nexel32/grainnotify.h"
#include "platform/msghandler.h"
#include "platform/wintypes.h"

class QWidget;

// {DEEB95A4-4E68-4968-9CFE-90C3FCE6FAF4}
constexpr CLSID CLSID_WSketchpad = {0xDEEB95A4, 0x4E68, 0x4968, {0x9C, 0xFE, 0x90, 0xC3, 0xFC, 0xE6, 0xFA, 0xF4}};
// {175FF232-B605-4B66-9704-570BE74DAF64}
constexpr IID IID_IWSketchpad = {0x175FF232, 0xB605, 0x4B66, {0x97, 0x04, 0x57, 0x0B, 0xE7, 0x4D, 0xAF, 0x64}};
// {7B4CAE0A-AA51-47A1-B472-A212AAC9F1D6}
constexpr CLSID CLSID_ScreenPaint = {0x7B4CAE0A, 0xAA51, 0x47A1, {0xB4, 0x72, 0xA2, 0x12, 0xAA, 0xC9, 0xF1, 0xD6}};
// {A3CBEEFA-9302-4F35-936D-FEBD4035E60C}
constexpr IID IID_IScreenPaint = {0xA3CBEEFA, 0x9302, 0x4F35, {0x93, 0x6D, 0xFE, 0xBD, 0x40, 0x35, 0xE6, 0x0C}};

// The main program's marshal callback: callable from any thread, it runs the
// handler's HandleMessage on the user-interface thread.
using SketchpadMarshal = MsgMarshalCallback;

// Called on the GUI thread. Event 1: another participant closed the board
// with that id.
using WBEventCallback = void (*)(int event, uint32_t id);
constexpr int WB_EVENT_BOARD_CLOSED = 1;

// Values of IWSketchpad::GetState.
constexpr int WB_STATE_NONE = 0;
constexpr int WB_STATE_OPEN_FAILED = 1;
constexpr int WB_STATE_LOGIN_REFUSED = 2;
constexpr int WB_STATE_LOST = 3;
constexpr int WB_STATE_LOGGED_IN = 5;

// Tool codes of the main program.
constexpr DWORD WB_TOOL_SELECT = 1;
constexpr DWORD WB_TOOL_ERASER = 2;
constexpr DWORD WB_TOOL_PEN = 7;
constexpr DWORD WB_TOOL_HIGHLIGHTER = 8;
constexpr DWORD WB_TOOL_DRAG = 19;

// The meeting's shared whiteboard. Colours are 0x00BBGGRR; widths 1-6. The
// board id arguments of the pen and tool operations are accepted and unused.
struct IWSketchpad : public IUnknown {
    // sessions: queried for ISessionManager2; fileManager: for IFileManager
    // when not null. E_POINTER without a notify record.
    virtual HRESULT Init(IUnknown* sessions, IUnknown* fileManager, const GRAIN_NOTIFY* notify,
                         SketchpadMarshal marshal) = 0;
    // Builds the board views as children of `parent` and opens the whiteboard
    // session. E_FAIL without a parent or when the session cannot be opened.
    virtual HRESULT Attach(QWidget* parent, int unused, const GUID* guid, uint32_t userId, uint32_t checkCode,
                           uint16_t appId, const char* address) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Reserved6(int value) = 0;
    virtual HRESULT ClearBoards() = 0;
    virtual HRESULT Reserved8(int value) = 0;
    // The new board's id once logged in, else 0.
    virtual int NewBoard(int unused) = 0;
    virtual HRESULT SaveBoard(int boardId, int format, const char16_t* path) = 0;
    virtual HRESULT CloseBoard(int boardId) = 0;
    virtual HRESULT Reserved12() = 0;
    virtual HRESULT SetPermission(int level) = 0;
    virtual HRESULT Reserved14(int value) = 0;
    virtual HRESULT Reserved15(int value) = 0;
    virtual HRESULT Reserved16() = 0;
    virtual HRESULT Reserved17(int value) = 0;
    virtual HRESULT Reserved18(int value) = 0;
    virtual HRESULT SetSavePath(const char16_t* folder) = 0;
    virtual HRESULT SetTool(int boardId, DWORD toolCode) = 0;
    virtual DWORD GetTool(int boardId) = 0;
    virtual HRESULT SetLineWidth(int boardId, int width) = 0;
    virtual int GetLineWidth(int boardId) = 0;
    virtual HRESULT SetLineStyle(int boardId, int style) = 0;
    virtual int GetLineStyle(int boardId) = 0;
    virtual HRESULT SetColor(int boardId, DWORD bgr) = 0;
    virtual DWORD GetColor(int boardId) = 0;
    // 1 when saved, else 0.
    virtual int SaveBoardFile(int boardId, const char16_t* path) = 0;
    // zoom: percent (10-400), -1 fit width, -2 fit page.
    virtual HRESULT SetZoom(int boardId, int zoom) = 0;
    virtual int GetZoom(int boardId) = 0;
    virtual int GetCurBoard() = 0;
    virtual HRESULT SetCurBoard(int boardId) = 0;
    virtual HRESULT SetEventCallback(WBEventCallback callback) = 0;
    virtual int GetState() = 0;

protected:
    ~IWSketchpad() = default;
};

// Drawing over a screenshot while the local screen is shared. Setters called
// before Start give E_FAIL and keep their value for Start.
struct IScreenPaint : public IUnknown {
    virtual HRESULT Start(void* value) = 0;
    virtual HRESULT Stop() = 0;
    // show non-zero: full screen over that screen (-1: the default one).
    virtual HRESULT Show(int show, int screenIndex) = 0;
    virtual HRESULT SetLanguage(int language) = 0;
    virtual int GetEnable() = 0;
    virtual HRESULT SetEnable(int enable) = 0;
    virtual HRESULT SetTool(DWORD toolCode) = 0;
    virtual DWORD GetTool() = 0;
    virtual HRESULT SetLineWidth(int width) = 0;
    virtual int GetLineWidth() = 0;
    virtual HRESULT SetLineStyle(int style) = 0;
    virtual int GetLineStyle() = 0;
    virtual HRESULT SetColor(DWORD bgr) = 0;
    virtual DWORD GetColor() = 0;

protected:
    ~IScreenPaint() = default;
};
