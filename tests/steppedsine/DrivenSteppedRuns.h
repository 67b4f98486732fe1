// tests/steppedsine/DrivenSteppedRuns.h — Tarvi's and Dunx's stepped sines on ALSA's "default"
// as their windows bind them (support/RunWindow.h), for the tests that take their sound server
// away under a run, whichever server lies behind the device: a loss brought on at a chosen
// moment of the run, and the check that a stall said and answered leaves nothing behind for
// the runs after it.
#pragma once

#include "support/RunWindow.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
#include "impedance/ReferenceLevelCheck.h"
#include "steppedsine/SteppedRunSteps.h"
#include "steppedsine/SteppedSineRun.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace drivenruns {

using runwindow::Clock;
using std::chrono::milliseconds;

// A stepped run as its window binds it, on 48 kHz steps from 1 to 8 kHz, a third of an octave
// apart, each capture about a second long, so that a loss can be placed under one.
class DrivenRun {
public:
    virtual ~DrivenRun() = default;
    virtual runwindow::SteppedRun Bindings() = 0;
    virtual int Points() const = 0;
    virtual void SetPause(float seconds) = 0;
    // A few short steps, each capture `captureSeconds` long.
    virtual void ShortRun(float captureSeconds = 0.5f) = 0;
};

class TarviSteppedSine : public DrivenRun {
public:
    TarviSteppedSine() {
        tarvi::TarviSettings& s = *tarvi::GetTarviSettings();
        s.SampleRate = 48000;
        s.TarviStartFr = 1000;
        s.TarviStopFr = 8000;
        s.TarviResolution = 3;
        s.TarviIntraPause = 0.2f;
        s.NumChannels = 2;
        s.TarviIOdelay = 0;
        s.TarviIntgTime = 1.0f;
        s.TarviTransientTime = 0.05f;
        tarvi::GetDeviceSettings()->PcmFormat = 5;
        tarvi::SetMuteGenSwitchOff(1);
        tarvi::MeasurementRunning = 0;
    }
    // The frame's Run command, its block handler, and its Stop on trouble.
    runwindow::SteppedRun Bindings() override {
        return {tarvi::WM_SOUND_BLOCK_READY, [this] { return run_.Start(doc_, runwindow::FakeWindow()); },
                [this] { run_.OnStepReady(doc_); }, [] { return tarvi::MeasurementRunning != 0; },
                [this] { run_.StopAtOnce(); }};
    }
    int Points() const override { return doc_.m_current.count; }
    void SetPause(float seconds) override { tarvi::GetTarviSettings()->TarviIntraPause = seconds; }
    void ShortRun(float captureSeconds) override {
        tarvi::GetTarviSettings()->TarviStopFr = 1600;
        tarvi::GetTarviSettings()->TarviIntgTime = captureSeconds;
    }

private:
    tarvi::SteppedSineRun run_;
    TarviDocData doc_;
};

class DunxSteppedSine : public DrivenRun {
public:
    DunxSteppedSine() {
        dunx::ImpMeasurementSettings& s = *dunx::GetImpMeasurementSettings();
        s.SampleRate = 48000;
        s.LowCutOffHz = 1000;
        s.HighCutOffHz = 8000;
        s.SwResolution = 3;
        s.IntraDelay = 0.2f;
        s.IntgTime = 1.0f;
        s.TransitTime = 0.05f;
        s.RefChannel = 0;
        dunx::GetImpDeviceSettings()->WDMSampleFormat = 5;
        dunx::SetMuteGenSwitchOff(1);
    }
    ~DunxSteppedSine() override { measurement_.Stop(); }
    // The frame's Start, its block handler while the run goes on, and its Stop on trouble.
    runwindow::SteppedRun Bindings() override {
        return {dunx::WM_SOUND_BLOCK_READY,
                [this] { return measurement_.StartSteppedSine(doc_, runwindow::FakeWindow()); },
                [this] {
                    if (measurement_.Running())
                        measurement_.OnSteppedSineStep(doc_);
                },
                [this] { return measurement_.Running(); }, [this] { measurement_.Stop(); }};
    }
    int Points() const override { return doc_.m_measured.count; }
    void SetPause(float seconds) override { dunx::GetImpMeasurementSettings()->IntraDelay = seconds; }
    void ShortRun(float captureSeconds) override {
        dunx::GetImpMeasurementSettings()->HighCutOffHz = 1600;
        dunx::GetImpMeasurementSettings()->IntgTime = captureSeconds;
    }

private:
    dunx::DunxMeasurement measurement_;
    DunxDocData doc_;
};

struct RunKind {
    const char* name;
    std::function<std::unique_ptr<DrivenRun>()> make;
};
inline void PrintTo(const RunKind& kind, std::ostream* os) { *os << kind.name; }

inline const RunKind kTarvi{"Tarvi", [] { return std::make_unique<TarviSteppedSine>(); }};
inline const RunKind kDunx{"Dunx", [] { return std::make_unique<DunxSteppedSine>(); }};

inline std::string KindName(const ::testing::TestParamInfo<RunKind>& info) { return info.param.name; }

// The settings the runs change, as the test found them; put back when it ends.
class KeptRunSettings {
public:
    KeptRunSettings()
        : tarvi_(*tarvi::GetTarviSettings()), tarviDevice_(*tarvi::GetDeviceSettings()),
          distortion_(*tarvi::GetVStepDistSettings()), dunx_(*dunx::GetImpMeasurementSettings()),
          dunxDevice_(*dunx::GetImpDeviceSettings()) {}
    ~KeptRunSettings() {
        *tarvi::GetTarviSettings() = tarvi_;
        *tarvi::GetDeviceSettings() = tarviDevice_;
        *tarvi::GetVStepDistSettings() = distortion_;
        *dunx::GetImpMeasurementSettings() = dunx_;
        *dunx::GetImpDeviceSettings() = dunxDevice_;
        tarvi::MeasurementRunning = 0;
    }
    KeptRunSettings(const KeptRunSettings&) = delete;
    KeptRunSettings& operator=(const KeptRunSettings&) = delete;

private:
    tarvi::TarviSettings tarvi_;
    tarvi::DeviceSettings tarviDevice_;
    tarvi::VStepDistSettings distortion_;
    dunx::ImpMeasurementSettings dunx_;
    dunx::ImpDeviceSettings dunxDevice_;
};

// Sends a stopped server on after `limit`, should a test stand on a call that waits for it.
class ResumeLater {
public:
    ResumeLater(pid_t pid, milliseconds limit)
        : thread_([this, pid, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return over_; }) && pid > 0)
                  kill(pid, SIGCONT);
          }) {}
    ~ResumeLater() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            over_ = true;
        }
        done_.notify_all();
        thread_.join();
    }
    ResumeLater(const ResumeLater&) = delete;
    ResumeLater& operator=(const ResumeLater&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool over_ = false;
    std::thread thread_;
};

inline bool WaitUntil(const std::function<bool()>& done, milliseconds limit) {
    const Clock::time_point until = Clock::now() + limit;
    while (!done() && Clock::now() < until)
        std::this_thread::sleep_for(milliseconds(10));
    return done();
}

// When the loss comes.
enum class Moment {
    UnderCapture,   // well into a step's capture
    BeforeTone,     // in a long pause before a step's tone, its devices already taken up
    BeforeHandler,  // a step's block waits for its handler, and the loss was noticed first
};

// What was measured and said as the loss came, and whether it was noticed before a handler.
struct Loss {
    int pointsBefore = -1;
    std::size_t saidBefore = 0;
    Clock::time_point lostAt;
    bool noticedBeforeHandler = false;
};

// Drives `run` until it ends, the loss brought by `end` (the server ended or stopped) at
// `moment`, once the run has measured a point (a step captured late over the server's start is
// measured again). What was measured and said before the loss is noted in `loss`.
inline runwindow::Seen LoseUnder(runwindow::Window& window, const runwindow::TimedMessages& shown, DrivenRun& run,
                                 Moment moment, const std::function<void()>& end, Loss& loss) {
    if (moment == Moment::BeforeTone)
        run.SetPause(2.5f);  // longer than the word of a stopped server takes
    bool lost = false;
    auto lose = [&] {
        lost = true;
        loss.pointsBefore = run.Points();
        loss.saidBefore = shown.shown.size();
        loss.lostAt = Clock::now();
        end();
    };
    auto before = [&](int) {
        if (lost || moment != Moment::BeforeHandler || run.Points() < 1)
            return;
        lose();
        loss.noticedBeforeHandler = WaitUntil([] { return ::SoundStreamLost(); }, milliseconds(5000));
    };
    auto after = [&](int) {
        if (lost || moment == Moment::BeforeHandler || run.Points() < 1)
            return;
        if (moment == Moment::UnderCapture)
            std::this_thread::sleep_for(milliseconds(700));  // the pause, and half the capture
        lose();
    };
    return window.Drive(run.Bindings(), before, after);
}

// What was said since `from`, Dunx's warning of its loopback's like inputs left out.
inline std::vector<std::string> SaidSince(const runwindow::TimedMessages& shown, std::size_t from) {
    std::vector<std::string> said;
    for (std::size_t i = from; i < shown.shown.size(); ++i)
        if (shown.shown[i] != dunx::kExchangeInputChannelsText) said.push_back(shown.shown[i]);
    return said;
}

// A short run as its window drives it, `duringStep(k)` run after the k-th block's handler, as
// the next step's tone begins to play: what it measured, handed on and said.
struct ShortRunSeen {
    runwindow::Seen seen;
    int points = 0;
    std::vector<std::string> said;
};

inline ShortRunSeen RunShort(runwindow::Window& window, const runwindow::TimedMessages& shown, const RunKind& kind,
                             const std::function<void(int)>& duringStep = {}, float captureSeconds = 0.5f) {
    std::unique_ptr<DrivenRun> run = kind.make();
    run->ShortRun(captureSeconds);
    const std::size_t before = shown.shown.size();
    ShortRunSeen result;
    result.seen = window.Drive(run->Bindings(), {}, duringStep, 20000, 300);
    result.said = SaidSince(shown, before);
    result.points = run->Points();
    std::printf("%d points, %d captures, %d words of lost frames\n", result.points, result.seen.blocks,
                result.seen.overruns);
    return result;
}

// The server a run's device lies on, as a test stops and lets it go on.
struct StoppableServer {
    std::function<pid_t()> pid;
    std::function<void()> pause;
    std::function<void()> resume;
    // The cycles the server has lost so far, where it tells them: a short run under which a
    // busy machine made it lose one is right to tell a loss, and is made again (at most twice).
    std::function<int()> lostCycles = {};
    float shortCaptureSeconds = 0.5f;
};

// A stall said and answered leaves nothing behind: after the server goes on, the program's
// next runs measure every step as the same run did before the stall, with no word of lost
// samples (a state kept from the stalled stream would spoil a step's capture, then its second).
// Three times over, since each stall must leave the layer as it found it.
inline void ExpectStallsLeaveNothingBehind(runwindow::Window& window, runwindow::TimedMessages& shown,
                                           const RunKind& kind, const StoppableServer& server) {
    auto expectWholeShortRun = [&](int& points) {
        ShortRunSeen run;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int lostBefore = server.lostCycles ? server.lostCycles() : 0;
            run = RunShort(window, shown, kind, {}, server.shortCaptureSeconds);
            if (!server.lostCycles || server.lostCycles() == lostBefore) break;
            std::printf("the server lost cycles under the run: made again\n");
        }
        EXPECT_TRUE(run.seen.started) << ::testing::PrintToString(run.said);
        EXPECT_TRUE(run.seen.endedInTime);
        EXPECT_EQ(run.said, std::vector<std::string>{});
        points = run.points;
    };
    int fresh = 0;
    expectWholeShortRun(fresh);
    ASSERT_GE(fresh, 3);
    for (int stall = 1; stall <= 3; ++stall) {
        SCOPED_TRACE("stall " + std::to_string(stall));
        std::unique_ptr<DrivenRun> stalled = kind.make();
        {
            const ResumeLater guard(server.pid(), milliseconds(14000));
            Loss loss;
            const runwindow::Seen seen = LoseUnder(window, shown, *stalled, Moment::UnderCapture, server.pause, loss);
            ASSERT_TRUE(seen.started);
            ASSERT_EQ(SaidSince(shown, loss.saidBefore),
                      std::vector<std::string>{"The sound device default does not answer."});
            EXPECT_TRUE(seen.endedInTime) << "the run was still going, or a call waited on the server";
            // The user answers the box, and the server goes on.
            ::SoundMarkServerLossShown();
            server.resume();
        }
        for (int next = 1; next <= 2; ++next) {
            SCOPED_TRACE("run " + std::to_string(next) + " after the stall");
            int points = 0;
            expectWholeShortRun(points);
            EXPECT_EQ(points, fresh);
        }
    }
}

}  // namespace drivenruns
