// One message of the plug-ins' worker threads: a number, three parameters and
// the object the message concerns. Nodes come from a
// GRAINLIB::WElementAllocator<CMsgMpNode> and travel through a
// GRAINLIB::WMsgQueue<CMsgMpNode>; a new node is all zeros.
#pragma once

#include <cstdint>

struct CMsgMpNode {
    uint32_t message = 0;
    uint32_t param1 = 0;
    uint32_t param2 = 0;
    uint32_t param3 = 0;
    void* object = nullptr;
    CMsgMpNode* next = nullptr;  // free-list link; not meaningful in use
};
