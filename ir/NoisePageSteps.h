// ir/NoisePageSteps.h — the periodic noise page's part of the measurement-page flow: the
// looped noise, the settling with the input watched, the engine's averaging of periods or
// the frequency-domain blocks each with a fresh noise period, without a window.
#pragma once

#include "ir/NoiseMeasurement.h"
#include "ir/PirPageFlow.h"

class wxWindow;

class NoisePageSteps : public PirPageSteps {
public:
    // `result` receives the response; the engine's messages go to `messages`.
    NoisePageSteps(PirMeasResult& result, wxWindow* messages);

    NoiseRecorder Recorder;

    bool StartExcitation() override;
    void StartLevelMonitor() override;
    std::vector<PirStep> RecordSteps() override;
    PirBlockOutcome OnBlock(PirPageView& view) override;
    void OnPeaks(float& left, float& right) override;
    PirStopOutcome Stop() override;
    bool HoldPage() override;
    // Its periods line up with the excitation only without a gap: a spoiled run is made again.
    bool MeasuresAgainAfterLoss() const override { return true; }
    void Finish() override;

private:
    wxWindow* messages_;
};
