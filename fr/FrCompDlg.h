// fr/FrCompDlg.h — the compensation curve dialogs: the microphone's, the artificial mouth's and
// Tarvi's configuration of the same window, each showing its curve in a CFrCompGraph.
#pragma once

#include "fr/FrCompDlgModel.h"
#include "ui/GraphHostDialog.h"

#include <functional>
#include <string>

class CFrCompGraph;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CFrCompDlg : public CGraphHostDialog {
public:
    // The microphone dialog, or another configuration of it.
    explicit CFrCompDlg(wxWindow* parent, const FrCompDialogConfig& config = MicFrCompDialogConfig());

    bool OnInitDialog() override;

    FrCompDialogModel& Model() { return model_; }
    CFrCompGraph* CompGraph() const { return graph_; }

    // How "Load" asks for a file: by default the open-file dialog; empty when cancelled.
    std::function<std::string()> ChooseFile;

private:
    wxMenu* CreateEditMenu();
    wxMenu* CreateViewMenu();
    std::string AskForFile();
    void ShowValues();
    void ReadChecks();
    void OnLoad(wxCommandEvent& event);
    void OnRange(wxCommandEvent& event);
    void OnShowInterpolated(wxCommandEvent& event);
    void OnCopyButton(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    FrCompDialogModel model_;
    CFrCompGraph* graph_ = nullptr;
    wxCheckBox* use_ = nullptr;
    wxCheckBox* useForSpectra_ = nullptr;
    wxTextCtrl* fileName_ = nullptr;
    wxChoice* range_ = nullptr;
    wxCheckBox* showInterpolated_ = nullptr;
};

// "FR for artificial mouth  compensation": the dialog on the artificial-mouth curve.
class CFrCompMouthDlg : public CFrCompDlg {
public:
    explicit CFrCompMouthDlg(wxWindow* parent) : CFrCompDlg(parent, MouthFrCompDialogConfig()) {}
};

// Run modally from the main frame's commands; true after OK.
bool RunFrCompDlg(wxWindow* parent);
bool RunFrCompMouthDlg(wxWindow* parent);
