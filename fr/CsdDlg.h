// fr/CsdDlg.h — the "Cumulative Spectral Decay" window: the cumulative spectral decay or
// STF spectrum of the selected stretch, computed once, drawn as a waterfall or a sonogram;
// and the command that opens it from the impulse-response view.
#pragma once

#include "fr/CsdModel.h"
#include "ui/WaterfallHostDialog.h"

class CPirView;

class CsdView : public CWaterfallWindow {
public:
    // `shortData`: the stretch is shorter than all blocks need; the waterfall says so.
    CsdView(wxWindow* parent, wxWindowID id, const CsdParams& params, bool shortData);

    // Computes the rows, then repaints (wx's Update is the immediate repaint).
    void UpdateTable();
    const CsdModel& Csd() const { return model_; }
    const CsdParams& Params() const { return params_; }

protected:
    WaterfallTable Table() const override;
    WaterfallOptions Options() const override;

private:
    CsdParams params_;
    CsdModel model_;
    bool shortData_;
};

class CsdDlg : public CWaterfallHostDialog {
public:
    enum Id : int { kDialogId = 136, IDC_CSD_GRAPH = 1297 };

    CsdDlg(wxWindow* parent, const std::string& documentTitle, const CsdParams& params, bool shortData);
    CsdView* Csd() const { return view_; }

protected:
    std::string AttachFailureText() const override { return "Can't create CsdView object...\n"; }
    void ComputeView() override { view_->UpdateTable(); }
    wxString Caption() const override;
    float InitialRange() const override;

private:
    CsdView* view_;
    std::string documentTitle_;
};

// Command 32835 for any record: the analysis kind by the record (STF for a signal record),
// the setup, the stored values, the stretch and its length check, then the window.
void RunCsdCommand(CPirView* view);
