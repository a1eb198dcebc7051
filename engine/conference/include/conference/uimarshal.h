// The UI-thread marshal callback that the main program hands to the
// container's Init: callable from any thread, it has the handler's
// HandleMessage run with the message on the UI thread. Whoever posts owns
// the message until the handler runs.
#pragma once

#include "platform/msghandler.h"

using UiMarshalCallback = MsgMarshalCallback;
