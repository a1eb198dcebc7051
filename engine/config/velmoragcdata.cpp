#include "config/velmoragcdata.h"

#include <ctime>

namespace {
constexpr int32_t kDefaultDeleteTime = 60;
}

VelmoraGcData::VelmoraGcData()
    : lastUseTime_(static_cast<int64_t>(std::time(nullptr))), deleteTime_(kDefaultDeleteTime), needDelete_(false) {}

VelmoraGcData::~VelmoraGcData() = default;

int64_t VelmoraGcData::currentTime() const { return static_cast<int64_t>(std::time(nullptr)); }

bool VelmoraGcData::isNeedDelete() {
    const int64_t now = currentTime();
    // The flag is only loaded once the grace period is over.
    if (now - lastUseTime_ > static_cast<int64_t>(deleteTime_)) return needDelete_.load();
    return false;
}

void VelmoraGcData::updateLastUseTime() { lastUseTime_ = currentTime(); }

void VelmoraGcData::setLastUseTime(int64_t seconds) { lastUseTime_ = seconds; }

int64_t VelmoraGcData::getLastUseTime() const { return lastUseTime_; }

void VelmoraGcData::setDeleteTime(int seconds) { deleteTime_ = seconds; }

int VelmoraGcData::getDeleteTime() const { return deleteTime_; }

void VelmoraGcData::setNeedDelete(bool needDelete) {
    if (needDelete) lastUseTime_ = currentTime();
    needDelete_.store(needDelete);
}
