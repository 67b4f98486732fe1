// steppedsine/DistortionVStepRun.cpp
#include "steppedsine/DistortionVStepRun.h"
#include "steppedsine/StepBurst.h"
#include "steppedsine/SteppedRunSteps.h"

#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace tarvi {

// Carries out a level sweep one burst at a time. Start closes the streams, plans the run, makes
// the first burst and opens it; each captured step then comes back through OnStepReady, which
// judges, analyses and appends it before the next burst is opened. The buffer, the loop length and
// the played data always belong to one step, so a new burst may be made only once the captured one
// has been judged. The streams close before the plan is checked, so a refused start also ends any
// earlier run.
bool DistortionVStepRun::Start(DistortionTarviData& record, wxWindow* target) {
    target_ = target;
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    MeasurementRunning = 0;
    const VStepDistSettings& s = *GetVStepDistSettings();
    PlanOrRefusal planned = PlanDistortionRun(s, *GetDeviceSettings());
    if (!planned.plan) {
        refusal_ = planned.refusal;
        return false;
    }
    refusal_.clear();
    plan_ = std::move(*planned.plan);
    mode_ = s.VStepDistortionMode;
    responseChannel_ = s.VStepDistRespCh == 1 ? 1 : 0;
    stepIndex_ = 0;
    wholeStep_.Reset();
    SetBufferSizeForRate(plan_.fs);
    // The streams closed above; the first burst is made while they rest.
    const auto closed = std::chrono::steady_clock::now();
    PrepareStep(0);
    // The rest counts from the closing, so time spent making the burst is part of it; if that took
    // longer than the rest, there is no wait.
    std::this_thread::sleep_until(closed + std::chrono::milliseconds(kVStepRestAfterCloseMs));
    return StartSteppedRun(keeping_, [this] { return OpenStep(); }, [&] { BeginDistortionRecord(record, plan_, mode_); });
}

// Overwrites the tones, loop length and played data of the previous step. The index must lie
// within the planned voltages.
void DistortionVStepRun::PrepareStep(int index) {
    const float peak = SweepBurstPeak(plan_.voltages[index], *GetDeviceSettings(), plan_.crest);
    stepTones_ = MakeStepBurst(plan_.tones, peak, plan_.fs, plan_.timing.captured, GetVStepDistSettings()->ioDelay,
                               &loopLength_, &played_);
}

bool DistortionVStepRun::OpenStep() {
    SoundCloseOutputIfOpen();
    SoundCloseInputIfOpen();
    return StartBurstAndCapture(GetExcitationBuffer(), loopLength_, plan_.fs, GetDeviceSettings()->PcmFormat,
                                plan_.timing.captured, target_, GetVStepDistSettings()->ioDelay, responseChannel_);
}

void DistortionVStepRun::Stop() { StopSteppedRun(keeping_); }

bool DistortionVStepRun::OnStepReady(DistortionTarviData& record, const std::function<void()>& analysed) {
    const int n = plan_.timing.analysed, skip = plan_.timing.skipped;
    StepFadeTimes fade;
    // Nothing has been appended at this point, so the record keeps the steps it already had.
    if (!TakeCapturedStep(keeping_, skip, n, &fade))
        return false;
    const int pauseMs = SweepPauseMilliseconds(GetVStepDistSettings()->pause) + kVStepRestAfterCloseMs;
    // Compares the capture with what was played, so it has to come before PrepareStep replaces
    // that data. The lower of the two tones is passed along.
    switch (JudgeCapturedStep(keeping_, wholeStep_, played_, loopLength_,
                              {responseChannel_, skip, n, plan_.fs, std::min(stepTones_.f1, stepTones_.f2)})) {
    case CapturedStep::Whole:
        break;
    case CapturedStep::MeasureAgain:
        // The burst in the buffer is still this step's.
        WaitStepPause(fade, pauseMs, plan_.fs);
        return RunStep(keeping_, [this] { return OpenStep(); });
    case CapturedStep::RunEnded:
        return false;
    }
    const float* response = responseChannel_ == 0 ? GetLeftRecordBuffer() : GetRightRecordBuffer();

    std::vector<float> x(n);
    // The record buffer already holds the analysed block: nothing to skip any more.
    SweepStepTiming block = plan_.timing;
    // Changes a copy; the plan keeps its skip count for the steps that follow.
    block.skipped = 0;
    PrepareSweepStepChannel(response, block, plan_.scale.Of(responseChannel_), x.data());
    const DistortionStep step = AnalyseDistortionStep(mode_, x.data(), n, plan_.fs, stepTones_);
    AppendDistortionStep(record, plan_.voltages[stepIndex_], step);
    if (analysed)
        analysed();

    // The next burst is made while the pause and the streams' rest run: after them only the
    // opens remain.
    const int steps = static_cast<int>(plan_.voltages.size());
    // With 10 steps, index 8 still prepares index 9, and index 9 prepares nothing. The running
    // flag is read after the callback, so a stop made there also saves the work.
    if (MeasurementRunning != 0 && stepIndex_ + 1 < steps)
        PrepareStep(stepIndex_ + 1);
    WaitStepPause(fade, pauseMs, plan_.fs);
    return ContinueSteppedRun(keeping_, stepIndex_, steps, [this] { return OpenStep(); });
}

}  // namespace tarvi
