// Feeds arbitrary bytes to the local servers' configuration reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conferencepeerconfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    conferencepeer::ConferencePeerConfig config;
    std::string error;
    // The input's own block, exactly its size (libFuzzer and the replay
    // driver both allocate it so): a read past its end is caught every time.
    if (config.Parse(std::string_view(reinterpret_cast<const char*>(data), size), &error)) {
        for (const auto& room : config.rooms) {
            if (config.FindRoomById(room.id) == nullptr || config.FindRoomByNumber(room.number) == nullptr)
                __builtin_trap();
            for (const std::string& h : room.hosts)
                if (config.FindAccount(h) == nullptr) __builtin_trap();
        }
    }
    return 0;
}
