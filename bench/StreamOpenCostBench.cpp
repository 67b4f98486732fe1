// What an ordinary open costs: a play stream's open, start and close through the stream
// driver, against the plain client sequence that makes the same ports on the same server
// (open, register, activate, connect to the physical playback ports, deactivate, close).
//
// The server is the sound-server tests' (JACK_DEFAULT_SERVER names it, or one of the
// process's own is started); run it with the dummy driver. Counters:
//   stream_ms  mean time of the stream's open, start and close
//   plain_ms   mean time of the plain sequence, timed in turns with the stream's
//   ratio      stream_ms / plain_ms
//   open_ms, start_ms, close_ms  the stream's steps (their sum is stream_ms)
#include "audio/AsioWrapper.h"
#include "audio/SoundStream.h"
#include "support/SoundServer.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kChannels = 2;

int PlaySilence(void* buffer, int bytes, int, int)
{
    std::fill_n(static_cast<char*>(buffer), bytes, 0);
    return 1;
}

int SilentCycle(jack_nframes_t frames, void* ports)
{
    for (jack_port_t* port : *static_cast<std::vector<jack_port_t*>*>(ports))
        std::fill_n(static_cast<float*>(jack_port_get_buffer(port, frames)), frames, 0.0f);
    return 0;
}

// The library's own sequence for a client that plays to the first physical ports. Its name is
// this process's own: it takes no lock, and must meet no program's open of the same name.
bool PlainSequence(const std::string& server)
{
    static const std::string name = "openbench-" + std::to_string(getpid());
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                             &status, server.c_str());
    if (!client) return false;
    std::vector<jack_port_t*> ports;
    const char** playback = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    for (int k = 0; k < kChannels; ++k)
        ports.push_back(jack_port_register(client, ("out_" + std::to_string(k + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsOutput, 0));
    jack_set_process_callback(client, SilentCycle, &ports);
    bool made = jack_activate(client) == 0;
    for (int k = 0; made && playback && playback[k] && k < kChannels; ++k)
        made = jack_connect(client, jack_port_name(ports[k]), playback[k]) == 0;
    jack_free(playback);
    jack_deactivate(client);
    jack_client_close(client);
    return made;
}

double MsSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Each step's share of the stream's sequence, summed over the rounds.
struct StreamSteps {
    double openMs = 0, startMs = 0, closeMs = 0;
};

bool StreamSequence(int rate, StreamSteps& steps)
{
    Clock::time_point from = Clock::now();
    if (AsioOpenPlay(kChannels, 5, rate, PlaySilence) != 0) return false;
    steps.openMs += MsSince(from);
    from = Clock::now();
    AsioStartPlay();
    const bool started = GetSoundAsio().IsStreamRunning();
    steps.startMs += MsSince(from);
    from = Clock::now();
    AsioClosePlay();
    steps.closeMs += MsSince(from);
    return started;
}

void BM_PlayStreamOpenCost(benchmark::State& state)
{
    const std::string server = jacktest::SharedServer();
    if (server.empty()) {
        state.SkipWithError(("no sound server: " + jacktest::NoServerReason()).c_str());
        return;
    }
    jacktest::SharedServerLock lock;
    AsioSetDevice(server, 0, 0);
    const std::vector<unsigned> rates = GetSoundAsio().GetDeviceInfo(server).sampleRates;
    if (rates.empty()) {
        state.SkipWithError("the sound server's rate is unknown");
        return;
    }
    const int rate = static_cast<int>(rates.front());
    // Both sequences once before timing: the library's first open in a process sets itself up.
    StreamSteps steps;
    if (!PlainSequence(server) || !StreamSequence(rate, steps)) {
        state.SkipWithError("a sequence failed on the server");
        return;
    }
    steps = {};
    double streamMs = 0, plainMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        // Each goes first in every other round: an open that follows a close of the same
        // name may wait on the server's removal of the closed client.
        bool streamed = true, plain = true;
        for (int turn = 0; turn < 2; ++turn) {
            const Clock::time_point from = Clock::now();
            if ((turn == 0) == (rounds % 2 == 0)) {
                streamed = StreamSequence(rate, steps);
                streamMs += MsSince(from);
            } else {
                plain = PlainSequence(server);
                plainMs += MsSince(from);
            }
        }
        if (!streamed || !plain) {
            state.SkipWithError(streamed ? "the plain sequence failed" : "the stream did not open and start");
            return;
        }
        ++rounds;
    }
    state.counters["stream_ms"] = streamMs / rounds;
    state.counters["plain_ms"] = plainMs / rounds;
    state.counters["open_ms"] = steps.openMs / rounds;
    state.counters["start_ms"] = steps.startMs / rounds;
    state.counters["close_ms"] = steps.closeMs / rounds;
    state.counters["ratio"] = streamMs / plainMs;
    state.counters["period"] = AsioGetBufferFrames();
    state.counters["rate"] = rate;
}

} // namespace

BENCHMARK(BM_PlayStreamOpenCost)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
