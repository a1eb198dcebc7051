// A whiteboard and a screen-paint component that log what they are told,
// and a meeting container that hands them out.
#pragma once

#include <QFile>
#include <QStringList>

#include "meetinguitestenv.h"
#include "sketchpad/iwsketchpad.h"

// Boards get ids 1, 2, 3 ... unless refused; the calls are logged.
struct FakeBoard : IWSketchpad {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // Nothing is counted: BoardContainer holds the board by value, so Release must never delete
    // it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Init(IUnknown*, IUnknown*, const GRAIN_NOTIFY*, SketchpadMarshal) override { return S_OK; }
    HRESULT Attach(QWidget*, int, const GUID*, uint32_t, uint32_t, uint16_t, const char*) override { return S_OK; }
    HRESULT Reset() override { return S_OK; }
    HRESULT Reserved6(int) override { return S_OK; }
    HRESULT ClearBoards() override { return S_OK; }
    HRESULT Reserved8(int) override { return S_OK; }
    int NewBoard(int) override {
        // A refusal returns before the log and the counter, so it leaves no entry, keeps the
        // current board and uses up no id: refused once after board 1, the next board is still 2.
        if (refuse) return 0;
        log << QStringLiteral("NewBoard %1").arg(nextId);
        current = nextId;
        return nextId++;
    }
    // The path must be a non-null, zero-terminated string. It is left out of the log, which holds
    // only the id and the format.
    HRESULT SaveBoard(int id, int format, const char16_t* path) override {
        const QString p = QString::fromStdU16String(path);
        log << QStringLiteral("SaveBoard %1 %2").arg(id).arg(format);
        // The call is already logged here, so a failed save still shows in the log but creates no
        // file.
        if (!saveWorks) return E_FAIL;
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly)) return E_FAIL;
        // The length is given because the last of the four bytes is zero; written as a plain C
        // string it would stop after three.
        f.write("II*\0", 4);
        return S_OK;
    }
    // Only logged: current is untouched, so GetCurBoard goes on answering a closed board's id.
    HRESULT CloseBoard(int id) override {
        log << QStringLiteral("CloseBoard %1").arg(id);
        return S_OK;
    }
    HRESULT Reserved12() override { return S_OK; }
    HRESULT SetPermission(int) override { return S_OK; }
    HRESULT Reserved14(int) override { return S_OK; }
    HRESULT Reserved15(int) override { return S_OK; }
    HRESULT Reserved16() override { return S_OK; }
    HRESULT Reserved17(int) override { return 1; }
    HRESULT Reserved18(int) override { return S_OK; }
    HRESULT SetSavePath(const char16_t*) override { return S_OK; }
    // The parameter hides the field of the same name, and nothing is stored: a test finds what was
    // set in the log, while GetTool answers what the test put in the field.
    HRESULT SetTool(int id, DWORD tool) override {
        log << QStringLiteral("SetTool %1 %2").arg(id).arg(tool);
        return S_OK;
    }
    // Any id but the current one reads 0. With boards 1 and 2 made, GetTool(1) is 0 until
    // SetCurBoard(1).
    DWORD GetTool(int id) override { return id == current ? tool : 0; }
    HRESULT SetLineWidth(int id, int w) override {
        log << QStringLiteral("SetLineWidth %1 %2").arg(id).arg(w);
        return S_OK;
    }
    int GetLineWidth(int id) override { return id == current ? width : 0; }
    HRESULT SetLineStyle(int id, int s) override {
        log << QStringLiteral("SetLineStyle %1 %2").arg(id).arg(s);
        return S_OK;
    }
    int GetLineStyle(int id) override { return id == current ? style : 0; }
    HRESULT SetColor(int id, DWORD c) override {
        // Eight hex digits padded with zeros: colour 255 on board 1 logs "SetColor 1 0x000000ff".
        log << QStringLiteral("SetColor %1 0x%2").arg(id).arg(c, 8, 16, QLatin1Char('0'));
        return S_OK;
    }
    DWORD GetColor(int id) override { return id == current ? colour : 0; }
    int SaveBoardFile(int, const char16_t*) override { return 0; }
    HRESULT SetZoom(int, int) override { return S_OK; }
    int GetZoom(int) override { return -1; }
    int GetCurBoard() override { return current; }
    // Any id is taken, even one NewBoard never gave out.
    HRESULT SetCurBoard(int id) override {
        log << QStringLiteral("SetCurBoard %1").arg(id);
        current = id;
        return S_OK;
    }
    // Kept but not called from here; a test can fire it through the field to play a board event.
    HRESULT SetEventCallback(WBEventCallback cb) override {
        callback = cb;
        return S_OK;
    }
    int GetState() override { return state; }

    // The last network event GetState answers.
    int state = WB_STATE_LOGGED_IN;
    int nextId = 1;
    // 0 until the first board is made, the same value a refused NewBoard returns.
    int current = 0;
    bool refuse = false;
    bool saveWorks = true;
    WBEventCallback callback = nullptr;
    // What the current board reads back.
    DWORD tool = WB_TOOL_PEN;
    DWORD colour = 0;
    int width = 1;
    int style = 0;
    QStringList log;
};

// Logs what is written; reads back the values set here.
struct FakePaint : IScreenPaint {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Start(void*) override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT Show(int, int) override { return S_OK; }
    HRESULT SetLanguage(int) override { return S_OK; }
    int GetEnable() override { return 1; }
    HRESULT SetEnable(int) override { return S_OK; }
    // Entries carry no board id, unlike FakeBoard's, and the tool field stays as the test set it.
    HRESULT SetTool(DWORD t) override {
        log << QStringLiteral("SetTool %1").arg(t);
        return S_OK;
    }
    DWORD GetTool() override { return tool; }
    HRESULT SetLineWidth(int w) override {
        log << QStringLiteral("SetLineWidth %1").arg(w);
        return S_OK;
    }
    int GetLineWidth() override { return width; }
    HRESULT SetLineStyle(int s) override {
        log << QStringLiteral("SetLineStyle %1").arg(s);
        return S_OK;
    }
    int GetLineStyle() override { return style; }
    HRESULT SetColor(DWORD c) override {
        log << QStringLiteral("SetColor 0x%1").arg(c, 8, 16, QLatin1Char('0'));
        return S_OK;
    }
    DWORD GetColor() override { return colour; }
    DWORD tool = WB_TOOL_PEN;
    DWORD colour = 0;
    int width = 1;
    int style = 0;
    QStringList log;
};

// Owns both fakes, so the pointers it hands out last only as long as the container. The switches
// are read on each call: turning one off makes the next call answer null, but the fake keeps its
// log and values for when it is turned on again.
struct BoardContainer : MeetingContainer {
    IWSketchpad* GetWhiteBoard() override { return withBoard ? &board : nullptr; }
    IScreenPaint* GetScreenPaint() override { return withPaint ? &paint : nullptr; }
    FakeBoard board;
    FakePaint paint;
    bool withBoard = true;
    bool withPaint = true;
};
