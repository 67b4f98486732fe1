// tests/support/PipeWire.h — a private PipeWire, the sound system of most Linux desktops, for
// the tests that run the programs' two faces through it (its ALSA plugin, its JACK library):
// its own runtime folder and session bus, so that nothing of it touches a desktop's own sound
// session, WirePlumber, a null sink and, where a test records what it plays, a loopback from
// the sink's monitor to a source.
#pragma once

#include "ChildSpawn.h"

#include <string>
#include <sys/types.h>

namespace pwtest {

struct PipeWireOptions {
    // A loopback from the sink's monitor to a source ("kelvo_loop"), which WirePlumber makes
    // the default source: what is played comes back as what is recorded.
    bool loopback = true;
    // The graph's rate; 0 leaves PipeWire's own (48000 Hz).
    int rate = 0;
};

// The sink's and the loopback's node names, which are also their ports' client names on the
// JACK face ("kelvo_sink:playback_FL", "kelvo_loop:capture_FL").
constexpr const char* kSink = "kelvo_sink";
constexpr const char* kLoopback = "kelvo_loop";

// Whether the PipeWire programs the tests start are installed.
bool Installed();

// A test configuration of ALSA whose "default" PCM is PipeWire's plugin, and nothing of the
// system's configuration beside it (which may make another device the default).
std::string AlsaConfiguration();

class PrivatePipeWire {
public:
    explicit PrivatePipeWire(PipeWireOptions options = {});
    ~PrivatePipeWire();
    PrivatePipeWire(const PrivatePipeWire&) = delete;
    PrivatePipeWire& operator=(const PrivatePipeWire&) = delete;

    // Whether it runs with its sink (and loopback) in place; Why() says what failed.
    bool Ready() const { return ready_; }
    const std::string& Why() const { return why_; }
    pid_t Pid() const { return pipewire_; }
    const std::string& RuntimeFolder() const { return folder_; }

    // Points this process's PipeWire clients at it: the runtime folder, the session bus and
    // no other remote; the JACK face's default server name, "default". Before the first
    // client of the process opens (PipeWire's libraries read these at a client's start).
    void Export() const;

    // Forces the graph's rate, as a user does with `pw-metadata -n settings 0 clock.force-rate`;
    // 0 lets it run at its own rate again. False when the setting was not made.
    bool ForceRate(int rate) const;

    // Ends PipeWire as the user's session does (SIGTERM) and reaps it; WirePlumber and the
    // loopback lose their server and end with it.
    void Stop();
    // Starts it again after Stop, with its sink and loopback; false with Why() when it did not.
    bool Restart();
    // Stops PipeWire where it stands, as a hung or descheduled server does, and lets it go on.
    void Pause();
    void Resume();

private:
    bool Start();
    void EndAll();

    PipeWireOptions options_;
    std::string folder_;
    std::string why_;
    pid_t bus_ = -1;
    pid_t pipewire_ = -1;
    pid_t wireplumber_ = -1;
    pid_t loopback_ = -1;
    bool paused_ = false;
    bool ready_ = false;
};

} // namespace pwtest

// Fails the test (when sound servers are required, as in CI) or skips it, when the private
// PipeWire `pw` did not come up.
#define KELVO_NEED_PIPEWIRE(pw)                                                           \
    do {                                                                                  \
        if (!(pw).Ready()) {                                                              \
            if (childspawn::ServerRequired()) FAIL() << "no private PipeWire: " << (pw).Why(); \
            GTEST_SKIP() << "no private PipeWire: " << (pw).Why();                       \
        }                                                                                 \
    } while (0)
