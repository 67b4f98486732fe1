// dunx/EstimationDialogs.h — the three loudspeaker parameter dialogs: inputs, the
// report, Calculate, Copy and Export over one TspEstimation.
#pragma once

#include "impedance/Estimation.h"

#include <wx/dialog.h>

#include <memory>

class CDunxDoc;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace dunx {
enum EstimationDialogControl : int {
    IDC_TSP_RESISTOR = 1090,
    IDC_TSP_DIAMETER = 1091,
    IDC_TSP_MASS = 1092,
    IDC_TSP_REPORT = 1093,
    IDC_TSP_CALCULATE = 1094,
    IDC_TSP_VOLUME = 1095,
    IDC_TSP_COPY = 1096,
    IDC_TSP_EST_INDUCTION = 1118,
    IDC_TSP_EXPORT = 1120,
    IDC_TSP_ESTIMATE_RE = 1121,
    IDC_TSP_INDUCTANCE_KIND = 1127,
    IDC_TSP_MOUNTED_IN_IB = 1132,
    IDC_TSP_USE_LSE = 1133,
    IDC_TSP_CONSTANT_CMS = 1136,
};
enum EstimationCommand : int {
    ID_ANALYZE_CLOSED_BOX = 32811,
    ID_ANALYZE_ADDED_MASS = 147,
    ID_ANALYZE_FIXED_MASS = 40024,
};
}  // namespace dunx

class wxDocManager;
class wxFrame;
class wxMenu;

namespace dunx {
// The frame's Analyze menu with the estimation commands, bound on `frame` to open their
// dialog on the manager's current document.
wxMenu* CreateAnalyzeMenu(wxFrame* frame, wxDocManager* manager);
}  // namespace dunx

// One dialog class serves the three methods; the method picks the title, the third input
// and the report's tail.
class CDlgEstTsp : public wxDialog {
public:
    CDlgEstTsp(wxWindow* parent, CDunxDoc* document, EstimationMethod method);

    void OnCalculate(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxString ReportText() const;
    const TspEstimation& Estimation() const { return *estimation_; }

private:
    bool ReadInputs(EstimationInputs& inputs);
    void ShowInputs(const EstimationInputs& inputs);

    CDunxDoc* document_;
    EstimationMethod method_;
    std::unique_ptr<TspEstimation> estimation_;
    bool estimateRe_ = false;
    wxTextCtrl* resistor_ = nullptr;
    wxTextCtrl* diameter_ = nullptr;
    wxTextCtrl* third_ = nullptr;  // box volume or mass
    wxChoice* kind_ = nullptr;
    wxCheckBox* estInduction_ = nullptr;
    wxCheckBox* useLse_ = nullptr;
    wxCheckBox* estimateReBox_ = nullptr;
    wxCheckBox* baffle_ = nullptr;
    wxCheckBox* constantCms_ = nullptr;
    wxTextCtrl* report_ = nullptr;
};

// Closed box (dialog 157), added mass (155), fixed mass (192): the names the menu opens.
class CDlgEstTspBox : public CDlgEstTsp {
public:
    CDlgEstTspBox(wxWindow* parent, CDunxDoc* document) : CDlgEstTsp(parent, document, EstimationMethod::ClosedBox) {}
};
class CDlgEstTspMass : public CDlgEstTsp {
public:
    CDlgEstTspMass(wxWindow* parent, CDunxDoc* document) : CDlgEstTsp(parent, document, EstimationMethod::AddedMass) {}
};
class CDlgEstTspFixMass : public CDlgEstTsp {
public:
    CDlgEstTspFixMass(wxWindow* parent, CDunxDoc* document) : CDlgEstTsp(parent, document, EstimationMethod::FixedMass) {}
};
