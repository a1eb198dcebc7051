// velmora-devices: prints the machine's cameras, microphones and speakers as
// the client lists them before its test devices, one line per kind, for the
// start of `make run`.
#include <cstdio>
#include <string>
#include <vector>

#include "medley/machinedevices.h"

namespace {

void Print(const char* kind, const std::vector<medley::MachineDevice>& devices) {
    std::string line;
    for (const medley::MachineDevice& d : devices) line += (line.empty() ? "" : ", ") + d.name;
    std::printf("Velmora: %s: %s\n", kind, line.empty() ? "none: test devices" : line.c_str());
}

}  // namespace

int main() {
    medley::MachineDevices lists;
    Print("cameras", lists.Cameras().devices);
    Print("microphones", lists.SoundSources().devices);
    Print("speakers", lists.SoundSinks().devices);
    return 0;
}
