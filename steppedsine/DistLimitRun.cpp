// steppedsine/DistLimitRun.cpp
#include "steppedsine/DistLimitRun.h"
#include "steppedsine/StepBurst.h"
#include "steppedsine/SteppedRunSteps.h"

#include "fr/FrCompData.h"
#include "platform/UserMessages.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace tarvi {

// Runs the level search as a chain of steps, each one sine burst and its capture. Start plans
// every frequency and launches the first step; after that each finished capture enters
// OnStepReady, which judges, analyses and stores it, moves the search and launches the next.
// index_ selects the frequency and its timing together, while search_ holds the level.
// MeasurementRunning ends the chain, so it is read again after the redraw callback and after the
// clipping question. The factor computed here undoes the microphone curve: a curve value of 6 dB
// gives 10^(-6/20), about 0.5.
float DistLimitMicCorrection(float f, bool microphone) {
    CFrCompData& compensation = GetMicFrComp();
    if (!microphone || !compensation.SplineReady || compensation.UseForResponses == 0 || !compensation.HasPoints())
        return 1.0f;
    return static_cast<float>(std::pow(10.0, -compensation.GetValueAt(f) / 20.0));
}

bool DistLimitRun::Start(SplDistLimitData& record, wxWindow* target) {
    target_ = target;
    faded_ = false;
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    // Cleared before planning, so that a refused plan returns with no run marked as going.
    MeasurementRunning = 0;
    const DistLimitSettings& s = *GetDistLimitSettings();
    std::optional<DistLimitPlan> planned = PlanDistLimitRun(s, *GetDeviceSettings());
    if (!planned) {
        refusal_ = kSweepStepTooLongText;
        return false;
    }
    refusal_.clear();
    plan_ = std::move(*planned);
    responseChannel_ = s.DistLimitInpCh == 1 ? 1 : 0;
    excitationMeasured_ = s.DistLimitOthetCh != 0;
    thdLimit_ = s.DistLimitDistortionLimit;
    // A new search object for each run, so no level or bound of an earlier run carries over.
    search_.emplace(s.DistLimitDynRange, s.DistLimitDBStep);
    index_ = 0;
    wholeStep_.Reset();
    return StartSteppedRun(keeping_, [this] { return StartStep(); }, [&] { BeginDistLimitRecord(record, plan_, s); });
}

bool DistLimitRun::StartStep() {
    const DistLimitSettings& s = *GetDistLimitSettings();
    const SweepStepTiming& timing = plan_.timings[index_];
    SetBufferSizeForRate(s.DistLimitSRate);
    SoundCloseOutputIfOpen();
    SoundCloseInputIfOpen();
    // The search works in dB relative to a peak of 1: 0 gives 1.0 and -20 gives 0.1.
    const float peak = static_cast<float>(std::pow(10.0, search_->Level() / 20.0));
    const DistortionTones sine{plan_.frequencies[index_], plan_.frequencies[index_], 1, false};
    // The frequency the burst really has replaces the planned one, because the analysis, the
    // microphone correction and the stored point must all use what is played.
    frequency_ = MakeStepBurst(sine, peak, s.DistLimitSRate, timing.captured, s.ioDelay, &loopLength_, &played_).f1;
    const float* burst = GetExcitationBuffer();
    lastPauseMs_ = SweepPauseMilliseconds(DistLimitPause(s.DistLimitPowerReduction, timing.stepTime, peak));
    // The pause must be over before the burst starts. After an earlier step it counts from that
    // step's fade; the first step has no fade to count from and sleeps the full time.
    if (wait)
        wait(lastPauseMs_);
    else if (faded_)
        WaitStepPause(fade_, lastPauseMs_, s.DistLimitSRate);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(lastPauseMs_));
    const bool started =
        startEngine ? startEngine(burst, loopLength_, s.DistLimitSRate, timing.captured, responseChannel_)
                    : StartBurstAndCapture(burst, loopLength_, s.DistLimitSRate, GetDeviceSettings()->PcmFormat,
                                           timing.captured, target_,
                                           s.ioDelay, responseChannel_);
    // One of the two streams may have opened before the other failed, so both are closed.
    if (!started) {
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
    }
    return started;
}

void DistLimitRun::Stop() { StopSteppedRun(keeping_); }

void DistLimitRun::StopWithFade() { FadeOutSteppedRun(keeping_); }

bool DistLimitRun::NextFrequency() {
    if (++index_ >= static_cast<int>(plan_.frequencies.size())) {
        StopWithFade();
        return false;
    }
    // Reached only when a frequency is left, so the search is not set up again after the last one.
    search_->NextFrequency();
    return true;
}

bool DistLimitRun::OnStepReady(SplDistLimitData& record, const std::function<void()>& analysed) {
    const SweepStepTiming& timing = plan_.timings[index_];
    const int n = timing.analysed;
    if (!TakeCapturedStep(keeping_, timing.skipped, n, &fade_) || !search_)
        return false;
    // From here on fade_ holds a real fade, and StartStep counts the next pause from it.
    faded_ = true;
    switch (JudgeCapturedStep(keeping_, wholeStep_, played_, loopLength_,
                              {responseChannel_, timing.skipped, n, GetDistLimitSettings()->DistLimitSRate, frequency_})) {
    case CapturedStep::Whole:
        break;
    case CapturedStep::MeasureAgain:
        return RunStep(keeping_, [this] { return StartStep(); });  // the same level, after its pause
    case CapturedStep::RunEnded:
        return false;
    }

    // Both channels in volts, windowed; the record buffers already hold the analysed block.
    SweepStepTiming block = timing;
    // Cleared in a copy: skipping again would cut into the analysed block, and the plan's own
    // timing is needed unchanged when another level is played at this frequency.
    block.skipped = 0;
    std::vector<float> left(n), right(n);
    PrepareSweepStepChannel(GetLeftRecordBuffer(), block, plan_.scale.left, left.data());
    PrepareSweepStepChannel(GetRightRecordBuffer(), block, plan_.scale.right, right.data());
    const float* response = responseChannel_ == 0 ? left.data() : right.data();
    const float* other = responseChannel_ == 0 ? right.data() : left.data();

    const DeviceSettings& device = *GetDeviceSettings();
    const bool microphone = device.UseMic != 0;
    const int fs = GetDistLimitSettings()->DistLimitSRate;
    const DistLimitStep step =
        AnalyseDistLimitStep(response, excitationMeasured_ ? other : nullptr, n, fs, frequency_,
                             DistLimitMicCorrection(frequency_, microphone), microphone ? device.MicSens : 0.0f);
    // Each level tried at one frequency is stored under the same index.
    StoreDistLimitStep(record, index_, frequency_, step);
    if (analysed)
        analysed();
    // Record may have been released while the point was drawn.
    if (MeasurementRunning == 0)
        return EndSteppedRun(keeping_);

    DistLimitSearch::Move move;
    // Checked before the response is judged, since distortion already in the excitation would
    // otherwise count against the response. It needs the second channel to be measured.
    if (excitationMeasured_ && ExcitationSeemsClipped(step.excitationThd, thdLimit_)) {
        if (askStopOnClipping ? askStopOnClipping() : AskYesNo(kExcitationClippedQuestion)) {
            Stop();
            return false;
        }
        // The run may have ended while the question was up (its server gone, Stop pressed).
        if (MeasurementRunning == 0)
            return EndSteppedRun(keeping_);
        // The user chose to go on, so the search is told of the clipping instead of being given
        // the response's THD.
        move = search_->ExcitationClipped();
    } else {
        move = search_->Measured(step.thd, thdLimit_);
    }
    // NextFrequency is called only when the search is done with this one. With any other move
    // index_ stays, and StartStep plays the same frequency at the level the search now holds.
    if (move == DistLimitSearch::Move::NextFrequency && !NextFrequency())
        return false;
    return RunStep(keeping_, [this] { return StartStep(); });
}

}  // namespace tarvi
