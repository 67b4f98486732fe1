// directivity/MakeDirectivityDlg.cpp — the controls of the directivity data definition; the
// listing and the making of the set are DirectivitySeries'.
#include "directivity/MakeDirectivityDlg.h"

#include "core/ViewSettingsRecords.h"
#include "platform/UserMessages.h"
#include "platform/CLocaleText.h"
#include "ui/EditChecks.h"
#include "ui/EditRefusal.h"
#include "ui/OkButton.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Lets the user choose a series of responses and the settings for turning them into a directivity
// data set. The controls start from the shared directivity settings through ShowSettings, and
// ListFiles fills both the list and `files_` from one chosen file. OK reads the controls into
// fresh options, checks them against the files, stores most choices back in the settings and only
// then makes the set. A refusal at any of these checks leaves the dialog open and the settings
// unchanged.
const wxString kSmoothingTexts[] = {"1/1 oct", "1/3 oct", "1/6 oct", "1/9 oct", "1/12 oct"};

// "%g" keeps six significant digits and drops trailing zeros: 0.5 stays "0.5", and 100000, the
// largest value the edits accept, still appears without an exponent.
wxString Number(double value) { return wxString::FromUTF8(CFormat("%g", value)); }

}  // namespace

CDlgMakeDirectivity::CDlgMakeDirectivity(wxWindow* parent)
    : wxDialog(parent, kDialogId, "Directivity data definition") {
    // The file question is a replaceable function, so the listing can be driven without a file
    // dialog. Cancelling returns an empty string, which OnGetFiles takes as no choice.
    AskSeriesFile = [this] {
        wxFileDialog files(this, wxEmptyString, wxEmptyString, "*.pir", "Pir Files (*.pir)|*.pir",
                           wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        return files.ShowModal() == wxID_OK ? files.GetPath().utf8_string() : std::string();
    };
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The column numbers below are used again in ListFiles and have to change together with it.
    list_ = new wxListCtrl(this, ID_LIST, wxDefaultPosition, wxSize(480, 200), wxLC_REPORT);
    list_->InsertColumn(0, "Angle", wxLIST_FORMAT_LEFT, 60);
    list_->InsertColumn(1, "Name", wxLIST_FORMAT_LEFT, 150);
    list_->InsertColumn(2, "Size", wxLIST_FORMAT_LEFT, 60);
    list_->InsertColumn(3, "Folder", wxLIST_FORMAT_LEFT, 200);
    top->Add(list_, 1, wxEXPAND | wxALL, 6);
    top->Add(new wxButton(this, ID_GET_FILES, "Get files"), 0, wxLEFT, 6);

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* analysis = new wxFlexGridSizer(2, wxSize(6, 4));
    // The grid is a parameter because the frequency limits and the gate times sit in different
    // grids. Each call fills one row of two cells.
    auto addEdit = [&](wxFlexGridSizer* grid, int id, const char* label) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* edit = new wxTextCtrl(this, id, wxEmptyString);
        grid->Add(edit, 0, wxEXPAND);
        return edit;
    };
    analysis->Add(new wxStaticText(this, wxID_ANY, "Smoothing"), 0, wxALIGN_CENTER_VERTICAL);
    // The position in this list is what ends up in SmoothingIndex, so reordering the texts would
    // change the meaning of a selection.
    smoothing_ = new wxChoice(this, ID_SMOOTHING, wxDefaultPosition, wxDefaultSize, 5, kSmoothingTexts);
    analysis->Add(smoothing_);
    normalize_ = new wxCheckBox(this, ID_NORMALIZE, "Normalize with response at angle ");
    analysis->Add(normalize_, 0, wxALIGN_CENTER_VERTICAL);
    reference_ = new wxTextCtrl(this, ID_REFERENCE_ANGLE, "0");
    auto* referenceRow = new wxBoxSizer(wxHORIZONTAL);
    referenceRow->Add(reference_);
    referenceRow->Add(new wxStaticText(this, wxID_ANY, "(degree)"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    analysis->Add(referenceRow);
    symmetrical_ = new wxCheckBox(this, ID_SYMMETRICAL, "Symmetrical for negative angles ");
    analysis->Add(symmetrical_);
    // The empty cell completes the row of the check box; without it the "Low (Hz)" label would
    // land in the second column and split from its edit.
    analysis->AddSpacer(0);
    low_ = addEdit(analysis, ID_LOW, "Low (Hz)");
    high_ = addEdit(analysis, ID_HIGH, "High (Hz)");
    columns->Add(analysis, 0, wxALL, 6);

    auto* gate = new wxStaticBoxSizer(wxVERTICAL, this, "Gate");
    // The index in `gates_` is the gate type itself, both when it is shown and when it is read, so
    // the order of the three buttons is part of the stored setting.
    gates_[0] = new wxRadioButton(this, ID_UNGATED_FROM_MAXIMUM, "Ungated from estimated  PIR maximum  position",
                                  wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    gates_[1] = new wxRadioButton(this, ID_UNGATED_FROM_START, "Ungated from PIR start position");
    gates_[2] = new wxRadioButton(this, ID_GATED, "Gated");
    for (wxRadioButton* button : gates_)
        gate->Add(button, 0, wxALL, 2);
    auto* gateEdits = new wxFlexGridSizer(2, wxSize(6, 4));
    gateStart_ = addEdit(gateEdits, ID_GATE_START, "Start position (ms)");
    gateLength_ = addEdit(gateEdits, ID_GATE_LENGTH, "Length (ms)");
    gate->Add(gateEdits, 0, wxALL, 2);
    columns->Add(gate, 0, wxALL, 6);
    top->Add(columns);

    top->Add(new wxStaticText(this, wxID_ANY, "User Info"), 0, wxLEFT, 6);
    userInfo_ = new wxTextCtrl(this, ID_USER_INFO, wxEmptyString, wxDefaultPosition, wxSize(-1, 60), wxTE_MULTILINE);
    top->Add(userInfo_, 0, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_DEFAULT, "Default"), 0, wxALL, 4);
    buttons->AddStretchSpacer();
    buttons->Add(NewOkButton(this), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    top->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(top);
    CentreOnParent();
    // This writes into the controls, so it can run only after the last of them exists. It leaves
    // the reference angle at the "0" given above.
    ShowSettings();

    Bind(wxEVT_BUTTON, &CDlgMakeDirectivity::OnGetFiles, this, ID_GET_FILES);
    Bind(wxEVT_BUTTON, &CDlgMakeDirectivity::OnDefault, this, ID_DEFAULT);
    // This handler takes the place of wxDialog's own closing on OK, so the dialog stays open
    // unless OnOK reaches EndModal.
    Bind(wxEVT_BUTTON, &CDlgMakeDirectivity::OnOK, this, wxID_OK);
}

void CDlgMakeDirectivity::ShowSettings() {
    const DirectivitySettings& s = *GetDirectivitySettings();
    // Integer division turns the stored band count into the list index: 1, 3, 6, 9 and 12 give 0,
    // 1, 2, 3 and 4. The clamp shows a larger count, such as 24, as 1/12 oct.
    smoothing_->SetSelection(std::clamp(s.SmoothingBands / 3, 0, 4));
    normalize_->SetValue(s.NormalizeZeroDeg != 0);
    symmetrical_->SetValue(s.PolarSymmetrical != 0);
    // Setting one button clears the others of its group, and a stored type outside 0 to 2 is drawn
    // to the nearest end.
    gates_[std::clamp(s.GateType, 0, 2)]->SetValue(true);
    // ChangeValue sets the text without sending a change event, unlike SetValue.
    gateStart_->ChangeValue(Number(s.GateStart));
    gateLength_->ChangeValue(Number(s.GateLength));
    low_->ChangeValue(Number(s.LowFr));
    high_->ChangeValue(Number(s.HighFr));
}

void CDlgMakeDirectivity::ListFiles(const std::string& chosenPath) {
    std::string message;
    std::vector<SeriesFile> files = ListSeriesFiles(chosenPath, &message);
    // A message means the listing was refused, and the files chosen earlier stay in the list and
    // in use.
    if (!message.empty()) {
        ShowMessage(message);
        return;
    }
    // The list and `files_` are replaced together, since OnOK works from `files_` and the user
    // judges by the list.
    files_ = std::move(files);
    list_->DeleteAllItems();
    for (const SeriesFile& file : files_) {
        const long row = list_->InsertItem(list_->GetItemCount(), wxString::FromUTF8(SeriesAngleText(file.Angle)));
        list_->SetItem(row, 1, wxString::FromUTF8(file.Name));
        list_->SetItem(row, 2, wxString::FromUTF8(SeriesSizeText(file.Size)));
        list_->SetItem(row, 3, wxString::FromUTF8(file.Folder));
    }
}

// Returns false at the first refused edit, with `options` partly filled; the caller has to discard
// it then.
bool CDlgMakeDirectivity::ReadControls(MakeDirectivityOptions* options) {
    struct Edit {
        wxTextCtrl* edit;
        double low, high;
        float* value;
    };
    std::string message;
    // The gate times are checked for all three gate types, including the ungated ones. The two
    // frequency ranges meet only at 1000 Hz.
    for (const Edit& e : {Edit{reference_, -180, 180, &options->ReferenceAngle},
                          Edit{gateStart_, 0, 10000, &options->Gate.StartMs},
                          Edit{gateLength_, 0, 10000, &options->Gate.LengthMs},
                          Edit{low_, 20, 1000, &options->LowFrequency}, Edit{high_, 1000, 100000, &options->HighFrequency}}) {
        double value = 0;
        if (!ReadNumberEdit(e.edit->GetValue().utf8_string(), e.low, e.high, &value, &message)) {
            RefuseEdit(e.edit, message);
            return false;
        }
        *e.value = static_cast<float>(value);
    }
    // Without a selection GetSelection gives -1, which becomes index 0, the 1/1 octave entry.
    options->SmoothingIndex = std::max(0, smoothing_->GetSelection());
    options->Normalize = normalize_->GetValue();
    options->Symmetrical = symmetrical_->GetValue();
    for (int g = 0; g < 3; ++g)
        if (gates_[g]->GetValue())
            options->Gate.Type = g;
    options->UserInfo = userInfo_->GetValue().utf8_string();
    // The dialog has no control for this type, so it is passed on from the settings.
    options->DirectivityType = GetDirectivitySettings()->DITypeIdx;
    return true;
}

void CDlgMakeDirectivity::OnGetFiles(wxCommandEvent&) {
    const std::string path = AskSeriesFile ? AskSeriesFile() : std::string();
    if (!path.empty())
        ListFiles(path);
}

void CDlgMakeDirectivity::OnDefault(wxCommandEvent&) {
    // The defaults are the shared settings, which hold the choices of the last accepted OK. The
    // file list and the reference angle are not touched.
    ShowSettings();
    userInfo_->Clear();
}

void CDlgMakeDirectivity::OnOK(wxCommandEvent&) {
    MakeDirectivityOptions options;
    if (!ReadControls(&options))
        return;
    // The check needs the reference angle and so has to wait for ReadControls. Nothing has been
    // stored up to this point.
    if (const std::string refusal = MakeDirectivityRefusal(files_, options.ReferenceAngle); !refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    // Given the ranges in ReadControls, this can happen only with 1000 Hz in both edits; the set
    // is then made from 500 to 1000 Hz.
    if (options.LowFrequency >= options.HighFrequency)
        options.LowFrequency = options.HighFrequency / 2;
    // The choices stay for the next set; the symmetrical flag is only read.
    DirectivitySettings& s = *GetDirectivitySettings();
    // The reference angle and the user info are not stored, so a new dialog starts without them.
    s.LowFr = options.LowFrequency;
    s.HighFr = options.HighFrequency;
    s.NormalizeZeroDeg = options.Normalize ? 1 : 0;
    // The setting holds a band count, not the list index; ShowSettings divides by 3 to get the
    // index back.
    s.SmoothingBands = SmoothingBandsOfIndex(options.SmoothingIndex);
    s.GateType = options.Gate.Type;
    s.GateLength = options.Gate.LengthMs;
    s.GateStart = options.Gate.StartMs;
    // The shared data set is filled before the dialog ends, so a caller that sees wxID_OK can go
    // straight on to it.
    MakeDirectivityData(GetDirectivityData(), files_, options);
    EndModal(wxID_OK);
}

bool RunMakeDirectivity(wxWindow* parent) {
    CDlgMakeDirectivity dialog(parent);
    // True comes only from the OK path, after MakeDirectivityData has run; Cancel leaves the data
    // set as it was.
    return dialog.ShowModal() == wxID_OK;
}
