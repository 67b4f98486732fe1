// Stepped runs through the sound server as the programs drive them: a 44-step Dunx stepped
// sine and a 61-step Tarvi stepped sine, each step closing its streams, fading, pausing,
// opening them again and letting its lead-in pass, over the loopback simulator.
//
// The runs follow the sound-server tests' conditions (tests/support/sound-server-options;
// JACK_DEFAULT_SERVER names the server, or one of the process's own is started), at the
// server's own rate and period. The label leads with what a user hears and waits for: the
// silence between two tones beyond the pause, as a listening client of the server heard it.
// The time between the steps' messages is no measure of that: the kept stream places the next
// tone a pause after the last one ended, in the server's frames, and the handler does not wait
// the pause out. A step that lost samples is
// measured again and a second in a row ends the run with the samples-lost word, as for a
// user: such a run (fewer steps than planned, or the word said) is not measured, its label
// says so and it reports no figures. Counters:
//   silence_beyond_pause_ms  mean of the silences a listening client of the server heard
//                between the run's tones (tools/ToneGapListener: from a tone's last loud frame
//                to the next one's first) less the pause; _undisturbed_ms the same over the
//                undisturbed_gaps (those for which the server reported no lost cycle from the
//                end of the step two before the one the gap ends with to the end of the step
//                after it: a report may come late), _max_ms the longest. It holds whether the
//                step's handler waits out the pause or the kept stream places the next tone a
//                pause after the last one ended
//   steps        the block-ready messages the run delivered (more than planned where a step
//                lost samples and was measured again)
//   handler_ms   mean time a step's handler holds the window, from the step's block-ready
//                message to its return: the closes, the fade, the analysis, the next step's
//                excitation and opens (and the pause, where a handler waits it out)
//   cycle_ms     the median time between the starts of two of the server's cycles over the
//                run (ServerFrameClock's own client sees every cycle): what an undisturbed
//                cycle really took. A dummy server runs a few percent slower than its nominal
//                period; cycles that run late lengthen the mean, not the median
//   mean_cycle_ms  the mean cycle over the run, from the server's frame time against the wall
//                clock, whatever cycles ran late or were lost
//   nominal_cycle_ms  the server's period over its rate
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
#include "audio/SamplesLostText.h"
#include "audio/SoundEngine.h"
#include "audio/SoundStream.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
#include "steppedsine/DisplacementRun.h"
#include "steppedsine/DistortionVStepRun.h"
#include "steppedsine/SteppedSineRun.h"
#include "steppedsine/VoltageSweepRecords.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "steppedrun/SteppedRunReport.h"
#include "support/RecordingMessages.h"
#include "support/SoundServer.h"
#include "support/ToneGaps.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>


namespace {

using steppedrun::Clock;
using steppedrun::RunFigures;
using steppedrun::StepEnd;

// The loop the simulator closes: right input as played, left at half (a divider's loudspeaker
// side against the reference), whichever program's client opens.
const std::vector<std::string> kLoop = {"--fir", "1", "--channel-fir", "0", "0.5", "--watch", "kelvo",
                                        "--watch", "dunx", "--watch", "tarvi"};

// The server's frame time, read through a tool process of its own (ServerFrameClock, beside
// this program) so that the run's own stream is the only client in this process.
class ServerFrameClock {
public:
    explicit ServerFrameClock(const std::string& server) {
        pid_ = jacktest::SpawnServerTool("ServerFrameClock", server, toClock_, fromClock_);
        ready_ = pid_ > 0 && jacktest::ReadLine(fromClock_, 10000) == "ready";
    }
    ~ServerFrameClock() {
        if (toClock_ >= 0)
            close(toClock_);  // the tool ends when its input closes
        if (pid_ > 0) {
            bool ended = false;
            for (int i = 0; i < 300 && !ended; ++i) {
                ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
                if (!ended)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!ended) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (fromClock_ >= 0)
            close(fromClock_);
    }
    ServerFrameClock(const ServerFrameClock&) = delete;
    ServerFrameClock& operator=(const ServerFrameClock&) = delete;

    struct Reading {
        Clock::time_point at;  // the middle of the question and its answer
        std::uint32_t frames = 0;
    };
    // False when the tool did not answer.
    bool Read(Reading& r) {
        if (!ready_)
            return false;
        const Clock::time_point asked = Clock::now();
        std::string line;
        if (write(toClock_, "?", 1) != 1 || (line = jacktest::ReadLine(fromClock_, 2000)).empty())
            return false;
        r.at = asked + (Clock::now() - asked) / 2;
        r.frames = static_cast<std::uint32_t>(std::strtoul(line.c_str(), nullptr, 10));
        return true;
    }
    // The median cycle since the last call (or the tool's start), in ms; 0 when the tool did
    // not answer or saw fewer than two cycles.
    double MedianCycleMs() {
        std::string line;
        if (!ready_ || write(toClock_, "c", 1) != 1 || (line = jacktest::ReadLine(fromClock_, 2000)).empty())
            return 0;
        return std::strtoll(line.c_str(), nullptr, 10) / 1e6;
    }

private:
    pid_t pid_ = -1;
    int toClock_ = -1, fromClock_ = -1;
    bool ready_ = false;
};

// How long a server cycle of `frames` really took between two readings of the server's frame
// time: the server counts every cycle it runs, whether or not a client's callback ran in it.
double RealCycleMs(const ServerFrameClock::Reading& from, const ServerFrameClock::Reading& to, int frames) {
    const std::uint32_t elapsedFrames = to.frames - from.frames;  // the counter wraps
    const double wallMs = std::chrono::duration<double, std::milli>(to.at - from.at).count();
    return elapsedFrames > 0 ? wallMs * frames / elapsedFrames : 0;
}

// Delivers each block-ready message of `message` to `onStep` (which returns whether the run
// goes on), noting when it arrived, how long the handler took and the server's xruns.
bool DeliverSteps(wxWindow* window, int message, const std::function<bool()>& onStep,
                  const jacktest::XrunWatch& watch, std::vector<StepEnd>& ends) {
    for (int received = 1; received < 2000; ++received) {
        if (!messagelog::WaitFor(window, message, received, 20000))
            return false;
        ends.push_back({Clock::now(), 0, watch.Count()});
        const bool goesOn = onStep();
        ends.back().handlerMs = std::chrono::duration<double, std::milli>(Clock::now() - ends.back().at).count();
        if (!goesOn)
            return true;
    }
    return false;
}

// One stepped run as its program drives it: its start, the step's block-ready handler and the
// user's stop.
struct SteppedRun {
    std::function<bool()> start;
    std::function<bool()> onStep;
    std::function<void()> stop;
};

RunFigures MeasureRun(const std::string& server, wxWindow* window, int message, const SteppedRun& run,
                      double pauseMs, int rate) {
    std::vector<StepEnd> ends;
    messagelog::Clear();
    RecordingMessages said;  // what the run tells the user: the samples-lost word ends it
    jacktest::XrunWatch watch(server);
    ServerFrameClock clock(server);
    jacktest::ToneGaps listener(server);
    ServerFrameClock::Reading first, last;
    const bool clockedFirst = clock.Read(first);
    clock.MedianCycleMs();  // the median counts from here
    const int before = watch.Count();
    const bool finished = run.start() && DeliverSteps(window, message, run.onStep, watch, ends);
    const bool clockedLast = clock.Read(last);
    const double medianCycleMs = clock.MedianCycleMs();
    // The last tone's silence is heard once 5 ms of it passed; the stop cuts nothing heard.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<double> silencesMs = listener.Ready() ? listener.SilencesMs(rate) : std::vector<double>{};
    run.stop();
    const int lost = watch.SettledCount() - before;
    const bool clocked = clockedFirst && clockedLast && last.frames != first.frames && medianCycleMs > 0;
    RunFigures f = steppedrun::Judge(ends, clocked ? medianCycleMs : 1);
    f.meanCycleMs = clocked ? RealCycleMs(first, last, loopengine::BufferFrames()) : 0;
    f.finished = finished;
    f.samplesLostSaid = std::find(said.shown.begin(), said.shown.end(), kSamplesLostText) != said.shown.end();
    f.clocked = clocked;
    f.lostCycles = lost;
    f.lostBetween = ends.empty() ? 0 : ends.back().xruns - ends.front().xruns;
    steppedrun::JudgeSilences(f, ends, silencesMs, pauseMs);
    return f;
}

void Report(benchmark::State& state, const RunFigures& f, int expectedSteps, int sampleRate) {
    const steppedrun::RunReport r = steppedrun::Summarise(f, expectedSteps, sampleRate, loopengine::BufferFrames());
    if (!r.error.empty()) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    state.SetLabel(r.label);
    for (const auto& [name, value] : r.counters)
        state.counters[name] = value;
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
        f = MeasureRun(scene.Server(), window, dunx::WM_SOUND_BLOCK_READY,
                       {[&] { return measurement.StartSteppedSine(doc, window); },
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
                       {[&] { return run.Start(doc, window); },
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

// The voltage runs' device: 1 V rms out is a full-scale sine over sqrt 2, 1 V per full scale
// in, so that the loop's levels stay in range at every step.
void SetVoltageRunDevice() {
    tarvi::DeviceSettings& d = *tarvi::GetDeviceSettings();
    d.PowerAmpGain = 1;
    d.LineOutFSmV = 1000;
    d.LineInFSmV = 1000;
    d.ExtLeftGain = d.ExtRightGain = 1;
    d.LRdiffdB = 0;
    d.PcmFormat = 5;
}

constexpr int kVoltageSteps = 20;

void BM_TarviDistortionAgainstLevel(benchmark::State& state) {
    ServerScene scene;
    if (!scene.Ready(state) || tarvi::AllocGlobalBuffers() != 1)
        return;
    wxWindow* window = messagelog::FakeWindow(5);
    tarvi::InitAllTarviSettings();
    tarvi::VStepDistSettings& s = *tarvi::GetVStepDistSettings();
    s.VStepDistSampleRate = scene.Rate();
    s.VStepDistStart = 0.05f;  // the other settings as a new user has them
    s.VStepDistStop = 0.5f;
    s.VStepDistNumSteps = kVoltageSteps;
    s.VStepDistRespCh = 1;
    SetVoltageRunDevice();
    tarvi::SetMuteGenSwitchOff(1);
    const double pauseMs = SweepPauseMilliseconds(s.pause) + tarvi::kVStepRestAfterCloseMs;
    RunFigures f;
    int steps = 0;
    for (auto _ : state) {
        tarvi::DistortionVStepRun run;
        DistortionTarviData record;
        tarvi::MeasurementRunning = 0;
        f = MeasureRun(scene.Server(), window, tarvi::WM_SOUND_BLOCK_READY,
                       {[&] { return run.Start(record, window); },
                        [&] { return run.OnStepReady(record); },
                        [&] {
                            run.Stop();
                            tarvi::SoundCloseInputIfOpen();
                            tarvi::SoundCloseOutputIfOpen();
                        }},
                       pauseMs, s.VStepDistSampleRate);
        steps = static_cast<int>(run.Plan().voltages.size());
    }
    Report(state, f, steps, s.VStepDistSampleRate);
}

void BM_TarviDisplacement(benchmark::State& state) {
    ServerScene scene;
    if (!scene.Ready(state) || tarvi::AllocGlobalBuffers() != 1)
        return;
    wxWindow* window = messagelog::FakeWindow(6);
    tarvi::InitAllTarviSettings();
    tarvi::DisplacementSettings s = *tarvi::GetDisplacementSettings();
    s.DisplacementSamplerate = scene.Rate();
    s.DisplacementNumVoltageSteps = kVoltageSteps;  // the other settings as a new user has them
    s.DisplacementVoltageStart = 0.05f;
    s.DisplacementVoltageStop = 0.5f;
    s.DisplacementResponseChannel = 1;
    SetVoltageRunDevice();
    tarvi::SetMuteGenSwitchOff(1);
    const double pauseMs = SweepPauseMilliseconds(s.DisplacementIntraDelay);
    RunFigures f;
    int steps = 0;
    for (auto _ : state) {
        tarvi::DisplacementRun run;
        DisplacementData record;
        tarvi::MeasurementRunning = 0;
        f = MeasureRun(scene.Server(), window, tarvi::WM_SOUND_BLOCK_READY,
                       {[&] { return run.Start(s, *tarvi::GetDeviceSettings(), record, window); },
                        [&] { return run.OnStepReady(record); },
                        [&] {
                            run.Stop();
                            tarvi::SoundCloseInputIfOpen();
                            tarvi::SoundCloseOutputIfOpen();
                        }},
                       pauseMs, s.DisplacementSamplerate);
        steps = static_cast<int>(run.Plan().voltages.size());
    }
    Report(state, f, steps, s.DisplacementSamplerate);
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
BENCHMARK(BM_TarviDistortionAgainstLevel)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TarviDisplacement)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
