// Base of objects whose deletion is deferred: a finished object marks itself
// and a collector deletes it once the grace period has passed since the mark,
// so that late callbacks from other threads still find it alive.
#pragma once

#include <atomic>
#include <cstdint>

class VelmoraGcData {
public:
    VelmoraGcData();
    virtual ~VelmoraGcData();

    // True when the mark is set and more than the delete time has passed
    // since the last use.
    virtual bool isNeedDelete();

    void updateLastUseTime();
    void setLastUseTime(int64_t seconds);
    int64_t getLastUseTime() const;
    void setDeleteTime(int seconds);
    int getDeleteTime() const;
    // Marking also counts as a use.
    void setNeedDelete(bool needDelete);

protected:
    // Seconds since 1970 (UTC); tests override it.
    virtual int64_t currentTime() const;

private:
    int64_t m_lastUseTime;
    int32_t m_deleteTime;
    std::atomic<bool> m_needDelete;
};
