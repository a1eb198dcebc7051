// The renders of one render manager: each has a notify record, a rectangle,
// a mode and a frame callback. Frames given to InputFrame (media frame
// messages) are queued and handed to the callbacks on the set's own media
// thread; each render measures its frame rate and bit rate over the last
// second. Every method may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "medley/mediainterfaces.h"

namespace medley {

class CRenderSet {
public:
    CRenderSet() = default;
    ~CRenderSet();
    CRenderSet(const CRenderSet&) = delete;
    CRenderSet& operator=(const CRenderSet&) = delete;

    int Create(const GRAIN_NOTIFY* notify);
    HRESULT Destroy(int render);
    HRESULT SetRect(int render, int x, int y, int w, int h);
    HRESULT SetMode(int render, int mode);
    HRESULT SetCallback(int render, void* userData, VIDEO_FRAME_CALLBACK callback);
    HRESULT SetStream(int render, DWORD stream);
    DWORD Stream(int render);
    HRESULT Stat(int render, VIDEO_RENDER_STAT* stat);
    HRESULT Input(int render, const BYTE* data, DWORD length);
    // One frame for every render.
    void InputAll(const BYTE* data, DWORD length);
    // Tells every render's notify target (GrainNotify), on the calling
    // thread; and a render made later, at its creation, until Unfail.
    void FailAll(WPARAM wParam);
    void Unfail();
    DWORD Rendered() const { return m_rendered; }
    DWORD Dropped() const { return m_dropped; }

private:
    struct Render {
        GRAIN_NOTIFY notify{};
        int rect[4] = {0, 0, 0, 0};
        int mode = 0;
        void* userData = nullptr;
        VIDEO_FRAME_CALLBACK callback = nullptr;
        DWORD stream = 0;
        std::deque<std::pair<std::chrono::steady_clock::time_point, size_t>> window;
    };
    void Run();
    void EnsureThread();

    std::mutex m_lock;      // the renders and the queue
    std::mutex m_callLock;  // held while a callback runs
    std::condition_variable m_wake;
    std::map<int, Render> m_renders;
    std::deque<std::pair<int, std::string>> m_queue;
    WPARAM m_failure = 0;  // told to every render while set
    int m_next = 1;
    bool m_stop = false;
    std::thread m_thread;
    DWORD m_rendered = 0;
    DWORD m_dropped = 0;
};

}  // namespace medley
