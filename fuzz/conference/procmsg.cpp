// Feeds arbitrary bytes to ProcessMsg, once as a received frame and once as
// the text of a compressed frame, so the XML readers are reached through both
// the plain and the inflating path.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "conference/confeventcallback.h"
#include "conference/confmsgprocessor.h"
#include "kvlink/isessionmanager.h"

namespace {

// ProcessMsg never sends; the processor only needs a manager to set up its buffers.
struct NoSessions : ISessionManager2 {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Start(DWORD) override { return E_NOTIMPL; }
    HRESULT Stop() override { return E_NOTIMPL; }
    DWORD AddUdpListen(DWORD, WORD, DWORD) override { return 0; }
    HRESULT RemoveUdpListen(DWORD) override { return E_NOTIMPL; }
    DWORD AddTcpListen(DWORD, WORD, DWORD) override { return 0; }
    HRESULT RemoveTcpListen(DWORD) override { return E_NOTIMPL; }
    HRESULT GetListenAddrLink(char*, DWORD*, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT RegisterApplication(WORD, const GRAIN_NOTIFY*, BYTE) override { return E_NOTIMPL; }
    HRESULT UnregisterApplication(WORD) override { return E_NOTIMPL; }
    DWORD RegisterRawApplication(const RAW_APPLICATION_INFO*, const GRAIN_NOTIFY*) override { return 0; }
    HRESULT UnregisterRawApplication(DWORD) override { return E_NOTIMPL; }
    GRAIN_MSG* GetRawMessage(DWORD) override { return nullptr; }
    HRESULT ReleaseRawMessage(DWORD, GRAIN_MSG*) override { return E_NOTIMPL; }
    WORD CreateSession(const char*, DWORD, WORD, const GRAIN_NOTIFY*) override { return 0; }
    HRESULT SendData(WORD, const BYTE*, DWORD) override { return E_FAIL; }
    HRESULT GetSessionInfo(WORD, SESSION_INFO*) override { return E_NOTIMPL; }
    HRESULT SetSessionNotify(WORD, const GRAIN_NOTIFY*) override { return E_NOTIMPL; }
    HRESULT SetSessionUserData(WORD, DWORD, DWORD) override { return E_NOTIMPL; }
    SESSION_EVENT* GetSessionEvent(WORD) override { return nullptr; }
    HRESULT ReleaseSessionEvent(WORD, SESSION_EVENT*) override { return E_NOTIMPL; }
    HRESULT SetSessionTimeout(WORD, DWORD) override { return E_NOTIMPL; }
    HRESULT SetSessionOption(WORD, DWORD, const void*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetSessionOption(WORD, DWORD, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT CloseSession(WORD) override { return E_NOTIMPL; }
    HRESULT SetPreferAddr(DWORD) override { return E_NOTIMPL; }
    WORD CreateSessionOnUdpListen(const char*, DWORD, WORD, const GRAIN_NOTIFY*, DWORD) override { return 0; }
    WORD CreateSessionEx(const char*, DWORD, WORD, const GRAIN_NOTIFY*, DWORD, DWORD) override { return 0; }
    DWORD SelectServers(const char*, DWORD, DWORD, HANDLE, ServerEndpoint**) override { return 0; }
    HRESULT FreeServerList(ServerEndpoint*) override { return E_NOTIMPL; }
};

// Touches every text it is given, so the sanitizers see a bad pointer.
struct Reader : IConfEventCallback {
    size_t sum = 0;
    void Touch(const char* s) {
        while (s && *s) sum += static_cast<unsigned char>(*s++);
    }
    void Touch(const char16_t* s) {
        while (s && *s) sum += *s++;
    }
    void OnChatMsg(DWORD, DWORD, DWORD, const char16_t* text, LOGFONTW* font, int, DWORD, const char* name) override {
        Touch(text);
        Touch(name);
        if (font) sum += font->lfFaceName[31];
    }
    void OnSysMsg(int, const char16_t* text) override { Touch(text); }
    void OnCloseRoomNotify(int, const char16_t* text) override { Touch(text); }
    void OnKnockUserNotify(DWORD, const char16_t* name, int) override { Touch(name); }
    void OnSyncShareMediaPlayInfo(char16_t* a, char16_t* b, int) override {
        Touch(a);
        Touch(b);
    }
    void OnModifyMeetingName(const char* s) override { Touch(s); }
    void OnModifyMeetingDesc(const char* s) override { Touch(s); }
    void OnLiveUser(DWORD, DWORD, const char* s) override { Touch(s); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static NoSessions sessions;
    static CConfMsgProcessor processor;
    static bool ready = [] {
        processor.Init(&sessions);
        processor.SenderRights().SetUserRight(1, CConfSenderRights::kHostRight);
        return true;
    }();
    (void)ready;
    Reader reader;
    processor.ProcessMsg(data, static_cast<DWORD>(size), &reader);

    if (size > 1) {
        std::vector<BYTE> frame(compressBound(size - 1) + 1);
        uLongf packed = frame.size() - 1;
        if (compress(frame.data() + 1, &packed, data + 1, size - 1) == Z_OK) {
            frame[0] = 1;
            processor.ProcessMsg(frame.data(), static_cast<DWORD>(packed + 1), &reader);
        }
    }
    return 0;
}
