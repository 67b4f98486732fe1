// ir/PirPageControls.h — the controls the pages of the measurement sheet build alike: the
// length, rate and volume list texts, the time-constant row, the "Recorder" group with
// its channel, averages, Record, Default and peak meter, and "Close after recording".
#pragma once

#include <wx/arrstr.h>

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxSizer;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
class wxWindow;
class CPeakMeter;

// Control ids every page with a recorder group uses alike.
enum PirPageCommonId {
    IDC_PIR_CHANNEL = 1069,
    IDC_PIR_SECOND_CHANNEL = 1103,  // the reference or dual-channel check box
    IDC_PIR_INVERT = 1090,
    IDC_PIR_AVERAGES = 1017,
    IDC_PIR_DEFAULT = 1111,
    IDC_PIR_TIME_CONSTANT = 1105,
    IDC_PIR_PEAK_METER = 1115,
    IDC_PIR_CLOSE_AFTER = 1528,
};

inline constexpr int kPirLengthCount = 6;    // "16k" .. "512k"
inline constexpr int kSampleRateCount = 10;
inline constexpr int kVolumeSteps = 21;      // " 0", "-1" .. "-20"

// "16k", "32k" .. "512k".
wxArrayString PirLengthTexts();
// The sample rates of the rate list, as integers.
wxArrayString SampleRateTexts();
// " 0", "-1" .. "-20" (dB).
wxArrayString VolumeTexts();

// `value` limited to low..high: a stored setting outside a list selects its nearest end.
inline int ClampIndex(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// A row "Time constant:" with the (empty) value text `id`, added to `box`; the page may
// add a button to the returned row.
wxBoxSizer* AddTimeConstantRow(wxWindow* parent, wxSizer* box, int id, wxStaticText** value);

// The "Recorder" group: Begin adds the box with the "Preferred input channel" row; the page
// adds its check boxes with AddCheck in its own order; End adds the averages row with
// Record and Default, then the peak meter, and puts the box into `top`.
struct PirRecorderGroup {
    wxStaticBoxSizer* box = nullptr;
    wxWindow* parent = nullptr;  // the group's static box, parent of its controls
    wxChoice* channel = nullptr;
    wxTextCtrl* averages = nullptr;
    wxToggleButton* record = nullptr;
    wxButton* defaultButton = nullptr;
    CPeakMeter* meter = nullptr;

    void Begin(wxWindow* page);
    wxCheckBox* AddCheck(int id, const char* label);
    void End(wxSizer* top, const char* averagesLabel, int recordId, const char* meterLabel);
};

// "Close after recording" at the foot of the page.
wxCheckBox* AddCloseAfterCheck(wxWindow* page, wxSizer* top);
