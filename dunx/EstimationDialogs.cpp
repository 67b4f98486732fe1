// dunx/EstimationDialogs.cpp — the loudspeaker parameter dialogs present the inputs
// and the report and forward to TspEstimation.
#include "dunx/EstimationDialogs.h"

#include "dunx/DunxDoc.h"
#include "impedance/DunxSettings.h"
#include "platform/UserMessages.h"
#include "ui/EditChecks.h"
#include "ui/SaveFileDialog.h"
#include "ui/OkButton.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace dunx;

namespace {

const char* TitleOf(EstimationMethod method) {
    switch (method) {
    case EstimationMethod::ClosedBox: return "Loudspeaker Parameters - Closed Box Method";
    case EstimationMethod::AddedMass: return "Loudspeaker Parameters - Added Mass Method";
    default: return "Loudspeaker Parameters - Fixed Mass Method";
    }
}

int DialogIdOf(EstimationMethod method) {
    return method == EstimationMethod::ClosedBox ? 157 : method == EstimationMethod::AddedMass ? 155 : 192;
}

wxString NumberText(double value) { return wxString::FromCDouble(value); }

}  // namespace

CDlgEstTsp::CDlgEstTsp(wxWindow* parent, CDunxDoc* document, EstimationMethod method)
    : wxDialog(parent, DialogIdOf(method), TitleOf(method), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      document_(document), method_(method) {
    const TspSettings& settings = *GetTspSettings();
    estimateRe_ = settings.EstimateRe != 0;
    estimation_ = std::make_unique<TspEstimation>(method, &document->m_measured, &document->m_overlay);

    auto* inputs = new wxFlexGridSizer(2, wxSize(8, 4));
    auto addEdit = [&](int id, const wxString& label) {
        inputs->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* edit = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(90, -1));
        inputs->Add(edit);
        return edit;
    };
    const bool box = method == EstimationMethod::ClosedBox;
    resistor_ = addEdit(IDC_TSP_RESISTOR, box ? "Voice coil Resistance (ohm)" : "Voice coil resistance (ohm)");
    diameter_ = addEdit(IDC_TSP_DIAMETER, "Membrane diameter (cm)");
    third_ = box ? addEdit(IDC_TSP_VOLUME, "Closed box volume (lit)")
                 : addEdit(IDC_TSP_MASS, method == EstimationMethod::AddedMass ? "Added mass (g)"
                                                                                : "Static membrane mass (g)");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(inputs, 0, wxALL, 6);
    const wxString kinds[] = {"Le + L2||R2", "Le + L2||R2 + L3||R3", " Le + L2||R2||K"};
    kind_ = new wxChoice(this, IDC_TSP_INDUCTANCE_KIND, wxDefaultPosition, wxDefaultSize, 3, kinds);
    column->Add(kind_, 0, wxALL | wxEXPAND, 6);
    auto addCheck = [&](int id, const wxString& label) {
        auto* check = new wxCheckBox(this, id, label);
        column->Add(check, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
        return check;
    };
    estInduction_ = addCheck(IDC_TSP_EST_INDUCTION, "Estimate lossy inductor model");
    useLse_ = addCheck(IDC_TSP_USE_LSE, "Estimate TSP by LSE minimization");
    estimateReBox_ = addCheck(IDC_TSP_ESTIMATE_RE, "Estimate voice coil resistance Re");
    baffle_ = addCheck(IDC_TSP_MOUNTED_IN_IB, "Driver mounted in infinite baffle");
    if (method == EstimationMethod::AddedMass) constantCms_ = addCheck(IDC_TSP_CONSTANT_CMS, "Use constant compliance method");

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_TSP_CALCULATE, box ? "Calculate\nparameters" : "Calculate \nparameters"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, IDC_TSP_COPY, "Copy"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, IDC_TSP_EXPORT, "Export"), 0, wxALL, 4);
    column->Add(buttons, 0, wxALL, 4);
    auto* closing = new wxBoxSizer(wxHORIZONTAL);
    closing->Add(NewOkButton(this), 0, wxALL, 4);
    closing->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    column->Add(closing, 0, wxALL, 4);

    report_ = new wxTextCtrl(this, IDC_TSP_REPORT, "", wxDefaultPosition, wxSize(300, 380),
                             wxTE_MULTILINE | wxTE_READONLY);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(column, 0);
    top->Add(report_, 1, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);

    EstimationInputs start;
    start.dcResistance = settings.TspResistor;
    start.diameterCm = settings.TspDiameter;
    start.boxVolumeLitres = settings.TspVol;
    start.massGrams = method == EstimationMethod::FixedMass ? settings.TspFixedMass : settings.TspMass;
    start.inductanceKind = std::clamp(settings.InductionModel, 0, 2);
    start.estimateInductance = settings.EstInduction != 0;
    start.useLse = settings.TspUseNlsMethod != 0;
    start.estimateRe = estimateRe_;
    start.infiniteBaffle = settings.TspMountedInIB != 0;
    start.constantCompliance = settings.TspConstantCmsMethod != 0;
    ShowInputs(start);
    report_->SetValue(wxString::FromUTF8(estimation_->InitialReport()));
    // The box volume and the added mass only mean something with a second curve.
    if (method != EstimationMethod::FixedMass && !estimation_->HasOverlay()) third_->Disable();

    Bind(wxEVT_BUTTON, &CDlgEstTsp::OnCalculate, this, IDC_TSP_CALCULATE);
    Bind(wxEVT_BUTTON, &CDlgEstTsp::OnCopy, this, IDC_TSP_COPY);
    Bind(wxEVT_BUTTON, &CDlgEstTsp::OnExport, this, IDC_TSP_EXPORT);
    Bind(wxEVT_BUTTON, &CDlgEstTsp::OnOK, this, wxID_OK);
    CentreOnParent();
}

void CDlgEstTsp::ShowInputs(const EstimationInputs& in) {
    resistor_->ChangeValue(NumberText(in.dcResistance));
    diameter_->ChangeValue(NumberText(in.diameterCm));
    third_->ChangeValue(NumberText(method_ == EstimationMethod::ClosedBox ? in.boxVolumeLitres : in.massGrams));
    kind_->SetSelection(in.inductanceKind);
    estInduction_->SetValue(in.estimateInductance);
    useLse_->SetValue(in.useLse);
    estimateReBox_->SetValue(in.estimateRe);
    baffle_->SetValue(in.infiniteBaffle);
    if (constantCms_) constantCms_->SetValue(in.constantCompliance);
}

bool CDlgEstTsp::ReadInputs(EstimationInputs& in) {
    struct Field {
        wxTextCtrl* edit;
        double low, high;
        float* value;
    };
    const bool box = method_ == EstimationMethod::ClosedBox;
    const Field fields[] = {
        {resistor_, 0.01, 10000, &in.dcResistance},
        {diameter_, 0.1, 10000, &in.diameterCm},
        {third_, box ? 0.001 : 0.01, box ? 10000.0 : 1000.0, box ? &in.boxVolumeLitres : &in.massGrams},
    };
    for (const Field& field : fields) {
        if (!field.edit->IsEnabled()) continue;
        double value = 0;
        std::string message;
        if (!ReadNumberEdit(field.edit->GetValue().ToStdString(), field.low, field.high, &value, &message)) {
            ShowMessage(message, MessageKind::Warning);
            field.edit->SetFocus();
            return false;
        }
        *field.value = float(value);
    }
    in.inductanceKind = std::max(0, kind_->GetSelection());
    in.estimateInductance = estInduction_->GetValue();
    in.useLse = useLse_->GetValue();
    in.estimateRe = estimateReBox_->GetValue();
    in.infiniteBaffle = baffle_->GetValue();
    in.constantCompliance = constantCms_ && constantCms_->GetValue();
    return true;
}

void CDlgEstTsp::OnCalculate(wxCommandEvent&) {
    EstimationInputs in;
    if (!ReadInputs(in)) return;
    const bool completed = estimation_->Calculate(in);
    // The optimisation question may have cleared the choices.
    estInduction_->SetValue(in.estimateInductance);
    useLse_->SetValue(in.useLse);
    estimateReBox_->SetValue(in.estimateRe);
    estimateRe_ = in.estimateRe;
    if (completed) report_->SetValue(wxString::FromUTF8(estimation_->Report(in)));
    document_->m_model = estimation_->Model();
    document_->UpdateAllViews();
}

wxString CDlgEstTsp::ReportText() const { return report_->GetValue(); }

void CDlgEstTsp::OnCopy(wxCommandEvent&) {
    report_->SetSelection(-1, -1);
    if (!wxTheClipboard->Open()) return;
    wxTheClipboard->SetData(new wxTextDataObject(report_->GetValue()));
    wxTheClipboard->Close();
}

void CDlgEstTsp::OnExport(wxCommandEvent&) {
    if (estimation_->Model().flags == 0) {
        ShowMessage("First calculate driver parameters!");
        return;
    }
    const std::string path = AskSaveFilePath(this, "Save As", "tsp.csv", "csv", "CSV Files (*.csv)|*.csv");
    if (path.empty()) return;
    if (!estimation_->WriteCsv(path, char(GetDecimalSeparatorChar()))) ShowMessage("Cant create file");
}

void CDlgEstTsp::OnOK(wxCommandEvent& event) {
    EstimationInputs in;
    if (!ReadInputs(in)) return;
    TspSettings& settings = *GetTspSettings();
    settings.TspResistor = in.dcResistance;
    settings.TspDiameter = in.diameterCm;
    if (method_ == EstimationMethod::ClosedBox)
        settings.TspVol = in.boxVolumeLitres;
    else if (method_ == EstimationMethod::FixedMass)
        settings.TspFixedMass = in.massGrams;
    else
        settings.TspMass = in.massGrams;
    settings.InductionModel = in.inductanceKind;
    settings.EstInduction = in.estimateInductance;
    settings.TspUseNlsMethod = in.useLse;
    settings.EstimateRe = in.estimateRe;
    settings.TspMountedInIB = in.infiniteBaffle;
    if (method_ == EstimationMethod::AddedMass) settings.TspConstantCmsMethod = in.constantCompliance;
    event.Skip();
}

wxMenu* dunx::CreateAnalyzeMenu(wxFrame* frame, wxDocManager* manager) {
    auto* menu = new wxMenu;
    menu->Append(ID_ANALYZE_CLOSED_BOX, "Loudspeaker parameters - &Closed box method");
    menu->Append(ID_ANALYZE_ADDED_MASS, "Loudspeaker parameters - &Added mass method");
    menu->Append(ID_ANALYZE_FIXED_MASS, "Loudspeaker parameters - &Fixed mass method");
    auto open = [frame, manager](EstimationMethod method) {
        auto* document = dynamic_cast<CDunxDoc*>(manager->GetCurrentDocument());
        if (!document) return;
        CDlgEstTsp dialog(frame, document, method);
        dialog.ShowModal();
    };
    frame->Bind(wxEVT_MENU, [open](wxCommandEvent&) { open(EstimationMethod::ClosedBox); }, ID_ANALYZE_CLOSED_BOX);
    frame->Bind(wxEVT_MENU, [open](wxCommandEvent&) { open(EstimationMethod::AddedMass); }, ID_ANALYZE_ADDED_MASS);
    frame->Bind(wxEVT_MENU, [open](wxCommandEvent&) { open(EstimationMethod::FixedMass); }, ID_ANALYZE_FIXED_MASS);
    return menu;
}
