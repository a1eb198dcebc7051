// How the upgrade flow ends the program: always the normal quit of the
// signal hub (the meeting is left, the configuration saved, exit code 0).
// Tests put their own handler in its place.
//
// Thread: the UI thread.
#pragma once

#include <functional>

namespace upgradequit {

void quitApp();
// An empty handler restores the normal quit.
void setHandler(std::function<void()> handler);

}  // namespace upgradequit
