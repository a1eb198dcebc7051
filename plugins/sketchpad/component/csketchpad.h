// "Sketchpad": the meeting's shared whiteboard component. A thin facade over
// one model root and one network thread: it connects the two, translates the
// main program's tool codes, widths and colours, and supplies the model with
// its Qt objects and file export.
//
// Thread: the GUI thread (every operation; received changes arrive there
// through the marshal callback).
#pragma once

#include <memory>

#include "clientsocket.h"
#include "sdk/frameunknown.h"
#include "sketchpad/iwsketchpad.h"
#include "vlwhiteboard.h"

struct ISessionManager2;

class CSketchpad : public IWSketchpad, public FRAMEWORKSDK::CFrameUnknown, public velmora::IWhiteBoardPlatformDelegate {
public:
    CSketchpad(IUnknown* outer, IUnknown* host);
    ~CSketchpad() override;

    // Class-table create function: S_OK with a host object, else E_FAIL and no
    // object.
    static FRAMEWORKSDK::INonDelegatingUnknown* Create(IUnknown* outer, IUnknown* host, HRESULT* hr);

    FRAME_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT Init(IUnknown* sessions, IUnknown* fileManager, const GRAIN_NOTIFY* notify,
                 SketchpadMarshal marshal) override;
    HRESULT Attach(QWidget* parent, int unused, const GUID* guid, uint32_t userId, uint32_t checkCode, uint16_t appId,
                   const char* address) override;
    HRESULT Reset() override;
    HRESULT Reserved6(int) override { return S_OK; }
    HRESULT ClearBoards() override;
    HRESULT Reserved8(int) override { return S_OK; }
    int NewBoard(int unused) override;
    HRESULT SaveBoard(int boardId, int format, const char16_t* path) override;
    HRESULT CloseBoard(int boardId) override;
    HRESULT Reserved12() override { return S_OK; }
    HRESULT SetPermission(int level) override;
    HRESULT Reserved14(int) override { return S_OK; }
    HRESULT Reserved15(int) override { return S_OK; }
    HRESULT Reserved16() override { return S_OK; }
    HRESULT Reserved17(int) override { return 1; }
    HRESULT Reserved18(int) override { return S_OK; }
    HRESULT SetSavePath(const char16_t* folder) override;
    HRESULT SetTool(int boardId, DWORD toolCode) override;
    DWORD GetTool(int boardId) override;
    HRESULT SetLineWidth(int boardId, int width) override;
    int GetLineWidth(int boardId) override;
    HRESULT SetLineStyle(int boardId, int style) override;
    int GetLineStyle(int boardId) override;
    HRESULT SetColor(int boardId, DWORD bgr) override;
    DWORD GetColor(int boardId) override;
    int SaveBoardFile(int boardId, const char16_t* path) override;
    HRESULT SetZoom(int boardId, int zoom) override;
    int GetZoom(int boardId) override;
    int GetCurBoard() override;
    HRESULT SetCurBoard(int boardId) override;
    HRESULT SetEventCallback(WBEventCallback callback) override;
    int GetState() override;

    velmora::IView* CreateView() override;
    velmora::IContainerView* CreateContainerView() override;
    velmora::IDrawDriver* CreateDrawDriver() override;
    int NewId() override;
    bool SaveDocAsTiff(const velmora::WBString& path, velmora::IDoc* doc) override;
    bool SaveAsPng(const velmora::WBString& path, velmora::IImage* image) override;
    velmora::IImage* CreateImage(int width, int height) override;

    // For tests.
    velmora::CVLWhiteBoard& Model() { return m_root; }
    ClientSocket& Socket() { return *m_socket; }

private:
    IUnknown* m_fileManager = nullptr;
    ISessionManager2* m_sessions = nullptr;
    SketchpadMarshal m_marshal = nullptr;
    WBEventCallback m_eventCallback = nullptr;
    velmora::CVLWhiteBoard m_root;
    std::unique_ptr<ClientSocket> m_socket;
    uint16_t m_idPrefix = 0;
};
