// room/RevDlg.cpp — the energy decay dialog.
#include "room/RevDlg.h"

#include "core/MeterSettingsRecords.h"
#include "ir/RecordGraphWindow.h"
#include "ir/RtaDoc.h"
#include "room/AcParamsDlg.h"
#include "platform/CLocaleText.h"
#include "room/GridReportDlg.h"
#include "room/RevAutoEstSetup.h"
#include "ui/GraphDialogLayout.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Shows the energy decay of one octave band of a response at a time and collects the evaluated
// bands for a table. A change of band, tail or method goes through Evaluate, which copies the
// control states into the view's decay model, then computes and redraws. ShowResult files the
// model's values in the log set under the selected band and writes the result line. The automatic
// evaluation fills a set of its own and leaves the log alone. OnInitDialog has to run first, since
// it takes the samples from the document.
constexpr int kLogBands = 9;
// The position in this list is also the index into the log set's arrays, so it must follow the
// extended octave plan entry by entry: 0 is wideband with centre 0, 8 is 8 kHz. The item called
// "62.5Hz" is evaluated at the plan's 63 Hz.
const char* const kBandItems[kLogBands] = {"Wide", "62.5Hz", "125 Hz", "250 Hz", "500 Hz", "1 kHz", "2 kHz", "4 kHz", "8 kHz"};
constexpr int kFirstMenuButton = 30201;  // ids of the menu buttons, which no command names

}  // namespace

CRevDlg::CRevDlg(wxWindow* parent, const CRtaDoc* document)
    : CGraphHostDialog(parent, IDD_REV, "Acoustical Energy Decay", wxDefaultPosition, wxSize(900, 560)),
      document_(document) {
    // The log set collects the octave bands evaluated by hand; its user range is set by
    // the cursor and marker, so its tables read "T60user(s)".
    logSet_.noiseMethod = 0;
    logSet_.showWideband = 1;
    logSet_.userRange = 0;

    GraphDialogLayout layout(this, IDC_REV_GRAPH);
    layout.Top()->Add(CreateMenuButtonRow(this, kFirstMenuButton,
                                          {{"&Automatic ISO3382 evaluation", [this] { return CreateAutomaticMenu(); }},
                                           {"&Edit", [this] { return CreateEditMenu(); }}}));
    view_ = new CRevView(this, wxID_ANY);
    SetGraph(view_);
    result_ = new wxStaticText(this, IDC_REV_RESULT, "", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    layout.Bottom()->Add(result_, 1, wxALIGN_CENTER_VERTICAL);

    auto label = [&](const char* text) { layout.AddLabel(new wxStaticText(this, wxID_ANY, text)); };
    label("Filtering");
    band_ = new wxChoice(this, IDC_REV_BAND);
    for (const char* item : kBandItems) band_->Append(item);
    layout.AddToColumn(band_);
    layout.AddRow({new wxSpinButton(this, IDC_REV_BAND_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL)});
    label("Noise Tail");
    tail_ = new wxChoice(this, IDC_REV_TAIL);
    tail_->Append("Auto");
    // Item 0 is "Auto" and item k stands for (k - 1) * 5 percent, so 0% is item 1 and 95% is item
    // 20. Evaluate turns the index back into a share by the same rule, and both must change
    // together.
    for (int p = 0; p <= 95; p += 5) tail_->Append(wxString::Format("%d%%", p));
    layout.AddToColumn(tail_);
    method_ = new wxChoice(this, IDC_REV_METHOD);
    for (const char* item : {"Trun", "Trun+C", "Sub"}) method_->Append(item);
    layout.AddToColumn(method_);
    label("dB range");
    // Without wxTE_PROCESS_ENTER the box would not send the text-enter event that applies a typed
    // range.
    range_ = new wxComboBox(this, IDC_REV_RANGE, "70", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxTE_PROCESS_ENTER);
    for (int r = 10; r <= 120; r += 10) range_->Append(wxString::Format("%d", r));
    range_->SetMaxLength(3);
    layout.AddToColumn(range_);
    layout.AddToColumn(new wxButton(this, IDC_REV_T60, "T60"));
    layout.AddToColumn(new wxButton(this, IDC_REV_LOG, "Log"));
    label("Zoom");
    layout.AddRow({new wxButton(this, IDC_REV_MIN, "Min", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
                   new wxButton(this, IDC_REV_MAX, "Max", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
                   new wxSpinButton(this, IDC_REV_ZOOM_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL)});
    label("Scroll");
    layout.AddRow({new wxSpinButton(this, IDC_REV_SCROLL_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_HORIZONTAL)});
    // The result line holds its longest text whole, also at the dialog's smallest size.
    result_->SetMinSize(wxSize(
        result_->GetTextExtent(" f=16000Hz, T60=10.000s (r=-1.000), EDT=10.000s, C80=-20.00dB, C50=-20.00dB, D50=100.0%, "
                               "Ts=1000.0ms")
                .x,
        -1));
    layout.Apply();

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnT60(); }, IDC_REV_T60);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenLog(); }, IDC_REV_LOG);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SelectBand(band_->GetSelection()); }, IDC_REV_BAND);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SelectTail(tail_->GetSelection()); }, IDC_REV_TAIL);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SelectMethod(method_->GetSelection()); }, IDC_REV_METHOD);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ApplyRange(); }, IDC_REV_RANGE);
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ApplyRange(); }, IDC_REV_RANGE);
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepBand(true); }, IDC_REV_BAND_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepBand(false); }, IDC_REV_BAND_SPIN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (view_->Decay().ShowAll()) view_->Redraw();
    }, IDC_REV_MIN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        view_->Decay().ShowRange();
        view_->Redraw();
    }, IDC_REV_MAX);
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) {
        if (view_->Decay().DecayZoomIn()) view_->Redraw();
    }, IDC_REV_ZOOM_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) {
        if (view_->Decay().DecayZoomOut()) view_->Redraw();
    }, IDC_REV_ZOOM_SPIN);
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { view_->Scroll(40); }, IDC_REV_SCROLL_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { view_->Scroll(-40); }, IDC_REV_SCROLL_SPIN);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { RunAutomatic(1, true); }, ID_REV_GRAPH_OCTAVE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { RunAutomatic(1, false); }, ID_REV_TABLE_OCTAVE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { RunAutomatic(3, true); }, ID_REV_GRAPH_THIRD);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { RunAutomatic(3, false); }, ID_REV_TABLE_THIRD);
    // The setup only writes the shared settings. RunAutomatic reads them at its start, so a change
    // counts from the next automatic run and does not touch the decay shown here.
    Bind(wxEVT_MENU, [](wxCommandEvent&) {
        CRevAutoEstSetup setup;
        setup.ShowModal();
    }, ID_REV_SETUP);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // Moving the marker only redraws; the result line and the log keep their values until the
        // next T60 or a change of band, tail or method.
        view_->Decay().SetMarker(view_->Decay().Cursor());
        view_->Redraw();
    }, ID_REV_SET_MARKER);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        view_->Decay().ClearMarker();
        view_->Redraw();
    }, ID_REV_DELETE_MARKER);
}

bool CRevDlg::OnInitDialog() {
    CGraphHostDialog::OnInitDialog();
    view_->AttachToDlgItem(IDC_REV_GRAPH, this);
    if (document_) {
        header_ = document_->Header;
        // This is a borrowed pointer into the document's data, not a copy, so the buffer must stay
        // in place for as long as the dialog evaluates.
        samples_ = document_->Samples;
        title_ = document_->GetUserReadableName().utf8_string();
    }
    // The extended octave plan gives the nine centres that match the band list. It must be in
    // place before the first evaluation, which takes its centre frequency from here.
    logSet_.SetBandMode(1, 1);
    logSet_.Clear();
    view_->InitColors();
    view_->SetFileName(title_);
    if (samples_)
        view_->SetData(header_, samples_);
    SetTitle(wxString::FromUTF8("Acoustical Energy Decay (" + title_ + ")"));
    band_->SetSelection(0);
    tail_->SetSelection(0);
    method_->SetSelection(0);
    // Selecting items from code sends no choice event, so the first evaluation, wideband with
    // automatic tail, is started by hand.
    OnT60();
    view_->SetFocus();
    return false;
}

wxMenu* CRevDlg::CreateAutomaticMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_REV_GRAPH_OCTAVE, "&Graphical presentation for 1/1 octave bands");
    menu->Append(ID_REV_TABLE_OCTAVE, "&Table presentation for 1/1 octave bands");
    menu->Append(ID_REV_GRAPH_THIRD, "G&raphical presentation for 1/3 octave bands");
    menu->Append(ID_REV_TABLE_THIRD, "Ta&ble presentation for 1/3 octave bands");
    menu->AppendSeparator();
    menu->Append(ID_REV_SETUP, "&Setup ");
    return menu;
}

wxMenu* CRevDlg::CreateEditMenu() {
    auto* menu = new wxMenu;
    menu->Append(kCmdCopy, "&Copy\tCtrl+C");
    menu->Append(kCmdBwBackground, "&B/W background color\tCtrl+B");
    menu->AppendCheckItem(kCmdThickLines, "Thick &Lines");
    menu->AppendCheckItem(kCmdThickGrid, "Thick &Grid");
    menu->AppendSeparator();
    menu->Append(ID_REV_SET_MARKER, "&Set marker");
    menu->Append(ID_REV_DELETE_MARKER, "&Delete marker");
    return menu;
}

bool CRevDlg::BandRefused(int index) const {
    // The index is tested first, so -1 for no selection never reaches the array. An octave band
    // reaches up to about 1.414 times its centre, so a centre below 0.707 * fs/2 keeps the whole
    // band under fs/2. At 16000 Hz the limit is 5656 Hz: 4 kHz passes and 8 kHz is refused.
    return index < 0 || index >= kLogBands || logSet_.freq[index] >= 0.707 * header_.SampleRate / 2;
}

void CRevDlg::Evaluate() {
    if (!samples_)
        return;
    EnergyDecayGraphModel& m = view_->Decay();
    const int tailIndex = std::max(tail_->GetSelection(), 0);
    // The model takes -1 for an automatic tail, otherwise a number of samples. Item 5, "20%", of a
    // 48000-sample response gives 4 * 0.05 * 48000 = 9600.
    m.Band.tail = tailIndex == 0 ? -1 : static_cast<int>((tailIndex - 1) * 0.05 * header_.NumSamples);
    m.Band.method = std::max(method_->GetSelection(), 0);
    // A centre of 0 means wideband, which ResultText also tests for. The clamp turns a missing
    // selection into that band.
    m.Band.centre = static_cast<float>(logSet_.freq[std::clamp(band_->GetSelection(), 0, kLogBands - 1)]);
    m.Band.bandsPerOctave = 1;
    view_->Compute(samples_);
    view_->Redraw();
}

void CRevDlg::OnT60() {
    // The evaluation has to come first, because ShowResult files whatever the model holds under
    // the band now selected. This command shows and logs the values even without a marker, unlike
    // the three Select methods.
    Evaluate();
    ShowResult();
}

void CRevDlg::SelectBand(int index) {
    if (BandRefused(index)) {
        band_->SetSelection(0);
        return;
    }
    // Evaluate reads the list and not the argument, so the selection must be set before it is
    // called.
    band_->SetSelection(index);
    Evaluate();
    // Only with a marker inside do the new values go straight to the result line and the log;
    // otherwise that waits for the T60 button.
    if (view_->Decay().HasMarkerInside())
        ShowResult();
}

void CRevDlg::SelectTail(int index) {
    // An index out of range goes to the nearest item, so 30 selects the last one, "95%".
    tail_->SetSelection(std::clamp(index, 0, int(tail_->GetCount()) - 1));
    Evaluate();
    if (view_->Decay().HasMarkerInside())
        ShowResult();
}

void CRevDlg::SelectMethod(int index) {
    method_->SetSelection(std::clamp(index, 0, 2));
    Evaluate();
    if (view_->Decay().HasMarkerInside())
        ShowResult();
}

void CRevDlg::StepBand(bool next) {
    const int current = band_->GetSelection();
    // Stepping stops at both ends of the list, and an unchanged index starts no evaluation. A step
    // can still meet a refused band: at 16000 Hz, going up from 4 kHz ends on "Wide".
    const int index = std::clamp(current + (next ? 1 : -1), 0, kLogBands - 1);
    if (index != current)
        SelectBand(index);
}

std::string CRevDlg::ResultText() const {
    const EnergyDecayGraphModel& m = view_->Decay();
    const DecayBandResults& r = m.Results();
    // The T60 printed in both texts is the user-range time with its correlation. T20 and T30 are
    // not part of the line; ShowResult puts them in the log set.
    if (m.Band.centre == 0)
        return CFormat(" Wideband, T60=%-6.3fs (r=%-5.3f), EDT=%-6.3fs, C80=%-5.2fdB, C50=%-5.2fdB, D50=%-4.1f%%, "
                       "Ts=%-6.1fms",
                       r.tUser, r.rUser, r.edt, r.c80, r.c50, r.d50, r.ts);
    return CFormat(" f=%dHz, T60=%-6.3fs (r=%-5.3f), EDT=%-6.3fs, C80=%-5.2fdB, C50=%-5.2fdB, D50=%-5.1f%%, Ts=%-6.1fms",
                   static_cast<int>(m.Band.centre), r.tUser, r.rUser, r.edt, r.c80, r.c50, r.d50, r.ts);
}

void CRevDlg::ShowResult() {
    const int band = band_->GetSelection();
    if (band >= 0 && band < kLogBands) {
        const EnergyDecayGraphModel& m = view_->Decay();
        const DecayBandResults& r = m.Results();
        // Each band has one slot, so evaluating it again with another tail or method replaces its
        // earlier values.
        logSet_.valid[band] = 1;
        logSet_.freq[band] = m.Band.centre;
        logSet_.tUser[band] = r.tUser;
        logSet_.rUser[band] = r.rUser;
        logSet_.t30[band] = r.t30;
        logSet_.rT30[band] = r.rT30;
        logSet_.t20[band] = r.t20;
        logSet_.rT20[band] = r.rT20;
        logSet_.edt[band] = r.edt;
        logSet_.c80[band] = r.c80;
        logSet_.c50[band] = r.c50;
        logSet_.d50[band] = r.d50;
        logSet_.ts[band] = r.ts;
    }
    result_->SetLabel(wxString::FromUTF8(ResultText()));
}

void CRevDlg::OpenLog() {
    // The bands arrive one by one, so the ratios are worked out afresh whenever the table opens.
    // The bass ratio stays 0 until 125, 250, 500 and 1000 Hz have all been evaluated.
    logSet_.ComputeBassRatio();
    logSet_.ComputeTrebleRatio();
    logSet_.name = title_;
    logSet_.showWideband = 1;
    CDlgGridReport table(this, &logSet_);
    table.ShowModal();
}

void CRevDlg::RunAutomatic(int bandsPerOctave, bool graph) {
    if (!samples_)
        return;
    evaluationSet_.noiseMethod = GetAcEstSettings()->Method;
    // The plan is set anew for every run, also when it has not changed, because ComputeAllBands
    // may have shortened the band count for the sampling rate.
    evaluationSet_.SetBandMode(bandsPerOctave, GetAcEstSettings()->ExtendedRange);
    // A refused work buffer has been reported; the set keeps its last values, which must not
    // be shown under this response's name.
    if (!evaluationSet_.ComputeAllBands(samples_, header_))
        return;
    evaluationSet_.name = title_;
    if (graph) {
        CAcParmsViewDlg dialog(this, &evaluationSet_);
        dialog.ShowModal();
    } else {
        CDlgGridReport dialog(this, &evaluationSet_);
        dialog.ShowModal();
    }
}

void CRevDlg::ApplyRange() {
    // atoi reads leading digits and gives 0 for other text: "60x" counts as 60, while "abc", 0 and
    // negative numbers are ignored and the view keeps its range. The range is handed to the model
    // without a new evaluation.
    const int range = std::atoi(range_->GetValue().utf8_string().c_str());
    if (range > 0) {
        view_->Decay().SetRangeDb(static_cast<float>(range));
        view_->Redraw();
    }
}
