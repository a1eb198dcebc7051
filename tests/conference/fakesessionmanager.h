// A session manager that keeps every frame handed to SendData and answers with
// scripted results (S_OK unless told otherwise).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "kvlink/isessionmanager.h"

class FakeSessionManager : public ISessionManager2 {
public:
    struct Sent {
        WORD session;
        std::vector<BYTE> frame;
    };
    std::vector<Sent> sent;       // frames the session took
    std::deque<HRESULT> results;  // next SendData results; S_OK when empty
    int sendCalls = 0;

    std::string LastText() const {
        if (sent.empty() || sent.back().frame.empty()) return std::string();
        return std::string(sent.back().frame.begin() + 1, sent.back().frame.end());
    }

    HRESULT SendData(WORD sessionId, const BYTE* data, DWORD length) override {
        ++sendCalls;
        HRESULT hr = S_OK;
        if (!results.empty()) {
            hr = results.front();
            results.pop_front();
        }
        if (hr == S_OK) sent.push_back({sessionId, std::vector<BYTE>(data, data + length)});
        return hr;
    }

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Start(DWORD) override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    DWORD AddUdpListen(DWORD, WORD, DWORD) override { return 0; }
    HRESULT RemoveUdpListen(DWORD) override { return S_OK; }
    DWORD AddTcpListen(DWORD, WORD, DWORD) override { return 0; }
    HRESULT RemoveTcpListen(DWORD) override { return S_OK; }
    HRESULT GetListenAddrLink(char*, DWORD*, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT RegisterApplication(WORD, const GRAIN_NOTIFY*, BYTE) override { return S_OK; }
    HRESULT UnregisterApplication(WORD) override { return S_OK; }
    DWORD RegisterRawApplication(const RAW_APPLICATION_INFO*, const GRAIN_NOTIFY*) override { return 0; }
    HRESULT UnregisterRawApplication(DWORD) override { return S_OK; }
    GRAIN_MSG* GetRawMessage(DWORD) override { return nullptr; }
    HRESULT ReleaseRawMessage(DWORD, GRAIN_MSG*) override { return S_OK; }
    WORD CreateSession(const char*, DWORD, WORD, const GRAIN_NOTIFY*) override { return 0; }
    HRESULT GetSessionInfo(WORD, SESSION_INFO*) override { return E_NOTIMPL; }
    HRESULT SetSessionNotify(WORD, const GRAIN_NOTIFY*) override { return S_OK; }
    HRESULT SetSessionUserData(WORD, DWORD, DWORD) override { return S_OK; }
    SESSION_EVENT* GetSessionEvent(WORD) override { return nullptr; }
    HRESULT ReleaseSessionEvent(WORD, SESSION_EVENT*) override { return S_OK; }
    HRESULT SetSessionTimeout(WORD, DWORD) override { return S_OK; }
    HRESULT SetSessionOption(WORD, DWORD, const void*, DWORD) override { return S_OK; }
    HRESULT GetSessionOption(WORD, DWORD, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT CloseSession(WORD) override { return S_OK; }
    HRESULT SetPreferAddr(DWORD) override { return S_OK; }
    WORD CreateSessionOnUdpListen(const char*, DWORD, WORD, const GRAIN_NOTIFY*, DWORD) override { return 0; }
    WORD CreateSessionEx(const char*, DWORD, WORD, const GRAIN_NOTIFY*, DWORD, DWORD) override { return 0; }
    DWORD SelectServers(const char*, DWORD, DWORD, HANDLE, ServerEndpoint**) override { return 0; }
    HRESULT FreeServerList(ServerEndpoint*) override { return S_OK; }
};

// Frames of hand-written text, plain or compressed, as a peer would send them.
std::vector<BYTE> PlainFrame(const std::string& text);
std::vector<BYTE> ZlibFrame(const std::string& text);
// Plain up to the framer's plain limit, compressed above it, as the
// processor itself frames a text.
std::vector<BYTE> PeerFrame(const std::string& text);
// The text of a frame (inflating it when needed).
std::string FrameText(const std::vector<BYTE>& frame);
