// tests/support/PipeWire.cpp — a private PipeWire for the tests.
#include "PipeWire.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pwtest {
namespace {

using Clock = std::chrono::steady_clock;

// What `argv` prints on its standard output, waiting at most `timeoutMs` for it to end; the
// program is ended when it takes longer. Empty when it did not start.
std::string OutputOf(const std::vector<std::string>& argv, int timeoutMs, int* exitCode = nullptr)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    const pid_t pid = childspawn::Spawn(argv, fds[1]);
    close(fds[1]);
    std::string output;
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char chunk[4096];
        const ssize_t got = read(fds[0], chunk, sizeof chunk);
        if (got <= 0) break;
        output.append(chunk, static_cast<size_t>(got));
    }
    close(fds[0]);
    // It may close its output a moment before it ends.
    int status = -1;
    while (pid > 0 && waitpid(pid, &status, WNOHANG) != pid) {
        if (Clock::now() >= until) {
            childspawn::Reap(pid, SIGTERM);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// Waits up to `timeoutMs` for `ready`, asking every 50 ms.
template <class Ready>
bool WaitFor(Ready ready, int timeoutMs)
{
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ready()) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool Exists(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

bool Alive(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

} // namespace

bool Installed()
{
    for (const char* program : {"pipewire", "wireplumber", "pw-cli", "pw-link", "pw-loopback", "dbus-daemon"})
        if (childspawn::OnPath(program).find('/') == std::string::npos) return false;
    return true;
}

std::string AlsaConfiguration() { return KELVO_TESTS_DIR "/support/asound-pipewire.conf"; }

PrivatePipeWire::PrivatePipeWire(PipeWireOptions options) : options_(options)
{
    char folder[] = "/tmp/kelvo-pipewire-XXXXXX";  // made with mode 700, as a runtime folder is
    if (!mkdtemp(folder)) {
        why_ = "no runtime folder";
        return;
    }
    folder_ = folder;
    if (!Installed()) {
        why_ = "PipeWire is not installed (pipewire, wireplumber, pipewire-bin, dbus)";
        return;
    }
    // Its children find it through this process's environment, as the program under test does.
    Export();
    const std::string bus = folder_ + "/bus";
    bus_ = childspawn::Spawn({"dbus-daemon", "--session", "--address=unix:path=" + bus, "--nofork", "--nopidfile"}, -1);
    if (!WaitFor([&] { return Exists(bus); }, 5000)) {
        why_ = "the session bus did not start (dbus-daemon)";
        return;
    }
    ready_ = Start();
}

PrivatePipeWire::~PrivatePipeWire()
{
    EndAll();
    childspawn::Reap(bus_, SIGTERM);
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

void PrivatePipeWire::Export() const
{
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    setenv("PIPEWIRE_RUNTIME_DIR", folder_.c_str(), 1);
    // WirePlumber keeps what it learns (the default devices) there: not in the user's own.
    setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder_ + "/bus").c_str(), 1);
    unsetenv("PIPEWIRE_REMOTE");
    // A desktop's JACK programs on PipeWire find it as the default server.
    unsetenv("JACK_DEFAULT_SERVER");
}

bool PrivatePipeWire::Start()
{
    const std::string socket = folder_ + "/pipewire-0";
    pipewire_ = childspawn::Spawn({"pipewire"}, -1);
    if (!WaitFor([&] { return Exists(socket) || !Alive(pipewire_); }, 5000) || !Alive(pipewire_)) {
        why_ = "pipewire did not start";
        return false;
    }
    wireplumber_ = childspawn::Spawn({"wireplumber"}, -1);
    if (options_.rate > 0)
        ForceRate(options_.rate);
    int made = -1;
    OutputOf({"pw-cli", "create-node", "adapter",
              std::string("{ factory.name=support.null-audio-sink node.name=") + kSink +
                  " node.description=" + kSink +
                  " media.class=Audio/Sink object.linger=true audio.position=[ FL FR ] }"},
             5000, &made);
    if (made != 0) {
        why_ = "the null sink was not made (pw-cli create-node)";
        return false;
    }
    const std::string sinkPort = std::string(kSink) + ":playback_FL";
    if (!WaitFor([&] { return OutputOf({"pw-link", "-i"}, 2000).find(sinkPort) != std::string::npos; }, 10000)) {
        why_ = "the null sink's ports did not come";
        return false;
    }
    if (!options_.loopback) return true;
    loopback_ = childspawn::Spawn(
        {"pw-loopback", "-n", kLoopback,
         std::string("--capture-props=stream.capture.sink=true node.passive=true target.object=") + kSink,
         std::string("--playback-props=media.class=Audio/Source audio.position=[ FL FR ] node.name=") + kLoopback +
             "_source"},
        -1);
    // WirePlumber links the loopback to the sink's monitor.
    const std::string linked = std::string(kLoopback) + ":input_FL";
    if (!WaitFor([&] { return OutputOf({"pw-link", "-l"}, 2000).find(linked) != std::string::npos; }, 10000)) {
        why_ = "the loopback was not linked to the sink's monitor (pw-loopback, wireplumber)";
        return false;
    }
    return true;
}

bool PrivatePipeWire::ForceRate(int rate) const
{
    int exitCode = -1;
    OutputOf({"pw-metadata", "-n", "settings", "0", "clock.force-rate", std::to_string(rate)}, 5000, &exitCode);
    return exitCode == 0;
}

void PrivatePipeWire::EndAll()
{
    Resume();
    childspawn::Reap(loopback_, SIGTERM);
    childspawn::Reap(wireplumber_, SIGTERM);
    childspawn::Reap(pipewire_, SIGTERM);
    loopback_ = wireplumber_ = pipewire_ = -1;
}

void PrivatePipeWire::Stop()
{
    Resume();
    // PipeWire first, as a session that ends takes it: its clients see their server go.
    childspawn::Reap(pipewire_, SIGTERM);
    pipewire_ = -1;
    EndAll();
    ready_ = false;
}

bool PrivatePipeWire::Restart()
{
    EndAll();
    why_.clear();
    ready_ = Start();
    return ready_;
}

void PrivatePipeWire::Pause()
{
    if (paused_ || pipewire_ <= 0) return;
    kill(pipewire_, SIGSTOP);
    // Returns once every thread of it stands.
    int status = 0;
    while (waitpid(pipewire_, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    paused_ = true;
}

void PrivatePipeWire::Resume()
{
    if (!paused_) return;
    kill(pipewire_, SIGCONT);
    paused_ = false;
}

} // namespace pwtest
