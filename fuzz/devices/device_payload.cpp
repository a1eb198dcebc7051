// A device service body as the reply or push its first byte picks, through
// the reply dispatch to the callback or the signal hub.
#include <QCoreApplication>
#include <cstdint>

#include "../support/quietcoreapp.h"
#include "devices/r7callbackcontainer.h"

// Builds a reply header, registers the callback that fits its command, and passes header and body
// to the container's call. The packet id returned by the registration goes into the header, so
// registering has to come before the call. The callbacks read the decoded values into sink, which
// brings the conversions to device info and device lists under test as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    QuietCoreApp("fuzz_device_payload");
    static const quint16 kCommands[] = {3, 273, 319, 327, 331, 333, 341, 343, 320, 344, 346, 321};
    R7CallbackContainer c;
    R7::R7PkgHeader h;
    // The low and high parts of one byte serve twice: 0x35 is 53, 53 % 12 is 5, which picks
    // command 333, and the status is 3 - 2 = 1. Statuses run from -2 to 13.
    h.command = kCommands[data[0] % (sizeof kCommands / sizeof kCommands[0])];
    h.status = static_cast<qint16>(data[0] >> 4) - 2;
    // Needs more than 32 bits, so a narrowed id would not keep its value.
    h.r7id = 0x100000005ull;
    int sink = 0;
    switch (h.command) {
        case 3:
            h.packetid = c.addStatusCallback([&](R7::R7ResponeStatus s) { sink += s; });
            break;
        case 273:
            h.packetid = c.addGetR7ControlCallback(
                [&](R7::R7ResponeStatus, R7::User::GetR7ControlRsp r, unsigned, unsigned) { sink += r.state(); });
            break;
        case 319:
            h.packetid = c.addGetR7InfoCallback([&](R7::R7ResponeStatus, R7::User::GetR7InfoRsp r) {
                R7::R7DeviceInfo info;
                info.setFromInfoRsp(r);
                sink += static_cast<int>(info.name.size());
            });
            break;
        case 327:
            h.packetid =
                c.addGetR7StateCallback([&](R7::R7ResponeStatus, R7::User::GetR7StateRsp r) { sink += r.valid(); });
            break;
        case 331:
            h.packetid = c.addGetR7NameCallback(
                [&](R7::R7ResponeStatus, R7::User::GetR7NameRsp r) { sink += int(r.name().size()); });
            break;
        case 333:
            h.packetid =
                c.addSetR7ResolutionCallback([&](R7::R7ResponeStatus, R7::User::SetR7ResolutionRsp) { ++sink; });
            break;
        case 341:
        case 343: {
            // Both device list commands carry the same message type, so one callback serves either
            // registration.
            auto cb = [&](R7::R7ResponeStatus, R7::User::R7DeviceInfoList l) {
                R7::R7DeviceInfoList list;
                R7::toR7DeviceInfoList(l, list);
                sink += list.speakers.size() + list.mics.size();
            };
            h.packetid = h.command == 341 ? c.addSetR7DeviceInfoListCallback(cb) : c.addGetR7deviceInfoListCallback(cb);
            break;
        }
        // Commands 320, 321, 344 and 346 get no callback and no packet id from a registration
        // here.
        default:
            break;
    }
    // A one-byte input still makes the call, with an empty body.
    c.call(h, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    return sink == 0x7FFFFFFF;
}
