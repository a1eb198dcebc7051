// Device service reassembly and dispatch: the first byte picks the piece size
// (0: one byte), the rest is the received stream, fed through the connection
// in those pieces with a callback of every kind waiting. At most the length
// cap + 30 bytes may be buffered.
#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

#include "../support/quietcoreapp.h"
#include "devices/r7microservice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    QuietCoreApp("fuzz_device_frame");
    R7::R7MicroService service;
    R7CallbackContainer& c = service.dispatch();
    // Packet ids 1 to 8, one per table.
    c.addStatusCallback([](R7::R7ResponeStatus) {});
    c.addGetR7ControlCallback([](R7::R7ResponeStatus, R7::User::GetR7ControlRsp, unsigned, unsigned) {});
    c.addGetR7StateCallback([](R7::R7ResponeStatus, R7::User::GetR7StateRsp) {});
    c.addGetR7InfoCallback([](R7::R7ResponeStatus, R7::User::GetR7InfoRsp) {});
    c.addGetR7NameCallback([](R7::R7ResponeStatus, R7::User::GetR7NameRsp) {});
    c.addSetR7ResolutionCallback([](R7::R7ResponeStatus, R7::User::SetR7ResolutionRsp) {});
    c.addSetR7DeviceInfoListCallback([](R7::R7ResponeStatus, R7::User::R7DeviceInfoList) {});
    c.addGetR7deviceInfoListCallback([](R7::R7ResponeStatus, R7::User::R7DeviceInfoList) {});
    service.setServerCallHandler([](R7::R7PkgHeader, const QByteArray&) {});
    const size_t piece = data[0] == 0 ? 1 : data[0];
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    for (size_t at = 0; at < length; at += piece) {
        const size_t n = piece < length - at ? piece : length - at;
        service.receiveBytes(stream + at, static_cast<qint64>(n));
        if (service.bufferedBytes() > qint64(R7::R7PkgHeaderCodec::kMaxBodyLength) + 30) std::abort();
    }
    return 0;
}
