/*
 * Hands out one shared holder per id and counts its users in a second map that changes along with
 * the first. A new holder comes from VideoImageData::create(), which calls back into collect() to
 * settle who will delete it; release() marks it rather than deleting it. sweep() deletes only
 * holders listed in m_own.
 */
#include "video/videoimagedatamgr.h"

#include "shell/coreservices.h"
#include "video/videoimagedata.h"

VideoImageDataMgr* VideoImageDataMgr::getInstance() {
    static VideoImageDataMgr instance;
    return &instance;
}

// With the maps emptied first, sweep finds no entries left to unregister.
VideoImageDataMgr::~VideoImageDataMgr() {
    m_images.clear();
    m_counts.clear();
    sweep(true);
}

VideoImageData* VideoImageDataMgr::acquire(DWORD id) {
    auto it = m_images.find(id);
    if (it != m_images.end()) {
        ++m_counts[id];
        return it.value();
    }
    VideoImageData* holder = VideoImageData::create();
    m_images.insert(id, holder);
    m_counts.insert(id, 1);
    return holder;
}

VideoImageData* VideoImageDataMgr::find(DWORD id) const { return m_images.value(id, nullptr); }

void VideoImageDataMgr::release(DWORD id) {
    auto it = m_counts.find(id);
    if (it == m_counts.end()) return;
    // After two acquires the first release leaves 1 and the holder stays registered.
    if (--it.value() > 0) return;
    // Out of the map at once, so a later acquire of this id creates a new holder instead of
    // reviving the marked one.
    VideoImageData* holder = m_images.take(id);
    m_counts.erase(it);
    if (holder) {
        holder->setNeedDelete(true);
        // Nothing shows its pictures any more: they need not wait out the
        // grace period with it (a frame or two per source and meeting).
        holder->releaseFrames();
    }
}

void VideoImageDataMgr::collect(VelmoraGcData* data) {
    if (m_collector) {
        m_collector(data);
    } else if (!CoreServices::addGcData(data)) {
        m_own.append(data);
    }
}

void VideoImageDataMgr::sweep(bool all) {
    for (auto it = m_own.begin(); it != m_own.end();) {
        if (all || (*it)->isNeedDelete()) {
            // A holder still registered must not stay behind in the registry.
            for (auto image = m_images.begin(); image != m_images.end();) {
                if (image.value() == *it) {
                    m_counts.remove(image.key());
                    image = m_images.erase(image);
                } else {
                    ++image;
                }
            }
            delete *it;
            it = m_own.erase(it);
        } else {
            ++it;
        }
    }
}
