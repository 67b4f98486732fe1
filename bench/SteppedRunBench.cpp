// Stepped runs through the sound server as the programs drive them: a 44-step Dunx stepped
// sine and a 61-step Tarvi stepped sine, each step closing its streams, fading, pausing,
// opening them again and letting its lead-in pass, over the loopback simulator.
//
// The runs follow the sound-server tests' conditions (tests/support/sound-server-options;
// JACK_DEFAULT_SERVER names the server, or one of the process's own is started), at the
// server's own rate and period. Counters:
//   over_ms      mean time per step beyond what the procedure prescribes: the interval
//                between two steps' ends less the pause and the time the server takes to hand
//                over the lead-in blocks and the blocks the capture (with its margin) fills.
//                The first of those blocks comes with the server's first cycle after the
//                opens and the block-ready message leaves with the last, so that time is one
//                cycle less than the blocks' count, in cycles as long as the server's really
//                were over the run (a dummy server's run slower than their nominal length)
//   over_max_ms  the largest of those
//   handler_ms   mean time of a step's handler beyond its pause: closing, the fade wait, the
//                analysis and the next step's opens
//   cycle_wait_ms  mean wait from the end of a step's handler (its opens) to the server's
//                first cycle after them; over_ms is handler_ms and this wait
//   cycle_ms     the time a server cycle really took over the run
//   lost_cycles  xruns the server reported during the run
//   lost_between those of them reported between the first step's end and the last's, where
//                only the steps' closes and opens happen (the rest fell in the run's first
//                open, its last close, or were reported late)
//   period       the server's frames per cycle
//   rate         the server's sample rate, at which the runs measure
// BM_StreamStandingOpen counts the cycles the same server loses over the length of a run
// while one stream stands open on it, playing silence, on the machine as it is: the lost
// cycles the steps can be blamed for are those beyond it.
#include "audio/LoopEngine.h"
#include "audio/MessageLog.h"
#include "audio/SoundEngine.h"
#include "audio/SoundStream.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
#include "steppedsine/SteppedSineRun.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "support/SoundServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The loop the simulator closes: right input as played, left at half (a divider's loudspeaker
// side against the reference), whichever program's client opens.
const std::vector<std::string> kLoop = {"--fir", "1", "--channel-fir", "0", "0.5", "--watch", "kelvo",
                                        "--watch", "dunx", "--watch", "tarvi"};

struct StepEnd {
    Clock::time_point at;
    double streamSeconds; // the stream's own time then: the cycles it ran, in nominal seconds
    int captureLength;    // samples the step recorded
    double handlerMs = 0; // how long the step's handler took
    int xruns = 0;        // the server's xruns reported when the step ended
};

struct RunFigures {
    bool finished = false;
    int steps = 0;
    double overMs = 0, overMaxMs = 0, handlerMs = 0, cycleWaitMs = 0;
    double cycleMs = 0;
    int lostCycles = 0, lostBetween = 0;
};

// How long a server cycle of `frames` at `sampleRate` really took between the first and the
// last step's end: the stream, kept open through the run, counts its cycles in nominal
// seconds. A dummy server's cycles run late by a few percent, more on a loaded machine, which
// over a step's dozens of blocks is more than the overhead measured.
double RealCycleMs(const std::vector<StepEnd>& ends, int frames, int sampleRate) {
    const double nominalMs = 1000.0 * frames / sampleRate;
    if (ends.size() < 2)
        return nominalMs;
    const double streamSeconds = ends.back().streamSeconds - ends.front().streamSeconds;
    const double wallMs = std::chrono::duration<double, std::milli>(ends.back().at - ends.front().at).count();
    // A stream opened anew within the run counts from zero again: its cycles tell nothing.
    return streamSeconds > 0 ? wallMs * nominalMs / (1000.0 * streamSeconds) : nominalMs;
}

// The prescribed part of the interval that ends with step `i`: the pause after the step
// before, and the server's handing over of the lead-in blocks and the blocks the capture
// fills. The capture lets the lead-in blocks pass in its first calls, one a cycle from the
// first cycle after the opens, and posts the block-ready message in the call that fills its
// last block: from the opens, the message leaves a cycle less than all those blocks after
// that first cycle.
RunFigures Judge(const std::vector<StepEnd>& ends, double pauseMs, int sampleRate) {
    RunFigures f;
    f.steps = static_cast<int>(ends.size());
    const int frames = loopengine::BufferFrames();
    const int leadIn = loopengine::CaptureSkipBlocks();
    const double cycleMs = RealCycleMs(ends, frames, sampleRate);
    f.cycleMs = cycleMs;
    double sum = 0;
    for (std::size_t i = 1; i < ends.size(); ++i) {
        const int captureBlocks = (ends[i].captureLength + frames - 1) / frames;
        const double handedOverMs = (leadIn + captureBlocks - 1) * cycleMs;
        const double ms = std::chrono::duration<double, std::milli>(ends[i].at - ends[i - 1].at).count();
        const double over = ms - pauseMs - handedOverMs;
        sum += over;
        f.overMaxMs = std::max(f.overMaxMs, over);
        f.handlerMs += ends[i - 1].handlerMs - pauseMs;
        f.cycleWaitMs += ms - ends[i - 1].handlerMs - handedOverMs;
    }
    const double intervals = ends.size() > 1 ? double(ends.size() - 1) : 1;
    f.overMs = sum / intervals;
    f.handlerMs /= intervals;
    f.cycleWaitMs /= intervals;
    return f;
}

// The time the engine's stream has counted since it opened; 0 when none is open.
double StreamSeconds() {
    try {
        return GetSoundAsio().GetStreamTime();
    } catch (const CSoundErrorEx&) {
        return 0;
    }
}

// Delivers each block-ready message of `message` to `onStep` (which returns whether the run
// goes on), noting when it arrived and what the step recorded.
bool DeliverSteps(wxWindow* window, int message, const std::function<int()>& captureLength,
                  const std::function<bool()>& onStep, const jacktest::XrunWatch& watch, std::vector<StepEnd>& ends) {
    for (int received = 1; received < 2000; ++received) {
        if (!messagelog::WaitFor(window, message, received, 20000))
            return false;
        ends.push_back({Clock::now(), StreamSeconds(), captureLength(), 0, watch.Count()});
        const bool goesOn = onStep();
        ends.back().handlerMs = std::chrono::duration<double, std::milli>(Clock::now() - ends.back().at).count();
        if (!goesOn)
            return true;
    }
    return false;
}

// One stepped run as its program drives it: its start, the capture length of the step that
// just ended, the step's block-ready handler and the user's stop.
struct SteppedRun {
    std::function<bool()> start;
    std::function<int()> captureLength;
    std::function<bool()> onStep;
    std::function<void()> stop;
};

RunFigures MeasureRun(const std::string& server, wxWindow* window, int message, const SteppedRun& run,
                      double pauseMs, int sampleRate) {
    std::vector<StepEnd> ends;
    messagelog::Clear();
    jacktest::XrunWatch watch(server);
    const int before = watch.Count();
    const bool finished = run.start() && DeliverSteps(window, message, run.captureLength, run.onStep, watch, ends);
    run.stop();
    const int lost = watch.SettledCount() - before;
    RunFigures f = Judge(ends, pauseMs, sampleRate);
    f.finished = finished;
    f.lostCycles = lost;
    f.lostBetween = ends.empty() ? 0 : ends.back().xruns - ends.front().xruns;
    return f;
}

void Report(benchmark::State& state, const RunFigures& f, int expectedSteps, int sampleRate) {
    if (!f.finished || f.steps != expectedSteps) {
        state.SkipWithError(f.finished ? "the run took another number of steps" : "the run did not finish");
        return;
    }
    state.counters["steps"] = f.steps;
    state.counters["over_ms"] = f.overMs;
    state.counters["over_max_ms"] = f.overMaxMs;
    state.counters["handler_ms"] = f.handlerMs;
    state.counters["cycle_wait_ms"] = f.cycleWaitMs;
    state.counters["cycle_ms"] = f.cycleMs;
    state.counters["lost_cycles"] = f.lostCycles;
    state.counters["lost_between"] = f.lostBetween;
    state.counters["period"] = loopengine::BufferFrames();
    state.counters["rate"] = sampleRate;
}

class ServerScene {
public:
    bool Ready(benchmark::State& state) {
        server_ = jacktest::SharedServer();
        if (server_.empty()) {
            state.SkipWithError(("no sound server: " + jacktest::NoServerReason()).c_str());
            return false;
        }
        lock_ = std::make_unique<jacktest::SharedServerLock>();
        sim_ = std::make_unique<jacktest::Simulator>(server_, kLoop);
        if (!sim_->Ready()) {
            state.SkipWithError("the loopback simulator did not start");
            return false;
        }
        messagelog::Start();
        ::SoundSetDriverType(1);
        jacktest::ChooseServer(server_);
        // The programs measure at the rate the server runs at: another is refused.
        const std::vector<unsigned> rates = GetSoundAsio().GetDeviceInfo(server_).sampleRates;
        if (rates.empty()) {
            state.SkipWithError(("the sound server's rate is unknown: " + GetSoundAsio().GetErrorText()).c_str());
            return false;
        }
        rate_ = static_cast<int>(rates.front());
        return true;
    }
    const std::string& Server() const { return server_; }
    int Rate() const { return rate_; }
    ~ServerScene() { ::SoundSetDriverType(0); }

private:
    std::string server_;
    int rate_ = 0;
    std::unique_ptr<jacktest::SharedServerLock> lock_;
    std::unique_ptr<jacktest::Simulator> sim_;
};

void BM_DunxSteppedSine(benchmark::State& state) {
    ServerScene scene;
    if (!scene.Ready(state) || !dunx::AllocGlobalBuffers())
        return;
    wxWindow* window = messagelog::FakeWindow(1);
    dunx::InitDunxSettings();
    dunx::ImpMeasurementSettings& s = *dunx::GetImpMeasurementSettings();
    s.SampleRate = scene.Rate();
    s.RefChannel = 1;
    s.SwResolution = 4;  // 10 Hz to 16 kHz, the other settings as a new user has them
    s.LowCutOffHz = 10;
    s.HighCutOffHz = 16000;
    dunx::GetImpDeviceSettings()->WDMSampleFormat = 5;
    dunx::GetImpGeneratorSettings()->GeneratorType = 5;
    dunx::SetMuteGenSwitchOff(1);
    const double pauseMs = static_cast<int>(s.IntraDelay * 1000) + 10;
    RunFigures f;
    for (auto _ : state) {
        dunx::DunxMeasurement measurement;
        DunxDocData doc;
        const auto captureLength = [&] {
            dunx::StepTiming t;
            dunx::ComputeStepTiming(s, measurement.CurrentFrequency(), t);
            return t.captureLength;
        };
        f = MeasureRun(scene.Server(), window, dunx::WM_SOUND_BLOCK_READY,
                       {[&] { return measurement.StartSteppedSine(doc, window); }, captureLength,
                        [&] { return measurement.OnSteppedSineStep(doc); }, [&] { measurement.Stop(); }},
                       pauseMs, s.SampleRate);
    }
    Report(state, f, 44, s.SampleRate);
}

void BM_TarviSteppedSine(benchmark::State& state) {
    ServerScene scene;
    if (!scene.Ready(state) || tarvi::AllocGlobalBuffers() != 1)
        return;
    wxWindow* window = messagelog::FakeWindow(4);
    tarvi::InitAllTarviSettings();
    tarvi::TarviSettings& s = *tarvi::GetTarviSettings();
    s.SampleRate = scene.Rate();
    s.TarviResolution = 6;  // 20 Hz to 20 kHz with the other settings as a new user has them
    s.NumChannels = 2;
    tarvi::GetDeviceSettings()->PcmFormat = 5;
    tarvi::SetMuteGenSwitchOff(1);
    const double pauseMs = static_cast<int>(s.TarviIntraPause * 1000 + 1);
    RunFigures f;
    for (auto _ : state) {
        tarvi::SteppedSineRun run;
        TarviDocData doc;
        tarvi::MeasurementRunning = 0;
        f = MeasureRun(scene.Server(), window, tarvi::WM_SOUND_BLOCK_READY,
                       {[&] { return run.Start(doc, window); }, [&] { return run.CaptureLength(); },
                        [&] { return run.OnStepReady(doc); },
                        [&] {
                            run.Stop();
                            tarvi::SoundCloseInputIfOpen();
                            tarvi::SoundCloseOutputIfOpen();
                        }},
                       pauseMs, s.SampleRate);
    }
    Report(state, f, 61, s.SampleRate);
}

void BM_StreamStandingOpen(benchmark::State& state) {
    ServerScene scene;
    if (!scene.Ready(state))
        return;
    int lost = 0;
    for (auto _ : state) {
        if (!::SoundPlaySilence(2, 5, scene.Rate())) {
            state.SkipWithError("the stream did not open");
            return;
        }
        jacktest::XrunWatch watch(scene.Server());
        const int before = watch.Count();
        std::this_thread::sleep_for(std::chrono::seconds(state.range(0)));
        lost = watch.SettledCount() - before;
        ::SoundCloseOutput();
    }
    state.counters["lost_cycles"] = lost;
}

}  // namespace

BENCHMARK(BM_StreamStandingOpen)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DunxSteppedSine)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TarviSteppedSine)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
