// analyser/CorrView.h — the single-channel transfer-function view in the main frame: takes
// the blocks of the chosen input channel the frame hands it, estimates the response to the
// program's own periodic noise and shows it on the live-frequency graph base, with the
// commands of its menu (the frame's menu 130).
#pragma once

#include "analyser/CorrModel.h"
#include "analyser/TfCommandView.h"
#include "analyser/TfGraphModel.h"

#include <string>
#include <vector>

class CCorrView : public CTfCommandView, public IConvertToImpulseResponse {
public:
    CCorrView();

    void OnGraphSetup() override;
    // The response as the document's impulse response (kind 1, onset on sample 300); the
    // document is marked modified, so that closing it asks first.
    void ConvertToImpulseResponse() override;

    CorrModel& Model() { return model_; }
    TfGraphModel& Graph() { return graph_; }

    bool ExportTo(const std::string& path, bool csv) override;

    // The difference from the overlay follows the settings before the shared preparation.
    void PrepareToPaint() override;

protected:
    void TakeBlock(CRtaDoc& doc) override;
    bool OnOwnUpdate(wxUpdateUIEvent& event) override;

private:
    // The excitation spectrum X, the averaged cross spectrum S, the response H and the
    // display magnitude M: parts of the process-wide buffers, or of ownArrays_ when those
    // are missing.
    struct WorkArrays {
        const float* X;
        float* S;
        float* H;
        float* M;
    };
    std::vector<float> ownArrays_;
    WorkArrays arrays_;
    CorrModel model_;
    TfGraphModel graph_;

    wxDECLARE_DYNAMIC_CLASS(CCorrView);
};
