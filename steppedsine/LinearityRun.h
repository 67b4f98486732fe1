// steppedsine/LinearityRun.h — the run of linearity against voltage without a window: plans
// every step before it touches the record (so a refused start keeps the last result), plays
// each step's sine after a pause that grows with the burst's power, and turns each finished
// two-channel capture into one point: the response Y against the excitation X as it reaches
// the device. The dialog presents, forwards the engine's block-ready message here and redraws.
#pragma once

#include "audio/StreamKeeping.h"
#include "impedance/WholeStepCheck.h"
#include "steppedsine/SteppedRunCore.h"
#include "steppedsine/SteppedRunSteps.h"

#include <functional>
#include <string>

class wxWindow;  // the engine's message target, never dereferenced here
struct LinearityTarviData;

namespace tarvi {

// The rms magnitudes at f of the two channels of one captured step, in volts.
struct LinearityStep {
    float response = 0;    // Y
    float excitation = 0;  // X
};
// `left` and `right` hold the n analysed samples of each input; each is scaled by its own
// channel's factor, windowed and measured at f. Y is `responseChannel` (0 left, 1 right),
// X the other one.
LinearityStep AnalyseLinearityStep(const float* left, const float* right, int n, int fs, float f,
                                   const SweepInputScale& scale, int responseChannel);

class LinearityRun {
public:
    // Plans the run from the settings as they stand. On a refusal returns false with the
    // message in Refusal() and leaves `record` untouched; else starts the first step and, once
    // the device took it, empties the record and names it "untitled.vsl" (a refused device
    // leaves the record untouched too). Returns whether the run goes on (MeasurementRunning
    // says the same).
    bool Start(LinearityTarviData& record, wxWindow* target);
    // The block-ready handler: closes the streams, appends the step's point unless Stop came
    // meanwhile, calls `analysed` (the dialog redraws) and starts the next step. Returns
    // whether the run goes on.
    bool OnStepReady(LinearityTarviData& record, const std::function<void()>& analysed = {});
    // Clears the flag and stops play and capture: a step still in flight adds nothing.
    void Stop();

    const std::string& Refusal() const { return refusal_; }
    const VoltageRunPlan& Plan() const { return plan_; }
    int StepIndex() const { return stepIndex_; }
    // The wait before the last burst, in milliseconds.
    int LastPauseMilliseconds() const { return lastPauseMs_; }

private:
    bool StartStep();

    wxWindow* target_ = nullptr;
    VoltageRunPlan plan_;
    float frequency_ = 0;  // as the generator last played it
    int responseChannel_ = 0;
    int stepIndex_ = 0;
    int lastPauseMs_ = 0;
    int loopLength_ = 0;
    int played_ = 0;  // samples of the loop the step plays
    dunx::WholeStepCheck wholeStep_;
    // Engaged from the run's start to its end; the run's own end lets it go too.
    StreamKeeping keeping_;
    // The last step's fade, from which the pause before the next counts; none before the first.
    StepFadeTimes fade_{};
    bool faded_ = false;
    std::string refusal_;
};

}  // namespace tarvi
