// The whiteboard's network thread: connects one whiteboard component to the
// meeting's whiteboard server through a session of the session component,
// logs in, fetches the whole document after every successful login, sends
// local model changes (velmora::INetWorkRequest) and applies received ones
// to the model (velmora::INetWorkResponse).
//
// Threads: the session component's threads call the notify callback, which
// only queues a node; the worker thread (this WThread) hands queued nodes to
// the marshal callback; everything else -- event handling, decoding, every
// send and every model call -- runs on the GUI thread, the thread that owns
// the object.
//
// The notify record's 32-bit user word names the object by a process-wide
// registry id, never by its address; nodes come from a process-wide pool, so
// a node still on its way to the GUI thread when the object goes is only
// given back.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/msgmpnode.h"
#include "base/wmsgqueue.h"
#include "base/wthread.h"
#include "nexel32/grainnotify.h"
#include "nexel32/imsgbuffer.h"
#include "platform/wintypes.h"
#include "sketchpad/iwsketchpad.h"
#include "sketchpadmsgprocessor.h"
#include "wbmodel/iwhiteboard.h"
#include "wbxml.h"
#include "xmldocmsg.h"

struct ISessionManager2;
struct SESSION_EVENT;
class TiXmlElement;

// The main program's marshal callback (SketchpadMarshal): callable from any
// thread, it runs handler(message) on the GUI thread.
using WBMarshalCallback = SketchpadMarshal;

class ClientSocket : public GRAINLIB::WThread, public IXMLDocMsgReaderCallback, public velmora::INetWorkRequest {
public:
    // Message number of the session notifications and of their nodes.
    static constexpr uint32_t kNotifyMessage = 1124;
    static constexpr uint32_t kQueueCapacity = 1000;
    static constexpr uint32_t kWaitMs = 1000;
    // Bounds on what a received document may build.
    static constexpr int kMaxPages = 100;
    static constexpr int kMaxPageSide = 4096;

    // State values (GetState).
    static constexpr int kStateNone = WB_STATE_NONE;
    static constexpr int kStateFailed = WB_STATE_OPEN_FAILED;
    static constexpr int kStateRefused = WB_STATE_LOGIN_REFUSED;
    static constexpr int kStateLost = WB_STATE_LOST;
    static constexpr int kStateLoggedIn = WB_STATE_LOGGED_IN;

    ClientSocket();
    // Closes the whiteboard session (its notify cleared first), stops the
    // worker and drops the buffers.
    ~ClientSocket() override;
    ClientSocket(const ClientSocket&) = delete;
    ClientSocket& operator=(const ClientSocket&) = delete;

    // Stores the values (one reference each on the session manager and the
    // host object is NOT taken: the component holds them) and asks the host
    // object for the buffer allocator; the result is whether it has one.
    bool Bind(ISessionManager2* sessions, IUnknown* host, IUnknown* fileManager, const GRAIN_NOTIFY& notify,
              WBMarshalCallback marshal);
    void SetResponse(velmora::INetWorkResponse* response) { m_response = response; }
    void SetEventCallback(WBEventCallback callback) { m_eventCallback = callback; }
    // Stores the login values, starts the worker and opens the session; false
    // when the session cannot be opened.
    bool Connect(const GUID& guid, uint32_t userId, uint32_t checkCode, uint16_t appId, const char* address);

    int IsLoggedIn() const { return m_loggedIn; }
    int GetState() const { return m_state; }
    uint16_t SessionId() const { return m_sessionId; }
    CSketchpadMsgProcessor& Processor() { return m_processor; }

    // From the session component's threads (through the notify callback):
    // -1 for another session or without a session manager, else whether the
    // node was queued.
    virtual int OnSessionCallback(uint32_t message, uint32_t eventCode, uint32_t sessionId, uint32_t fourth,
                                  uint32_t userValue);

    // GUI thread: drains the node's session and gives the node back.
    void OnMessage(CMsgMpNode* node);
    // GUI thread: one session event.
    void OnSessionEvent(const SESSION_EVENT& event);

    // The handler the worker gives the marshal callback.
    static void HandleMessage(void* message);
    // The notify callback given to the session component.
    static HRESULT sessionNotifyCallback(const void* sender, DWORD message, WPARAM wParam, LPARAM lParam,
                                         DWORD reserved, DWORD userData);

    // IXMLDocMsgReaderCallback
    int OnLoginRep(uint16_t result) override;
    int OnBye() override;
    int OnGetDocRep(const char* text, uint32_t length) override;
    int OnClearDoc() override;
    int OnInsertDocNode(uint8_t a, uint8_t b, const char* text1, const char* text2, const char* text3) override;
    int OnModifyDocNode(const char* path, const char* xml) override;
    int OnDelDocNode(const char* path) override;

    // velmora::INetWorkRequest
    void NewBoard(velmora::IContainerView* view) override;
    void AddObject(int boardId, int pageIndex, velmora::IDrawObject* object) override;
    void SelectBoard(int boardId) override;
    void UpdateObject(int boardId, int pageIndex, velmora::IDrawObject* object) override;
    void ChangeTool(int boardId, int page, int zoom) override;
    void MoveIndicator(int boardId, int x, int y) override;
    void Scroll(int boardId, int xRate, int yRate) override;
    void Rotate(int boardId, int angle) override;
    void SetBackColor(int boardId, int colorRgba) override;
    void CloseBoard(int boardId) override;
    void ClearBoards() override;
    void DeleteObject(int boardId, int pageIndex, int objectId) override;

    // The same sends over plain records (the model-facing operations above
    // describe the model's objects with these).
    static wbxml::ObjRecord DescribeObject(velmora::IDrawObject* object);
    // False when the board has no document or an empty name.
    static bool DescribeBoard(velmora::IContainerView* view, wbxml::BoardRecord* out);
    bool SendNewBoard(const wbxml::BoardRecord& board);
    bool SendAddObject(int boardId, int pageIndex, const wbxml::ObjRecord& obj);
    bool SendUpdateObject(int boardId, int pageIndex, const wbxml::ObjRecord& obj);

protected:
    // The worker's body: carries queued nodes to the marshal callback.
    unsigned ThreadProcEx() override;

private:
    bool OpenSession(uint16_t appId, const std::string& address);
    int SendNotify(int event);
    void CloseOwnSession();

    // Appliers of received elements (the model root is the target).
    void ApplyBoard(const TiXmlElement* e);
    void ApplySel(const TiXmlElement* e);
    void ApplyDoc(int boardId, const TiXmlElement* e);
    void ApplyTool(int boardId, const TiXmlElement* e);
    void ApplyRotate(int boardId, const TiXmlElement* e);
    void ApplyBkColor(int boardId, const TiXmlElement* e);
    void ApplyIndicator(int boardId, const TiXmlElement* e);
    void ApplyScroll(int boardId, const TiXmlElement* e);
    void ApplyObj(int boardId, int pageNumber, const TiXmlElement* e, bool insert);

    ISessionManager2* m_sessions = nullptr;
    IUnknown* m_host = nullptr;
    IUnknown* m_fileManager = nullptr;
    GRAIN_NOTIFY m_notify{};
    WBMarshalCallback m_marshal = nullptr;
    WBEventCallback m_eventCallback = nullptr;
    GUID m_guid{};
    uint32_t m_userId = 0;
    uint32_t m_checkCode = 0;
    uint16_t m_appId = 0;
    std::string m_address;
    std::atomic<uint16_t> m_sessionId{0};
    std::atomic<int> m_running{0};
    IWMsgBufferAllocator* m_allocator = nullptr;
    GRAINLIB::WMsgQueue<CMsgMpNode> m_queue{kQueueCapacity};
    CSketchpadMsgProcessor m_processor;
    velmora::INetWorkResponse* m_response = nullptr;
    int m_selectionAnnounced = 0;
    int m_loggedIn = 0;
    int m_state = kStateNone;
    uint32_t m_registryId = 0;
};
