// steppedsine/DistLimitRun.h — the distortion-limited level run without a window: plans every
// frequency before it touches the record (so a refused start keeps the last result), plays each
// step's sine after its power-reduction pause, turns each finished capture into the point of
// its frequency, asks through a callback when the excitation itself distorts, and moves the
// level search on. The dialog presents, forwards the engine's block-ready message here and
// redraws.
#pragma once

#include "audio/StreamKeeping.h"
#include "impedance/WholeStepCheck.h"
#include "steppedsine/SteppedRunCore.h"
#include "steppedsine/SteppedRunSteps.h"

#include <functional>
#include <optional>
#include <string>

class wxWindow;  // the engine's message target, never dereferenced here
struct SplDistLimitData;

namespace tarvi {

inline constexpr const char* kExcitationClippedQuestion =
    "It seems that excitation is clipped!\nDo you want to stop measurement?";

class DistLimitRun {
public:
    // Starts the looped burst and the counted capture of one step; false when either failed
    // (the engine has shown its own message). By default the engine, posting to the target.
    std::function<bool(const float* burst, int length, int fs, int captured, int responseChannel)> startEngine;
    // The pause before a burst; by default the GUI thread sleeps, after a step until the pause
    // after its fade is over (WaitStepPause).
    std::function<void(int milliseconds)> wait;
    // The clipping question: true when the user stops the run. By default the question is
    // asked through the message interface.
    std::function<bool()> askStopOnClipping;

    // Plans the run from the settings as they stand. When a step at some planned frequency
    // would not fit the capture buffer, returns false with the message in Refusal() and
    // leaves `record` untouched; else starts the first step and, once the device took it,
    // empties the record and names it "untitled.spm" (a refused device leaves the record
    // untouched too). Returns whether the run goes on (MeasurementRunning says the same).
    bool Start(SplDistLimitData& record, wxWindow* target);
    // The block-ready handler: closes the streams, stores the step's point unless Stop came
    // meanwhile, calls `analysed` (the dialog redraws), then asks about clipping or moves the
    // search, and starts the next step. Returns whether the run goes on.
    bool OnStepReady(SplDistLimitData& record, const std::function<void()>& analysed = {});
    // Clears the flag and stops play and capture: a step still in flight adds nothing.
    void Stop();
    // Record released, or the last frequency done: as Stop, but the output fades out.
    void StopWithFade();

    const std::string& Refusal() const { return refusal_; }
    int FrequencyIndex() const { return index_; }
    float Frequency() const { return frequency_; }  // as the generator played it
    // The search of the run in progress (its level, bounds and direction).
    const DistLimitSearch* Search() const { return search_ ? &*search_ : nullptr; }
    int LastPauseMilliseconds() const { return lastPauseMs_; }

private:
    bool StartStep();
    bool NextFrequency();

    wxWindow* target_ = nullptr;
    DistLimitPlan plan_;
    std::optional<DistLimitSearch> search_;
    int index_ = 0;
    float frequency_ = 0;
    int lastPauseMs_ = 0;
    int played_ = 0;  // samples of the loop the step plays
    int loopLength_ = 0;
    dunx::WholeStepCheck wholeStep_;
    // Engaged from the run's start to its end; the run's own end lets it go too.
    StreamKeeping keeping_;
    // The last step's fade, from which the pause before the next counts; none before the first.
    StepFadeTimes fade_{};
    bool faded_ = false;
    int responseChannel_ = 0;
    bool excitationMeasured_ = false;
    float thdLimit_ = 0;
    std::string refusal_;
};

// The microphone compensation's factor on the magnitudes at f: 1 unless the response comes
// from the microphone and its compensation curve is ready and in use.
float DistLimitMicCorrection(float f, bool microphone);

}  // namespace tarvi
