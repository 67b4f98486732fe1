// ir/SweepPageSteps.h — the sweep page's part of the measurement-page flow: the settling
// on silence before the first sweep and the engine's full-duplex sweep measurement,
// without a window.
#pragma once

#include "ir/PirPageFlow.h"
#include "ir/SweepMeasurement.h"

class wxWindow;

class SweepPageSteps : public PirPageSteps {
public:
    // `result` receives the response; the engine's messages go to `messages`.
    SweepPageSteps(PirMeasResult& result, wxWindow* messages);

    SweepRecorder Recorder;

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
