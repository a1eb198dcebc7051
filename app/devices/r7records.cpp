/*
 * Flattens two protobuf replies into plain records: the device reply replaces the record's fields,
 * while the audio lists grow with each call.
 */
#include "devices/r7records.h"

namespace R7 {

void R7DeviceInfo::setFromInfoRsp(const R7::User::GetR7InfoRsp& rsp) {
    info_type = rsp.info_type();
    state = rsp.state();
    r7id = rsp.r7id();
    name = rsp.name();
    resolution_list = rsp.resolution_list();
    resolution = rsp.resolution();
    info_a = rsp.info_a();
    info_b = rsp.info_b();
    info_c = rsp.info_c();
    ip = rsp.ip();
    info_d = rsp.info_d();
    info_e = rsp.info_e();
    info_f = rsp.info_f();
    volume = rsp.volume();
    cur_mic = rsp.cur_mic();
    cur_speaker = rsp.cur_speaker();
}

// Start from a fresh record for a replacement: passing the same 2-speaker message twice leaves 4
// speakers, though the current choices are simply overwritten.
void toR7DeviceInfoList(const R7::User::R7DeviceInfoList& msg, R7DeviceInfoList& list) {
    list.speakers.reserve(list.speakers.size() + msg.speakers_size());
    for (int v : msg.speakers()) list.speakers.append(v);
    list.mics.reserve(list.mics.size() + msg.mics_size());
    for (int v : msg.mics()) list.mics.append(v);
    list.cur_mic = msg.cur_mic();
    list.cur_speaker = msg.cur_speaker();
}

}  // namespace R7
