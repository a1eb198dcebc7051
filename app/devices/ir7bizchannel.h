// The requests of the device business service, as its connection sends them.
// The service forwards to the channel it is given; without one it is not
// connected and sends nothing. Every call returns whether the request went
// out; answers come back as the service's signals.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <cstdint>

namespace R7 {

class IR7BizChannel {
public:
    virtual ~IR7BizChannel() = default;
    virtual bool isConnected() const = 0;
    virtual bool getLocalFreeR7Device(bool isStartMeeting) = 0;
    virtual bool getR7Control(uint64_t r7id, bool exitAfterControl, const QString& checkCode, uint64_t userId) = 0;
    virtual bool r7exitMeeting(uint64_t r7id, uint32_t roomNo) = 0;
    virtual bool r7joinMeeting(uint64_t r7id, uint64_t userId, uint32_t roomNo) = 0;
    virtual bool r7SyncTimeZone(const QString& timeZone, uint64_t r7id) = 0;
};

}  // namespace R7
