// steppedsine/DistortionVStepRun.h — the run of distortion against level without a window:
// plans every step before it touches the record (so a refused start keeps the last result),
// plays each step's sine or two-tone burst at its voltage through the engine, and turns each
// finished capture into one point of the current record. The dialog presents, forwards the
// engine's block-ready message here and redraws.
#pragma once

#include "audio/StreamKeeping.h"
#include "impedance/WholeStepCheck.h"
#include "steppedsine/SteppedRunCore.h"

#include <functional>
#include <string>

class wxWindow;  // the engine's message target, never dereferenced here
struct DistortionTarviData;

namespace tarvi {

// The streams rest this long after they close before the next burst starts: with the pause,
// the silence between two steps' bursts.
inline constexpr int kVStepRestAfterCloseMs = 50;

class DistortionVStepRun {
public:
    // Plans the run from the settings as they stand. On a refusal returns false with the
    // message in Refusal() and leaves `record` untouched; else starts the first step and, once
    // the device took it, empties the record and names it "untitled.vsd" (a refused device
    // leaves the record untouched too). Returns whether the run goes on (MeasurementRunning
    // says the same).
    bool Start(DistortionTarviData& record, wxWindow* target);
    // The block-ready handler: closes the streams, appends the step's point unless Stop came
    // meanwhile, calls `analysed` (the dialog redraws), pauses and starts the next step.
    // Returns whether the run goes on. The pause, with the streams' rest after their close,
    // counts from the output's fade: the fade, the analysis and the next burst fall within it.
    bool OnStepReady(DistortionTarviData& record, const std::function<void()>& analysed = {});
    // Clears the flag and stops play and capture: a step still in flight adds nothing.
    void Stop();

    const std::string& Refusal() const { return refusal_; }
    const VoltageRunPlan& Plan() const { return plan_; }
    int StepIndex() const { return stepIndex_; }

private:
    // The burst of step `index`, as much of its loop as the step plays: made while the pause
    // before the step runs, so that the step's opens follow the pause at once.
    void PrepareStep(int index);
    // Play and capture of the prepared step.
    bool OpenStep();

    wxWindow* target_ = nullptr;
    VoltageRunPlan plan_;
    DistortionTones stepTones_;  // the frequencies the generator really played
    int loopLength_ = 0;
    int played_ = 0;  // samples of the loop the step plays
    dunx::WholeStepCheck wholeStep_;
    // Engaged from the run's start to its end; the run's own end lets it go too.
    StreamKeeping keeping_;
    int mode_ = 0;
    int responseChannel_ = 0;
    int stepIndex_ = 0;
    std::string refusal_;
};

}  // namespace tarvi
