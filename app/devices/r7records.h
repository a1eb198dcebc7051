// Records of the Bramble device service as its signals and the signal hub
// carry them: plain copies of the service's messages, so that windows need
// no message classes.
#pragma once

#include <QMetaType>
#include <QVector>
#include <cstdint>
#include <string>

namespace R7 {
namespace Base {
// A device's state as the service reports it; numbers above 4 pass through.
enum R7StateType : int {
    R7_STATE_OFFLINE = 0,
    R7_STATE_FREE = 1,
    R7_STATE_USED = 2,
    R7_STATE_INMEETING = 3,
    R7_STATE_EXCEPTION = 4,
};
}  // namespace Base

namespace User {
// The control answer; only the device's state is read by the windows.
class GetR7ControlRsp {
public:
    int state() const { return m_state; }
    void set_state(int state) { m_state = state; }

private:
    int m_state = 0;
};
}  // namespace User

// One device's information.
struct R7DeviceInfo {
    int info_type = 0;
    int state = 0;
    uint64_t r7id = 0;
    std::string name;  // UTF-8
    std::string resolution_list;
    std::string resolution;
    std::string info_a;
    std::string info_b;
    std::string info_c;
    std::string ip;
    std::string info_d;
    std::string info_e;
    std::string info_f;
    int volume = 0;
    int cur_mic = 0;
    int cur_speaker = 0;
};

// A device's audio devices and the current choice.
struct R7DeviceInfoList {
    QVector<int> speakers;
    QVector<int> mics;
    int cur_mic = 0;
    int cur_speaker = 0;
};
}  // namespace R7

Q_DECLARE_METATYPE(R7::Base::R7StateType)
Q_DECLARE_METATYPE(R7::R7DeviceInfo)
Q_DECLARE_METATYPE(R7::R7DeviceInfoList)
Q_DECLARE_METATYPE(R7::User::GetR7ControlRsp)
