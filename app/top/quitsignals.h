// SIGTERM and SIGINT become the system's quit request on the UI thread
// (VelmoraApp::quitWithoutAsking), so the configuration is saved, a meeting
// is left and everything is released in order.
//
// Thread: the UI thread; the handler itself only writes to a pipe.
#pragma once

class VelmoraApp;

namespace QuitSignals {

// Installs the handlers; the notifier lives as long as `app`.
void watch(VelmoraApp* app);

}  // namespace QuitSignals
