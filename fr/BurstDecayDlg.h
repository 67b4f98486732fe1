// fr/BurstDecayDlg.h — the "Burst Decay" window: the burst decay of the selected stretch,
// computed once under a progress window, drawn as a waterfall by frequency or by periods,
// or as a sonogram; and the command that opens it from the impulse-response view.
#pragma once

#include "fr/BurstDecay.h"
#include "ui/WaterfallHostDialog.h"

class CPirView;

// The stretch the window analyses (not owned) with its rate.
struct BurstDecayInput {
    const float* samples = nullptr;
    int count = 0;
    float sampleRate = 48000;
    bool gated = false;
};

class CBurstDecayView : public CWaterfallWindow {
public:
    CBurstDecayView(wxWindow* parent, wxWindowID id, const BurstDecayInput& input);

    // Computes the table from the live settings, normalised to its peak, and keeps the
    // first and last grid frequency as the axis limits.
    void Compute(BurstProgress* progress);
    const BurstDecayResult& Result() const { return result_; }
    float LowLimit() const { return fLow_; }
    float HighLimit() const { return fHigh_; }

protected:
    WaterfallTable Table() const override;
    WaterfallOptions Options() const override;
    void BeforeDraw() override;

private:
    BurstDecayInput input_;
    BurstDecayResult result_;
    float fLow_ = 0, fHigh_ = 0;
};

class CBurstDecayDlg : public CWaterfallHostDialog {
public:
    enum Id : int { kDialogId = 238, IDC_BD_GRAPH = 1373 };

    CBurstDecayDlg(wxWindow* parent, const std::string& documentTitle, const BurstDecayInput& input);
    CBurstDecayView* BurstView() const { return view_; }

protected:
    std::string AttachFailureText() const override { return "Can't create BurstDecayView object...\n"; }
    void ComputeView() override;
    wxString Caption() const override;
    float InitialRange() const override;

private:
    CBurstDecayView* view_;
    std::string documentTitle_;
};

// Command 37756 after the view's check for an impulse response: the setup, the stretch
// from the cursor to the marker (or the end), the length check, then the window.
void RunBurstDecayCommand(CPirView* view);
