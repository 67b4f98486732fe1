// fr/FrCompDlg.cpp — controls, load and OK of the compensation curve dialogs.
#include "fr/FrCompDlg.h"

#include "fr/FrCompData.h"
#include "fr/FrCompGraph.h"
#include "ir/RecordGraphWindow.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphDialogLayout.h"
#include "ui/OkButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// Builds the compensation dialog from a configuration and keeps its controls, its model and its
// graph in step. Handlers first copy the check boxes into the model where it matters, change the
// model, then pass the result to the controls and the graph. Loading acts on the process-wide
// curve at once, while the use flags and the range reach their lasting places only on OK. The
// graph is optional: if it cannot attach, its pointer is null and the handlers work without it.
constexpr int kClientWidth = 780;
constexpr int kClientHeight = 500;
}  // namespace

CFrCompDlg::CFrCompDlg(wxWindow* parent, const FrCompDialogConfig& config)
    : CGraphHostDialog(parent, config.DialogId, wxString::FromUTF8(config.Title), wxDefaultPosition,
                       wxSize(kClientWidth, kClientHeight)),
      model_(config) {
    SetClientSize(kClientWidth, kClientHeight);
    GraphDialogLayout layout(this, config.GraphId);
    // Under the graph: the file row, then the use row.
    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(new wxButton(this, config.LoadId, "Load"), 0, wxRIGHT, 4);
    fileName_ = new wxTextCtrl(this, config.FileNameId, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    fileRow->Add(fileName_, 1, wxALIGN_CENTER_VERTICAL);
    auto* useRow = new wxBoxSizer(wxHORIZONTAL);
    use_ = new wxCheckBox(this, config.UseId, wxString::FromUTF8(config.UseLabel));
    useRow->Add(use_, 0, wxRIGHT, 24);
    // A configuration with id 0 here gets no second check box. The pointer then stays null, which
    // is why ShowValues and ReadChecks test it.
    if (config.UseForSpectraId) {
        useForSpectra_ = new wxCheckBox(this, config.UseForSpectraId, wxString::FromUTF8(config.UseForSpectraLabel));
        useRow->Add(useForSpectra_);
    }
    auto* rows = new wxBoxSizer(wxVERTICAL);
    rows->Add(fileRow, 0, wxEXPAND | wxBOTTOM, 8);
    rows->Add(useRow);
    layout.Bottom()->Add(rows, 1);

    AddRecordMenuButtons(this, layout, {{"&Edit", [this] { return CreateEditMenu(); }},
                                        {"&View", [this] { return CreateViewMenu(); }}});
    // Labels of the column have ids of their own, which no command names.
    int labelId = 30301;
    auto label = [&](const char* text) { layout.AddLabel(new wxStaticText(this, labelId++, wxString::FromUTF8(text))); };
    label("Range(dB)");
    range_ = new wxChoice(this, config.RangeId);
    // Entry i reads (i + 1) x 10, the same rule as FrCompSpanDb, so the selection index can serve
    // directly as the model's RangeIndex: entry 0 is "10", entry 1 "20", entry 9 "100".
    for (int i = 0; i < kFrCompRangeCount; ++i)
        range_->Append(wxString::Format("%d", (i + 1) * 10));
    layout.AddToColumn(range_);
    layout.AddGap();
    label(config.ShowLabel);
    showInterpolated_ = new wxCheckBox(this, config.ShowInterpolatedId, wxString::FromUTF8(config.ShowCheckLabel));
    layout.AddToColumn(showInterpolated_);
    label(config.InterpolatedLabel);
    layout.AddGap();
    layout.AddToColumn(new wxButton(this, config.CopyId, "Copy"));
    layout.Column()->AddStretchSpacer();
    layout.AddToColumn(NewOkButton(this));
    layout.AddToColumn(new wxButton(this, wxID_CANCEL, "Cancel"));
    layout.Apply();

    graph_ = new CFrCompGraph(this, wxID_ANY);
    // Set as a replaceable function, so a caller can supply a path without opening the file
    // dialog. OnLoad treats an empty function like a cancelled choice.
    ChooseFile = [this] { return AskForFile(); };

    Bind(wxEVT_BUTTON, &CFrCompDlg::OnLoad, this, config.LoadId);
    Bind(wxEVT_CHOICE, &CFrCompDlg::OnRange, this, config.RangeId);
    Bind(wxEVT_CHECKBOX, &CFrCompDlg::OnShowInterpolated, this, config.ShowInterpolatedId);
    Bind(wxEVT_BUTTON, &CFrCompDlg::OnCopyButton, this, config.CopyId);
    Bind(wxEVT_BUTTON, &CFrCompDlg::OnOK, this, wxID_OK);
}

bool CFrCompDlg::OnInitDialog() {
    const FrCompDialogConfig& config = model_.Config();
    if (graph_ && graph_->AttachToDlgItem(config.GraphId, this)) {
        SetGraph(graph_);
    } else {
        // The dialog still works without its graph.
        ShowMessage(config.AttachFailure);
        if (graph_)
            graph_->Destroy();
        // Later code tests this pointer before touching the graph, so it must not keep pointing at
        // the destroyed window.
        graph_ = nullptr;
    }
    CGraphHostDialog::OnInitDialog();
    if (graph_) {
        graph_->Model().SetLowestFrequency(config.LowestFrequency);
        graph_->Model().SetProgramName(config.ProgramName);
        graph_->Model().SetSpanDb(model_.SpanDb());
        // Comes after the axis settings because SetCurve repaints: the first picture then already
        // has the right lowest frequency, name and span.
        graph_->SetCurve(&model_.Curve());
    }
    ShowValues();
    return false;
}

wxMenu* CFrCompDlg::CreateEditMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdCopy, "&Copy\tCtrl+C");
    return menu;
}

wxMenu* CFrCompDlg::CreateViewMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdBwBackground, "&B/W background color\tCtrl+B ");
    menu->AppendCheckItem(kCmdThickLines, "Thick &Lines");
    menu->AppendCheckItem(kCmdThickGrid, "Thick &Grid");
    return menu;
}

std::string CFrCompDlg::AskForFile() {
    wxFileDialog dialog(this, "Open", "", "*.mic", wxString::FromUTF8(model_.Config().FileFilter),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancelling gives an empty string, which OnLoad takes as "do nothing".
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return dialog.GetPath().utf8_string();
}

void CFrCompDlg::ShowValues() {
    use_->SetValue(model_.UseForResponses != 0);
    if (useForSpectra_)
        useForSpectra_->SetValue(model_.UseForSpectra != 0);
    // ChangeValue, unlike SetValue, sends no text event, so filling the field cannot look like
    // user input.
    fileName_->ChangeValue(wxString::FromUTF8(model_.FileName));
    range_->SetSelection(model_.RangeIndex);
    showInterpolated_->SetValue(model_.ShowInterpolated);
}

void CFrCompDlg::ReadChecks() {
    model_.UseForResponses = use_->GetValue() ? 1 : 0;
    if (useForSpectra_)
        model_.UseForSpectra = useForSpectra_->GetValue() ? 1 : 0;
}

void CFrCompDlg::OnLoad(wxCommandEvent&) {
    const std::string path = ChooseFile ? ChooseFile() : std::string();
    if (path.empty())
        return;
    // ShowValues below writes the model's flags back to the check boxes. Without this read, a box
    // ticked since the dialog opened would lose its tick on loading a file.
    ReadChecks();
    // The result is not needed: after a failure the model still holds the old curve and name, so
    // the refresh below simply shows them again.
    model_.Load(path);
    ShowValues();
    if (graph_)
        graph_->SetCurve(&model_.Curve());
}

void CFrCompDlg::OnRange(wxCommandEvent&) {
    ReadChecks();
    const int selection = range_->GetSelection();
    // With nothing selected the model keeps its earlier range; wxNOT_FOUND is -1 and is no valid
    // index.
    if (selection != wxNOT_FOUND)
        model_.RangeIndex = selection;
    if (graph_) {
        graph_->SetSpanDb(model_.SpanDb());
        graph_->Redraw();
    }
}

void CFrCompDlg::OnShowInterpolated(wxCommandEvent&) {
    // The model's value is flipped and the box is then set from it, so the model decides what is
    // shown. SetValue sends no check box event, so this handler is not entered again.
    model_.ShowInterpolated = !model_.ShowInterpolated;
    showInterpolated_->SetValue(model_.ShowInterpolated);
    if (graph_) {
        graph_->SetShowInterpolated(model_.ShowInterpolated);
        graph_->Redraw();
    }
}

void CFrCompDlg::OnCopyButton(wxCommandEvent&) {
    // The button sends the same command as "Copy" in the Edit menu, so both take one path through
    // the window's event handling.
    wxCommandEvent copy(wxEVT_MENU, kCmdCopy);
    ProcessWindowEvent(copy);
}

void CFrCompDlg::OnOK(wxCommandEvent&) {
    // The flags must be in the model before Ok stores them, and EndModal comes last because it
    // ends the ShowModal call that the run functions wait in.
    ReadChecks();
    model_.Ok();
    EndModal(wxID_OK);
}

bool RunFrCompDlg(wxWindow* parent) {
    CFrCompDlg dialog(parent);
    // Cancel keeps the stored flags and range, but a curve loaded meanwhile stays in place, since
    // Load has already replaced the shared one.
    return dialog.ShowModal() == wxID_OK;
}

bool RunFrCompMouthDlg(wxWindow* parent) {
    CFrCompMouthDlg dialog(parent);
    return dialog.ShowModal() == wxID_OK;
}
