// VideoImageDataMgr: the process-wide registry of frame holders, one per
// source id (a user id, 0 for the settings preview), counted. The last
// release marks the holder; the collector deletes it once the grace period
// has passed since its last frame.
//
// Thread: the UI thread.
#pragma once

#include <QMap>
#include <functional>

#include "platform/wintypes.h"

class VelmoraGcData;
class VideoImageData;

class VideoImageDataMgr {
public:
    static VideoImageDataMgr* getInstance();

    VideoImageData* acquire(DWORD id);
    VideoImageData* find(DWORD id) const;
    void release(DWORD id);
    int count(DWORD id) const { return m_counts.value(id, 0); }

    // Where new holders go; by default the application's collector (or, in a
    // program without one, a list of the registry's own that sweep() empties).
    using Collector = std::function<void(VelmoraGcData*)>;
    void setCollector(Collector collector) { m_collector = std::move(collector); }
    void collect(VelmoraGcData* data);
    // Deletes the registry's own marked holders whose time has come; all of
    // them with all set.
    void sweep(bool all = false);

    ~VideoImageDataMgr();

private:
    VideoImageDataMgr() = default;

    QMap<DWORD, VideoImageData*> m_images;
    QMap<DWORD, int> m_counts;
    Collector m_collector;
    QList<VelmoraGcData*> m_own;
};
