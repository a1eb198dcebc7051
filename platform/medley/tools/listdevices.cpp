// velmora-devices: prints the machine's cameras, microphones and speakers as
// the client lists them, one line per kind, and what stands in for a kind
// the machine lacks, for the start of `make run`.
#include <cstdio>
#include <string>
#include <vector>

#include "medley/machinedevices.h"
#include "medley/medleycontrol.h"

namespace {

void Print(const char* kind, const char* test, const std::vector<medley::MachineDevice>& devices) {
    std::string line;
    for (const medley::MachineDevice& d : devices) line += (line.empty() ? "" : ", ") + d.name;
    if (line.empty()) line = medley::TestDevicesAsked() ? std::string("none: ") + test + " stands in" : "none";
    std::printf("Velmora: %s: %s\n", kind, line.c_str());
}

}  // namespace

int main() {
    medley::MachineDevices lists;
    Print("cameras", "the test-pattern camera", lists.Cameras().devices);
    Print("microphones", "the test tone", lists.SoundSources().devices);
    Print("speakers", "a test speaker", lists.SoundSinks().devices);
    return 0;
}
