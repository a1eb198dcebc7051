// CRecordStreamMgr: the media streams the client receives now, in arrival
// order. Updated on the UI thread; recorders walk the list from their own
// threads while holding the manager's lock.
#pragma once

#include <list>

#include "base/wlock.h"
#include "platform/wintypes.h"

struct MEDIASTREAM {
    DWORD dwUserID;
    DWORD dwParam;
    BYTE bMediaType;  // 1 audio, 2 video
    BYTE bMediaID;    // channel
};

class CRecordStreamMgr {
public:
    CRecordStreamMgr() = default;
    virtual ~CRecordStreamMgr() = default;
    CRecordStreamMgr(const CRecordStreamMgr&) = delete;
    CRecordStreamMgr& operator=(const CRecordStreamMgr&) = delete;

    // 1 when the list changed: a start of an unlisted stream appends it, a
    // stop removes the first equal entry. User, type and channel identify a
    // stream; the param is not compared.
    int OnRecvMedia(DWORD userId, BYTE mediaType, BYTE mediaId, BOOL start, DWORD param);
    void Lock() { m_lock.Lock(); }
    void UnLock() { m_lock.UnLock(); }
    // Only while the caller holds the lock.
    const std::list<MEDIASTREAM>& GetMediaStreamList() const { return m_streams; }
    void Clear();

private:
    GRAINLIB::WLock m_lock;
    std::list<MEDIASTREAM> m_streams;
};
