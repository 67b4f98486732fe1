// ir/PirPageControls.cpp — the controls the pages of the measurement sheet build alike.
#include "ir/PirPageControls.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "audio/PeakMeter.h"
#include "core/SettingsRecords.h"

wxArrayString PirLengthTexts() {
    wxArrayString texts;
    // Each entry doubles the one before, so index i means 16k << i (index 3 is "128k"). The number
    // of entries has to match kPirLengthCount.
    for (const char* text : {"16k", "32k", "64k", "128k", "256k", "512k"}) texts.Add(text);
    return texts;
}

// Entries follow the order of GetSampleRateByIndex, so a list selection can be used directly as
// the rate index.
wxArrayString SampleRateTexts() {
    wxArrayString texts;
    for (int i = 0; i < kSampleRateCount; ++i) texts.Add(wxString::Format("%d", GetSampleRateByIndex(i)));
    return texts;
}

wxArrayString VolumeTexts() {
    wxArrayString texts;
    texts.Add(" 0");
    // The list index is the attenuation in dB: entry 6 reads "-6". Zero is added separately, with
    // its leading space.
    for (int i = 1; i < kVolumeSteps; ++i) texts.Add(wxString::Format("%d", -i));
    return texts;
}

wxBoxSizer* AddTimeConstantRow(wxWindow* parent, wxSizer* box, int id, wxStaticText** value) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, "Time constant:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    *value = new wxStaticText(parent, id, "");
    // Proportion 1 gives the value the rest of the row, leaving room for text that is set later.
    row->Add(*value, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    box->Add(row, 0, wxEXPAND);
    return row;
}

// Must run before AddCheck and End, which both use the `box` and `parent` set here.
void PirRecorderGroup::Begin(wxWindow* page) {
    box = new wxStaticBoxSizer(wxVERTICAL, page, "Recorder");
    parent = box->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, "Preferred input channel"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    wxArrayString channels;
    channels.Add("Left");
    channels.Add("Right");
    channel = new wxChoice(parent, IDC_PIR_CHANNEL, wxDefaultPosition, wxDefaultSize, channels);
    row->Add(channel, 0, wxALL, 4);
    box->Add(row);
}

// Check boxes appear in call order, between the channel row and the averages row that End appends.
wxCheckBox* PirRecorderGroup::AddCheck(int id, const char* label) {
    auto* check = new wxCheckBox(parent, id, label);
    box->Add(check, 0, wxALL, 4);
    return check;
}

void PirRecorderGroup::End(wxSizer* top, const char* averagesLabel, int recordId, const char* meterLabel) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, averagesLabel), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    averages = new wxTextCtrl(parent, IDC_PIR_AVERAGES, "1");
    row->Add(averages, 0, wxALL, 4);
    record = new wxToggleButton(parent, recordId, "&Record");
    row->Add(record, 0, wxALL, 4);
    defaultButton = new wxButton(parent, IDC_PIR_DEFAULT, "&Default");
    row->Add(defaultButton, 0, wxALL, 4);
    box->Add(row);
    meter = new CPeakMeter(parent, IDC_PIR_PEAK_METER, wxDefaultPosition, wxSize(320, 30));
    meter->SetLabel(meterLabel);
    box->Add(meter, 0, wxEXPAND | wxALL, 4);
    // Only here does the box join the page's layout and pass to the ownership of `top`, so a group
    // without End is never laid out.
    top->Add(box, 0, wxEXPAND | wxALL, 6);
}

// The check box is a child of the page, not of the recorder group. It lands below whatever `top`
// already holds, so call this after End to keep it at the foot.
wxCheckBox* AddCloseAfterCheck(wxWindow* page, wxSizer* top) {
    auto* check = new wxCheckBox(page, IDC_PIR_CLOSE_AFTER, "Close after recording");
    top->Add(check, 0, wxALL, 8);
    return check;
}
