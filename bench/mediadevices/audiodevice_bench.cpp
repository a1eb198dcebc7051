// The audio device's first lists where there is no sound server: a new
// component asked for its microphones and speakers while PULSE_SERVER names a
// socket nobody listens on. The test devices stand in and answer at once, not
// after a wait for a server (goal: well under a second per round).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "mediadevices/devicenames.h"
#include "medley/mediainterfaces.h"
#include "medley/medleycontrol.h"
#include "nexel32/host.h"
#include "nexel32/icomponentfactory.h"
#include "velmora_test_paths.h"

namespace {

void BM_ListsWithoutASoundServer(benchmark::State& state) {
    const char* tmp = std::getenv("TMPDIR");
    setenv("PULSE_SERVER", ("unix:" + std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-no-server-here").c_str(), 1);
    medley::ResetDevices();
    nexel32::HostOptions options;
    options.pluginFolders = {testpaths::BinDir()};
    IComponentFactory* host = nullptr;
    if (nexel32::CreateComponentFactory(options, &host) != S_OK) {
        state.SkipWithError("no component host");
        return;
    }
    for (auto _ : state) {
        IAudioDevice* audio = nullptr;
        host->CreateComponent(CLSID_AudioDevice, IID_IAudioDevice, nullptr, reinterpret_cast<void**>(&audio));
        if (!audio) {
            state.SkipWithError("no audio device");
            break;
        }
        benchmark::DoNotOptimize(testsound::Microphones(audio));
        benchmark::DoNotOptimize(testsound::Speakers(audio));
        audio->Release();
    }
    host->Release();
    unsetenv("PULSE_SERVER");
}
BENCHMARK(BM_ListsWithoutASoundServer)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
