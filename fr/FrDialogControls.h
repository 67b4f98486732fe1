// fr/FrDialogControls.h — small pieces the frequency-response dialogs share: a float shown
// as the dialogs show it, an OK/Cancel row, reading a float edit within its limits, and the
// layout of the graph setup dialogs.
#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

#include <functional>

class wxCheckBox;
class wxArrayString;
class wxMenu;
class wxSizer;
class wxTextCtrl;
class wxWindow;

// "%.6g", as the dialogs show a float.
wxString FloatText(double value);
wxSizer* OkCancelRow(wxWindow* parent);
// Reads the edit within low .. high; a refused text is shown and the edit takes the focus
// with its text selected. False then, and `value` unchanged.
bool ReadFloatEdit(wxTextCtrl* edit, double low, double high, float* value);
bool ReadIntEdit(wxTextCtrl* edit, int low, int high, int* value);

// The graph setup dialogs: titled groups side by side, each holding two labelled edits, then
// a row of check boxes, then "View all", "Update", "Default", OK and Cancel. `edits` and
// `checks` receive the controls in the order of their ids and labels.
struct LabelledControl {
    int id;
    const char* label;
};
void LayOutGraphSetup(wxDialog* dialog, const char* const* groupTitles, int groupCount, const LabelledControl* editFields,
                      wxTextCtrl** edits, const LabelledControl* checkFields, int checkCount, wxCheckBox** checks,
                      int viewAllId, int updateId, int defaultId);
// The buttons of those dialogs: "View all", "Update" and OK read the edits first and stay on a
// refusal; "View all" fits the values to the graph's data, "Default" shows the defaults,
// "Update" and OK hand the values to the settings and the graph and run `taken` (the window's
// thick-line checks and a redraw); OK then closes.
class CGraphSetupDialog : public wxDialog {
protected:
    CGraphSetupDialog(wxWindow* parent, int id, const wxString& title, std::function<void()> taken);
    void BindSetupButtons(int viewAllId, int updateId, int defaultId);

    virtual void ShowValues() = 0;
    virtual bool ReadEdits() = 0;
    virtual void FitValuesToGraph() = 0;
    virtual void TakeDefaults() = 0;
    virtual void ApplyValues() = 0;

private:
    void OnViewAll(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);
    void OnUpdate(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    std::function<void()> taken_;
};

// The fractional-octave smoothings of the frequency-response windows: 1/1 .. 1/24 octave in
// the smoothing list (index 0 .. 6) and the Smooth menu (commands 37534 .. 37539, 37541).
inline constexpr int kFrSmoothingCount = 7;
inline constexpr int kFrSmoothings[kFrSmoothingCount] = {1, 2, 3, 6, 9, 12, 24};
int FrSmoothingCommand(int index);
// The list index of 1/b octave; 1/3 octave's for a value not in the list.
int FrSmoothingIndexOf(int b);
// The list's texts ("1/1" ..) and the menu's check items ("1/&1 octave" ..).
wxArrayString FrSmoothingChoices();
void AppendFrSmoothingItems(wxMenu* menu);
