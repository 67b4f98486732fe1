// steppedsine/LinearityRun.cpp
#include "steppedsine/LinearityRun.h"

#include "steppedsine/DistortionMeasures.h"
#include "steppedsine/StepBurst.h"
#include "steppedsine/SteppedRunSteps.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <chrono>
#include <thread>
#include <vector>

namespace tarvi {

// Both channels go through the same scaling, windowing and measurement at f, and only the return
// decides which is Y.
LinearityStep AnalyseLinearityStep(const float* left, const float* right, int n, int fs, float f,
                                   const SweepInputScale& scale, int responseChannel) {
    SweepStepTiming block;
    block.analysed = n;
    block.skipped = 0;
    std::vector<float> l(n), r(n);
    PrepareSweepStepChannel(left, block, scale.left, l.data());
    PrepareSweepStepChannel(right, block, scale.right, r.data());
    const float magnitudeLeft = GoertzelMagnitudes(l.data(), n, fs)(f);
    const float magnitudeRight = GoertzelMagnitudes(r.data(), n, fs)(f);
    // The response comes first in the result. With 2 V left and 0.5 V right, channel 1 gives
    // response 0.5 and excitation 2; swapped, the ratio would be 4 instead of 0.25.
    if (responseChannel == 1)
        return {magnitudeRight, magnitudeLeft};
    return {magnitudeLeft, magnitudeRight};
}

// Closing the streams and clearing the flag come before planning, so even a refused start ends a
// run that was going. The plan and the step state are replaced only once the new plan exists.
bool LinearityRun::Start(LinearityTarviData& record, wxWindow* target) {
    target_ = target;
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    MeasurementRunning = 0;
    const LinearitySettings& s = *GetLinearitySettings();
    PlanOrRefusal planned = PlanLinearityRun(s, *GetDeviceSettings());
    if (!planned.plan) {
        refusal_ = planned.refusal;
        return false;
    }
    refusal_.clear();
    plan_ = std::move(*planned.plan);
    responseChannel_ = s.LinearityRespY == 1 ? 1 : 0;
    frequency_ = s.LinearityFo;
    stepIndex_ = 0;
    // The first step has no earlier fade to count from, so StartStep sleeps its full pause.
    faded_ = false;
    wholeStep_.Reset();
    SetBufferSizeForRate(plan_.fs);
    // The record keeps the frequency asked for; the steps play it on the nearest bin.
    return StartSteppedRun(keeping_, [this] { return StartStep(); }, [&record, asked = frequency_] {
        // The frequency was copied when the lambda was made, because StartStep overwrites
        // frequency_ with the one the generator really plays.
        BeginLinearityRecord(record, asked);
    });
}

bool LinearityRun::StartStep() {
    SoundCloseOutputIfOpen();
    const DeviceSettings& device = *GetDeviceSettings();
    const float peak = SweepBurstPeak(plan_.voltages[stepIndex_], device, kSineCrest);
    const LinearitySettings& s = *GetLinearitySettings();
    const DistortionTones sine{frequency_, frequency_, 1, false};
    // The analysis must measure at the played frequency, so it replaces the requested one here.
    // The loop length and played samples set by this call are needed again when the capture is
    // judged.
    frequency_ = MakeStepBurst(sine, peak, plan_.fs, plan_.timing.captured, s.ioDelay, &loopLength_, &played_).f1;
    // The device rests longer after louder bursts: at full scale the power-reduction factor
    // times the step.
    lastPauseMs_ = SweepPauseMilliseconds(LinearityPause(s.LinearityPowerReduction, plan_.timing.stepTime, peak));
    // After a step the pause counts from its tone's fade, the next output's silent lead-in
    // within it (WaitStepPause).
    if (faded_)
        WaitStepPause(fade_, lastPauseMs_, plan_.fs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(lastPauseMs_));
    return StartBurstAndCapture(GetExcitationBuffer(), loopLength_, plan_.fs, device.PcmFormat, plan_.timing.captured,
                                target_, s.ioDelay, responseChannel_);
}

void LinearityRun::Stop() { StopSteppedRun(keeping_); }

bool LinearityRun::OnStepReady(LinearityTarviData& record, const std::function<void()>& analysed) {
    const int n = plan_.timing.analysed, skip = plan_.timing.skipped;
    // False means there is no step to use, and the record gets no point. Otherwise the fade times
    // are kept, from which the pause before a repeat or the next step counts.
    if (!TakeCapturedStep(keeping_, skip, n, &fade_))
        return false;
    faded_ = true;
    // Judged before the analysis, so that a capture to be repeated adds no point; stepIndex_ stays
    // put, and StartStep plays the same voltage.
    switch (JudgeCapturedStep(keeping_, wholeStep_, played_, loopLength_, {responseChannel_, skip, n, plan_.fs, frequency_})) {
    case CapturedStep::Whole:
        break;
    case CapturedStep::MeasureAgain:
        return RunStep(keeping_, [this] { return StartStep(); });  // the same voltage, after its pause
    case CapturedStep::RunEnded:
        return false;
    }
    const float* left = GetLeftRecordBuffer();
    const float* right = GetRightRecordBuffer();

    const LinearityStep step = AnalyseLinearityStep(left, right, n, plan_.fs, frequency_, plan_.scale, responseChannel_);
    AppendLinearityStep(record, step.excitation, step.response);
    if (analysed)
        analysed();

    // StartStep reads voltages[stepIndex_], so the index has to stay below the count passed here
    // whenever it runs.
    return ContinueSteppedRun(keeping_, stepIndex_, static_cast<int>(plan_.voltages.size()), [this] { return StartStep(); });
}

}  // namespace tarvi
