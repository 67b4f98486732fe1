// ir/MlsPageSteps.cpp — the MLS page's part of the measurement-page flow.
#include "ir/MlsPageSteps.h"

#include "audio/SoundEngine.h"
#include "core/SampleBuffers.h"

MlsPageSteps::MlsPageSteps(PirMeasResult& result, float* referenceBuffer, wxWindow* messages)
    : Recorder(result, referenceBuffer), messages_(messages) {}

bool MlsPageSteps::StartExcitation() { return StartMlsExcitation(&Recorder.Settings) == 1; }

void MlsPageSteps::StartLevelMonitor() {
    SoundStartLevelMonitor(GetDeviceSettings()->PcmFormat, Recorder.Settings.SampleRate, messages_);
}

// The converters settle while the MLS plays, then the engine averages its periods.
std::vector<PirStep> MlsPageSteps::RecordSteps() {
    return {
        BeginWithExcitation([this] { Recorder.BeginRecord(*GetDeviceSettings()); }),
        [this] { return Recorder.SettlingWait(*GetDeviceSettings()); },
        [this] { return Recorder.BeginAveraging(*GetDeviceSettings(), messages_) == 1 ? 0 : kPirStepFailed; },
    };
}

PirBlockOutcome MlsPageSteps::OnBlock(PirPageView&) {
    Recorder.OnBlockReady();
    return {};
}

void MlsPageSteps::OnPeaks(float& left, float& right) { Recorder.OnPeakLevel(left, right); }

// The engine ends after at least two summed periods.
PirStopOutcome MlsPageSteps::Stop() {
    if (SoundIsInputOpen()) SoundRequestStop();
    return PirStopOutcome::WaitForEngine;
}

// As Stop keeps the periods summed, so does a server that went away: only the whole ones.
bool MlsPageSteps::KeepCutShort() {
    const SoundAveragingCutShort summed = SoundAveragedSoFar();
    return Recorder.TakeCutShort(GetLeftCaptureBuffer(), GetRightCaptureBuffer(), summed.wholePeriods,
                                 summed.partialSamples);
}

bool MlsPageSteps::HoldPage() { return RequestStopIfSumming(Recorder.BlockCount); }

void MlsPageSteps::Finish() {
    Recorder.Finish(GetLeftCaptureBuffer(), GetRightCaptureBuffer(), GetLeftRecordBuffer(), *GetDeviceSettings());
}
