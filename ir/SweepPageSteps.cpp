// ir/SweepPageSteps.cpp — the sweep page's part of the measurement-page flow.
#include "ir/SweepPageSteps.h"

#include "audio/SoundEngine.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"

namespace {

// The engine's settling on silence pauses this long after closing both streams; taken
// apart here, so that the page waits by timer, it keeps the same pause.
constexpr int kSilenceClosePauseMs = 100;

}  // namespace

SweepPageSteps::SweepPageSteps(PirMeasResult& result, wxWindow* messages) : Recorder(result), messages_(messages) {}

// Before the first sweep (after activation or a new rate) the converters settle on
// silence with the input watched.
std::vector<PirStep> SweepPageSteps::RecordSteps() {
    std::vector<PirStep> steps{[this] {
        Recorder.BeginRecord(SoundIsOutputOpen() != 0, *GetDeviceSettings());
        return 0;
    }};
    if (Recorder.FirstRecordWait) {
        steps.push_back([this] {
            const DeviceSettings& device = *GetDeviceSettings();
            // A device that refuses the silence has said why; the run ends there rather than
            // meet the same refusal at every later open. The settling is then still to come.
            if (!SoundPlaySilence(1, device.PcmFormat, Recorder.Settings.SampleRate))
                return kPirStepFailed;
            if (!SoundStartLevelMonitor(device.PcmFormat, Recorder.Settings.SampleRate, messages_)) {
                SoundCloseOutput();
                return kPirStepFailed;
            }
            Recorder.FirstRecordWait = 0;
            return SweepSettlingMs(device.ADDAtransientsIdx);
        });
        steps.push_back([] {
            SoundCloseOutput();
            SoundCloseInput();
            return kSilenceClosePauseMs;
        });
    }
    steps.push_back([this] { return Recorder.StartMeasuring(*GetDeviceSettings(), messages_) == 1 ? 0 : kPirStepFailed; });
    return steps;
}

PirBlockOutcome SweepPageSteps::OnBlock(PirPageView&) {
    Recorder.OnBlockReady();
    return {};
}

void SweepPageSteps::OnPeaks(float& left, float& right) { Recorder.OnPeakLevel(left, right); }

// The engine ends after at least two summed periods.
PirStopOutcome SweepPageSteps::Stop() {
    if (SoundIsInputOpen()) SoundRequestStop();
    return PirStopOutcome::WaitForEngine;
}

bool SweepPageSteps::HoldPage() { return RequestStopIfSumming(Recorder.BlockCount); }

void SweepPageSteps::Finish() {
    Recorder.Finish(GetLeftCaptureBuffer(), GetRightCaptureBuffer(), GetExcitationBuffer(), *GetDeviceSettings());
}
