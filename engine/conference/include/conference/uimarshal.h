// The UI-thread marshal callback that the main program hands to the
// container's Init: callable from any thread, it has handler(param) run on
// the UI thread. Whoever posts owns param until the handler runs.
#pragma once

using MsgHandler = void (*)(void* param);
using UiMarshalCallback = void (*)(MsgHandler handler, void* param);
