// directivity/GroupExportDlg.cpp — the controls of the group export and its Generate button.
#include "directivity/GroupExportDlg.h"

#include <algorithm>
#include <filesystem>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"
#include "platform/CLocaleText.h"
#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"

namespace {

// Collects the choices for a frequency response export and runs it from a modal dialog. The
// constructor takes its starting values from the analysis and view settings and from the cursor
// and marker, and lists the rows once for the document's file. Each press of Generate copies the
// controls into the options, asks GroupExportRefusal and then runs the export over all rows, with
// the dialog staying open for another round. RunGroupFrExport is the way in from the view.
std::string Text(const wxTextCtrl* edit) { return edit->GetValue().utf8_string(); }

// The order must match kGroupExportBands, because the selected index is used directly in that
// array: entry 2, "1/3 oct", stands for 3 bands.
const wxString kSmoothingTexts[] = {"1/1 oct", "1/2 oct", "1/3 oct", "1/6 oct", "1/9 oct", "1/12 oct", "1/24 oct"};
const wxString kFftTexts[] = {"4096", "8192", "16384", "32768", "65536", "131072"};

} // namespace

CDlgSaveGroupFR::CDlgSaveGroupFR(wxWindow* parent, const std::string& documentPath, int cursor, int marker)
    : wxDialog(parent, kDialogId, "Export Frequency Response") {
    const PirAnalysisSettings* analysis = GetPirAnalysisSettings();
    options_.FftLength = analysis->FftLength;
    // The gate window and the level units have no control in the dialog, so the values taken here
    // hold for each export made from it.
    options_.GateWindow = analysis->FrWindow;
    options_.PhaseDelayMs = analysis->PreDelay;
    options_.LevelUnits = GetFrViewSettings()->LevelUnits;
    // A negative marker means there is none. Otherwise the two are put in order so that the length
    // cannot be negative: cursor 900 and marker 400 give a start of 400 and a length of 500.
    if (marker >= 0 && cursor > marker)
        std::swap(cursor, marker);
    options_.GateStart = cursor;
    options_.GateLength = marker >= 0 ? marker - cursor : options_.FftLength;
    const int* bands = std::find(std::begin(kGroupExportBands), std::end(kGroupExportBands),
                                 GetFrViewSettings()->Smoothing);
    // A smoothing the list does not offer exports at half-octave bands.
    const int smoothingIndex = bands == std::end(kGroupExportBands) ? -1 : static_cast<int>(bands - kGroupExportBands);
    // `bands` may point past the end of the array, so it is read only when the search found
    // something. ReadControls falls back to 2 in the same way.
    options_.Bands = smoothingIndex < 0 ? 2 : *bands;

    std::error_code error;
    // The error_code form reports a path that cannot be examined as false instead of throwing.
    hasFile_ = !documentPath.empty() && std::filesystem::is_regular_file(documentPath, error);
    if (hasFile_)
        rows_ = GroupExportRows(documentPath, &group_);

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* settings = new wxFlexGridSizer(2, wxSize(6, 4));
    // wxRB_GROUP opens the group and the next radio button joins it. The pointer is not kept,
    // since the state of `gated_` alone tells which one is chosen.
    auto* ungated = new wxRadioButton(this, ID_UNGATED, "Ungated", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    gated_ = new wxRadioButton(this, ID_GATED, "Gated");
    ungated->SetValue(true);
    settings->Add(ungated);
    settings->Add(gated_);
    // Adds exactly two cells, a label and its edit, which is one row of the two-column grid. An
    // odd number of cells would shift all rows after it.
    auto addEdit = [&](int id, const char* label, const wxString& value) {
        settings->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* edit = new wxTextCtrl(this, id, value);
        settings->Add(edit, 0, wxEXPAND);
        return edit;
    };
    gateStart_ = addEdit(ID_GATE_START, "Start position\n (cursor position)", wxString::Format("%d", options_.GateStart));
    gateLength_ = addEdit(ID_GATE_LENGTH, "Gate length\n(cursor to marker)", wxString::Format("%d", options_.GateLength));
    phaseDelay_ = addEdit(ID_PHASE_DELAY, "Delay for phase correction (ms)",
                          wxString::FromUTF8(CFormat("%g", options_.PhaseDelayMs)));
    settings->Add(new wxStaticText(this, wxID_ANY, "FFT length"), 0, wxALIGN_CENTER_VERTICAL);
    auto* fft = new wxChoice(this, ID_FFT_LENGTH, wxDefaultPosition, wxDefaultSize, 6, kFftTexts);
    // The entry is matched by its text, so a length that is not listed leaves the choice blank.
    fft->SetStringSelection(wxString::Format("%d", options_.FftLength));
    settings->Add(fft);
    settings->Add(new wxStaticText(this, wxID_ANY, "Band/smoothing resolution"), 0, wxALIGN_CENTER_VERTICAL);
    smoothing_ = new wxChoice(this, ID_SMOOTHING, wxDefaultPosition, wxDefaultSize, 7, kSmoothingTexts);
    // An index of -1 shows the choice without a selection.
    smoothing_->SetSelection(smoothingIndex);
    settings->Add(smoothing_);
    low_ = addEdit(ID_LOW, "Low (Hz)", "20");
    high_ = addEdit(ID_HIGH, "High (Hz)", "20000");
    columns->Add(settings, 0, wxALL, 6);

    auto* checks = new wxBoxSizer(wxVERTICAL);
    auto addCheck = [&](int id, const char* label, bool on) {
        auto* box = new wxCheckBox(this, id, label);
        box->SetValue(on);
        checks->Add(box, 0, wxALL, 3);
        return box;
    };
    bandsOnly_ = addCheck(ID_BANDS_ONLY, "Generate FR only for band frequencies", false);
    nominal_ = addCheck(ID_NOMINAL, "Use ISO 266 band frequencies", true);
    compensation_ = addCheck(ID_COMPENSATION, "Use frequency response compensation", false);
    mirror_ = addCheck(ID_MIRROR, "Symmetrical for opposite angles ", false);
    frd_ = addCheck(ID_FRD, "Plain FRD format", false);
    csv_ = addCheck(ID_CSV, "Excel CSV format", false);
    columns->Add(checks, 0, wxALL, 6);
    top->Add(columns);

    list_ = new wxListCtrl(this, ID_LIST, wxDefaultPosition, wxSize(240, 200), wxLC_REPORT);
    list_->InsertColumn(0, "Angle", wxLIST_FORMAT_LEFT, 60);
    list_->InsertColumn(1, "Name", wxLIST_FORMAT_LEFT, 150);
    // The list is for display only: Generate exports all of `rows_`, whatever is selected here.
    for (const SeriesFile& file : rows_) {
        const long row = list_->InsertItem(list_->GetItemCount(), wxString::FromUTF8(SeriesAngleText(file.Angle)));
        list_->SetItem(row, 1, wxString::FromUTF8(file.Name));
    }
    top->Add(list_, 1, wxEXPAND | wxALL, 6);
    const std::string folder = rows_.empty() ? std::string() : rows_.front().Folder;
    top->Add(new wxStaticText(this, ID_FOLDER, wxString::FromUTF8(folder)), 0, wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_GENERATE, "Generate FR in text file"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Close"), 0, wxALL, 4);
    top->Add(buttons);
    SetSizerAndFit(top);
    // Close needs no handler, because wxDialog itself ends the modal loop on wxID_CANCEL.
    Bind(wxEVT_BUTTON, &CDlgSaveGroupFR::OnGenerate, this, ID_GENERATE);
}

// The constructor cannot stop the dialog from opening, so the missing file is reported here and
// the caller sees the same result as after Close.
int CDlgSaveGroupFR::ShowModal() {
    if (!hasFile_) {
        ShowMessage(kNoDocumentFileMessage);
        return wxID_CANCEL;
    }
    return wxDialog::ShowModal();
}

// Stops at the first refused edit. Values accepted before it are already in `options_`, so after
// false the options may be a mix of old and new and must not be exported.
bool CDlgSaveGroupFR::ReadControls() {
    std::string message;
    // Both gate edits are checked even when Ungated is chosen; the start position applies to an
    // ungated analysis too.
    for (auto [edit, value] : {std::pair{gateStart_, &options_.GateStart}, std::pair{gateLength_, &options_.GateLength}})
        if (!ReadIntegerEdit(Text(edit), 0, 0x7fffffff, value, &message)) {
            RefuseEdit(edit, message);
            return false;
        }
    struct Edit {
        wxTextCtrl* edit;
        double low, high;
        float* value;
    };
    // The ranges of the two limits overlap, so 500 and 100 both pass here. GroupExportRefusal is
    // what catches a low limit above the high one.
    for (const Edit& e : {Edit{phaseDelay_, 0, 10000, &options_.PhaseDelayMs}, Edit{low_, 0.5, 20000, &options_.Low},
                          Edit{high_, 10, 100000, &options_.High}}) {
        double value = 0;
        if (!ReadNumberEdit(Text(e.edit), e.low, e.high, &value, &message)) {
            RefuseEdit(e.edit, message);
            return false;
        }
        *e.value = static_cast<float>(value);
    }
    options_.Gated = gated_->GetValue();
    const int smoothing = smoothing_->GetSelection();
    options_.Bands = smoothing < 0 ? 2 : kGroupExportBands[smoothing];
    options_.BandsOnly = bandsOnly_->GetValue();
    options_.NominalCentres = nominal_->GetValue();
    options_.Compensation = compensation_->GetValue();
    options_.Mirror = mirror_->GetValue();
    options_.Frd = frd_->GetValue();
    options_.Csv = csv_->GetValue();
    return true;
}

void CDlgSaveGroupFR::OnGenerate(wxCommandEvent&) {
    if (!ReadControls())
        return;
    // This has to follow ReadControls, as it judges the frequency limits just read.
    if (const std::string refusal = GroupExportRefusal(options_, rows_.size()); !refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    // The export runs inside this handler and may show messages, so the button is disabled until
    // it returns and a second run cannot start within the first.
    wxWindow* generate = FindWindow(ID_GENERATE);
    generate->Enable(false);
    written_ = RunGroupExport(rows_, group_, options_);
    generate->Enable(true);
}

void RunGroupFrExport(CPirView* view) {
    int cursor = 0;
    int marker = -1;
    // On failure the marker is reset, whatever the call left in it, and the gate length then falls
    // back to the FFT length.
    if (!view->CursorAndMarker(&cursor, &marker))
        marker = -1;
    CRtaDoc* doc = view->Document();
    // Without a document the path is empty, which the dialog treats as having no file.
    const std::string path = doc ? doc->GetFilename().utf8_string() : std::string();
    CDlgSaveGroupFR dialog(view->Canvas(), path, cursor, marker);
    dialog.ShowModal();
}
