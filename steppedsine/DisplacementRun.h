// steppedsine/DisplacementRun.h — the run of distortion and displacement against voltage,
// without a window: it plans every step before it touches the record, plays and records one
// burst per voltage through the engine, and turns each block-ready message into a point.
// The dialog presents, forwards the engine's message here and redraws.
#pragma once

#include "audio/StreamKeeping.h"
#include "impedance/WholeStepCheck.h"
#include "steppedsine/SteppedRunCore.h"

#include <functional>
#include <string>

class wxWindow;  // the engine's message target, never dereferenced here

namespace tarvi {

class DisplacementRun {
public:
    // Plans the run from the settings; a refusal is shown and leaves the record as it was.
    // Otherwise the first step starts and, once it did, the record is emptied and
    // MeasurementRunning is set; a step the device refuses leaves the record as it was too.
    // Returns whether the run goes on.
    bool Start(const DisplacementSettings& settings, const DeviceSettings& device, DisplacementData& record,
               wxWindow* target);
    // The block-ready handler: copies the analysed block, closes the streams, and (unless Stop
    // came meanwhile) appends the step's point, pauses and starts the next voltage while the
    // THD stays below the break value. `analysed` runs after the point went in, before the
    // pause (the dialog redraws there, so the curve grows during the run). Returns whether
    // the run goes on. The pause counts from the output's fade: the fade, the analysis and
    // the next burst fall within it.
    bool OnStepReady(DisplacementData& record, const std::function<void()>& analysed = {});
    // Closes the streams and clears the flag: a step in flight is discarded when it arrives.
    void Stop();

    const VoltageRunPlan& Plan() const { return plan_; }
    int StepIndex() const { return stepIndex_; }
    float StepVoltage() const { return voltage_; }

private:
    // The burst of the current voltage, as much of its loop as the step plays: made while the
    // pause before the step runs, so that the step's opens follow the pause at once.
    void PrepareStep();
    // Play and capture of the prepared step.
    bool OpenStep();

    wxWindow* target_ = nullptr;
    DisplacementSettings settings_;
    DeviceSettings device_;
    VoltageRunPlan plan_;
    int stepIndex_ = 0;
    float voltage_ = 0;
    float f1_ = 0, f2_ = 0;  // as generated: whole cycles of the excitation buffer
    int loopLength_ = 0;
    int played_ = 0;  // samples of the loop the step plays
    dunx::WholeStepCheck wholeStep_;
    // Engaged from the run's start to its end; the run's own end lets it go too.
    StreamKeeping keeping_;
};

}  // namespace tarvi
