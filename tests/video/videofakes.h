// Fakes of the core and media components that the video widgets drive: a
// render manager and a streaming component that record their calls, and a
// container with a real participant store.
#pragma once

#include <QStringList>
#include <map>
#include <vector>

#include "../conference/containerstub.h"
#include "conference/usermanager.h"
#include "medley/mediainterfaces.h"

// Stands in for both render managers and keeps its state in public members for the tests to read
// and set. It creates no real render: a test plays the decoder by calling a stored callback
// itself.
struct FakeRender : IVideoRenderManager {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The count is constant because the fake is a plain member of its container. Release must not
    // delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    DWORD GetRenderedCount() override { return 0; }
    int CreateRender(DWORD, const GRAIN_NOTIFY* notify) override {
        // 0 is the failure answer, which is why valid handles start at 1.
        if (failCreate) return 0;
        const int handle = next++;
        // Stored by value, so the caller's structure need not outlive the call. The pointer must
        // not be null here.
        notifies[handle] = *notify;
        live[handle] = true;
        return handle;
    }
    HRESULT DestroyRender(int render) override {
        // Only live loses the entry; the callback stored for the handle stays readable.
        live.erase(render);
        calls << QString("destroy %1").arg(render);
        return S_OK;
    }
    HRESULT SetRenderRect(int, int, int, int, int) override { return S_OK; }
    HRESULT SetRenderMode(int render, int mode) override {
        modes[render] = mode;
        return S_OK;
    }
    HRESULT SetFrameCallback(int render, void* userData, VIDEO_FRAME_CALLBACK callback) override {
        calls << QString("callback %1 %2").arg(render).arg(callback ? "set" : "null");
        // Kept together with its user data, because a test has to pass that pointer back as the
        // callback's first argument. A null callback is stored as well and logged as "null".
        callbacks[render] = {userData, callback};
        return S_OK;
    }
    // Differs from the handle (render 1 gives 101), so a mix-up of the two shows in the recorded
    // calls.
    DWORD GetStreamID(int render) override { return static_cast<DWORD>(render) + 100; }
    HRESULT GetRenderStat(int, VIDEO_RENDER_STAT* out) override {
        *out = stat;
        return S_OK;
    }
    HRESULT InputFrame(int, const BYTE*, DWORD) override { return S_OK; }

    bool failCreate = false;
    int next = 1;
    std::map<int, GRAIN_NOTIFY> notifies;
    std::map<int, bool> live;
    std::map<int, int> modes;
    std::map<int, std::pair<void*, VIDEO_FRAME_CALLBACK>> callbacks;
    VIDEO_RENDER_STAT stat{0, 0};
    QStringList calls;
};

// Records the receive calls as text lines that tests filter. Most other methods just report
// success.
struct FakeMedia : IMultiAVMP {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Init(IAudioDevice*, IVideoRenderManager*, ISessionManager2*) override { return S_OK; }
    HRESULT SetMediaServer(const GUID&, DWORD, DWORD, WORD, const char*, const GRAIN_NOTIFY*) override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT AddStreamSource(DWORD, DWORD, IUnknown*) override { return S_OK; }
    HRESULT RemoveStreamSource(DWORD, DWORD) override { return S_OK; }
    HRESULT Shutdown() override { return S_OK; }
    HRESULT SetAutoAdjust(DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT SetVideoLimits(DWORD, const DWORD*) override { return S_OK; }
    HRESULT StartRecv(DWORD userId, DWORD kind, DWORD index, DWORD stream) override {
        // Recorded before the result is chosen, so a refused start appears in calls too.
        calls << QString("start %1 %2 %3 %4").arg(userId).arg(kind).arg(index).arg(stream);
        return failRecv ? E_FAIL : S_OK;
    }
    HRESULT StopRecv(DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT GetUnknownAudioUser(DWORD* record) override {
        record[0] = 0;
        return E_FAIL;
    }
    HRESULT SetReusePort(DWORD) override { return S_OK; }
    HRESULT SetMediaDataSink(DWORD, DWORD, BYTE, BYTE, IMediaDataSink*) override { return S_OK; }
    HRESULT SetRecvParam(DWORD userId, DWORD kind, DWORD index, DWORD value) override {
        calls << QString("param %1 %2 %3 %4").arg(userId).arg(kind).arg(index).arg(value);
        // Not negative, so SUCCEEDED() accepts it, although it differs from S_OK.
        return 7;
    }
    bool failRecv = false;
    QStringList calls;
};

// Hands out pointers to its own members, so it must outlive the widgets that use it. The
// participant store is a real CUserManager, while renders and media are fakes.
class FakeContainer : public ContainerStub {
public:
    IUserManager* GetUserManager() override { return &users; }
    IVideoRenderManager* GetLocalRenderManager(int) override { return &local; }
    IVideoRenderManager* GetRemoteRenderManager() override { return &remote; }
    IMultiAVMP* GetMultiAVMP() override { return &media; }
    // Logged as "user/channel", for example "204/0", the form that the tests look up.
    void StopRecvVideo(DWORD userId, BYTE channel) override { stopped << QString("%1/%2").arg(userId).arg(channel); }

    // Adds a participant to the store only; a tile needs a separate addUserVideo. The tests use
    // right 3 for the host and data state 2 for the presenter, and the defaults give neither.
    void addUser(DWORD id, const QString& name, BYTE right = 2, BYTE dataState = 0) {
        RoomUserInfo info;
        info.UserID = id;
        info.DisplayName = name.toStdU16String();
        info.Name = info.DisplayName;
        info.Right = right;
        info.DataState = dataState;
        users.AddUser(info);
    }

    CUserManager users;
    FakeRender local;
    FakeRender remote;
    FakeMedia media;
    QStringList stopped;
};
