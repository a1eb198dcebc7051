// The plug-in's full event record: the SESSION_EVENT a consumer borrows,
// followed by what it takes to give the event back.
#pragma once

#include <type_traits>

#include "kvlink/isessionmanager.h"
#include "nexel32/imsgbuffer.h"
#include "nexel32/iwnetwork.h"

struct SESSION_EVENT2 {
    SESSION_EVENT event;  // first: the consumer's pointer is this record's address
    DWORD socket;
    DWORD tcp;             // 1 when the payload came from a TCP record
    GRAIN_MSG* hostMsg;    // host record holding the payload in place, handed back on release
    IWMsgBuffer* buffer;   // buffer holding the payload, released on release
    SESSION_EVENT2* next;  // free-list link

    void Clear() {
        event = SESSION_EVENT{};
        socket = 0;
        tcp = 0;
        hostMsg = nullptr;
        buffer = nullptr;
        next = nullptr;
    }
};

static_assert(std::is_standard_layout<SESSION_EVENT2>::value, "SESSION_EVENT must sit at offset 0");

inline SESSION_EVENT2* FromSessionEvent(SESSION_EVENT* e) { return reinterpret_cast<SESSION_EVENT2*>(e); }
