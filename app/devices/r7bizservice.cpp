#include "devices/r7bizservice.h"

#include "devices/ir7bizchannel.h"

namespace R7 {

R7BizService* R7BizService::getInstance() {
    static R7BizService instance;
    return &instance;
}

bool R7BizService::isConnected() const { return m_pChannel ? m_pChannel->isConnected() : m_connected; }

bool R7BizService::getLocalFreeR7Device(bool isStartMeeting) {
    return m_pChannel && m_pChannel->getLocalFreeR7Device(isStartMeeting);
}

bool R7BizService::getR7Control(uint64_t r7id, bool exitAfterControl, const QString& checkCode, uint64_t userId) {
    if (r7id == UINT64_MAX) return false;
    return m_pChannel && m_pChannel->getR7Control(r7id, exitAfterControl, checkCode, userId);
}

bool R7BizService::r7exitMeeting(uint64_t r7id, uint32_t roomNo) {
    return m_pChannel && m_pChannel->r7exitMeeting(r7id, roomNo);
}

bool R7BizService::r7joinMeeting(uint64_t r7id, uint64_t userId, uint32_t roomNo) {
    return m_pChannel && m_pChannel->r7joinMeeting(r7id, userId, roomNo);
}

bool R7BizService::r7SyncTimeZone(const QString& timeZone, uint64_t r7id) {
    return m_pChannel && m_pChannel->r7SyncTimeZone(timeZone, r7id);
}

}  // namespace R7
