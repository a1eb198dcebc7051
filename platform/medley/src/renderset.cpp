/*
 * Carries media frame messages from the input threads to the callbacks of numbered renders on one
 * media thread. Input checks and queues a message; Run takes it, TakeLocked decodes it if coded
 * and offers the picture to m_hold, and ShowDueLocked hands the due ones to Show. m_lock guards
 * the render table, the queue and the counters; m_callLock guards the decoders, the hold and the
 * two hooks, and stays held while a callback runs. Where both are held, m_callLock comes first,
 * and a callback must not call a method that takes it.
 */
#include "renderset.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "medley/mediaframe.h"

namespace medley {

namespace {
// Frames waiting for the media thread; older ones are dropped beyond this.
constexpr size_t kMaxQueued = 8;
// Coded pictures are small, and one dropped breaks its stream until the next
// key frame: they wait longer (the first decoder of a process starts slowly).
constexpr size_t kMaxQueuedCoded = 90;
// A stream waiting for a key frame asks after this many pictures (the
// server asks for a new receiver at once; this is for when that is lost).
constexpr int kAskAgainAfter = 45;

// The same clock and epoch as the deadline Run builds from m_holdDueMs; with another clock it
// would sleep for the wrong time.
int64_t SteadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

CRenderSet::~CRenderSet() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under m_lock, so the media thread cannot test it, miss the wake-up and then sleep
        // on. Messages still queued are not shown.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CRenderSet::EnsureThread() {
    // Called with m_lock held, so two inputs cannot both start a thread.
    if (!m_thread.joinable()) m_thread = std::thread(&CRenderSet::Run, this);
}

int CRenderSet::Create(const GRAIN_NOTIFY* notify) {
    int handle = 0;
    WPARAM failure = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Handles count up and are not reused, so a message queued for a destroyed render cannot
        // reach a newer one.
        handle = m_next++;
        Render& render = m_renders[handle];
        if (notify) render.notify = *notify;
        // Read under the same lock that added the render: FailAll either finds the new entry or
        // has already set m_failure, so the failure is told once.
        failure = m_failure;
    }
    // A preview opened on a camera that already failed says so at once.
    if (failure && notify) {
        std::lock_guard<std::mutex> calls(m_callLock);
        GrainNotify(*notify, failure, 0);
    }
    return handle;
}

void CRenderSet::FailAll(WPARAM wParam) {
    std::lock_guard<std::mutex> calls(m_callLock);
    std::vector<GRAIN_NOTIFY> targets;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_failure = wParam;
        // Copied so that m_lock is free during the notifications; m_callLock stays held, which
        // makes Destroy wait for them.
        for (const auto& entry : m_renders) targets.push_back(entry.second.notify);
    }
    for (const GRAIN_NOTIFY& target : targets)
        if (target.kind) GrainNotify(target, wParam, 0);
}

void CRenderSet::Unfail() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_failure = 0;
}

HRESULT CRenderSet::Destroy(int render) {
    // Waits for a running callback. Messages still queued for the render are discarded later, when
    // DecodeLocked or Show no longer finds it.
    std::lock_guard<std::mutex> calls(m_callLock);
    std::lock_guard<std::mutex> lock(m_lock);
    m_lostInQueue.erase(render);
    m_decoding.erase(render);  // the media thread decodes under m_callLock
    m_hold.Forget(render);
    return m_renders.erase(render) ? S_OK : E_INVALIDARG;
}

void CRenderSet::SetKeyRequest(KeyRequest request) {
    // Once this returns, the old request is not running and will not be called again.
    std::lock_guard<std::mutex> calls(m_callLock);
    m_keyRequest = std::move(request);
}

void CRenderSet::SetSoundClock(PictureHold::SoundClock clock) {
    std::lock_guard<std::mutex> calls(m_callLock);
    m_soundClock = std::move(clock);
}

// Clears the places a picture can wait (queue, decoder and hold) but leaves the render, its
// callback and its statistics.
void CRenderSet::Drop(int render) {
    std::lock_guard<std::mutex> calls(m_callLock);
    std::lock_guard<std::mutex> lock(m_lock);
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [render](const std::pair<int, std::string>& item) { return item.first == render; }),
                  m_queue.end());
    m_lostInQueue.erase(render);
    // The next picture starts over from a key frame.
    m_decoding.erase(render);
    m_hold.Forget(render);
}

uint64_t CRenderSet::Overtaken() {
    std::lock_guard<std::mutex> lock(m_lock);
    // A copy made by ShowDueLocked, so the caller need not wait for a running callback.
    return m_overtaken;
}

HRESULT CRenderSet::SetRect(int render, int x, int y, int w, int h) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_renders.find(render);
    if (it == m_renders.end()) return E_INVALIDARG;
    it->second.rect[0] = x;
    it->second.rect[1] = y;
    it->second.rect[2] = w;
    it->second.rect[3] = h;
    return S_OK;
}

HRESULT CRenderSet::SetMode(int render, int mode) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_renders.find(render);
    if (it == m_renders.end()) return E_INVALIDARG;
    it->second.mode = mode;
    return S_OK;
}

HRESULT CRenderSet::SetCallback(int render, void* userData, VIDEO_FRAME_CALLBACK callback) {
    // Waiting for the running callback makes the old one safe to free.
    std::lock_guard<std::mutex> calls(m_callLock);
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_renders.find(render);
    if (it == m_renders.end()) return E_INVALIDARG;
    it->second.userData = userData;
    it->second.callback = callback;
    return S_OK;
}

HRESULT CRenderSet::SetStream(int render, DWORD stream) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_renders.find(render);
    if (it == m_renders.end()) return E_INVALIDARG;
    it->second.stream = stream;
    return S_OK;
}

DWORD CRenderSet::Stream(int render) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_renders.find(render);
    return it == m_renders.end() ? 0 : it->second.stream;
}

HRESULT CRenderSet::Stat(int render, VIDEO_RENDER_STAT* stat) {
    if (!stat) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_renders.find(render);
    if (it == m_renders.end()) return E_INVALIDARG;
    // Counts the pictures shown in the last second: 15 of 3000 coded bytes each give a rate of 15
    // and 360000 bits.
    const auto cutoff = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    auto& window = it->second.window;
    while (!window.empty() && window.front().first < cutoff) window.pop_front();
    size_t bytes = 0;
    for (const auto& entry : window) bytes += entry.second;
    stat->FrameRate = static_cast<DWORD>(window.size());
    stat->BitRate = static_cast<DWORD>(bytes * 8);
    return S_OK;
}

HRESULT CRenderSet::Input(int render, const BYTE* data, DWORD length) {
    if (!data) return E_POINTER;
    MediaFrameHead head;
    size_t used = 0;
    // The message must fill the buffer exactly; bytes left over after it are refused like a broken
    // head.
    if (ParseMediaFrame(data, length, &head, &used) != MediaFrameParse::Ok || used != length ||
        !IsPictureFourCC(head.fourcc)) {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_dropped;
        return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_renders.count(render)) return E_INVALIDARG;
    // The queue is shared by the renders, and the arriving picture's kind picks the limit. At most
    // one message, the oldest, makes room for it, whichever render that belongs to.
    if (m_queue.size() >= (IsCodedFourCC(head.fourcc) ? kMaxQueuedCoded : kMaxQueued)) {
        // A coded picture dropped here breaks its stream until a key frame.
        MediaFrameHead lost;
        size_t n = 0;
        const auto& front = m_queue.front().second;
        if (ParseMediaFrame(reinterpret_cast<const uint8_t*>(front.data()), front.size(), &lost, &n) ==
                MediaFrameParse::Ok &&
            IsCodedFourCC(lost.fourcc))
            m_lostInQueue.insert(m_queue.front().first);
        m_queue.pop_front();
        ++m_dropped;
    }
    // The bytes are copied, so the caller may reuse its buffer on return.
    m_queue.emplace_back(render, std::string(reinterpret_cast<const char*>(data), length));
    EnsureThread();
    m_wake.notify_one();
    return S_OK;
}

void CRenderSet::InputAll(const BYTE* data, DWORD length) {
    std::vector<int> renders;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Only the handles are taken here, as Input locks m_lock itself. A render destroyed in
        // between just makes its Input fail.
        for (const auto& entry : m_renders) renders.push_back(entry.first);
    }
    for (int render : renders) Input(render, data, length);
}

// Runs under m_callLock, which guards m_decoding. Returns true when d.picture holds a complete
// picture; otherwise askKey tells whether to ask for a key frame now.
bool CRenderSet::DecodeLocked(int render, const MediaFrameHead& head, const uint8_t* payload, bool* askKey) {
    bool lostInQueue = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Checked before m_decoding is indexed, which would otherwise create a decoder entry for a
        // destroyed render.
        if (!m_renders.count(render)) {
            m_decoding.erase(render);
            return false;
        }
        lostInQueue = m_lostInQueue.erase(render) > 0;
    }
    Decoding& d = m_decoding[render];
    // A decoder keeps state from earlier pictures, so another codec, user or channel on the same
    // render starts with a fresh one.
    if (!d.decoder || d.fourcc != head.fourcc || d.user != head.user || d.channel != head.channel) {
        std::string error;
        d = Decoding();
        d.decoder = CreateVideoDecoder(head.fourcc, &error);
        d.fourcc = head.fourcc;
        d.user = head.user;
        d.channel = head.channel;
    }
    // A gap in the stream's numbering: a picture was lost on the way (the
    // streaming component asks for a key frame then).
    if (d.haveSequence && head.sequence != d.sequence + 1 && head.sequence != 0) d.needKey = true;
    // Remembered even when the picture is not shown, so a gap counts once: after 7, a 9 sets
    // needKey and 10 is in order again. A 0 is not taken as a gap.
    d.haveSequence = true;
    d.sequence = head.sequence;
    bool urgent = lostInQueue && !d.needKey;
    if (lostInQueue) d.needKey = true;
    const bool key = IsKeyFrame(head);
    bool shown = false;
    // While a key frame is needed the pictures in between are skipped, since they build on one
    // that is missing.
    if (d.decoder && (key || !d.needKey)) {
        // A decoded picture counts only if its size fits the head, because Show describes the data
        // by the head's width and height.
        shown = d.decoder->Decode(payload, head.length, head.width, head.height, &d.picture) &&
                d.picture.size() == I420Size(head.width, head.height);
        if (key && shown) d.needKey = false;
        if (!shown) {
            // Only the first failure asks at once; needKey is set from then on, and later pictures
            // ask by the count, at the 45th, the 90th and so on.
            urgent = urgent || !d.needKey;
            d.needKey = true;
        }
    }
    if (shown) {
        d.waiting = 0;
        return true;
    }
    // A stream joined mid-way gets its key frame through the server; it
    // asks itself only when that does not come, and at once after a
    // picture it could not show.
    ++d.waiting;
    *askKey = urgent || d.waiting % kAskAgainAfter == 0;
    return false;
}

void CRenderSet::Run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            const auto ready = [this] { return m_stop || !m_queue.empty(); };
            // A negative due time means no deadline, so only a message or the stop ends the wait.
            // The extra half millisecond puts the wake-up past the whole millisecond that
            // SteadyNowMs will report.
            if (m_holdDueMs < 0)
                m_wake.wait(lock, ready);
            else
                m_wake.wait_until(lock,
                                  std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_holdDueMs)) +
                                      std::chrono::microseconds(500),
                                  ready);
            if (m_stop) return;
        }
        // The message is taken under m_callLock, so that Drop and Destroy
        // never miss one on its way from the queue to the hold.
        std::lock_guard<std::mutex> calls(m_callLock);
        bool have = false;
        std::pair<int, std::string> item;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_stop) return;
            // Looked at again, as Drop may have emptied the queue between the two locks; after a
            // timed wake-up it may be empty as well.
            if (!m_queue.empty()) {
                item = std::move(m_queue.front());
                m_queue.pop_front();
                have = true;
            }
        }
        if (have) TakeLocked(item.first, item.second);
        // Runs on each pass, with or without a message, so a held picture is not kept back by a
        // busy queue.
        ShowDueLocked();
    }
}

void CRenderSet::TakeLocked(int render, const std::string& message) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(message.data());
    MediaFrameHead head;
    size_t used = 0;
    if (ParseMediaFrame(bytes, message.size(), &head, &used) != MediaFrameParse::Ok) return;
    PictureHold::Picture picture;
    picture.render = render;
    picture.user = head.user;
    picture.captureMs = head.captureMs;
    picture.width = static_cast<int>(head.width);
    picture.height = static_cast<int>(head.height);
    picture.fourcc = head.fourcc;
    // The size as received, also for a coded picture, so Stat reports the stream's bit rate and
    // not that of the decoded data.
    picture.codedBytes = head.length;
    if (IsCodedFourCC(head.fourcc)) {
        bool askKey = false;
        const bool shown = DecodeLocked(render, head, bytes + kMediaFrameHeadSize, &askKey);
        // Called with m_callLock held but not m_lock.
        if (askKey && m_keyRequest) m_keyRequest(head.user, head.channel);
        if (!shown) return;
        picture.fourcc = kFourCCI420;
        // Copied, because the next Decode writes into the same buffer while this picture may still
        // wait in the hold.
        picture.data = m_decoding[render].picture;
    } else {
        picture.data.assign(bytes + kMediaFrameHeadSize, bytes + kMediaFrameHeadSize + head.length);
    }
    m_hold.Offer(std::move(picture));
}

void CRenderSet::ShowDueLocked() {
    const std::vector<PictureHold::Picture> due = m_hold.TakeDue(SteadyNowMs(), m_soundClock);
    // Read after TakeDue, so that it gives the deadline of what is still held. Run uses it for its
    // next wait.
    m_holdDueMs = m_hold.NextDueMs();
    const uint64_t overtaken = m_hold.Dropped();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_overtaken = overtaken;
    }
    // The pictures live in the local list, so the data a callback receives is valid only during
    // the call.
    for (const PictureHold::Picture& picture : due) Show(picture);
}

void CRenderSet::Show(const PictureHold::Picture& picture) {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = picture.width;
    info.biHeight = picture.height;
    info.biPlanes = 1;
    // I420 takes 12 bits a pixel: 8 for brightness and 4 for the two quarter-size colour planes,
    // so 320 x 240 makes 115200 bytes.
    info.biBitCount = 12;
    info.biCompression = picture.fourcc;
    info.biSizeImage = static_cast<DWORD>(picture.data.size());
    VIDEO_FRAME_CALLBACK callback = nullptr;
    void* userData = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_renders.find(picture.render);
        // The render may have been missing since before its picture reached the hold; the picture
        // is then dropped uncounted.
        if (it == m_renders.end()) return;
        callback = it->second.callback;
        userData = it->second.userData;
        // Stat removes entries by age, but only when it is called; the limit of 1000 bounds the
        // list when nobody asks.
        it->second.window.emplace_back(std::chrono::steady_clock::now(), picture.codedBytes);
        while (it->second.window.size() > 1000) it->second.window.pop_front();
        ++m_rendered;
    }
    // Called without m_lock, so the callback may use methods that take only that one, such as Stat
    // or SetRect. Pictures of a render without a callback are still counted above.
    if (callback) callback(userData, &info, picture.data.data(), info.biSizeImage);
}

}  // namespace medley
