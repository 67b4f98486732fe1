// The decay dialogs driven through their controls while modal: both setups refuse values
// outside their limits and store what OK takes; the cumulative spectrum setup enables the
// rise time for the decay analysis only; both windows compute once, write every display
// choice to their settings at once, step the range in 5 dB and paint (kept as artifacts).
#include "core/ViewSettingsRecords.h"
#include "fr/BurstDecayDlg.h"
#include "fr/BurstSetup.h"
#include "fr/CsdDlg.h"
#include "fr/CsdSetup.h"
#include "support/RecordingMessages.h"
#include "ui/GraphDrawing.h"
#include "support/ModalDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// wxDynamicCast gives null when the id is absent or belongs to another kind of control. The
// callers use the result unchecked, so pass only ids of text fields.
wxTextCtrl* Edit(wxWindow& dialog, int id) { return wxDynamicCast(dialog.FindWindow(id), wxTextCtrl); }
wxChoice* Choice(wxWindow& dialog, int id) { return wxDynamicCast(dialog.FindWindow(id), wxChoice); }

// SetSelection raises no event in wxWidgets, so the choice is set first and a wxEVT_CHOICE is then
// sent by hand, as a user's pick would. ProcessEvent runs the handler before it returns, so the
// caller can check the outcome on its next line. A failed ASSERT leaves only this helper; the
// calling test runs on.
void Choose(wxWindow& dialog, int id, int index) {
    wxChoice* choice = Choice(dialog, id);
    ASSERT_NE(choice, nullptr) << id;
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(event);
}

// Setting the box from code sends nothing either, so the event follows by hand. The value must be
// set before it, because a handler may read the box or the event and both have to agree.
void Check(wxWindow& dialog, int id, bool on) {
    auto* box = wxDynamicCast(dialog.FindWindow(id), wxCheckBox);
    ASSERT_NE(box, nullptr) << id;
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(on ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
}

// Only the arrow event is sent; the button's own position is not moved. The direction lies in the
// event type alone.
void Spin(wxWindow& dialog, int id, bool up) {
    auto* spin = wxDynamicCast(dialog.FindWindow(id), wxSpinButton);
    ASSERT_NE(spin, nullptr) << id;
    wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
    event.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(event);
}

// Draws the view into a bitmap of fixed size, so the picture does not depend on the window's size
// on screen. Creating a folder that already exists is no error, and a later run replaces the file
// of the same name.
void SaveArtifact(CWaterfallWindow* view, const std::string& name) {
    std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
    EXPECT_TRUE(view->RenderBitmap(wxSize(900, 560)).SaveFile(KELVO_BINARY_DIR "/artifacts/" + name, wxBITMAP_TYPE_PNG));
}

// A decaying two-mode response with its peak at sample 100.
std::vector<float> Response(int count) {
    // Zeros fill the samples before the peak. A count of 100 or less skips the loop and returns
    // silence.
    std::vector<float> r(static_cast<std::size_t>(count), 0.0f);
    for (int i = 100; i < count; ++i) {
        const double t = (i - 100) / 48000.0;
        // At sample 100 t is 0 and both cosines are 1, so the peak is 1 + 0.5 = 1.5. The 1000 Hz
        // mode falls by a factor e in 1/300 s (3.3 ms), the 300 Hz mode in 1/60 s (16.7 ms), so
        // the late slices hold mostly the low mode.
        r[static_cast<std::size_t>(i)] = static_cast<float>(std::exp(-t * 300) * std::cos(2 * M_PI * 1000 * t) +
                                                            0.5 * std::exp(-t * 60) * std::cos(2 * M_PI * 300 * t));
    }
    return r;
}

// Keeps the tests from leaking settings into each other. The member initialisers copy the global
// records before the constructor body resets them to defaults, and the destructor writes the
// copies back, also when an ASSERT ends a test early. Declare it before any dialog, so that
// dialogs open on the defaults and are gone before the old values return.
struct SettingsGuard {
    BurstDecaySettings burst = *GetBurstDecaySettings();
    CsdSettings csd = *GetCsdSettings();
    SettingsGuard() {
        InitGraphColorsFromSystem();
        SetIsBWBkgColor(0);
        *GetBurstDecaySettings() = BurstDecaySettings{};
        *GetCsdSettings() = CsdSettings{};
    }
    ~SettingsGuard() {
        *GetBurstDecaySettings() = burst;
        *GetCsdSettings() = csd;
    }
};

}  // namespace

TEST(BurstSetupDialog, RefusesValuesOutsideItsLimitsAndStoresOnOk) {
    SettingsGuard guard;
    RecordingMessages messages;
    struct Case { int id; const char* text; };
    // The values lie just past a limit: for the range, 9 is too low and 71 too high. Low and high
    // frequency are tried at their lower ends only.
    const Case refused[] = {
        {CBurstSetup::IDC_BS_RANGE, "9"},    {CBurstSetup::IDC_BS_RANGE, "71"},
        {CBurstSetup::IDC_BS_LOW, "19"},     {CBurstSetup::IDC_BS_HIGH, "49"},
        {CBurstSetup::IDC_BS_PERIODS, "19"}, {CBurstSetup::IDC_BS_PERIODS, "61"},
        {CBurstSetup::IDC_BS_POINTS, "0"},   {CBurstSetup::IDC_BS_POINTS, "11"},
    };
    CBurstSetup dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Burst Decay Setup");
    // The lambda runs while the dialog is modal, and RunModal hands back the code the dialog ended
    // with.
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(Choice(dialog, CBurstSetup::IDC_BS_RESOLUTION)->GetStringSelection(), "Prefere frequency resolution");
        for (const Case& c : refused) {
            // Default makes every field valid again, so the one value set next is the only reason
            // for a refusal. Without it the bad entry of the previous case would still be there.
            Click(dialog, CBurstSetup::IDC_BS_DEFAULT);
            Edit(dialog, c.id)->SetValue(c.text);
            messages.shown.clear();
            Click(dialog, wxID_OK);
            // A refused OK must leave the dialog open; the next case needs it as well.
            EXPECT_TRUE(dialog.IsModal()) << c.id << " " << c.text;
            EXPECT_EQ(messages.shown.size(), 1u) << c.id << " " << c.text;
        }
        // The last refused case left 11 in the points field, so the fields are reset before the
        // values that OK should take.
        Click(dialog, CBurstSetup::IDC_BS_DEFAULT);
        EXPECT_EQ(Edit(dialog, CBurstSetup::IDC_BS_RANGE)->GetValue(), "30");
        Edit(dialog, CBurstSetup::IDC_BS_RANGE)->SetValue("33");
        Edit(dialog, CBurstSetup::IDC_BS_PERIODS)->SetValue("20");
        Choose(dialog, CBurstSetup::IDC_BS_RESOLUTION, 0);
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // The reference reads the live global record. This works because the guard puts the old values
    // back only at the end of the test.
    const BurstDecaySettings& s = *GetBurstDecaySettings();
    EXPECT_EQ(s.DbRange, 33);
    EXPECT_EQ(s.NumPeriods, 20);
    EXPECT_EQ(s.Resolution, 3);
}

TEST(CsdSetupDialog, AnalysisChoiceRulesTheRiseTime) {
    SettingsGuard guard;
    RecordingMessages messages;
    // Set before the dialog is built, so that it opens on the STF choice with the rise time
    // disabled.
    GetCsdSettings()->AnalysisKind = 1;  // a signal record
    CCSDsetup dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Cumulative Spectrum Setup");
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(Choice(dialog, CCSDsetup::IDC_CS_ANALYSIS)->GetStringSelection(), " Analyze as STF using Hanning window");
        EXPECT_FALSE(dialog.RiseTimeEdit()->IsEnabled());
        Choose(dialog, CCSDsetup::IDC_CS_ANALYSIS, 0);
        EXPECT_TRUE(dialog.RiseTimeEdit()->IsEnabled());
        // Goes back to STF first, so that the Default click has a choice to change. Otherwise the
        // two checks after it would pass even if Default did nothing.
        Choose(dialog, CCSDsetup::IDC_CS_ANALYSIS, 1);
        Click(dialog, CCSDsetup::IDC_CS_DEFAULT);
        EXPECT_EQ(Choice(dialog, CCSDsetup::IDC_CS_ANALYSIS)->GetSelection(), 0) << "the defaults choose CSD";
        EXPECT_TRUE(dialog.RiseTimeEdit()->IsEnabled());
        // One bad value for each of four fields, each entered over fresh defaults. The messages
        // are not cleared in between, so the count of 4 after the loop stands for one message per
        // refusal.
        for (auto [id, text] : {std::pair{CCSDsetup::IDC_CS_SLICES, "201"}, std::pair{CCSDsetup::IDC_CS_SHIFT, "0"},
                                std::pair{CCSDsetup::IDC_CS_RISE_TIME, "3.1"}, std::pair{CCSDsetup::IDC_CS_RANGE, "9"}}) {
            Click(dialog, CCSDsetup::IDC_CS_DEFAULT);
            Edit(dialog, id)->SetValue(text);
            Click(dialog, wxID_OK);
            EXPECT_TRUE(dialog.IsModal()) << text;
        }
        EXPECT_EQ(messages.shown.size(), 4u);
        Click(dialog, CCSDsetup::IDC_CS_DEFAULT);
        // Indices, not values: smoothing entry 4 is stored as 12 and FFT entry 3 as 1024.
        Choose(dialog, CCSDsetup::IDC_CS_SMOOTHING, 4);
        Choose(dialog, CCSDsetup::IDC_CS_FFT_LENGTH, 3);
        Edit(dialog, CCSDsetup::IDC_CS_MAX_FREQUENCY)->SetValue("500");
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // Store fills a fresh local record, so these checks cover the step from list index to stored
    // value and do not read the global settings.
    CsdSettings stored;
    dialog.Values().Store(stored);
    EXPECT_EQ(stored.SmoothingRes, 12);
    EXPECT_EQ(stored.FftLength, 1024);
    EXPECT_EQ(stored.AnalysisKind, 0);
    EXPECT_EQ(dialog.Values().maxFrequency, 500) << "the command raises it to 1000 Hz";
}

TEST(BurstDecayWindow, ComputesOnceAndWritesEveryChoice) {
    SettingsGuard guard;
    RecordingMessages messages;
    // The input holds a bare pointer to these samples, so the record is declared before the dialog
    // and outlives it.
    const std::vector<float> record = Response(48000);
    BurstDecaySettings& s = *GetBurstDecaySettings();
    // Deliberately not a multiple of 5, to show how the first spin step rounds.
    s.DbRange = 33;
    BurstDecayInput input{record.data(), 48000, 48000, true};
    CBurstDecayDlg dialog(nullptr, "room.pir", input);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Burst Decay  (room.pir)");
        CBurstDecayView* view = dialog.BurstView();
        // Inside the lambda a failed ASSERT ends only the lambda, so the steps that need the view
        // are skipped.
        ASSERT_TRUE(dialog.ViewAttached());
        EXPECT_EQ(view->Result().numFrequencies, 108);
        EXPECT_FLOAT_EQ(view->LowLimit(), 40);
        EXPECT_EQ(view->Result().numSlices, 90);
        SaveArtifact(view, "burst-decay-waterfall-f.png");
        EXPECT_EQ(view->LastDrawing().texts.front().text, "Burst Decay");

        Spin(dialog, IDC_WF_RANGE_SPIN, true);
        EXPECT_EQ(view->Range(), 40) << "33 is taken as 35 first";
        EXPECT_EQ(dialog.RangeEdit()->GetValue(), "40");
        EXPECT_EQ(s.DbRange, 33) << "the spin changes the view only";

        Choose(dialog, IDC_WF_MODE, 1);
        EXPECT_EQ(s.DrawMode, 1);
        SaveArtifact(view, "burst-decay-waterfall-p.png");
        // The upper limit is the last computed frequency rounded up to a whole number, so the axis
        // does not cut off the last curve.
        EXPECT_FLOAT_EQ(view->HighLimit(), std::ceil(view->Result().frequencies.back()));
        Choose(dialog, IDC_WF_MODE, 2);
        Check(dialog, IDC_WF_SONOGRAM_GRID, true);
        EXPECT_EQ(s.ShowSonogramGrid, 1);
        SaveArtifact(view, "burst-decay-sonogram.png");

        Check(dialog, IDC_WF_STEPPED, true);
        EXPECT_EQ(s.ContouredColors, 1);
        // Copied by value before the palette changes, so the later comparison is against the old
        // colour.
        const ColorRef stepped = view->Palette()[1];
        Choose(dialog, IDC_WF_PALETTE, 3);
        EXPECT_EQ(s.ColorPalette, 3);
        EXPECT_TRUE(view->Stepped()) << "a new palette keeps the stepped choice";
        EXPECT_NE(view->Palette()[1], stepped);
        Check(dialog, IDC_WF_COLORED, false);
        EXPECT_EQ(s.ColoredWaterfall, 0);
        Check(dialog, IDC_WF_THICK_GRID, true);
        EXPECT_EQ(s.ThickGrid, 1);
        EXPECT_TRUE(view->ThickGrid());
    });
    // The messages are collected over the whole session, so this covers every step above.
    EXPECT_TRUE(messages.shown.empty());
}

TEST(CsdWindow, StfCaptionModesAndPaint) {
    SettingsGuard guard;
    RecordingMessages messages;
    const std::vector<float> record = Response(8000);
    // The parameters carry only a pointer to the samples, and the copy made for the second dialog
    // shares it. The record must outlive both.
    CsdParams p;
    p.samples = record.data();
    p.sampleCount = 8000;
    p.analysisKind = kCsdStf;
    p.shift = 64;
    p.maxSlices = 100;
    CsdDlg dialog(nullptr, "speech.pir", p, false);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Cumulative STF Spectrum (speech.pir)");
        CsdView* view = dialog.Csd();
        ASSERT_TRUE(dialog.ViewAttached());
        // The bins are 48000 / 256 = 187.5 Hz apart, and 107 of them reach 20062.5 Hz, the first
        // to pass 20 kHz.
        EXPECT_EQ(view->Csd().BinCount(), 107);
        SaveArtifact(view, "csd-stf-waterfall.png");
        bool front = false;
        // Searches all texts, so the check does not depend on the order of drawing. With 100
        // slices the last starts 99 x 64 = 6336 samples after the first, which is 132.0 ms and
        // still inside the 8000 samples.
        for (const WaterfallText& t : view->LastDrawing().texts)
            front |= t.text == "132.0 ms";
        EXPECT_TRUE(front) << "99 x 64 / 48 ms at the front";
        // Here index 1 is the sonogram; in the burst decay window the sonogram is index 2.
        Choose(dialog, IDC_WF_MODE, 1);
        EXPECT_EQ(GetCsdSettings()->DrawMode, 1);
        EXPECT_EQ(view->Mode(), kWaterfallSonogram);
        SaveArtifact(view, "csd-stf-sonogram.png");
        Spin(dialog, IDC_WF_RANGE_SPIN, false);
        EXPECT_EQ(view->Range(), 20);
    });
    CsdParams decay = p;
    decay.analysisKind = kCsdDecay;
    CsdDlg second(nullptr, "room.pir", decay, true);
    // Only the title differs by analysis here. The expected text has two spaces before the
    // bracket, the STF title one.
    RunModal(second, [&] { EXPECT_EQ(second.GetTitle(), "Cumulative Spectral Decay  (room.pir)"); });
    EXPECT_TRUE(messages.shown.empty());
}
