// A transfer's status codes (what GetStatus gives) and the mapping of the
// file-transfer server's result codes onto them.
#pragma once

#include <cstdint>

namespace kvreelplay {

constexpr uint32_t STATUS_OK = 0;
constexpr uint32_t STATUS_SERVER_OTHER = 1;     // a server result not mapped below
constexpr uint32_t STATUS_NO_MAIN_SESSION = 2;  // the main session could not be created
constexpr uint32_t STATUS_STOPPED = 3;          // main session closed or FILE_STOP before the end
constexpr uint32_t STATUS_FILE_OPEN = 4;        // no file to send; a file (or its name) refused
constexpr uint32_t STATUS_JOB_FAILED = 5;       // a compression or decompression job failed
constexpr uint32_t STATUS_WRITE_FAILED = 6;     // writing a received file failed
constexpr uint32_t STATUS_INTERNAL = 12;        // a session, an object or an index failed

// The status of a control reply's result: 0 -> 0; 4099 -> 9; 4100, 4104 and
// 8194..8197 -> 12; 4101 -> 11; 4102 -> 10; 4103 -> 8; 8193 -> 13;
// 8198 -> 7; any other -> 1.
constexpr uint32_t StatusOfServerResult(uint16_t result) {
    switch (result) {
        case 0:
            return STATUS_OK;
        case 4099:
            return 9;
        case 4100:
        case 4104:
        case 8194:
        case 8195:
        case 8196:
        case 8197:
            return STATUS_INTERNAL;
        case 4101:
            return 11;
        case 4102:
            return 10;
        case 4103:
            return 8;
        case 8193:
            return 13;
        case 8198:
            return 7;
        default:
            return STATUS_SERVER_OTHER;
    }
}

}  // namespace kvreelplay
