// ir/TransientPageSteps.cpp — the external excitation page's part of the measurement-page flow.
#include "ir/TransientPageSteps.h"

#include <algorithm>
#include <chrono>

#include "audio/SoundEngine.h"
#include "core/SettingsRecords.h"

namespace {

// An input closed just before is given this long before it is opened again.
constexpr int kInputReopenPauseMs = 60;
// The block's own peaks are kept down to this floor, the peak messages' to 1e-5.
constexpr float kBlockPeakFloor = 1e-12f;
constexpr float kPeakFloor = 1e-5f;

double SecondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TransientPageSteps::TransientPageSteps(PirMeasResult& result, float* recordBuffer, float* historyBuffer,
                                       wxWindow* messages)
    : Recorder(result, recordBuffer, historyBuffer), messages_(messages) {}

std::vector<PirStep> TransientPageSteps::RecordSteps() {
    return {
        [] {
            if (!SoundIsInputOpen()) return 0;
            SoundCloseInputIfOpen();
            return kInputReopenPauseMs;
        },
        [this] {
            const DeviceSettings& device = *GetDeviceSettings();
            Recorder.Start(device, SecondsNow());
            const PirMeasurementSettings& s = Recorder.Settings;
            return SoundStartRingRecording(2, s.SampleRate, device.PcmFormat, messages_, &leftRing_, &rightRing_,
                                           s.InvertPhase) == 1
                       ? 0
                       : kPirStepFailed;
        },
    };
}

PirBlockOutcome TransientPageSteps::OnBlock(PirPageView& view) {
    // The record keeps the largest peak of every block, also of a pulse whose block was
    // followed by others before this message came; the levels show the newest block.
    float heldLeft = SoundGetHeldLeftPeak(), heldRight = SoundGetHeldRightPeak();
    Recorder.RaisePeaks(heldLeft, heldRight, kBlockPeakFloor);
    view.ShowLevels(std::max(SoundGetLeftPeak(), kBlockPeakFloor), std::max(SoundGetRightPeak(), kBlockPeakFloor));
    const TransientBlockOutcome outcome = Recorder.OnBlock(leftRing_, rightRing_, SecondsNow());
    if (outcome.recordCompleted) view.ShowProgress(TransientAveragesText(Recorder.AveragesDone()));
    if (!outcome.finish) return {};
    averagesToFinish_ = *outcome.finish;
    return {true, {}};
}

void TransientPageSteps::OnPeaks(float& left, float& right) { Recorder.RaisePeaks(left, right, kPeakFloor); }

// The records completed so far make the result.
PirStopOutcome TransientPageSteps::Stop() {
    SoundCloseInputIfOpen();
    if (Recorder.AveragesDone() < 1) return PirStopOutcome::NothingToFinish;
    averagesToFinish_ = Recorder.AveragesDone();
    return PirStopOutcome::FinishNow;
}

void TransientPageSteps::Finish() { Recorder.Finish(averagesToFinish_, *GetDeviceSettings()); }
