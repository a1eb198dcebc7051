/*
 * Relays conference media and control events to a recorder instance that exists from StartRecord
 * until StopRecord. OnRecvMedia passes each stream change to m_streamMgr even when nothing is
 * being recorded, and StartRecord uses that list to subscribe this object to streams already
 * running. Media data then arrives through OnMediaData, which shares m_lock with the creation and
 * destruction of the instance. Init has to supply the container before StartRecord can succeed.
 */
#include "actions/confrecorder.h"

#include "actions/standardconfrecorder.h"
#include "conference/iconfdatacontainer.h"

CConfRecorder::CConfRecorder() = default;

// Takes m_lock so that an OnMediaData call in progress finishes before the instance is destroyed.
CConfRecorder::~CConfRecorder() {
    GRAINLIB::WAutoLock lock(&m_lock);
    if (m_pInstance) {
        m_pInstance->StopRecord();
        m_pInstance->Release();
        m_pInstance.reset();
    }
}

int CConfRecorder::Init(IConfDataContainer* container) {
    if (!container) return 0;
    m_pContainer = container;
    return 1;
}

void CConfRecorder::Release() {
    // This has to come before the pointer is cleared: StopRecord returns at once without a
    // container and would leave the instance alive.
    StopRecord();
    m_pContainer = nullptr;
}

void CConfRecorder::OnRecvMedia(DWORD userId, BYTE mediaType, BYTE mediaId, BOOL start, DWORD param) {
    // The stream manager is asked first, so its list is kept up to date even with no instance;
    // swapping the two tests would lose streams that begin before a recording.
    if (!m_streamMgr.OnRecvMedia(userId, mediaType, mediaId, start, param) || !m_pInstance) return;
    if (m_pContainer) {
        if (IMultiAVMP* media = m_pContainer->GetMultiAVMP())
            media->SetMediaDataSink(userId, param, mediaType, mediaId, start ? this : nullptr);
    }
    m_pInstance->OnRecvMedia(userId, mediaType, mediaId, start);
}

int CConfRecorder::StartRecord() {
    if (!m_pContainer) return 0;
    // A second start replaces the running recording. StopRecord takes m_lock itself, so it is
    // called before the block that holds the lock.
    if (m_pInstance) StopRecord();
    int started = 0;
    {
        // Held from creation to start, so OnMediaData cannot reach an instance that is not yet
        // initialised. The block ends before the failure path, where StopRecord takes the same
        // lock.
        GRAINLIB::WAutoLock lock(&m_lock);
        m_pInstance = std::make_unique<CStandardConfRecorder>();
        m_pInstance->Init(m_pContainer, &m_streamMgr);
        started = m_pInstance->StartRecord();
        if (started) {
            const char16_t* path = m_pInstance->GetRecordFilePath();
            // A null path is stored as empty text, because a string cannot be assigned from a null
            // pointer.
            m_recordFilePath = path ? path : u"";
        }
    }
    if (!started) {
        // Removes the instance that failed to start; otherwise the relaying methods would go on
        // calling it.
        StopRecord();
        return 0;
    }
    if (IMultiAVMP* media = m_pContainer->GetMultiAVMP()) {
        m_streamMgr.Lock();
        // Subscribes the streams that began before the recording; later ones are subscribed by
        // OnRecvMedia. The list is walked under the manager's own lock.
        for (const MEDIASTREAM& s : m_streamMgr.GetMediaStreamList())
            media->SetMediaDataSink(s.dwUserID, s.dwParam, s.bMediaType, s.bMediaID, this);
        m_streamMgr.UnLock();
    }
    return 1;
}

void CConfRecorder::StopRecord() {
    if (!m_pContainer) return;
    // Called without m_lock, which OnMediaData needs: holding it here could deadlock if this call
    // waited for a callback in progress.
    if (IMultiAVMP* media = m_pContainer->GetMultiAVMP()) media->SetMediaDataSink(0, 0, 0, 0, nullptr);
    GRAINLIB::WAutoLock lock(&m_lock);
    if (m_pInstance) {
        m_pInstance->StopRecord();
        m_pInstance->Release();
        m_pInstance.reset();
    }
}

void CConfRecorder::PauseRecord() {
    if (m_pInstance) m_pInstance->PauseRecord();
}

void CConfRecorder::RestoreRecord() {
    if (m_pInstance) m_pInstance->RestoreRecord();
}

int CConfRecorder::GetRecordState() { return m_pInstance ? m_pInstance->GetRecordState() : 0; }

DWORD CConfRecorder::GetRecordSeconds() { return m_pInstance ? m_pInstance->GetRecordSeconds() : 0; }

void CConfRecorder::OnWndStateChanged() {
    if (m_pInstance) m_pInstance->OnWndStateChanged();
}

void CConfRecorder::OnChatMsg(DWORD srcUserId, DWORD dstUserId, DWORD color, const char16_t* text) {
    if (m_pInstance) m_pInstance->OnChatMsg(srcUserId, dstUserId, color, text);
}

long CConfRecorder::OnMediaData(BYTE mediaType, BYTE mediaId, BYTE* data, DWORD length, DWORD userId, DWORD userData) {
    // Keeps the instance alive for the whole call. Data that arrives after a stop is dropped, and
    // the result is 0 either way.
    GRAINLIB::WAutoLock lock(&m_lock);
    if (m_pInstance) m_pInstance->OnMediaData(mediaType, mediaId, data, length, userId, userData);
    return 0;
}

std::list<MEDIASTREAM> CConfRecorder::ReceivedStreams() {
    m_streamMgr.Lock();
    // The copy is made under the manager's lock, so the caller can walk it without locking.
    std::list<MEDIASTREAM> copy = m_streamMgr.GetMediaStreamList();
    m_streamMgr.UnLock();
    return copy;
}
