/*
 * Connects the main program's whiteboard calls to the model and the network socket. Init binds the
 * socket to the host's objects and links it with the model in both directions; Attach then sets up
 * the model in the parent window and starts the connection, so Init comes first. Later board
 * commands go to the model, while the login check and the state come from the socket. In the other
 * direction the model uses this object as its platform delegate for views, images, ids and export.
 */
#include "csketchpad.h"

#include <QWidget>

#include "kvdocstore/ifilemanager.h"
#include "kvlink/isessionmanager.h"
#include "qtwbcontainerview.h"
#include "qtwbdrawdriver.h"
#include "qtwbimage.h"
#include "qtwbview.h"
#include "sketchpadlog.h"
#include "wbexport.h"
#include "wbmodel/wbcodes.h"

using namespace velmora;

namespace {
// Board ids: the participant's 16 bits over a counter that runs 1 to 10000,
// shared by every whiteboard component of the process.
int g_boardCounter = 0;
}  // namespace

CSketchpad::CSketchpad(IUnknown* outer, IUnknown* host)
    : CFrameUnknown(u"Sketchpad", outer, host), m_socket(std::make_unique<ClientSocket>()) {}

CSketchpad::~CSketchpad() {
    m_marshal = nullptr;
    m_eventCallback = nullptr;
    // From here on the socket has no callback into the main program while the rest is taken down.
    m_socket->SetEventCallback(nullptr);
    // The network thread closes its session through the session manager, so
    // it goes while the reference is held.
    m_root.SetNetWorkRequest(nullptr);
    // The reset has to be explicit: as a plain member the socket would be destroyed only after
    // this body had released both references.
    m_socket.reset();
    if (m_sessions) m_sessions->Release();
    if (m_fileManager) m_fileManager->Release();
    m_sessions = nullptr;
    m_fileManager = nullptr;
}

FRAMEWORKSDK::INonDelegatingUnknown* CSketchpad::Create(IUnknown* outer, IUnknown* host, HRESULT* hr) {
    if (!host) {
        if (hr) *hr = E_FAIL;
        return nullptr;
    }
    if (hr) *hr = S_OK;
    return new CSketchpad(outer, host);
}

HRESULT CSketchpad::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // The cast picks the IWSketchpad base; with several bases, the address of the object differs
    // from one interface to another.
    if (iid == IID_IWSketchpad) return GetInterface(static_cast<IWSketchpad*>(this), out);
    return CFrameUnknown::NonDelegatingQueryInterface(iid, out);
}

// May be called again: a null sessions, fileManager or marshal keeps the value of an earlier call,
// but notify is required each time.
HRESULT CSketchpad::Init(IUnknown* sessions, IUnknown* fileManager, const GRAIN_NOTIFY* notify,
                         SketchpadMarshal marshal) {
    if (!notify) return E_POINTER;
    if (sessions) {
        void* p = nullptr;
        const HRESULT hr = sessions->QueryInterface(IID_ISessionManager2, &p);
        if (FAILED(hr)) return hr;
        // The old reference goes only after the query has succeeded, so a failed query leaves it
        // in place.
        if (m_sessions) m_sessions->Release();
        m_sessions = static_cast<ISessionManager2*>(p);
    }
    if (fileManager) {
        void* p = nullptr;
        const HRESULT hr = fileManager->QueryInterface(IID_IFileManager, &p);
        if (FAILED(hr)) return hr;
        if (m_fileManager) m_fileManager->Release();
        // Held as plain IUnknown because this class only passes it to Bind and releases it.
        m_fileManager = static_cast<IUnknown*>(p);
    }
    if (marshal) m_marshal = marshal;
    m_socket->Bind(m_sessions, GetHost(), m_fileManager, *notify, m_marshal);
    // Received changes flow from the socket to the model through this link, and the next line
    // gives the model its way to send.
    m_socket->SetResponse(&m_root);
    m_root.SetNetWorkRequest(m_socket.get());
    return S_OK;
}

HRESULT CSketchpad::Attach(QWidget* parent, int, const GUID* guid, uint32_t userId, uint32_t checkCode, uint16_t appId,
                           const char* address) {
    if (!parent) return E_FAIL;
    // Keeps the low half of the user id: 0x00051234 gives 0x1234. The model and NewId share this
    // prefix.
    m_idPrefix = static_cast<uint16_t>(userId & 0xFFFF);
    m_root.SetIdPrefix(m_idPrefix);
    // The model gets its parent and size before Connect, so that changes from the session find it
    // ready.
    m_root.Init(this, parent, parent->width(), parent->height());
    const GUID none{};
    const bool opened = m_socket->Connect(guid ? *guid : none, userId, checkCode, appId, address ? address : "");
    qCDebug(lcSketchpad, "[whiteboard] CSketchpad::Attach session %s", opened ? "opened" : "not opened");
    return opened ? S_OK : E_FAIL;
}

HRESULT CSketchpad::Reset() {
    m_root.ClearBoards();
    return S_OK;
}

HRESULT CSketchpad::ClearBoards() {
    m_root.ClearBoards();
    return S_OK;
}

int CSketchpad::NewBoard(int) {
    // 0 means that no board was made; NewId cannot return it, since its counter is at least 1.
    if (!m_socket->IsLoggedIn()) return 0;
    return m_root.NewBoard();
}

// The format number is ignored. A missing path reaches the model as a null pointer, which keeps it
// distinct from an empty one.
HRESULT CSketchpad::SaveBoard(int boardId, int, const char16_t* path) {
    bool saved;
    if (path) {
        const WBString p(path);
        saved = m_root.SaveBoard(boardId, &p);
    } else {
        saved = m_root.SaveBoard(boardId, nullptr);
    }
    return saved ? S_OK : E_FAIL;
}

HRESULT CSketchpad::CloseBoard(int boardId) {
    m_root.CloseBoard(boardId);
    return S_OK;
}

HRESULT CSketchpad::SetPermission(int level) {
    m_root.SetPermission(level);
    return S_OK;
}

HRESULT CSketchpad::SetSavePath(const char16_t* folder) {
    // A null folder keeps the earlier save path and still counts as success.
    if (folder) m_root.SetSavePath(folder);
    return S_OK;
}

// The board number is unused here and in the width, style and colour calls: they act on the model
// as a whole, while zoom is passed per board.
HRESULT CSketchpad::SetTool(int, DWORD toolCode) {
    m_root.SetTool(WBToolFromCode(toolCode));
    return S_OK;
}

DWORD CSketchpad::GetTool(int) { return WBToolToCode(m_root.GetTool()); }

HRESULT CSketchpad::SetLineWidth(int, int width) {
    // The model holds twice the main program's width: 3 is stored as 6 and read back as 3.
    // GetLineWidth must keep halving to match.
    m_root.SetLineWidth(2 * width);
    return S_OK;
}

int CSketchpad::GetLineWidth(int) { return m_root.GetLineWidth() / 2; }

HRESULT CSketchpad::SetLineStyle(int, int style) {
    m_root.SetLineStyle(style);
    return S_OK;
}

int CSketchpad::GetLineStyle(int) { return m_root.GetLineStyle(); }

HRESULT CSketchpad::SetColor(int, DWORD bgr) {
    const WBColor c = WBColorFromBgr(bgr);
    m_root.SetPenColor(c.red, c.green, c.blue, 255);
    return S_OK;
}

DWORD CSketchpad::GetColor(int) { return WBColorToBgr(m_root.GetPenColor()); }

// Turns the HRESULT into 1 for saved and 0 for failed.
int CSketchpad::SaveBoardFile(int boardId, const char16_t* path) { return SUCCEEDED(SaveBoard(boardId, 3, path)); }

HRESULT CSketchpad::SetZoom(int boardId, int zoom) {
    m_root.SetZoom(boardId, zoom);
    return S_OK;
}

int CSketchpad::GetZoom(int boardId) { return m_root.GetZoom(boardId); }

int CSketchpad::GetCurBoard() { return m_root.GetCurBoard(); }

HRESULT CSketchpad::SetCurBoard(int boardId) {
    m_root.SetCurBoard(boardId);
    return S_OK;
}

HRESULT CSketchpad::SetEventCallback(WBEventCallback callback) {
    m_eventCallback = callback;
    m_socket->SetEventCallback(callback);
    return S_OK;
}

int CSketchpad::GetState() { return m_socket->GetState(); }

// This class keeps no pointer to the views, drivers and images it makes, so whoever receives them
// must delete them.
IView* CSketchpad::CreateView() { return new CQtWBView; }

IContainerView* CSketchpad::CreateContainerView() { return new CQtWBContainerView; }

IDrawDriver* CSketchpad::CreateDrawDriver() { return new CQtWBDrawDriver; }

int CSketchpad::NewId() {
    // After 10000 the next number is 1 again, so ids repeat within a long-running process.
    if (g_boardCounter > 9999) g_boardCounter = 0;
    ++g_boardCounter;
    // Prefix 0x1234 with counter 1 gives 0x12340001. The cast comes before the shift because a
    // prefix of 0x8000 or more would overflow a signed int.
    return static_cast<int>((static_cast<uint32_t>(m_idPrefix) << 16) | static_cast<uint32_t>(g_boardCounter));
}

bool CSketchpad::SaveDocAsTiff(const WBString& path, IDoc* doc) { return wbexport::SaveDocAsTiff(path, doc, this); }

bool CSketchpad::SaveAsPng(const WBString& path, IImage* image) { return wbexport::SaveAsPng(path, image); }

IImage* CSketchpad::CreateImage(int width, int height) {
    auto* image = new CQtWBImage;
    image->Create(width, height);
    return image;
}
