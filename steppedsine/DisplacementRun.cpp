// steppedsine/DisplacementRun.cpp — one burst per voltage through Tarvi's engine, analysed into
// the displacement record.
#include "steppedsine/DisplacementRun.h"

#include "platform/UserMessages.h"
#include "steppedsine/StepBurst.h"
#include "steppedsine/SteppedRunSteps.h"
#include "steppedsine/TarviEngine.h"

namespace tarvi {

bool DisplacementRun::Start(const DisplacementSettings& settings, const DeviceSettings& device,
                            DisplacementData& record, wxWindow* target) {
    // Streams are closed and the flag is cleared before planning, so a start that is then refused
    // has still ended whatever was playing.
    SoundCloseInputIfOpen();
    SoundCloseOutputWithFade();
    MeasurementRunning = 0;
    // Every check runs before the record is emptied, so a refused start keeps the last result.
    PlanOrRefusal planned = PlanDisplacementRun(settings, device);
    if (!planned.plan) {
        ShowMessage(planned.refusal);
        return false;
    }
    target_ = target;
    // The run works from its own copies, so later changes to the caller's settings do not reach
    // steps that are still to come.
    settings_ = settings;
    device_ = device;
    plan_ = std::move(*planned.plan);
    stepIndex_ = 0;
    // A plan that was granted must hold at least one voltage, since front() on an empty list is
    // undefined.
    voltage_ = plan_.voltages.front();
    f1_ = plan_.tones.f1;
    f2_ = plan_.tones.f2;
    SetBufferSizeForRate(plan_.fs);
    wholeStep_.Reset();
    // The burst has to exist before the run starts, because OpenStep plays the excitation buffer
    // with the loop length set here.
    PrepareStep();
    return StartSteppedRun(keeping_, [this] { return OpenStep(); }, [&] { BeginDisplacementRecord(record, settings_); });
}

void DisplacementRun::PrepareStep() {
    const float peak = SweepBurstPeak(voltage_, device_, plan_.crest);
    // The generator starts from the planned tones each time and returns the frequencies it really
    // made. Those are kept for the analysis; with a single tone f2_ keeps its planned value.
    const DistortionTones made = MakeStepBurst(plan_.tones, peak, plan_.fs, plan_.timing.captured,
                                               settings_.DisplacementIODelay, &loopLength_, &played_);
    f1_ = made.f1;
    if (plan_.tones.twoTone)
        f2_ = made.f2;
}

// Uses only what PrepareStep left behind and changes none of it, so the same step can be opened
// again for a repeat measurement.
bool DisplacementRun::OpenStep() {
    SoundCloseOutputIfOpen();
    return StartBurstAndCapture(GetExcitationBuffer(), loopLength_, plan_.fs, device_.PcmFormat, plan_.timing.captured,
                                target_, settings_.DisplacementIODelay, settings_.DisplacementResponseChannel);
}

void DisplacementRun::Stop() { FadeOutSteppedRun(keeping_); }

bool DisplacementRun::OnStepReady(DisplacementData& record, const std::function<void()>& analysed) {
    const SweepStepTiming& timing = plan_.timing;
    const int n = timing.analysed;
    float* left = GetLeftRecordBuffer();
    float* right = GetRightRecordBuffer();
    PrepareSweepStepChannel(GetLeftCaptureBuffer(), timing, plan_.scale.left, left);
    PrepareSweepStepChannel(GetRightCaptureBuffer(), timing, plan_.scale.right, right);
    StepFadeTimes fade;
    if (!CloseStepStreams(keeping_, &fade))
        return false;  // stopped while the step recorded: no point
    const int pauseMs = SweepPauseMilliseconds(settings_.DisplacementIntraDelay);
    // The verdict is taken on the response channel before anything is appended. A repeat leaves
    // stepIndex_ and voltage_ as they are, so the same voltage is played again and the record
    // gains no point from the rejected capture.
    switch (JudgeCapturedStep(keeping_, wholeStep_, played_, loopLength_,
                              {settings_.DisplacementResponseChannel == 0 ? 0 : 1, timing.skipped, n, plan_.fs, f1_})) {
    case CapturedStep::Whole:
        break;
    case CapturedStep::MeasureAgain:
        // The burst in the buffer is still this step's.
        WaitStepPause(fade, pauseMs, plan_.fs);
        return RunStep(keeping_, [this] { return OpenStep(); });
    case CapturedStep::RunEnded:
        return false;
    }

    // Response channel 0 is the left one and any other value the right one; the displacement
    // sensor is on the opposite channel. Without a displacement measurement the sensor pointer is
    // null.
    const bool response0 = settings_.DisplacementResponseChannel == 0;
    const float* response = response0 ? left : right;
    const bool withSensor = settings_.DisplacementDoMeasure != 0;
    const float* sensor = withSensor ? (response0 ? right : left) : nullptr;
    const bool imd = plan_.tones.twoTone;
    const DisplacementStep step = AnalyseDisplacementStep(response, sensor, n, plan_.fs, f1_, f2_, imd,
                                                          settings_.DisplacementLaserDistSensitivity);
    // The message does not end the run: the step's point is still appended below.
    if (step.imdBeyondHalfRate)
        ShowMessage("Error: IMD frequency f2+2f1 > samplerate/2!");
    // Must come before voltage_ moves on to the next step, or the point would be filed under the
    // wrong voltage.
    AppendDisplacementStep(record, voltage_, step, imd, withSensor);
    if (analysed)
        analysed();

    // The next burst is made while the pause runs: after it only the opens remain.
    ++stepIndex_;
    // Tested after the append, so the point that reaches the limit stays in the record: with a
    // break value of 10, a step at exactly 10 % is kept and is the last one.
    const bool thdBreaks = step.thd >= settings_.DisplacementTHDbreak;
    const bool next = stepIndex_ < static_cast<int>(plan_.voltages.size()) && !thdBreaks;
    if (next) {
        voltage_ = plan_.voltages[stepIndex_];
        PrepareStep();
    }
    // The pause is also kept after the last step, before the run is ended.
    WaitStepPause(fade, pauseMs, plan_.fs);
    if (!next)
        return EndSteppedRun(keeping_);
    return RunStep(keeping_, [this] { return OpenStep(); });
}

}  // namespace tarvi
