// Crashes in a chosen way with the crash handler installed:
//   crashprobe LOGFOLDER null|abort|overflow|fpe
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "shell/crashhandler.h"

extern "C" {
// Not inlined, kept apart, so the report can name them.
__attribute__((noinline)) void crashNullDereference(volatile int* p) { *p = 42; }
__attribute__((noinline)) void crashAbort() { std::abort(); }
__attribute__((noinline)) int crashRecurse(volatile int depth) {
    volatile char pad[4096];
    pad[0] = static_cast<char>(depth);
    if (depth < -1) return 0;  // never: keeps the compiler from calling it endless
    return crashRecurse(depth + 1) + pad[0];
}
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    installCrashHandler(argv[1]);
    if (!std::strcmp(argv[2], "null")) crashNullDereference(nullptr);
    if (!std::strcmp(argv[2], "abort")) crashAbort();
    if (!std::strcmp(argv[2], "overflow")) return crashRecurse(0);
    return 3;
}
