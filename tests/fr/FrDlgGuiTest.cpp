// The smoothed frequency-response window opened over a gated response and driven through
// its commands while modal: caption and checks, plot kinds, smoothing in the edited state,
// overlays saved and loaded, impedance overlays by file ending, exports, thick lines, the
// wheel, the setup and scale dialogs, and the repeated measurement's regating.
#include "fr/FrDlg.h"

#include "core/SampleBuffers.h"
#include "fr/FrPar.h"
#include "ir/PirMeasSheet.h"
#include "ir/ResponseGating.h"
#include "ir/ResponseHost.h"
#include "ir/GraphWindowTestSupport.h"
#include "support/GuiWait.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "WindowMenuWalk.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstring>

namespace {

// The impulse-response view as the window sees it: the document, cursor and marker.
class FakeHost : public IResponseHost {
public:
    // Keeps a plain pointer and does not own the document, which has to outlive the host.
    explicit FakeHost(CRtaDoc* doc) : doc_(doc) {}
    CRtaDoc* ResponseDocument() const override { return doc_; }
    int ResponseCursor() const override { return cursor; }
    int ResponseMarker() const override { return marker; }
    // Copies NumSamples floats into the buffer the document already has, without enlarging it, so
    // that buffer must be large enough for the header passed in. The two trailing floats are
    // ignored.
    void TakeMeasurement(const PirHeader& header, const float* samples, float, float) override {
        doc_->Header = header;
        std::memcpy(doc_->Samples, samples, sizeof(float) * static_cast<std::size_t>(header.NumSamples));
        doc_->Modify(true);
        ++measurements;
    }
    int cursor = 0;
    // -1 is no sample index, so a test that wants a gate of known length sets a marker: with the
    // cursor at 0, marker 1024 gives 1024 samples.
    int marker = -1;
    // Lets a test tell a sheet closed with a new record from one closed without.
    int measurements = 0;

private:
    CRtaDoc* doc_;
};

// Overlays and targets live in arrays shared by the whole process. They are emptied before and
// after each test, so that overlay counts start from zero and nothing is left for the next test.
void ClearArrays() {
    for (int kind : {1, 2, 4})
        GetFrOverlayArray(kind)->clear();
    GetFrTargetArray(1)->clear();
    GetFrTargetArray(2)->clear();
    DeleteImpedanceOverlays();
}

// Builds the state the window expects to find when it opens: allocated global buffers, default
// settings, empty overlay arrays, a document with a short response, and that response already
// gated. The order in SetUp matters, because Gate reads the document and needs the buffers.
class FrWindow : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        // The buffers are global and stay allocated between tests, so only the first test to need
        // them allocates them. If that fails, the fatal assertion in SetUp keeps the test body
        // from running.
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        // The copy must be taken before the reset on the next line, or TearDown would restore
        // defaults instead of the earlier settings.
        savedView = *GetFrViewSettings();
        *GetFrViewSettings() = FrViewSettings{};
        FrUnwrapSetting(*GetFrViewSettings()) = 0;
        ClearArrays();
        SetUpDocument("room.pir", 8192, 0);
        doc.Samples[0] = 1.0f;
        // The second impulse, half as high and 40 samples later, makes the response ripple instead
        // of lying flat: peaks repeat every 48000 / 40 = 1200 Hz, between factors of 1.5 (+3.5 dB)
        // and 0.5 (-6 dB).
        doc.Samples[40] = 0.5f;
        // Comes last, since it reads the samples just written.
        Gate();
    }
    void TearDown() override {
        ClearArrays();
        *GetFrViewSettings() = savedView;
        RecordWindowTest::TearDown();
    }
    // As the impulse-response view does before it opens the window.
    void Gate() {
        GetPirAnalysisSettings()->DualGate = 0;
        // The cursor and marker are read at this moment, so a test that moves the marker has to
        // gate again before it opens the window. A failed assertion here leaves only this helper,
        // not the calling test.
        ASSERT_TRUE(GateSingle({doc.Samples, doc.Header.NumSamples, host.cursor, host.marker, 48000, 48.0f},
                               *GetPirAnalysisSettings(), kLongGateQuestionView, GetGeneratorWorkBuffer()));
    }
    bool Checked(CFrDlg& dialog, wxMenu* menu, int id) {
        // Deletes the menu when the function returns, so callers pass a new menu each time and
        // must not keep it.
        std::unique_ptr<wxMenu> owned(menu);
        // Runs the window's update handlers on the menu; without them the check marks would not
        // show the window's current state.
        UpdateMenuCommandUI(&dialog, menu);
        return menu->IsChecked(id);
    }

    // The document is a member of the base class, so it exists before the host takes its address
    // and is destroyed after it.
    FakeHost host{&doc};
    FrViewSettings savedView;
    TempFolder folder;
};

}  // namespace

TEST_F(FrWindow, OpensWithCaptionChecksAndTheStoredUnit) {
    // Stored before the dialog is built, to show that it opens with these values and not with the
    // defaults.
    GetFrViewSettings()->PressureUnits = 2;
    GetFrViewSettings()->Smoothing = 6;
    CFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Smoothed frequency response (room.pir)");
        EXPECT_EQ(dialog.View()->GetId(), IDC_FR_GRAPH);
        EXPECT_TRUE(Checked(dialog, dialog.CreateViewMenu(), ID_FR_UNIT_1PA));
        EXPECT_FALSE(Checked(dialog, dialog.CreateViewMenu(), ID_FR_UNIT_20UPA));
        EXPECT_TRUE(Checked(dialog, dialog.CreateViewMenu(), ID_FR_MAGNITUDE));
        // 1/6 octave is the fourth entry of 1, 2, 3, 6, 9, 12, 24, hence offset 3 in the menu and
        // selection 3 in the choice.
        EXPECT_TRUE(Checked(dialog, dialog.CreateSmoothingMenu(), ID_FR_OCTAVE_1 + 3));
        EXPECT_EQ(wxDynamicCast(dialog.FindWindow(IDC_FR_SMOOTHING), wxChoice)->GetSelection(), 3);
        EXPECT_TRUE(wxDynamicCast(dialog.FindWindow(IDC_FR_MAG), wxRadioButton)->GetValue());
        // 4096 is half of the document's 8192 samples; the spectrum check after the repeated
        // measurement divides by this same length.
        EXPECT_EQ(dialog.Fr().Response().FftLength(), 4096);
        EXPECT_EQ(dialog.Fr().DocumentTitle, "room.pir");
        // The graph draws: the magnitude axis was fitted at the first paint.
        dialog.View()->Redraw();
        EXPECT_FALSE(dialog.Fr().Response().NeedsRecompute);
        EXPECT_FALSE(dialog.Fr().CursorReadout().empty());
    });
}

TEST_F(FrWindow, PlotKindsFromMenuAndRadios) {
    CFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        Command(dialog, ID_FR_GROUP_DELAY_VIEW);
        EXPECT_EQ(GetFrViewSettings()->PlotKind, kFrGroupDelay);
        EXPECT_TRUE(wxDynamicCast(dialog.FindWindow(IDC_FR_GROUP_DELAY), wxRadioButton)->GetValue());
        auto* radio = wxDynamicCast(dialog.FindWindow(IDC_FR_MAG_PHASE), wxRadioButton);
        // Setting the value from code sends no event, so the click is imitated by building the
        // radio button event and handing it to the button, from which it travels up to the dialog.
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, IDC_FR_MAG_PHASE);
        event.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(dialog.Fr().PlotKind(), kFrMagnitudePhase);
        Command(dialog, ID_FR_MINIMUM_PHASE);
        EXPECT_TRUE(Checked(dialog, dialog.CreateViewMenu(), ID_FR_MINIMUM_PHASE));
        // Minimum phase and phase intercept exclude each other: choosing the second must clear the
        // first one's mark.
        Command(dialog, ID_FR_PHASE_INTERCEPT);
        EXPECT_FALSE(Checked(dialog, dialog.CreateViewMenu(), ID_FR_MINIMUM_PHASE));
        EXPECT_TRUE(Checked(dialog, dialog.CreateViewMenu(), ID_FR_PHASE_INTERCEPT));
        dialog.View()->Redraw();
        // The two escaped bytes are the UTF-8 form of the degree sign.
        EXPECT_EQ(dialog.Fr().CornerText(), "Ph.Intercept(\xC2\xB0)");
    });
}

TEST_F(FrWindow, EditedStateTakesOnlyCoarserSmoothing) {
    CFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        RecordingMessages messages;
        // The curve has to be computed before it can be copied as an overlay.
        dialog.View()->Redraw();
        Command(dialog, ID_FR_SET_OVERLAY);  // Ctrl+A
        // The overlay is a copy of the current curve, so subtracting it leaves 0 dB everywhere and
        // puts the response into the edited state.
        Command(dialog, ID_FR_SUBTRACT_OVERLAY);
        ASSERT_TRUE(dialog.Fr().Response().Edited);
        // 1/24 octave is finer than the current 1/3. The edited curve is already smoothed and
        // cannot regain detail, so the command is refused and the choice has to show 1/3 again,
        // index 2.
        Command(dialog, ID_FR_OCTAVE_24);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Only smaller resolution is acceptable!"});
        EXPECT_EQ(GetFrViewSettings()->Smoothing, 3);
        EXPECT_EQ(wxDynamicCast(dialog.FindWindow(IDC_FR_SMOOTHING), wxChoice)->GetSelection(), 2);
        Command(dialog, ID_FR_OCTAVE_1);
        EXPECT_EQ(GetFrViewSettings()->Smoothing, 1);
        EXPECT_EQ(wxDynamicCast(dialog.FindWindow(IDC_FR_SMOOTHING), wxChoice)->GetSelection(), 0);
        // Smoothing a curve that is 0 dB everywhere keeps it at 0 dB, so the coarser setting must
        // not bring back the original response.
        EXPECT_NEAR(dialog.Fr().Response().Magnitude()[200], 0.0f, 1e-3f);
    });
}

TEST_F(FrWindow, OverlaysSavedAndLoadedThroughTheCommands) {
    CFrDlg dialog(nullptr, &host);
    const std::string file = (folder / "mine.sfo").string();
    std::vector<wxString> offered;
    // Saving and loading both get the same path, so the load reads exactly what the save wrote.
    // The offered names are recorded in order.
    dialog.AskPath = [&](const wxString&, const wxString& name, const wxString& filter, bool) {
        offered.push_back(name + "|" + filter);
        return file;
    };
    RunModal(dialog, [&] {
        RecordingMessages messages;
        dialog.View()->Redraw();
        // With no overlay to save, the message appears before a file name is asked for; the single
        // entry in the offered names after the next save proves it.
        Command(dialog, ID_FR_SAVE_OVERLAYS);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Overlays not defined!"});
        Command(dialog, ID_FR_SET_OVERLAY);
        // The overlay above the cursor starts at this point. Of the 720 points of the curve, 720 -
        // 300 = 420 remain, which is the count expected after loading.
        dialog.Fr().SetCursorIndex(300);
        Command(dialog, ID_FR_OVERLAY_ABOVE);
        Command(dialog, ID_FR_SAVE_OVERLAYS);
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0], "mag-overlays.sfo|Smoothed FR overlay files(*.sfo)|*.sfo");
        // Empties the array first, so that the two overlays found after the load can only have
        // come from the file.
        Command(dialog, ID_FR_DELETE_ALL_OVERLAYS);
        EXPECT_EQ(dialog.Fr().GetOverlayCount(), 0);
        Command(dialog, ID_FR_LOAD_OVERLAYS);
        ASSERT_EQ(dialog.Fr().GetOverlayCount(), 2);
        EXPECT_EQ((*GetFrOverlayArray(1))[1]->Count, 420);
        EXPECT_EQ((*GetFrOverlayArray(1))[1]->Name, "room.pir");
        Command(dialog, ID_FR_DELETE_LAST_OVERLAY);
        EXPECT_EQ(dialog.Fr().GetOverlayCount(), 1);
        // The phase view offers its own file name.
        Command(dialog, ID_FR_PHASE_VIEW);
        Command(dialog, ID_FR_SET_OVERLAY);
        Command(dialog, ID_FR_SAVE_OVERLAYS);
        EXPECT_EQ(offered.back(), "ph-overlays.sfo|Smoothed FR overlay files(*.sfo)|*.sfo");
        // Still only the message from the first, empty save: neither the load nor the later saves
        // raised another.
        EXPECT_EQ(messages.shown.size(), 1u);
    });
}

TEST_F(FrWindow, ImpedanceOverlaysByFileEnding) {
    // The upper-case ending shows that the type is recognised regardless of case.
    const std::string zma = (folder / "DRIVER.ZMA").string();
    WriteWholeFile(zma, "10 8\n100 30\n1000 6\n");
    const std::string txt = (folder / "driver.txt").string();
    // Same contents as the accepted file, so only the ending can be the reason for the refusal.
    WriteWholeFile(txt, "10 8\n100 30\n1000 6\n");
    CFrDlg dialog(nullptr, &host);
    // Captured by reference below: changing it decides which file the next load command receives.
    std::string next = zma;
    dialog.AskPath = [&](const wxString&, const wxString&, const wxString& filter, bool) {
        EXPECT_EQ(filter, "Impedance files (*.zcv;*.zma)|*.zcv;*.zma");
        return next;
    };
    RunModal(dialog, [&] {
        RecordingMessages messages;
        Command(dialog, ID_FR_LOAD_IMPEDANCE);
        ASSERT_EQ(GetImpedanceOverlayArray().size(), 1u);
        // Index 1 is the second line of the file, 30 at 100 Hz.
        EXPECT_EQ(GetImpedanceOverlayArray()[0]->Magnitude[1], 30.0f);
        next = txt;
        Command(dialog, ID_FR_LOAD_IMPEDANCE);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Wrong impedance file type!"});
        EXPECT_EQ(GetImpedanceOverlayArray().size(), 1u);
        // In the magnitude + phase view an impedance overlay is not added.
        Command(dialog, ID_FR_MAGN_PHASE);
        next = zma;
        Command(dialog, ID_FR_LOAD_IMPEDANCE);
        EXPECT_EQ(GetImpedanceOverlayArray().size(), 1u);
        // Deleting still works in the view that refuses to add one.
        Command(dialog, ID_FR_DELETE_IMPEDANCE);
        EXPECT_TRUE(GetImpedanceOverlayArray().empty());
    });
}

TEST_F(FrWindow, TextExportOfTheMagnitudeAndPhaseViewOffersFrd) {
    CFrDlg dialog(nullptr, &host);
    std::vector<wxString> names;
    dialog.AskPath = [&](const wxString&, const wxString& name, const wxString&, bool) {
        names.push_back(name);
        // Each export goes to a file with the name the window offered, so the files can be read
        // back by those names.
        return (folder / name.utf8_string()).string();
    };
    RunModal(dialog, [&] {
        RecordingMessages messages;
        dialog.View()->Redraw();
        Command(dialog, ID_FR_EXPORT_TEXT);
        Command(dialog, ID_FR_EXPORT_CSV);
        Command(dialog, ID_FR_MAGN_PHASE);
        dialog.View()->Redraw();
        // Set just before the export that asks, it makes the recorder answer OK, which selects the
        // plain format.
        messages.answer = true;
        Command(dialog, ID_FR_EXPORT_TEXT);
        // One entry in all: the earlier text and CSV exports, made in the magnitude view, did not
        // ask.
        EXPECT_EQ(messages.askedOkCancel, std::vector<std::string>{"Press OK if you want export in plain .FRD format!"});
        EXPECT_TRUE(messages.asked.empty());
        EXPECT_EQ(names, (std::vector<wxString>{"stf.txt", "frs.csv", "magph.frd"}));
        const std::string frd = ReadWholeFile(folder / "magph.frd");
        // One line for each of the 720 points, so the plain format has no heading lines.
        EXPECT_EQ(std::count(frd.begin(), frd.end(), '\n'), 720);
        // A find that may match only at position 0 tests that the file starts with this heading.
        EXPECT_EQ(ReadWholeFile(folder / "stf.txt").rfind("Smoothed Frequency Response\r\n", 0), 0u);
    });
}

TEST_F(FrWindow, ThickLinesWheelAndScaleLevel) {
    CFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        dialog.View()->Redraw();
        Command(dialog, ID_FR_THICK_LINES);
        EXPECT_EQ(GetFrViewSettings()->ThickLines, 1);
        EXPECT_TRUE(wxDynamicCast(dialog.FindWindow(IDC_FR_THICK_LINE), wxCheckBox)->GetValue());
        EXPECT_EQ(dialog.View()->Pens().plot1.GetWidth(), 2);

        // One division a notch, whatever the notch size.
        const float top = dialog.Fr().MagnitudeTop();
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        // A rotation of 360 with a delta of 120 is three notches' worth in one event, yet the top
        // is expected to move by 5 dB once. The sign depends on the setting that decides whether
        // the graph or its top follows the wheel.
        wheel.m_wheelRotation = 360;
        wheel.m_wheelDelta = 120;
        dialog.View()->GetEventHandler()->ProcessEvent(wheel);
        EXPECT_FLOAT_EQ(dialog.Fr().MagnitudeTop(), top + (GetTopMagnSpinMoveGraph() ? -5 : 5));

        // Two Apply presses of 3 dB raise the magnitude by 6 dB.
        const float before = dialog.Fr().Response().Magnitude()[100];
        FrMScaleDlg scale(&dialog, dialog.View());
        RunModal(scale, [&] {
            wxDynamicCast(scale.FindWindow(FrMScaleDlg::IDC_VALUE), wxTextCtrl)->SetValue("3");
            Click(scale, FrMScaleDlg::IDC_APPLY);
            Click(scale, FrMScaleDlg::IDC_APPLY);
        });
        // The offset shows in the curve only after it is recomputed for drawing.
        dialog.View()->Redraw();
        EXPECT_NEAR(dialog.Fr().Response().Magnitude()[100], before + 6, 1e-3);
    });
}

TEST_F(FrWindow, GraphSetupTakesSwapsAndRefuses) {
    CFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        dialog.View()->Redraw();
        CFrPar setup(&dialog, dialog.View(), [] {});
        RunModal(setup, [&] {
            auto edit = [&](int id, const char* text) { wxDynamicCast(setup.FindWindow(id), wxTextCtrl)->SetValue(text); };
            edit(CFrPar::IDC_LOW_FREQ, "1000");
            edit(CFrPar::IDC_HIGH_FREQ, "500");
            // Unlike the frequency limits, a reversed impedance pair is swapped and not refused:
            // 100 and 10 are stored as 10 and 100.
            edit(CFrPar::IDC_IMPEDANCE_MIN, "100");
            edit(CFrPar::IDC_IMPEDANCE_MAX, "10");
            Click(setup, CFrPar::IDC_UPDATE);
            EXPECT_EQ(GetFrViewSettings()->LowFr, 20);  // low above high: neither is taken
            EXPECT_EQ(GetFrViewSettings()->HighFr, 20000);
            EXPECT_EQ(GetFrViewSettings()->ImpedanceMin, 10);
            EXPECT_EQ(GetFrViewSettings()->ImpedanceMax, 100);
            // The swapped values are written back to the fields, so the open setup shows what was
            // stored.
            EXPECT_EQ(wxDynamicCast(setup.FindWindow(CFrPar::IDC_IMPEDANCE_MIN), wxTextCtrl)->GetValue(), "10");
            // The window still shows the magnitude plot, so the phase fields have nothing to act
            // on.
            EXPECT_FALSE(wxDynamicCast(setup.FindWindow(CFrPar::IDC_PHASE_TOP), wxTextCtrl)->IsEnabled());
            EXPECT_TRUE(wxDynamicCast(setup.FindWindow(CFrPar::IDC_MAGN_TOP), wxTextCtrl)->IsEnabled());
        });
        EXPECT_FLOAT_EQ(dialog.Fr().ImpedanceMax(), 100);
        Command(dialog, ID_FR_GROUP_DELAY_VIEW);
        // A new setup is built because the plot kind has changed. It is never shown: which fields
        // are enabled is settled on construction.
        CFrPar groupDelay(&dialog, dialog.View(), [] {});
        EXPECT_FALSE(groupDelay.FindWindow(CFrPar::IDC_MAGN_TOP)->IsEnabled());
        EXPECT_FALSE(groupDelay.FindWindow(CFrPar::IDC_PHASE_RANGE)->IsEnabled());
        EXPECT_TRUE(groupDelay.FindWindow(CFrPar::IDC_GD_RANGE)->IsEnabled());
    });
}

// The right button asks for the setup, as the "Set" button does.
TEST_F(FrWindow, RightButtonOpensTheSetup) {
    CFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        dialog.View()->Redraw();
        // The setup opens from a posted command: a timer closes it once it is up.
        bool opened = false;
        wxTimer closer;
        // The setup runs its own modal loop, so code after the click cannot close it; timer events
        // still arrive in that loop and do it from inside. Ticks that come before the setup is up
        // find nothing and wait for the next.
        closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* setup = dynamic_cast<CFrPar*>(w); setup && setup->IsModal()) {
                    opened = true;
                    // Stopped before the setup closes, so that no later tick acts on a dialog that
                    // is already ending.
                    closer.Stop();
                    setup->EndModal(wxID_CANCEL);
                }
        });
        closer.Start(20);
        wxMouseEvent right(wxEVT_RIGHT_DOWN);
        dialog.View()->GetEventHandler()->ProcessEvent(right);
        // The posted command is handled while this waits. After 5000 ms without a setup the test
        // fails instead of hanging.
        EXPECT_TRUE(WaitUntil([&] { return opened; }, 5000));
    });
}

// Cancelling the sheet leaves the response; OK on a page without a record regates the
// document as it now is, with the gate the host's marker gives.
TEST_F(FrWindow, RepeatedMeasurementRegatesOnlyAfterOk) {
    CFrDlg dialog(nullptr, &host);
    auto answerSheet = [](int answer) {
        // The answer has to be queued before the command is sent, because the command does not
        // return until the sheet is closed. The queued call runs inside the sheet's modal loop and
        // ends it from there.
        wxTheApp->CallAfter([answer] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* sheet = dynamic_cast<CPirMeasSheet*>(w); sheet && sheet->IsModal())
                    sheet->EndModal(answer);
        });
    };
    RunModal(dialog, [&] {
        dialog.View()->Redraw();
        const std::vector<float> before = dialog.Fr().Response().Spectrum();
        // Changes the document behind the window's back: the spectrum may follow only when the
        // response is gated again, which Cancel must not do.
        doc.Samples[0] = 0.25f;
        answerSheet(wxID_CANCEL);
        Command(dialog, ID_FR_REPEAT);
        EXPECT_EQ(dialog.Fr().Response().Spectrum(), before);
        // Writing to the samples directly does not set the flag, so it would be set here only if a
        // measurement had been taken.
        EXPECT_FALSE(doc.IsModified());

        // Takes effect at the next gating, which OK triggers below.
        host.marker = 1024;
        answerSheet(wxID_OK);
        Command(dialog, ID_FR_REPEAT);
        // The sheet was ended without a record, so the host received nothing and the document
        // keeps its edited samples.
        EXPECT_EQ(host.measurements, 0);
        // The first bin is the sum of the samples divided by the FFT length. Both impulses, at 0
        // and 40, lie within the 1024-sample gate, so it is 0.75 / 4096; the divisor stays 4096
        // although the gate is shorter.
        EXPECT_FLOAT_EQ(dialog.Fr().Response().Spectrum()[0], (0.25f + 0.5f) / 4096);
        EXPECT_EQ(dialog.Fr().Response().GatedLength(), 1024);
        // The resolution follows the gate and not the FFT length: 48000 / 1024 = 46.875 Hz.
        EXPECT_FLOAT_EQ(dialog.Fr().Response().ResolutionFrequency(), 48000.0f / 1024);
    });
}

// While the time-bandwidth option is off, a double line in the cursor's colour marks the
// band below the resolution of a 512-sample gate (94 Hz); with it on the line goes.
TEST_F(FrWindow, UnresolvedBandIsMarkedAtTheBottom) {
    // SetUp has already gated without a marker, so the response is gated again with the new one
    // before the window opens.
    host.marker = 512;
    Gate();
    CFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        CFrView* view = dialog.View();
        view->Redraw();
        const FrGraphModel& m = dialog.Fr();
        ASSERT_FLOAT_EQ(m.Response().ResolutionFrequency(), 48000.0f / 512);
        const wxColour cursor = view->Pens().cursor.GetColour();
        // Renders the graph anew on each call, so a change made by a command is seen at once. It
        // asks for the cursor's colour in two neighbouring rows, 4 and 5 pixels above the plot's
        // bottom edge, because the mark is a double line.
        auto marked = [&](int x) {
            const wxImage image = view->RenderBitmap(view->GetClientSize()).ConvertToImage();
            const int y = m.Plot().bottom - 1 - 3;
            return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == cursor &&
                   wxColour(image.GetRed(x, y - 1), image.GetGreen(x, y - 1), image.GetBlue(x, y - 1)) == cursor;
        };
        // Halfway between the plot's left edge and 93.75 Hz, well away from both ends of the band.
        const int inside = (m.Plot().left + m.FrequencyToX(48000.0 / 512)) / 2;
        EXPECT_TRUE(marked(inside));
        // 200 Hz lies above the resolution of 93.75 Hz, so the line must have ended before it.
        EXPECT_FALSE(marked(m.FrequencyToX(200)));
        Command(dialog, ID_FR_TIME_BANDWIDTH);
        EXPECT_FALSE(marked(inside));
        EXPECT_EQ(GetFrViewSettings()->TimeBandwidth, 1);
    });
}

// Menu 153, item by item: number, caption and accelerator; nothing more, nothing twice.
TEST_F(FrWindow, MenusHoldTheirCommandsAndCaptions) {
    // In each caption the ampersand marks the access key, and the text after the tab is the
    // accelerator.
    const std::vector<MenuCommand> table = {
        {37544, "&ASCII file"}, {37758, "&CSV file"}, {37718, "&Repeat PIR measurment"}, {37719, "&Save PIR as.."},
        {37542, "Set as overl&ay\tCtrl+A"}, {191, "Set as overlay &Below cursor"}, {192, "Set as overlay Abo&ve cursor"},
        {37840, "&Load  overlays"}, {37841, "&Save overlays"}, {37917, "E&xport overlays to ASCII files"},
        {37721, "&Manage overlays\tCtrl+M"}, {37692, "Delete last &overlay"}, {37543, "&Delete all overlays"},
        {37693, "&Generate target response"}, {37752, "Load &target response"}, {37694, "Delete targ&et response"},
        {37853, "Load &impedance overlay"}, {37855, "Delete impeda&nce overlays"}, {57634, "&Copy\tCtrl+C"},
        {37690, "C&olors and grid style "}, {37545, "&B/W background color\tCtrl+B "}, {37689, "Thick &Lines"},
        {37878, "Thick &Grid"}, {196, "Cut &below cursor"}, {197, "Cut &above cursor"}, {198, "&Scale level"},
        {37715, "&LF box  diffraction"}, {37670, "Subtract overla&y "}, {210, "Subtract from o&verlay"},
        {37691, "&Power average with overlays"}, {37700, "&Merge overlay below cursor"},
        {37701, "Mer&ge overlay above cursor"}, {37808, "&Delay for phase estimation"}, {37549, "&Magnitude"},
        {37551, "M&agn+Phase"}, {37552, "&Phase"}, {37553, "&Group delay"}, {37548, "&Unwrap Phase"},
        {37547, "M&inimum phase"}, {37740, "&Excess phase"}, {37741, "E&xcess group delay"},
        {37860, "Phase intercept &distortion"}, {37562, "dB re &20 uPa/V"}, {37563, "dB re 20 uPa/2.8&3V"},
        {37564, "dB re &1 Pa/V"}, {37555, "&Setup"}, {37710, "Time-Bandwith &Requirement"},
        {37534, "1/&1 octave"}, {37535, "1/&2 octave"}, {37536, "1/&3 octave"}, {37537, "1/&6 octave"},
        {37538, "1/&9 octave"}, {37539, "1/12 oc&tave"}, {37541, "1/24 octa&ve"},
    };
    CFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        // Adds a failure for each problem without stopping, so one run shows every difference from
        // the table.
        for (const std::string& problem : WindowMenuProblems(dialog, table))
            ADD_FAILURE() << problem;
    });
}
