// ir/TransientPageSteps.h — the external excitation page's part of the measurement-page
// flow: the ring recording of the input, the trigger and the averaging of triggered
// records, without a window.
#pragma once

#include "audio/SampleRing.h"
#include "ir/PirPageFlow.h"
#include "ir/TransientRecording.h"

class wxWindow;

class TransientPageSteps : public PirPageSteps {
public:
    // `result` receives the record; `recordBuffer` and `historyBuffer` are the recorder's
    // (see TransientRecorder). The engine's messages go to `messages`.
    TransientPageSteps(PirMeasResult& result, float* recordBuffer, float* historyBuffer, wxWindow* messages);

    TransientRecorder Recorder;

    std::vector<PirStep> RecordSteps() override;
    PirBlockOutcome OnBlock(PirPageView& view) override;
    void OnPeaks(float& left, float& right) override;
    PirStopOutcome Stop() override;
    bool HoldPage() override { return false; }  // nothing runs on after the input closes
    void Finish() override;

private:
    CSampleRing leftRing_;
    CSampleRing rightRing_;
    wxWindow* messages_;
    int averagesToFinish_ = 1;
};
