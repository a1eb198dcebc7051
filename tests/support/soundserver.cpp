/*
 * Runs a private pulseaudio process for tests and measures how much of a recording is one tone.
 * Start writes a module script, points this process's environment at a unix socket, spawns the
 * server and polls it through Pactl until it answers. Stop ends the child and removes any separate
 * socket folder; it also runs before each Start and on destruction. Spawn launches both server and
 * pactl, and the member process id, zero when nothing runs, ties the calls together. ToneShare
 * stands apart and works on plain samples.
 */
#include "soundserver.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsound {
namespace {

// The argument pointers borrow from argv, which must outlive the call; the null entry ends the
// list as posix_spawnp requires. The child gets the current environ, so variables must be set
// beforehand. Returns 0 when the spawn fails.
pid_t Spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) == 0 ? pid : 0;
}

// A property list as a module argument: "device.description='Some Name'".
std::string Description(const std::string& text) { return "\"device.description='" + text + "'\""; }

}  // namespace

PrivateSoundServer::~PrivateSoundServer() { Stop(); }

bool PrivateSoundServer::Start(const std::string& folder, const std::vector<Sink>& sinks,
                               const std::vector<ToneSource>& sources, int waitMs) {
    Stop();
    m_folder = folder;
    mkdir(folder.c_str(), 0700);
    std::string socketFolder = folder;
    // sizeof counts the terminating NUL, so "/native" takes 8 bytes. With a 108-byte sun_path, as
    // on Linux, a folder of 100 characters still fits and one of 101 moves the socket elsewhere.
    if (folder.size() + sizeof("/native") > sizeof(sockaddr_un::sun_path)) {
        const char* tmp = std::getenv("TMPDIR");
        // A base of at most 59 characters plus 18 for the pattern and 8 for the socket name with
        // its NUL gives 85 bytes, within the limit.
        std::string base = tmp && *tmp && std::string(tmp).size() < 60 ? tmp : "/tmp";
        std::string pattern = base + "/velmora-pa-XXXXXX";
        if (!mkdtemp(pattern.data())) return false;
        socketFolder = m_socketFolder = pattern;
    }
    const std::string script = folder + "/server.pa";
    {
        // The inner block closes the stream, so the script is flushed to disk before the server is
        // spawned to read it.
        std::ofstream out(script);
        out << "load-module module-native-protocol-unix socket=" << socketFolder << "/native auth-anonymous=1\n";
        for (const Sink& s : sinks)
            out << "load-module module-null-sink sink_name=" << s.name
                << " sink_properties=" << Description(s.description) << "\n";
        for (const ToneSource& s : sources) {
            if (!s.steady) {
                out << "load-module module-sine-source source_name=" << s.name
                    << " rate=48000 frequency=" << s.frequency << " source_properties=" << Description(s.description)
                    << "\n";
                continue;
            }
            const std::string feed = s.name + "_feed";
            // The order matters: the feed sink must exist before the sine can play into it and
            // before its monitor can be remapped.
            out << "load-module module-null-sink sink_name=" << feed << " rate=48000 channels=1"
                << " sink_properties=" << Description(s.description + " Feed") << "\n"
                << "load-module module-sine sink=" << feed << " frequency=" << s.frequency << "\n"
                << "load-module module-remap-source source_name=" << s.name << " master=" << feed << ".monitor"
                << " source_properties=" << Description(s.description) << "\n";
        }
    }
    m_address = "unix:" + socketFolder + "/native";
    // These settings are process-wide, must precede Spawn so the server inherits them, and stay
    // set after Stop.
    setenv("PULSE_SERVER", m_address.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", folder.c_str(), 1);
    setenv("PULSE_STATE_PATH", (folder + "/state").c_str(), 1);
    // No session bus may be started on the server's behalf.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // As root, pulseaudio only warns when --system=false is explicit.
    m_pid = Spawn({"pulseaudio", "-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1", "--use-pid-file=no",
                   "--realtime=no", "--high-priority=no", "--log-target=stderr", "--log-level=error", "-F", script});
    if (m_pid <= 0) return false;
    // Ready when pactl gets an answer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // Each pactl run blocks until it ends, so the deadline is checked only between attempts.
    while (std::chrono::steady_clock::now() < until) {
        bool ok = false;
        Pactl({"info"}, &ok);
        if (ok) return true;
        // A server that exited early is reaped here, and clearing the id keeps Stop from
        // signalling a process that may have reused it.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = 0;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop();
    return false;
}

void PrivateSoundServer::Stop() {
    if (m_pid > 0) {
        // Waiting after the signal reaps the child and ensures the server is gone before its
        // socket is removed; rmdir then needs the folder empty.
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = 0;
    if (!m_socketFolder.empty()) {
        unlink((m_socketFolder + "/native").c_str());
        rmdir(m_socketFolder.c_str());
        m_socketFolder.clear();
    }
}

// Output goes through a file in the server's folder, truncated on every run, so overlapping calls
// on one folder would clash. Text printed before a non-zero exit is still returned, with ok false.
std::string PrivateSoundServer::Pactl(const std::vector<std::string>& args, bool* ok) const {
    if (ok) *ok = false;
    const std::string outPath = m_folder + "/pactl.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv{"pactl", "--server=" + m_address};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = Spawn(argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid <= 0) return "";
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(outPath);
    std::stringstream text;
    text << in.rdbuf();
    if (ok) *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return text.str();
}

// A two-term recurrence tuned to the frequency runs over the samples, and its last two states
// yield the power there. Amplitude 1000 over 480 samples at 48000 Hz and 1000 Hz is ten whole
// periods: power 5.76e10, total 2.4e8, result 5.76e10 / (2.4e8 * 240) = 1.
double ToneShare(const short* samples, size_t count, int sampleRate, int frequency) {
    if (count == 0) return 0;
    const double w = 2 * M_PI * frequency / sampleRate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0, total = 0;
    for (size_t i = 0; i < count; ++i) {
        const double x = samples[i];
        total += x * x;
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // All-zero samples have no power to divide by, so silence gives 0.
    if (total <= 0) return 0;
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A pure sine of amplitude A over N samples: power = (A*N/2)^2, total = A^2*N/2.
    return power / (total * count / 2.0);
}

}  // namespace testsound
