// Diagnostics of the codec plug-ins. A codec module is loaded by path, with
// no host to bind a logger to, so its lines go where the system's debugger
// output goes: nowhere unless VELMORA_DEBUG_OUTPUT is set, then to standard
// error. Never to standard output: a decoder fed a stream of bad frames
// would fill it.
#pragma once

void CodecTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
