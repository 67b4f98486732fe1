// The DFT frequency-response window opened over a gated response and driven through its
// commands while modal: caption and checks, plot kinds and units stored, the exports' files,
// the overlay that outlives the window, the delay for phase taken at the next paint, thick
// lines, the graph setup ("View all" then Cancel, "Update"), and the repeated
// measurement's regating with a refused gate leaving the graph as it was.
#include "fr/DftFrDlg.h"

#include "core/SampleBuffers.h"
#include "fr/DftFrPar.h"
#include "ir/GraphWindowTestSupport.h"
#include "ir/PirMeasSheet.h"
#include "ir/ResponseGating.h"
#include "ir/ResponseHost.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "WindowMenuWalk.h"

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// The impulse-response view as the window sees it: the document, cursor and marker.
class FakeHost : public IResponseHost {
public:
    explicit FakeHost(CRtaDoc* doc) : doc_(doc) {}
    CRtaDoc* ResponseDocument() const override { return doc_; }
    int ResponseCursor() const override { return cursor; }
    int ResponseMarker() const override { return marker; }
    void TakeMeasurement(const PirHeader& header, const float* samples, float, float) override {
        doc_->Header = header;
        std::memcpy(doc_->Samples, samples, sizeof(float) * static_cast<std::size_t>(header.NumSamples));
        doc_->Modify(true);
    }
    int cursor = 0;
    int marker = -1;

private:
    CRtaDoc* doc_;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `act` on the first modal dialog of type T that opens next.
template <typename T>
void AnswerNextModal(std::function<void(T&)> act) {
    wxTheApp->CallAfter([act] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<T*>(w); dialog && dialog->IsModal()) {
                act(*dialog);
                return;
            }
    });
}

class DftWindow : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        savedView = *GetFrViewSettings();
        *GetFrViewSettings() = FrViewSettings{};
        DeleteDftOverlay();
        SetUpDocument("room.pir", 8192, 0);
        doc.Samples[24] = 1.0f;  // a pure delay of 0.5 ms
        GetPirAnalysisSettings()->FftLength = 4096;
        GetPirAnalysisSettings()->PreDelay = 0;
        Gate();
    }
    void TearDown() override {
        DeleteDftOverlay();
        *GetFrViewSettings() = savedView;
        RecordWindowTest::TearDown();
    }
    // As the impulse-response view does before it opens the window.
    void Gate() {
        GetPirAnalysisSettings()->DualGate = 0;
        ASSERT_TRUE(GateSingle({doc.Samples, doc.Header.NumSamples, host.cursor, host.marker, 48000, 48.0f},
                               *GetPirAnalysisSettings(), kLongGateQuestionView, GetGeneratorWorkBuffer()));
    }
    bool Checked(CDftFrDlg& dialog, wxMenu* menu, int id) {
        std::unique_ptr<wxMenu> owned(menu);
        UpdateMenuCommandUI(&dialog, menu);
        return menu->IsChecked(id);
    }
    bool Radio(CDftFrDlg& dialog, int id) { return wxDynamicCast(dialog.FindWindow(id), wxRadioButton)->GetValue(); }

    FakeHost host{&doc};
    FrViewSettings savedView;
    TempFolder folder;
};

}  // namespace

TEST_F(DftWindow, OpensWithCaptionChecksAndTheStoredState) {
    GetFrViewSettings()->PressureUnits = 2;
    GetFrViewSettings()->PlotKind = kFrGroupDelay;
    GetFrViewSettings()->DftThickLines = 1;
    CDftFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "DFT frequency response (room.pir)");
        EXPECT_EQ(dialog.View()->GetId(), IDC_DFT_GRAPH);
        EXPECT_TRUE(Checked(dialog, dialog.CreateViewMenu(), ID_DFT_UNIT_1PA));
        EXPECT_TRUE(Checked(dialog, dialog.CreateViewMenu(), ID_DFT_GROUP_DELAY_VIEW));
        EXPECT_FALSE(Checked(dialog, dialog.CreateViewMenu(), ID_DFT_MAGNITUDE));
        EXPECT_TRUE(Radio(dialog, IDC_DFT_GROUP_DELAY));
        EXPECT_TRUE(wxDynamicCast(dialog.FindWindow(IDC_DFT_THICK_LINE), wxCheckBox)->GetValue());
        EXPECT_TRUE(dialog.View()->ThickLines());
        EXPECT_EQ(dialog.Dft().Response().FftLength(), 4096);
        dialog.View()->Redraw();
        // The 0.5 ms delay read at the cursor, in the group delay's own format.
        EXPECT_EQ(dialog.Dft().CursorReadout().substr(dialog.Dft().CursorReadout().find(", ")), ", 0.500 ms");
    });
}

// Kinds and units are stored at once; a unit change recomputes the magnitude in its units.
TEST_F(DftWindow, PlotKindsAndUnits) {
    doc.Header.InputDevice = 1;
    doc.Header.Sensitivity = 0.05f;
    CDftFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        Command(dialog, ID_DFT_PHASE_VIEW);
        EXPECT_EQ(GetFrViewSettings()->PlotKind, kFrPhase);
        EXPECT_TRUE(Radio(dialog, IDC_DFT_PHASE));
        EXPECT_FALSE(Radio(dialog, IDC_DFT_MAG));
        EXPECT_EQ(dialog.Dft().LevelCaption(), "Phase (\xC2\xB0)");

        auto* radio = wxDynamicCast(dialog.FindWindow(IDC_DFT_MAG_PHASE), wxRadioButton);
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, IDC_DFT_MAG_PHASE);
        event.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(GetFrViewSettings()->PlotKind, kFrMagnitudePhase);
        EXPECT_TRUE(Checked(dialog, dialog.CreateViewMenu(), ID_DFT_MAGN_PHASE));

        // A unit impulse through 50 mV/Pa: 1 Pa/V is 120 dB re 20 uPa/V, and 26.02 dB re 1 Pa/V.
        const int bin = 100;
        Command(dialog, ID_DFT_UNIT_20UPA);
        EXPECT_NEAR(dialog.Dft().Response().MagnitudeDb()[bin], 120, 1e-3);
        Command(dialog, ID_DFT_UNIT_1PA);
        EXPECT_EQ(GetFrViewSettings()->PressureUnits, 2);
        EXPECT_NEAR(dialog.Dft().Response().MagnitudeDb()[bin], -20 * std::log10(0.05), 1e-3);
        EXPECT_EQ(dialog.Dft().LevelCaption(), "FR Magnitude (dB re 1 Pa/V)");
        EXPECT_FLOAT_EQ(dialog.Dft().MagnitudeTop(), 30) << "the unit change fits the top again";
    });
}

// The exports ask for "dtf.txt" and "dft.csv" and write what the curves hold.
TEST_F(DftWindow, ExportsWriteTheirFiles) {
    CDftFrDlg dialog(nullptr, &host);
    std::vector<std::string> asked;
    dialog.AskSavePath = [&](const wxString&, const wxString& name, const wxString&) {
        asked.push_back(name.utf8_string());
        return (folder.Path() / name.utf8_string()).string();
    };
    RunModal(dialog, [&] {
        dialog.View()->Redraw();
        Command(dialog, ID_DFT_EXPORT_TEXT);
        Command(dialog, ID_DFT_EXPORT_CSV);
    });
    ASSERT_EQ(asked, (std::vector<std::string>{"dtf.txt", "dft.csv"}));
    auto lines = [](const std::string& text) {
        std::vector<std::string> rows;
        std::size_t at = 0;
        for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            rows.push_back(text.substr(at, end - at));
        return rows;
    };
    const std::vector<std::string> text = lines(ReadFile((folder.Path() / "dtf.txt").string()));
    ASSERT_EQ(text.size(), 4u + 2048u);
    EXPECT_EQ(text[0], "DFT Frequency Response");
    EXPECT_EQ(text[1], "Numpoints = 2048");
    EXPECT_EQ(text[2], "SamplingRate = 48000 Hz");
    EXPECT_EQ(text[3], "Frequency(Hz)   Magnitude(dB)");
    EXPECT_EQ(text[4], "0.000\t 0.0000");
    EXPECT_EQ(text[5].substr(0, 8), "11.719\t ");
    const std::vector<std::string> csv = lines(ReadFile((folder.Path() / "dft.csv").string()));
    ASSERT_EQ(csv.size(), 1u + 2048u);
    EXPECT_EQ(csv[0], "Frequency(Hz),  Magnitude(dB)");
    EXPECT_EQ(csv[1], "0.000, 0.0000");
}

// The overlay outlives the window and shows again in the next; Ctrl+A sets it too.
TEST_F(DftWindow, OverlayOutlivesTheWindow) {
    {
        CDftFrDlg dialog(nullptr, &host);
        RunModal(dialog, [&] {
            dialog.View()->Redraw();
            Command(dialog, ID_DFT_SET_OVERLAY_KEY);
            EXPECT_TRUE(dialog.Dft().ShowsOverlay());
        });
    }
    ASSERT_EQ(GetDftOverlay().Values.size(), 2048u);
    CDftFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        dialog.View()->Redraw();
        EXPECT_TRUE(dialog.Dft().ShowsOverlay());
        Command(dialog, ID_DFT_DELETE_OVERLAY);
        EXPECT_FALSE(dialog.Dft().ShowsOverlay());
        Command(dialog, ID_DFT_SET_OVERLAY);
        EXPECT_TRUE(dialog.Dft().ShowsOverlay());
    });
}

// A delay for phase changed while the window is open is taken at the next paint: the pure
// delay's phase flattens and its group delay drops to 0.
TEST_F(DftWindow, DelayForPhaseTakenAtTheNextPaint) {
    GetFrViewSettings()->PlotKind = kFrPhase;
    CDftFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        dialog.View()->Redraw();
        EXPECT_GT(std::fabs(dialog.Dft().Response().PhaseDeg()[100]), 1.0f);
        GetPirAnalysisSettings()->PreDelay = 0.5f;
        dialog.View()->Redraw();
        EXPECT_NEAR(dialog.Dft().Response().PhaseDeg()[100], 0.0, 1e-2);
        Command(dialog, ID_DFT_GROUP_DELAY_VIEW);
        EXPECT_NEAR(dialog.Dft().Response().GroupDelayMs()[100], 0.0, 1e-4);
    });
}

TEST_F(DftWindow, ThickLinesAndGridFromBoxAndMenu) {
    CDftFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        auto* box = wxDynamicCast(dialog.FindWindow(IDC_DFT_THICK_GRID), wxCheckBox);
        box->SetValue(true);
        wxCommandEvent event(wxEVT_CHECKBOX, IDC_DFT_THICK_GRID);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(GetFrViewSettings()->DftThickGrid, 1);
        EXPECT_EQ(GetFrViewSettings()->ThickGrid, 0);
        EXPECT_TRUE(dialog.View()->ThickGrid());
        Command(dialog, ID_DFT_THICK_LINES);
        EXPECT_EQ(GetFrViewSettings()->DftThickLines, 1);
        EXPECT_TRUE(wxDynamicCast(dialog.FindWindow(IDC_DFT_THICK_LINE), wxCheckBox)->GetValue());
    });
}

// "View all" fills the frequency fields without applying them, so Cancel leaves the axis;
// "Update" applies at once and the dialog stays open.
TEST_F(DftWindow, GraphSetupViewAllCancelAndUpdate) {
    CDftFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        dialog.View()->Redraw();
        std::string low, high;
        AnswerNextModal<CDftFrPar>([&](CDftFrPar& setup) {
            EXPECT_EQ(setup.GetTitle(), "Graph setup");
            EXPECT_FALSE(setup.FindWindow(CDftFrPar::IDC_GD_TOP)->IsEnabled());
            EXPECT_TRUE(setup.FindWindow(CDftFrPar::IDC_MAGN_TOP)->IsEnabled());
            Click(setup, CDftFrPar::IDC_VIEW_ALL);
            low = wxDynamicCast(setup.FindWindow(CDftFrPar::IDC_LOW_FREQ), wxTextCtrl)->GetValue().utf8_string();
            high = wxDynamicCast(setup.FindWindow(CDftFrPar::IDC_HIGH_FREQ), wxTextCtrl)->GetValue().utf8_string();
            setup.EndModal(wxID_CANCEL);
        });
        Command(dialog, ID_DFT_SETUP);
        EXPECT_EQ(low, "11");
        EXPECT_EQ(high, "23988");
        EXPECT_FLOAT_EQ(dialog.Dft().LowFrequency(), 20);
        EXPECT_FLOAT_EQ(GetFrViewSettings()->HighFr, 20000);

        bool stayedOpen = false;
        AnswerNextModal<CDftFrPar>([&](CDftFrPar& setup) {
            wxDynamicCast(setup.FindWindow(CDftFrPar::IDC_LOW_FREQ), wxTextCtrl)->ChangeValue("100");
            wxDynamicCast(setup.FindWindow(CDftFrPar::IDC_MAGN_RANGE), wxTextCtrl)->ChangeValue("40");
            Click(setup, CDftFrPar::IDC_UPDATE);
            stayedOpen = setup.IsModal();
            setup.EndModal(wxID_CANCEL);
        });
        Command(dialog, ID_DFT_SETUP);
        EXPECT_TRUE(stayedOpen);
        EXPECT_FLOAT_EQ(dialog.Dft().LowFrequency(), 100);
        EXPECT_FLOAT_EQ(dialog.Dft().MagnitudeRange(), 40);
        EXPECT_FLOAT_EQ(GetFrViewSettings()->LowFr, 100);
    });
}

// OK on the sheet without a new record regates the record as it is, Cancel does nothing; a
// refused gate ("Error:Gated length < 128 samples") leaves the graph as it was; a new gate is
// taken with its resolution.
TEST_F(DftWindow, RepeatedMeasurementRegates) {
    CDftFrDlg dialog(nullptr, &host);
    auto answerSheet = [](int answer) {
        AnswerNextModal<CPirMeasSheet>([answer](CPirMeasSheet& sheet) { sheet.EndModal(answer); });
    };
    RunModal(dialog, [&] {
        dialog.View()->Redraw();
        const float before = dialog.Dft().Response().MagnitudeDb()[100];
        RecordingMessages messages;
        host.marker = 64;
        answerSheet(wxID_OK);
        Command(dialog, ID_DFT_REPEAT);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Error:Gated length < 128 samples"});
        EXPECT_EQ(dialog.Dft().Response().GatedLength(), 4096);
        dialog.View()->Redraw();
        EXPECT_FLOAT_EQ(dialog.Dft().Response().MagnitudeDb()[100], before);

        host.marker = 1024;
        doc.Samples[24] = 0.5f;
        answerSheet(wxID_CANCEL);
        Click(dialog, IDC_DFT_RECORD);
        EXPECT_EQ(dialog.Dft().Response().GatedLength(), 4096) << "Cancel regates nothing";
        answerSheet(wxID_OK);
        Click(dialog, IDC_DFT_RECORD);
        EXPECT_EQ(dialog.Dft().Response().GatedLength(), 1024);
        EXPECT_FLOAT_EQ(dialog.Dft().Response().ResolutionFrequency(), 48000.0f / 1024);
        dialog.View()->Redraw();
        EXPECT_NEAR(dialog.Dft().Response().MagnitudeDb()[100], 20 * std::log10(0.5), 1e-3);
        EXPECT_FALSE(doc.IsModified()) << "no new record";
    });
}

// Menu 152, item by item: number, caption, accelerator and, for the exports, the submenu;
// nothing more, nothing twice.
TEST_F(DftWindow, MenusHoldTheirCommandsAndCaptions) {
    const std::vector<MenuCommand> table = {
        {37544, "&ASCII file", "Export..."}, {37762, "&CSV file", "Export..."},
        {37718, "&Repeat PIR measurement"}, {37719, "&Save PIR as.."}, {37696, "&Set as overlay\tCtrl+A"},
        {37697, "&Delete overlay"}, {57634, "&Copy\tCtrl+C"}, {37690, "C&olors and grid style"},
        {37545, "&B/W background color\tCtrl+B "}, {37689, "Thick &Lines"}, {37878, "Thick &Grid"},
        {37808, "&Delay for phase estimation"}, {37549, "&Magnitude"}, {37551, "M&agn+Phase"}, {37552, "&Phase"},
        {37553, "&Group delay"}, {37562, "dB re &20 uPa/V"}, {37563, "dB re 20 uPa/2.8&3V"},
        {37564, "dB re &1 Pa/V"}, {37555, "&Setup"}, {37710, "Time-Bandwith &Requirement"},
    };
    CDftFrDlg dialog(nullptr, &host);
    RunModal(dialog, [&] {
        for (const std::string& problem : WindowMenuProblems(dialog, table))
            ADD_FAILURE() << problem;
    });
}
