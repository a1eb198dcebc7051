// Where the welcome windows find the engine's configuration: the
// application's container, or the configuration a test hands in.
//
// Thread: the UI thread.
#pragma once

class IConfConfig;

namespace WelcomeConfig {

// The configuration interface, or null while the engine has none.
IConfConfig* config();
// Replaces the application's configuration (null: back to it).
void setOverride(IConfConfig* config);

}  // namespace WelcomeConfig
