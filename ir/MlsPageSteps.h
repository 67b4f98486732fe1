// ir/MlsPageSteps.h — the MLS page's part of the measurement-page flow: the looped MLS,
// the settling wait and the engine's averaging of periods, without a window.
#pragma once

#include "ir/MlsMeasurement.h"
#include "ir/PirPageFlow.h"

class wxWindow;

class MlsPageSteps : public PirPageSteps {
public:
    // `result` receives the response (ResultSamples of the longest MLS), `referenceBuffer`
    // the second channel's; the engine's messages go to `messages`.
    MlsPageSteps(PirMeasResult& result, float* referenceBuffer, wxWindow* messages);

    MlsRecorder Recorder;

    bool StartExcitation() override;
    void StartLevelMonitor() override;
    std::vector<PirStep> RecordSteps() override;
    PirBlockOutcome OnBlock(PirPageView& view) override;
    void OnPeaks(float& left, float& right) override;
    PirStopOutcome Stop() override;
    bool KeepCutShort() override;
    bool HoldPage() override;
    // Its periods line up with the excitation only without a gap: a spoiled run is made again.
    bool MeasuresAgainAfterLoss() const override { return true; }
    void Finish() override;

private:
    wxWindow* messages_;
};
