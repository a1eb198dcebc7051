/*
 * Answers whether a marked object has been idle long enough to be deleted, comparing whole seconds
 * since its last use with its delete time.
 */
#include "config/velmoragcdata.h"

#include <ctime>

namespace {
constexpr int32_t kDefaultDeleteTime = 60;
}

// Reads the clock directly because an override of currentTime cannot be reached from a base
// constructor.
VelmoraGcData::VelmoraGcData()
    : m_lastUseTime(static_cast<int64_t>(std::time(nullptr))), m_deleteTime(kDefaultDeleteTime), m_needDelete(false) {}

VelmoraGcData::~VelmoraGcData() = default;

int64_t VelmoraGcData::currentTime() const { return static_cast<int64_t>(std::time(nullptr)); }

bool VelmoraGcData::isNeedDelete() {
    // The comparison is strict: last used at 1000 with 60 seconds, the answer turns true at 1061.
    const int64_t now = currentTime();
    // The flag is only loaded once the grace period is over.
    if (now - m_lastUseTime > static_cast<int64_t>(m_deleteTime)) return m_needDelete.load();
    return false;
}

void VelmoraGcData::updateLastUseTime() { m_lastUseTime = currentTime(); }

void VelmoraGcData::setLastUseTime(int64_t seconds) { m_lastUseTime = seconds; }

int64_t VelmoraGcData::getLastUseTime() const { return m_lastUseTime; }

void VelmoraGcData::setDeleteTime(int seconds) { m_deleteTime = seconds; }

int VelmoraGcData::getDeleteTime() const { return m_deleteTime; }

void VelmoraGcData::setNeedDelete(bool needDelete) {
    // Setting the mark restarts the grace period; clearing it leaves the time alone.
    if (needDelete) m_lastUseTime = currentTime();
    m_needDelete.store(needDelete);
}
