// IWNetwork: the host's network service. Sockets are host handles (non-zero
// 32-bit numbers, never reused while the service lives), not descriptors.
// Received data and state changes queue per socket as GRAIN_MSG records; when a
// socket has records the service posts its notify record's message with the
// socket as the second parameter (lParam), and the consumer takes records with
// GetTcpMessage / GetUdpMessage until none is left, handing each one back.
#pragma once

#include "nexel32/grainnotify.h"
#include "platform/wintypes.h"

// {ECAE2E31-47F3-4365-9552-158C0C727CFB}
constexpr IID IID_IWNetwork = {0xECAE2E31, 0x47F3, 0x4365, {0x95, 0x52, 0x15, 0x8C, 0x0C, 0x72, 0x7C, 0xFB}};

// Kinds of GRAIN_MSG on TCP sockets.
constexpr DWORD WNET_TCP_CONNECTED = 4096;       // TcpConnect finished
constexpr DWORD WNET_TCP_CONNECT_FAILED = 4097;  // TcpConnect failed or timed out
constexpr DWORD WNET_TCP_WRITABLE = 4098;        // a send that returned WNET_SEND_WOULDBLOCK may be retried
constexpr DWORD WNET_TCP_DATA = 4099;            // data received
constexpr DWORD WNET_TCP_IGNORED = 4100;         // not produced by this host
constexpr DWORD WNET_TCP_CLOSED = 4101;          // the connection ended (peer close or error)
constexpr DWORD WNET_TCP_ACCEPTED = 4102;        // on a new socket, reported through its listener's notify record
constexpr DWORD WNET_TCP_LISTEN_FAILED = 4103;   // the listening socket stopped accepting
// Kinds of GRAIN_MSG on UDP sockets.
constexpr DWORD WNET_UDP_CLOSED = 4352;  // the socket failed
constexpr DWORD WNET_UDP_DATA = 4353;    // one datagram

// Results of TcpSend / UdpSend.
constexpr DWORD WNET_SEND_OK = 0;
constexpr DWORD WNET_SEND_ERROR = 1;       // unknown or closed socket, system error
constexpr DWORD WNET_SEND_INVALID = 5;     // null data, length 0, too long, or not a data socket
constexpr DWORD WNET_SEND_WOULDBLOCK = 8;  // nothing was taken; retry later

// Socket options (4-byte values) of Set/Get*Option.
constexpr DWORD WNET_OPT_SNDBUF = 8192;     // system send buffer (SO_SNDBUF), bytes
constexpr DWORD WNET_OPT_RCVBUF = 8193;     // system receive buffer (SO_RCVBUF), bytes
constexpr DWORD WNET_OPT_SENDQUEUE = 8199;  // bytes the host keeps beyond the system buffer before sends block
constexpr DWORD WNET_OPT_RECVQUEUE = 8200;  // received bytes the host keeps before it stops reading
constexpr DWORD WNET_OPT_LOCALPORT = 8208;  // read only: the bound local port (host order)

// Mode value of GetMode: the proxy type last given to SetProxy (0 before).
constexpr DWORD WNET_MODE_DIRECT = 0x4000;

// GRAIN_MSG: one record of a socket, valid from Get*Message until it is handed
// back. Addresses are IPv4 in network order (as inet_addr gives them), ports in
// host order.
struct GRAIN_MSG {
    DWORD kind;    // WNET_TCP_* / WNET_UDP_*
    DWORD socket;  // the socket the record belongs to
    BYTE* data;    // received bytes (data kinds), else null
    DWORD length;  // number of bytes at data
    DWORD remoteIp;
    DWORD localIp;
    WORD remotePort;
    WORD localPort;
    DWORD userData;  // the socket's user word when the record was taken
};

// The proxy block of the network settings, from the proxy type on; the layout
// follows the settings record so that its address can be passed directly.
struct WNET_PROXY_PARAM {
    DWORD proxyType;
    char proxyAddr[32];
    WORD proxyPort;
    char proxyUserName[64];
    char proxyUserPassword[64];
};

struct IWNetwork : public IUnknown {
    // Records the proxy block; its type becomes the mode value. Connections are
    // made directly whatever the type.
    virtual HRESULT SetProxy(const WNET_PROXY_PARAM* proxy) = 0;

    // TCP listener on ip:port (ip 0 = any). Accepted connections arrive as new
    // sockets, each with a WNET_TCP_ACCEPTED record first, reported through a
    // copy of the listener's notify record. 0 when the port cannot be bound.
    virtual DWORD TcpListen(DWORD ip, WORD port, const GRAIN_NOTIFY* notify) = 0;
    virtual HRESULT CloseTcpListen(DWORD socket) = 0;
    // Starts a connection and returns its socket at once (0 only when no socket
    // can be made); WNET_TCP_CONNECTED or WNET_TCP_CONNECT_FAILED follows.
    // timeoutMs 0 leaves the time-out to the system.
    virtual DWORD TcpConnect(DWORD ip, WORD port, const GRAIN_NOTIFY* notify, DWORD timeoutMs = 0) = 0;
    // Replaces the notify record of any socket; records already waiting are
    // announced to the new target.
    virtual HRESULT SetSockNotify(DWORD socket, const GRAIN_NOTIFY* notify) = 0;
    // pause 1 stops reading from the socket, 0 resumes; waiting records stay.
    virtual HRESULT PauseRead(DWORD socket, DWORD pause) = 0;
    virtual HRESULT SetSockUserData(DWORD socket, DWORD userData) = 0;
    // All or nothing: WNET_SEND_OK when every byte was taken, else a WNET_SEND_*
    // code and nothing was taken. After WNET_SEND_WOULDBLOCK the socket reports
    // WNET_TCP_WRITABLE once its queue has drained.
    virtual DWORD TcpSend(DWORD socket, const void* data, DWORD length) = 0;
    // The socket's oldest record, or null when none waits.
    virtual GRAIN_MSG* GetTcpMessage(DWORD socket) = 0;
    // Hands a record back (of any socket or kind; the socket may be closed).
    virtual HRESULT ReleaseTcpMessage(DWORD socket, GRAIN_MSG* msg) = 0;
    virtual HRESULT SetTcpOption(DWORD socket, DWORD option, const void* value, DWORD* length) = 0;
    virtual HRESULT GetTcpOption(DWORD socket, DWORD option, void* value, DWORD* length) = 0;
    // Closes a connection; waiting records are dropped and none follow.
    virtual HRESULT CloseTcp(DWORD socket) = 0;

    // UDP socket bound to ip:port (port 0 = any free port); flag is not used by
    // this host. 0 when the address cannot be bound.
    virtual DWORD CreateUdp(DWORD ip, WORD port, DWORD flag, const GRAIN_NOTIFY* notify) = 0;
    virtual HRESULT SetUdpNotify(DWORD socket, const GRAIN_NOTIFY* notify) = 0;
    virtual DWORD UdpSend(DWORD socket, const void* data, DWORD length, DWORD ip, WORD port) = 0;
    virtual GRAIN_MSG* GetUdpMessage(DWORD socket) = 0;
    virtual HRESULT ReleaseUdpMessage(DWORD socket, GRAIN_MSG* msg) = 0;
    virtual HRESULT SetUdpOption(DWORD socket, DWORD option, const void* value, DWORD* length) = 0;
    virtual HRESULT GetUdpOption(DWORD socket, DWORD option, void* value, DWORD* length) = 0;
    virtual HRESULT CloseUdp(DWORD socket) = 0;

    // Measures the round trip to an IPv4 address (network order); when an
    // answer comes the notify record is delivered with the address as lParam.
    virtual HRESULT StartPing(DWORD ip, const GRAIN_NOTIFY* notify) = 0;
    // S_OK and *ms when a time was measured for the address; otherwise a
    // failure and *ms = 0xFFFFFFFF. sent/answered (may be null) count probes.
    virtual HRESULT GetPingResult(DWORD ip, DWORD* sent, DWORD* answered, DWORD* ms) = 0;
    // The notify record given to StartPing is no longer delivered.
    virtual HRESULT StopPing(DWORD ip, const GRAIN_NOTIFY* notify) = 0;

    virtual HRESULT GetMode(DWORD* mode) = 0;

protected:
    ~IWNetwork() = default;
};
