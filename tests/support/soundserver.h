// A sound server of the test's own: a pulseaudio in a folder of the test's
// private runtime folder, reached through PULSE_SERVER only (never the
// machine's own server, never an autospawned one), with null sinks as
// speakers and sine sources as microphones of known tones.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsound {

struct Sink {
    std::string name;         // the server's name, e.g. "velmora_out"
    std::string description;  // what a device list shows
};

struct ToneSource {
    std::string name;
    std::string description;
    int frequency = 1000;  // Hz
    // module-sine-source has a fixed latency of two seconds: its recorders
    // get the tone two seconds at a time, whatever they ask for. A steady
    // source hands it out in blocks as small as its recorders ask: the tone
    // is played (module-sine) into a null sink of its own, "<name>_feed" (one
    // speaker more in the lists), and the source is that sink's monitor
    // remapped (module-remap-source), which is no monitor to a device list.
    bool steady = false;
};

class PrivateSoundServer {
public:
    PrivateSoundServer() = default;
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Starts the server under folder (made if missing) and sets PULSE_SERVER,
    // PULSE_RUNTIME_PATH and PULSE_STATE_PATH of this process to it; false
    // when pulseaudio is missing or did not answer within waitMs.
    bool Start(const std::string& folder, const std::vector<Sink>& sinks, const std::vector<ToneSource>& sources,
               int waitMs = 20000);
    void Stop();

    // "unix:<folder>/native": what PULSE_SERVER of a child process must hold.
    const std::string& Address() const { return m_address; }
    bool Running() const { return m_pid > 0; }

    // Runs pactl against this server; its standard output, or "" on failure
    // (ok, when given, tells which).
    std::string Pactl(const std::vector<std::string>& args, bool* ok = nullptr) const;

private:
    pid_t m_pid = 0;
    std::string m_folder;
    // A short folder of its own for the socket when the test's folder is too
    // deep for a socket's path (a deep checkout); removed by Stop.
    std::string m_socketFolder;
    std::string m_address;
};

// The power of one frequency in 16-bit mono samples (Goertzel), relative to
// the block's whole power: near 1 for a pure tone of that frequency, near 0
// for silence or other sounds.
double ToneShare(const short* samples, size_t count, int sampleRate, int frequency);

}  // namespace testsound
