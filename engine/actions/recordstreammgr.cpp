/*
 * Keeps the list of media streams under m_lock, one entry per user, media type and media id; a
 * return of 1 means the list changed, so a repeated start or an unknown stop gives 0.
 */
#include "actions/recordstreammgr.h"

int CRecordStreamMgr::OnRecvMedia(DWORD userId, BYTE mediaType, BYTE mediaId, BOOL start, DWORD param) {
    GRAINLIB::WAutoLock lock(&m_lock);
    for (auto it = m_streams.begin(); it != m_streams.end(); ++it) {
        if (it->dwUserID != userId || it->bMediaType != mediaType || it->bMediaID != mediaId) continue;
        if (start) return 0;
        m_streams.erase(it);
        return 1;
    }
    if (!start) return 0;
    m_streams.push_back(MEDIASTREAM{userId, param, mediaType, mediaId});
    return 1;
}

void CRecordStreamMgr::Clear() {
    GRAINLIB::WAutoLock lock(&m_lock);
    m_streams.clear();
}
