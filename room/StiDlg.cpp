// room/StiDlg.cpp — the STI, STIPA and STITEL window.
#include "room/StiDlg.h"
#include "core/LevelLimits.h"
#include "ui/GraphImage.h"

#include "ir/RtaDoc.h"
#include "room/StiFileDialogs.h"
#include "room/StiOctSplDlg.h"
#include "room/StiWindowHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Runs one speech transmission window for whichever method its model was built with. Typed levels
// go from the edits into model_ through ReadFields, Apply computes with them, and the report text
// comes back into the read-only box. The level meter and the level-file import work the other way:
// ReloadFields refreshes the model, then ShowFields rewrites the edits. The constructor builds
// every control before it runs the first computation, because the last steps write into those
// controls. Closing reads the edits once more and has the model store them.
constexpr int kMenuButtons = 30301;  // ids of the menu buttons, which no command names
const char* const kBandTexts[7] = {"125", "250", "500", "1000", "2000", "4000", "8000"};

}  // namespace

CStiReportDlg::CStiReportDlg(wxWindow* parent, const CRtaDoc* document, StiMethod method)
    : wxDialog(parent, IDD_STI, "Speech Transmission Index", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      document_(document),
      model_(method) {
    // Set before any command can run. The meter is a local object, so its window is gone once the
    // call returns; anything but OK counts as false.
    RunLevelMeter = [](wxWindow* owner) {
        CStiOctSplDlg meter(owner, true);
        return meter.ShowModal() == wxID_OK;
    };
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(CreateMenuButtonRow(this, kMenuButtons,
                                 {{"&File", [this] { return CreateFileMenu(); }},
                                  {"&Edit", [this] { return CreateEditMenu(); }}}),
             0, wxALL, 4);
    report_ = new wxTextCtrl(this, IDC_STI_REPORT, "", wxDefaultPosition, wxSize(640, 380),
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxVSCROLL);
    report_->SetFont(ReportFont());
    top->Add(report_, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);

    // Eight columns, one for the row label and seven for the bands. The sizer fills row by row, so
    // the order of the Add calls below decides where each control lands.
    auto* grid = new wxFlexGridSizer(8, 4, 4);
    grid->Add(new wxStaticText(this, wxID_ANY, "F (Hz)"), 0, wxALIGN_CENTER_VERTICAL);
    for (const char* band : kBandTexts) grid->Add(new wxStaticText(this, wxID_ANY, band), 0, wxALIGN_CENTER);
    grid->Add(new wxStaticText(this, wxID_ANY, "SNR (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    for (int k = 0; k < 7; ++k) {
        snr_[k] = new wxTextCtrl(this, IDC_STI_SNR_FIRST + k, "", wxDefaultPosition, wxSize(64, -1), wxTE_CENTRE);
        grid->Add(snr_[k]);
    }
    grid->Add(new wxStaticText(this, wxID_ANY, "Speech (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    for (int k = 0; k < 7; ++k) {
        // k runs to 6, giving ids 1645 to 1651; 1652 already belongs to the female check box, so
        // the row cannot grow without new ids.
        speech_[k] = new wxTextCtrl(this, IDC_STI_SPEECH_FIRST + k, "", wxDefaultPosition, wxSize(64, -1));
        grid->Add(speech_[k]);
    }
    top->Add(grid, 0, wxALL, 6);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    apply_ = new wxButton(this, IDC_STI_APPLY, "Apply SNR and masking");
    buttons->Add(apply_, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, IDC_STI_RECORD, "Record signal and noise"), 0, wxRIGHT, 6);
    female_ = new wxCheckBox(this, IDC_STI_FEMALE, "Use as female speech levels");
    buttons->Add(female_, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 6);
    buttons->Add(new wxButton(this, IDC_STI_COPY_TEXT, "Copy text"));
    top->Add(buttons, 0, wxALL, 6);
    SetSizerAndFit(top);

    // Each button and its menu entry have different ids but call the same method, so a command
    // behaves the same from both places.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ApplyCorrections(); }, IDC_STI_APPLY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ApplyCorrections(); }, ID_STI_APPLY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RecordSignalAndNoise(); }, IDC_STI_RECORD);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { RecordSignalAndNoise(); }, ID_STI_RECORD_LEVELS);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyText(); }, IDC_STI_COPY_TEXT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopyText(); }, ID_STI_COPY_TEXT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ImportLevels(); }, ID_STI_IMPORT_LEVELS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ExportLevels(); }, ID_STI_EXPORT_LEVELS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { SaveReport(); }, ID_STI_SAVE_REPORT);
    // The female value only changes which line the report prints.
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { model_.female = female_->GetValue(); }, IDC_STI_FEMALE);
    // Enter does not close the window; Escape and the close box store the levels.
    Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseStoringLevels(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseStoringLevels(); });
    BindWindowImageKeys(this, ID_STI_COPY_WINDOW, ID_STI_SAVE_WINDOW);

    // Initialisation: the first computation and report, then the fields.
    if (method == StiMethod::Stitel)
        ShowBoxText("Wait!");
    // Without a document nothing is computed, and the box and fields below show what the model
    // holds from its construction.
    if (document_)
        model_.Initialise(document_->Header, document_->Samples);
    // Replaces the "Wait!" text, so it has to come after Initialise.
    ShowBoxText(model_.BoxText());
    ShowFields();
    if (model_.Rated()) {
        if (!model_.FemaleCheckEnabled())
            female_->Disable();
        apply_->SetLabel(model_.ApplyButtonText());
    }
    // ReadFields and ShowFields skip the check box for this method too, so model_.female is left
    // alone.
    if (method == StiMethod::Stipa)
        female_->Disable();
}

wxMenu* CStiReportDlg::CreateFileMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_STI_SAVE_REPORT, "&Save report in ASCII file");
    menu->Append(ID_STI_IMPORT_LEVELS, "&Import speech SPL and  SNR from ASCII file");
    menu->Append(ID_STI_EXPORT_LEVELS, "Export speech SPL and SNR to ASCII file");
    return menu;
}

wxMenu* CStiReportDlg::CreateEditMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_STI_COPY_TEXT, "&Copy text");
    menu->Append(ID_STI_RECORD_LEVELS, "&Record speech SPL and SNR");
    menu->Append(ID_STI_APPLY, "&Apply masking and SNR correction");
    return menu;
}

// Copies the edits band by band, so values accepted before a refusal are already in the model: if
// band 3 is refused, bands 0 to 2 have been taken. With showRefusal false a refused edit is passed
// over, the rest are still read, and the result is true.
bool CStiReportDlg::ReadFields(bool showRefusal) {
    // Under the bounds of the speech-level file they are exported to and of the meter levels
    // they are handed over from, so that the file reads back and the corrections stay finite.
    for (int k = 0; k < 7; ++k) {
        // A ratio is the difference of two levels. With each level within plus or minus L it can
        // reach L - (-L) = 2L, hence twice the level bound.
        if (!ReadFloatEdit(snr_[k], -2 * kMeterLevelLimitDb, 2 * kMeterLevelLimitDb, &model_.snr[k], showRefusal) &&
            showRefusal)
            return false;
        if (!ReadFloatEdit(speech_[k], -kMeterLevelLimitDb, kMeterLevelLimitDb, &model_.speechLevel[k], showRefusal) &&
            showRefusal)
            return false;
    }
    if (model_.Method() != StiMethod::Stipa)
        model_.female = female_->GetValue();
    return true;
}

// Overwrites whatever is typed in the edits. ChangeValue sends no text event, unlike SetValue.
void CStiReportDlg::ShowFields() {
    for (int k = 0; k < 7; ++k) {
        snr_[k]->ChangeValue(FloatEditText(model_.snr[k]));
        speech_[k]->ChangeValue(FloatEditText(model_.speechLevel[k]));
    }
    if (model_.Method() != StiMethod::Stipa)
        female_->SetValue(model_.female);
}

void CStiReportDlg::ShowBoxText(const std::string& text) { report_->ChangeValue(wxString::FromUTF8(text)); }

// A refused field ends the command before the model computes, so the report on screen stays as it
// was.
void CStiReportDlg::ApplyCorrections() {
    if (!ReadFields(true))
        return;
    model_.Apply();
    // An unrated result keeps the previous text in the box.
    if (model_.Rated())
        ShowBoxText(model_.Report());
}

// Only the fields are refreshed here; the report keeps its old figures until the corrections are
// applied.
void CStiReportDlg::RecordSignalAndNoise() {
    // An empty std::function would throw when called, so it is tested first. When the meter is
    // cancelled, unapplied edits stay in the fields.
    if (!RunLevelMeter || !RunLevelMeter(this))
        return;
    // The model decides whether this method takes over the meter's levels; if not, the edits stay
    // untouched.
    if (!model_.ReloadsAfterMeter())
        return;
    model_.ReloadFields();
    ShowFields();
}

void CStiReportDlg::ImportLevels() {
    // Unapplied edits stay when the file is refused.
    if (!ImportSpeechLevelsText(this))
        return;
    // The model must reload before ShowFields, which copies from the model and would otherwise
    // show the values from before the import.
    model_.ReloadFields();
    ShowFields();
}

void CStiReportDlg::ExportLevels() { ExportSpeechLevelsText(this); }

// The text is fetched once, so clipboard and file receive the same report. The copy comes before
// the file dialog and its result is not looked at: cancelling the dialog still leaves the report
// on the clipboard, and a clipboard failure does not stop the saving.
void CStiReportDlg::SaveReport() {
    const std::string text = model_.BoxText();
    CopyReportText(text);
    SaveReportText(this, text);
}

void CStiReportDlg::CopyText() {
    // Selects the whole box as a visible sign only; the copied text comes from the model, not from
    // the control.
    report_->SetSelection(-1, -1);
    CopyReportText(model_.BoxText());
}

// Reading without refusals means a bad entry cannot keep the window open: that field's last
// accepted value is stored instead.
void CStiReportDlg::CloseStoringLevels() {
    ReadFields(false);
    model_.StoreFields();
    // EndModal is valid only while ShowModal is running. A modeless window is hidden, not
    // destroyed, so its object and model live on.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}
