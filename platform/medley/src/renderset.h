// The renders of one render manager: each has a notify record, a rectangle,
// a mode and a frame callback. Frames given to InputFrame (media frame
// messages) are queued and handed to the callbacks on the set's own media
// thread; coded pictures (H.264, MPEG-4) are decoded there first, and a
// stream that cannot be shown (no key frame yet, a broken picture, a lost
// message) asks for a key frame through the key request. Each render
// measures its frame rate and bit rate over the last second. With a sound
// clock set, a decoded picture waits until its sender's sound of the same
// capture time plays (medley/picturehold.h), on the media thread's own
// schedule. Every method may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "medley/mediainterfaces.h"
#include "medley/picturehold.h"
#include "medley/videocodec.h"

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
    // Called on the media thread with the user and channel of a picture
    // stream that needs a key frame; a null one stops the calls, and when
    // this returns the old one no longer runs.
    using KeyRequest = std::function<void(DWORD user, BYTE channel)>;
    void SetKeyRequest(KeyRequest request);
    // Called on the media thread with a picture's sender: the capture time of
    // that sender's sound now playing. A null one shows every picture at
    // once; when this returns the old one no longer runs.
    void SetSoundClock(PictureHold::SoundClock clock);
    // Pictures dropped because a newer one of their render was due first.
    uint64_t Overtaken();
    // Drops what render has queued, half decoded or held for its sound; when
    // this returns, a callback of render in progress has ended and none of
    // those pictures reaches it (a held one could come due a second later).
    void Drop(int render);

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
    // One render's coded stream; the media thread's alone.
    struct Decoding {
        uint32_t fourcc = 0;
        DWORD user = 0;
        BYTE channel = 0;
        std::unique_ptr<VideoDecoder> decoder;
        bool needKey = true;
        bool haveSequence = false;
        uint32_t sequence = 0;
        int waiting = 0;  // pictures left out since the last key request
        std::vector<uint8_t> picture;
    };
    // Decodes a coded picture of render; true with decoding.picture filled
    // when there is something to show.
    bool DecodeLocked(int render, const MediaFrameHead& head, const uint8_t* payload, bool* askKey);
    void Run();
    // Decodes one queued message into the hold (under m_callLock).
    void TakeLocked(int render, const std::string& message);
    // Shows what the hold has due (under m_callLock).
    void ShowDueLocked();
    void Show(const PictureHold::Picture& picture);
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
    std::map<int, Decoding> m_decoding;    // the media thread's alone
    std::set<int> m_lostInQueue;           // renders whose coded picture the queue dropped (m_lock)
    KeyRequest m_keyRequest;               // under m_callLock
    PictureHold::SoundClock m_soundClock;  // under m_callLock
    PictureHold m_hold;                    // under m_callLock
    int64_t m_holdDueMs = -1;              // the media thread's alone
    uint64_t m_overtaken = 0;              // m_lock
};

}  // namespace medley
