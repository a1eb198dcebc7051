/*
 * Tracks control of a device as a small state machine: setR7Control stores the id, setR7Meeting
 * then marks the meeting for that same id, and clear undoes both. The meeting flag is mirrored to
 * CVideoUI and VlMeetingStatus whenever it is set or cleared. Device records and the audio list
 * survive a clear.
 */
#include "devices/meetingstator.h"

#include <QDebug>

#include "im/vlmeetingstatus.h"
#include "shell/logcategories.h"
#include "shell/velmoratrace.h"
#include "video/cvideoui.h"

namespace {
// Device ids have nine digits; a wider one would share a key with another.
bool fitsKey(uint64_t id) { return id <= 0x7FFFFFFFull; }
}  // namespace

MeetingStator* MeetingStator::getInstance() {
    static MeetingStator instance;
    return &instance;
}

MeetingStator::MeetingStator() { m_defaultDevice.info_type = 2; }

bool MeetingStator::isR7Meeting() const {
    qCDebug(velmoraTrace) << "MeetingStator::isR7Meeting " << m_currentR7Id << "," << int(m_isR7Meeting);
    return m_isR7Meeting;
}

// The stored record is returned only during a device meeting and when one was reported for the id;
// otherwise the default record is.
R7::R7DeviceInfo MeetingStator::currentR7DeviceInfo() const {
    if (isR7Meeting()) {
        auto it = m_devices.constFind(m_currentR7Id);
        if (it != m_devices.constEnd()) return *it;
    }
    return m_defaultDevice;
}

void MeetingStator::setCurrentR7DeviceInfo(const R7::R7DeviceInfo& info) {
    if (!isR7Meeting()) return;
    auto it = m_devices.find(m_currentR7Id);
    if (it != m_devices.end()) *it = info;
}

void MeetingStator::setR7DeviceInfos(const QVector<R7::R7DeviceInfo>& devices) {
    for (const R7::R7DeviceInfo& d : devices) {
        if (!fitsKey(d.r7id)) {
            qCWarning(lcMeeting) << "MeetingStator: device id out of range, record not kept:" << d.r7id;
            continue;
        }
        m_devices[static_cast<int32_t>(d.r7id)] = d;
    }
}

void MeetingStator::clear() {
    m_currentR7Id = 0;
    m_hasR7Control = false;
    m_isR7Meeting = false;
    CVideoUI::setDeviceMeeting(false);
    if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setIsR7Meeting(false);
}

void MeetingStator::setR7Control(uint64_t id) {
    // Another device starts without the old one's meeting flag; taking control of the same device
    // again leaves a running meeting marked.
    if (id != widen(m_currentR7Id)) clear();
    m_currentR7Id = static_cast<int32_t>(static_cast<uint32_t>(id));
    m_hasR7Control = true;
    qCDebug(lcMeeting) << "MeetingStator r7 get control " << id;
}

void MeetingStator::setR7Meeting(uint64_t id) {
    // Ignored unless setR7Control was called for this id before.
    if (id != widen(m_currentR7Id) || !m_hasR7Control) return;
    m_isR7Meeting = true;
    CVideoUI::setDeviceMeeting(true);
    if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setIsR7Meeting(true);
    qCDebug(lcMeeting) << "MeetingStator r7 meeting, r7id: " << id;
}

void MeetingStator::clearR7() {
    qCDebug(lcMeeting) << "MeetingStator clear r7";
    clear();
}

void MeetingStator::reset() { clear(); }

void MeetingStator::takeDeviceList(const R7::R7DeviceInfoList& deviceList) {
    m_deviceList = deviceList;
    // Outside a device meeting this is a copy of the default record and the write below does
    // nothing, so only m_deviceList changes.
    R7::R7DeviceInfo info = currentR7DeviceInfo();
    info.cur_mic = deviceList.cur_mic;
    info.cur_speaker = deviceList.cur_speaker;
    setCurrentR7DeviceInfo(info);
}

void MeetingStator::slot_getR7DeviceInfoList(R7::R7DeviceInfoList deviceList) {
    qCDebug(lcMeeting) << "void MeetingStator::slot_getR7DeviceInfoList(R7::R7DeviceInfoList deviceList):"
                       << deviceList.cur_mic;
    takeDeviceList(deviceList);
    emit sig_r7DeviceListReceived();
    emit sig_flushR7DeviceInfo();
}

void MeetingStator::slot_syncR7DeviceList(uint64_t, R7::R7DeviceInfoList& deviceList) {
    // Emits no sig_r7DeviceListReceived, since this is not the answer to a list request.
    takeDeviceList(deviceList);
    emit sig_flushR7DeviceInfo();
}
