// The wait of the device service tests: the local device server answers
// within ten seconds.
#pragma once

#include <functional>

#include "../support/eventwait.h"
#include "devices/r7bizservice.h"

inline bool waitFor(const std::function<bool()>& done) { return testsupport::WaitUntil(done, 10000); }

// Ends a suite's device server. The process-wide device service is left
// once it has seen the server go, so that the next suite's start() connects
// to that suite's own server instead of keeping the dead connection.
template <class Server>
void StopDeviceServer(Server*& server) {
    delete server;
    server = nullptr;
    EXPECT_TRUE(waitFor([] { return !R7::R7BizService::getInstance()->isConnected(); }));
}
