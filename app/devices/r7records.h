// Records of the Bramble device service as its signals and the signal hub
// carry them: plain copies of the service's messages, so that windows need
// no message classes. The control reply and the state enumeration are the
// generated protocol types.
#pragma once

#include <QMetaType>
#include <QVector>
#include <cstdint>
#include <string>

#include "R7.User.pb.h"

namespace R7 {

// One device's information.
struct R7DeviceInfo {
    // Copies every field of a device-information reply (absent ones as 0 or
    // empty).
    void setFromInfoRsp(const R7::User::GetR7InfoRsp& rsp);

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
// Appends the message's speakers and microphones to the record's lists and
// sets the current choices; the name lists are not copied.
void toR7DeviceInfoList(const R7::User::R7DeviceInfoList& msg, R7DeviceInfoList& list);

}  // namespace R7

Q_DECLARE_METATYPE(R7::Base::R7StateType)
Q_DECLARE_METATYPE(R7::R7DeviceInfo)
Q_DECLARE_METATYPE(R7::R7DeviceInfoList)
Q_DECLARE_METATYPE(R7::User::GetR7ControlRsp)
