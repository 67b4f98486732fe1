// ir/NoisePageSteps.cpp — the periodic noise page's part of the measurement-page flow.
#include "ir/NoisePageSteps.h"

#include "audio/SoundEngine.h"
#include "core/SettingsRecords.h"

namespace {

// The engine's input monitor for the settling time pauses this long after closing the
// input; taken apart here, so that the page waits by timer, it keeps the same pause.
constexpr int kMonitorClosePauseMs = 50;

}  // namespace

NoisePageSteps::NoisePageSteps(PirMeasResult& result, wxWindow* messages) : Recorder(result), messages_(messages) {}

bool NoisePageSteps::StartExcitation() { return Recorder.StartNoise() == 1; }

void NoisePageSteps::StartLevelMonitor() {
    SoundStartLevelMonitor(GetDeviceSettings()->PcmFormat, Recorder.Settings.SampleRate, messages_);
}

// The converters settle while the noise plays, with the input watched without messages;
// then the recording starts.
std::vector<PirStep> NoisePageSteps::RecordSteps() {
    return {
        BeginWithExcitation([this] { Recorder.BeginRecord(*GetDeviceSettings()); }),
        [this] {
            const DeviceSettings& device = *GetDeviceSettings();
            const int wait = Recorder.SettlingWait(device);
            SoundStartLevelMonitor(device.PcmFormat, Recorder.Settings.SampleRate, nullptr);
            return wait;
        },
        [] {
            SoundCloseInput();
            return kMonitorClosePauseMs;
        },
        [this] { return Recorder.StartRecordingPart(*GetDeviceSettings(), messages_) == 1 ? 0 : kPirStepFailed; },
    };
}

// In the time domain the engine goes on averaging. In the frequency domain each block is
// summed with the streams closed and the next one plays a fresh noise period; a block of
// silence would only dilute the sums, so a next block that cannot start finishes.
PirBlockOutcome NoisePageSteps::OnBlock(PirPageView& view) {
    ++Recorder.BlockCount;
    if (!Recorder.FrequencyDomain()) return {};
    if (Recorder.SumBlock()) return {true, {}};
    PirBlockOutcome outcome;
    outcome.nextBlock = {
        [this] { return StartExcitation() ? kExcitationLeadMs : kPirStepFailed; },
        [this, &view] {
            if (Recorder.StartRecordingPart(*GetDeviceSettings(), messages_) != 1) return kPirStepFailed;
            view.ResetPeakHold();  // a new block started
            return 0;
        },
    };
    return outcome;
}

void NoisePageSteps::OnPeaks(float& left, float& right) { Recorder.OnPeakLevel(left, right); }

// The time domain ends after at least two summed periods; in the frequency domain the
// blocks summed so far are the result at once.
PirStopOutcome NoisePageSteps::Stop() {
    if (SoundIsInputOpen()) SoundRequestStop();
    if (!Recorder.FrequencyDomain()) return PirStopOutcome::WaitForEngine;
    return Recorder.BlockCount > 0 ? PirStopOutcome::FinishNow : PirStopOutcome::NothingToFinish;
}

// Between two frequency-domain blocks the input is closed while the next noise starts,
// yet the blocks summed hold the page all the same: the block in progress is the last.
bool NoisePageSteps::HoldPage() {
    if (Recorder.BlockCount <= 0) return false;
    if (SoundIsInputOpen())
        SoundRequestStop();
    else if (!Recorder.FrequencyDomain())
        return false;
    Recorder.StopRequested = true;
    return true;
}

void NoisePageSteps::Finish() { Recorder.Finish(*GetDeviceSettings()); }
