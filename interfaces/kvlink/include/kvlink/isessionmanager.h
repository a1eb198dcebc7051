// Public interface of the session plug-in Kvlink32: the session manager
// component "SessionManager2", its two interfaces, the event record a consumer
// borrows, and the small records its operations take.
//
// A consumer creates the component through the host's component factory as
// ISessionManager2, calls Start(0), creates sessions with CreateSession and
// drains each session's events with GetSessionEvent / ReleaseSessionEvent
// whenever its GRAIN_NOTIFY record tells it that events wait.
#pragma once

#include "nexel32/grainnotify.h"
#include "platform/wintypes.h"

// {33B5D98E-E3AD-4407-8311-960DE9591D2A}
constexpr CLSID CLSID_SessionManager2 = {0x33B5D98E, 0xE3AD, 0x4407, {0x83, 0x11, 0x96, 0x0D, 0xE9, 0x59, 0x1D, 0x2A}};
// {0290FEBF-B376-4EBD-8B23-664D03E4DD6B}
constexpr IID IID_ISessionManager = {0x0290FEBF, 0xB376, 0x4EBD, {0x8B, 0x23, 0x66, 0x4D, 0x03, 0xE4, 0xDD, 0x6B}};
// {A413E359-E79F-4804-B166-34B77ED20D2F}
constexpr IID IID_ISessionManager2 = {0xA413E359, 0xE79F, 0x4804, {0xB1, 0x66, 0x34, 0xB7, 0x7E, 0xD2, 0x0D, 0x2F}};

// Kinds of SESSION_EVENT.
constexpr DWORD SESSION_EVENT_ACCEPTED = 4096;       // an incoming session is established
constexpr DWORD SESSION_EVENT_CREATED = 4097;        // an outgoing session is established
constexpr DWORD SESSION_EVENT_CREATE_FAILED = 4098;  // creating the outgoing session failed
constexpr DWORD SESSION_EVENT_CLOSED = 4099;         // the session is closed
constexpr DWORD SESSION_EVENT_DATA = 4100;           // data received (data and length set)
constexpr DWORD SESSION_EVENT_RECONNECTING = 4101;   // connection lost, reconnecting
constexpr DWORD SESSION_EVENT_RECONNECTED = 4102;    // connection restored
constexpr DWORD SESSION_EVENT_WRITABLE = 4103;       // SendData may be called again after E_PENDING

// A session event borrowed with GetSessionEvent and given back with
// ReleaseSessionEvent; valid until given back.
struct SESSION_EVENT {
    DWORD kind;
    WORD sessionId;
    const BYTE* data;  // payload of a data event, else null
    DWORD length;      // payload length in bytes
    DWORD userData1;   // SetSessionUserData words
    DWORD userData2;
};

// Session types (the caller chooses one when it opens a session).
constexpr DWORD SESSION_TYPE_RELIABLE = 0;  // sequenced, acknowledged, resent after a reconnect
constexpr DWORD SESSION_TYPE_PLAIN = 1;     // no sequence numbers
constexpr DWORD SESSION_TYPE_KCP = 2;       // no sequence numbers; KCP when on UDP

// Session states as GetSessionInfo reports them.
constexpr DWORD SESSION_STATE_CONNECTING = 0;
constexpr DWORD SESSION_STATE_CONNECTED = 1;
constexpr DWORD SESSION_STATE_WAITING = 2;       // accepting side: waiting for the peer's reconnect
constexpr DWORD SESSION_STATE_RECONNECTING = 3;  // opening side: reconnecting
constexpr DWORD SESSION_STATE_CLOSED = 4;

// Security kinds of a session's payload.
constexpr BYTE SESSION_SECURITY_NONE = 0;
constexpr BYTE SESSION_SECURITY_XOR = 1;
constexpr BYTE SESSION_SECURITY_AES = 2;

// GetSessionInfo record.
struct SESSION_INFO {
    DWORD sessionType;
    DWORD tcp;
    DWORD localIp;  // IPv4, network order
    DWORD localPort;
    DWORD remoteIp;  // IPv4, network order
    DWORD remotePort;
    DWORD state;
};

// Options of SetSessionOption / GetSessionOption.
constexpr DWORD SESSION_OPT_SOCK_8199 = 4096;     // host socket option 8199
constexpr DWORD SESSION_OPT_SNDBUF = 4097;        // host socket option 8192 (send buffer)
constexpr DWORD SESSION_OPT_ACKBUF_LIMIT = 4098;  // acknowledgement-buffer limit in bytes (4-byte value)
constexpr DWORD SESSION_OPT_SOCK_8200 = 4101;     // host socket option 8200
constexpr DWORD SESSION_OPT_RCVBUF = 4102;        // host socket option 8193 (receive buffer)
constexpr DWORD SESSION_OPT_TIMEOUT = 4112;       // session time-out in ms (4-byte value)

// Address types of ServerEndpoint and bits of address-type masks.
constexpr WORD ADDR_TYPE_TCP = 1;
constexpr WORD ADDR_TYPE_UDP = 2;
constexpr WORD ADDR_TYPE_HTTP = 4;
constexpr WORD ADDR_TYPE_KCP = 8;

// One server of an address list. 8 bytes.
struct ServerEndpoint {
    DWORD address;  // IPv4, network order (first octet in the lowest byte)
    WORD port;      // host order
    WORD addrType;  // ADDR_TYPE_*
};

// Registration of a raw (non-session) protocol that shares the listeners.
struct RAW_APPLICATION_INFO {
    BYTE signature[32];  // leading bytes that identify the protocol
    DWORD signatureLen;  // 0 to 32
    DWORD exact;         // non-zero: compare bytes; 0: compare as text ignoring case
    DWORD tcp;           // non-zero: match data of TCP connections
    DWORD udp;           // non-zero: match UDP datagrams
};

// The host's network message record (as IWNetwork hands it out); raw
// applications pull these with GetRawMessage.
struct GRAIN_MSG;

struct ISessionManager : public IUnknown {
    virtual HRESULT Start(DWORD notifyFirst) = 0;
    virtual HRESULT Stop() = 0;
    virtual DWORD AddUdpListen(DWORD ip, WORD port) = 0;
    virtual HRESULT RemoveUdpListen(DWORD handle) = 0;
    virtual DWORD AddTcpListen(DWORD ip, WORD port) = 0;
    virtual HRESULT RemoveTcpListen(DWORD handle) = 0;
    virtual HRESULT GetListenAddrLink(char* buffer, DWORD* length, DWORD tcp, DWORD udp) = 0;
    virtual HRESULT RegisterApplication(WORD appId, const GRAIN_NOTIFY* notify, BYTE securityType) = 0;
    virtual HRESULT UnregisterApplication(WORD appId) = 0;
    virtual WORD CreateSession(const char* addrLink, DWORD sessionType, WORD dstAppId, const GRAIN_NOTIFY* notify) = 0;
    virtual HRESULT SendData(WORD sessionId, const BYTE* data, DWORD length) = 0;
    virtual HRESULT GetSessionInfo(WORD sessionId, SESSION_INFO* info) = 0;
    virtual HRESULT SetSessionNotify(WORD sessionId, const GRAIN_NOTIFY* notify) = 0;
    virtual HRESULT SetSessionUserData(WORD sessionId, DWORD userData1, DWORD userData2) = 0;
    virtual SESSION_EVENT* GetSessionEvent(WORD sessionId) = 0;
    virtual HRESULT ReleaseSessionEvent(WORD sessionId, SESSION_EVENT* event) = 0;
    virtual HRESULT SetSessionTimeout(WORD sessionId, DWORD ms) = 0;
    virtual HRESULT CloseSession(WORD sessionId) = 0;

protected:
    ~ISessionManager() = default;
};

struct ISessionManager2 : public IUnknown {
    virtual HRESULT Start(DWORD notifyFirst) = 0;
    virtual HRESULT Stop() = 0;
    virtual DWORD AddUdpListen(DWORD ip, WORD port, DWORD flag) = 0;
    virtual HRESULT RemoveUdpListen(DWORD handle) = 0;
    virtual DWORD AddTcpListen(DWORD ip, WORD port, DWORD flag) = 0;
    virtual HRESULT RemoveTcpListen(DWORD handle) = 0;
    virtual HRESULT GetListenAddrLink(char* buffer, DWORD* length, DWORD tcp, DWORD udp) = 0;
    virtual HRESULT RegisterApplication(WORD appId, const GRAIN_NOTIFY* notify, BYTE securityType) = 0;
    virtual HRESULT UnregisterApplication(WORD appId) = 0;
    virtual DWORD RegisterRawApplication(const RAW_APPLICATION_INFO* info, const GRAIN_NOTIFY* notify) = 0;
    virtual HRESULT UnregisterRawApplication(DWORD rawAppId) = 0;
    virtual GRAIN_MSG* GetRawMessage(DWORD rawAppId) = 0;
    virtual HRESULT ReleaseRawMessage(DWORD rawAppId, GRAIN_MSG* msg) = 0;
    virtual WORD CreateSession(const char* addrLink, DWORD sessionType, WORD dstAppId, const GRAIN_NOTIFY* notify) = 0;
    virtual HRESULT SendData(WORD sessionId, const BYTE* data, DWORD length) = 0;
    virtual HRESULT GetSessionInfo(WORD sessionId, SESSION_INFO* info) = 0;
    virtual HRESULT SetSessionNotify(WORD sessionId, const GRAIN_NOTIFY* notify) = 0;
    virtual HRESULT SetSessionUserData(WORD sessionId, DWORD userData1, DWORD userData2) = 0;
    virtual SESSION_EVENT* GetSessionEvent(WORD sessionId) = 0;
    virtual HRESULT ReleaseSessionEvent(WORD sessionId, SESSION_EVENT* event) = 0;
    virtual HRESULT SetSessionTimeout(WORD sessionId, DWORD ms) = 0;
    virtual HRESULT SetSessionOption(WORD sessionId, DWORD option, const void* value, DWORD length) = 0;
    virtual HRESULT GetSessionOption(WORD sessionId, DWORD option, void* value, DWORD* length) = 0;
    virtual HRESULT CloseSession(WORD sessionId) = 0;
    virtual HRESULT SetPreferAddr(DWORD ip) = 0;
    virtual WORD CreateSessionOnUdpListen(const char* addrLink, DWORD sessionType, WORD dstAppId,
                                          const GRAIN_NOTIFY* notify, DWORD udpListen) = 0;
    virtual WORD CreateSessionEx(const char* addrLink, DWORD sessionType, WORD dstAppId, const GRAIN_NOTIFY* notify,
                                 DWORD udpListen, DWORD shareTcp) = 0;
    // Orders the servers of an address list; *out receives a new array that
    // FreeServerList frees. The two middle words are not used.
    virtual DWORD SelectServers(const char* addrLink, DWORD addrTypeMask, DWORD reserved, HANDLE stopEvent,
                                ServerEndpoint** out) = 0;
    virtual HRESULT FreeServerList(ServerEndpoint* list) = 0;

protected:
    ~ISessionManager2() = default;
};
