// tarvi/GraphSetupFields.h — the field handling the setup dialogs of the graphs against
// voltage or level share, and their settings dialogs too: numeric edits read against their
// ranges, numbers shown short, labelled edits, and the Default / Update / Cancel / OK row.
#pragma once

#include <functional>
#include <span>

class wxChoice;
class wxDialog;
class wxFlexGridSizer;
class wxSizer;
class wxTextCtrl;
class wxWindow;

// A numeric edit and the range it accepts; `value` receives what it holds.
struct RangedEdit {
    wxTextCtrl* edit;
    double low, high;
    double value = 0;
};
// Reads the edits in order; false after the range message of the first refused one (the
// edits after it then unread).
bool ReadRangedEdits(std::span<RangedEdit> edits);
// The value in its shortest form ("%g").
void ShowNumber(wxTextCtrl* edit, double value);
// The width of the edits in the setup grids, in pixels (AddLabelledEdit's `width`).
inline constexpr int kSetupEditWidth = 90;

// The sampling-rate combo of the measurement settings, 11025 to 192000 Hz. A stored rate that
// is not among them shows as 48000 Hz.
wxChoice* NewSampleRateChoice(wxWindow* parent, int id);
void ShowSampleRate(wxChoice* choice, int rate);
int ChosenSampleRate(const wxChoice* choice);

// The handlers of a graph setup dialog's buttons.
struct GraphSetupActions {
    std::function<void()> showDefaults;
    // The fields into the settings; false after the message of a refused field.
    std::function<bool()> store;
    // The graph takes the stored settings.
    std::function<void()> apply;
};
// Default shows the defaults, Update stores and applies, Cancel closes, OK stores and closes.
// Returns the row, bound, to be placed by the dialog.
wxSizer* AddGraphSetupButtons(wxDialog* dialog, int defaultId, int updateId, GraphSetupActions actions);
