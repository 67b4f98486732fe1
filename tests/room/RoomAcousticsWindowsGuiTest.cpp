// The room-acoustic windows driven through their controls while modal: the parameter table on
// its grid with its exports and the clipboard, the estimation setup, the parameter graph with
// its kind, axis and overlay commands and the overlay manager over the shared list, and the
// energy decay dialog's band list, result line and log.
#include "room/AcParamsDlg.h"
#include "room/AcParamsOverlays.h"
#include "room/GridReportDlg.h"
#include "room/RevAutoEstSetup.h"
#include "room/RevDlg.h"
#include "room/StiFileDialogs.h"

#include "core/MeterSettingsRecords.h"
#include "core/SampleBuffers.h"
#include "../ir/GraphWindowTestSupport.h"
#include "StiResponses.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/WindowWalk.h"

#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/clipbrd.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

// Builds the record the table and graph tests share. The plan of one band per octave with the
// extended range has nine entries, the wide band at index 0 and 63 Hz to 8 kHz at 1 to 8. Each
// value grows with its index, so an expected cell can be worked out: T30 of band 1 is 1.0 + 0.1 =
// 1.1.
CRevEstData OctaveRecord() {
    CRevEstData r;
    r.SetBandMode(1, 1);
    r.showWideband = 1;
    r.name = "hall";
    for (int b = 0; b < r.nBands; ++b) {
        r.valid[b] = 1;
        r.t30[b] = 1.0 + 0.1 * b;
        r.d50[b] = 30 + 5 * b;
        r.c80[b] = -2 + b;
    }
    return r;
}

// The windows under test write to settings and an overlay list that outlive them. The fixture
// therefore copies the two settings records before each test and puts them back afterwards, and
// empties the overlay list at both ends, so no test depends on what ran before it.
class RoomWindows : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        acEst = *GetAcEstSettings();
        acGraph = *GetAcParGraphSettings();
        DeleteAllRoomParamOverlays();
    }
    // Runs after a failed ASSERT as well, so the settings return to their saved values even when a
    // test stops halfway.
    void TearDown() override {
        DeleteAllRoomParamOverlays();
        *GetAcEstSettings() = acEst;
        *GetAcParGraphSettings() = acGraph;
        RecordWindowTest::TearDown();
    }
    // Fills the document with a synthetic decay of the given T60. SetUpDocument comes first
    // because it provides the sample memory that the copy writes n values into; the header is then
    // replaced by one that carries the wanted rate.
    void DecayDocument(int fs, int n, double t60) {
        SetUpDocument("room.pir", n, 0);
        doc.Header = stiref::ResponseHeader(fs, n, 14, 1, 0);
        const std::vector<float> h = stiref::DecayResponse(fs, n, t60, 0, 7);
        std::copy(h.begin(), h.end(), doc.Samples);
    }
    AcEstSettings acEst;
    AcParGraphSettings acGraph;
    // Made anew with the fixture for each test, so comparing the whole shown list also proves that
    // no other message appeared earlier in that test.
    RecordingMessages messages;
};

}  // namespace

// Checks the table's cells and look, then its text file, CSV file and clipboard text, all from one
// record while the dialog is modal. Column 0 holds the row headings, so band b stands in column b
// + 1.
TEST_F(RoomWindows, TableOnTheGridWithItsExports) {
    CRevEstData record = OctaveRecord();
    // Band 3 is marked as not evaluated before the dialog reads the record; its column, 3 + 1 = 4,
    // must show a dash although t30[3] holds 1.3.
    record.valid[3] = 0;
    CDlgGridReport dialog(nullptr, &record);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Room Acoustical Parameters (hall)");
        EXPECT_EQ(dialog.ResolutionCaption()->GetLabel(), "Acoustical parameters (1/1-octave resolution)");
        wxGrid* grid = dialog.Grid();
        EXPECT_EQ(grid->GetId(), IDC_GRID_REPORT_GRID);
        // Ten columns are the heading column and the nine bands of the record.
        ASSERT_EQ(grid->GetNumberRows(), 13);
        ASSERT_EQ(grid->GetNumberCols(), 10);
        EXPECT_EQ(grid->GetCellValue(0, 1), "Wide");
        EXPECT_EQ(grid->GetCellValue(1, 2), "1.100");
        EXPECT_EQ(grid->GetCellValue(1, 4), " - ");
        EXPECT_EQ(grid->GetCellValue(5, 0), "T10 (s)");
        // One cell each of the corner, the heading row and the heading column must have the grey
        // background; the inner cell checked next must not.
        for (auto [row, column] : {std::pair{0, 0}, {0, 3}, {4, 0}})
            EXPECT_EQ(grid->GetCellBackgroundColour(row, column), wxColour(192, 192, 192)) << row << "," << column;
        EXPECT_NE(grid->GetCellBackgroundColour(2, 2), wxColour(192, 192, 192));
        int horizontal = 0, vertical = 0;
        grid->GetCellAlignment(2, 2, &horizontal, &vertical);
        EXPECT_EQ(horizontal, wxALIGN_RIGHT);
        EXPECT_EQ(vertical, wxALIGN_CENTRE);
        EXPECT_FALSE(grid->IsEditable());
        EXPECT_GE(grid->GetRowSize(3), grid->GetCharHeight() + 4);

        TempFolder folder;
        const std::string txt = (folder.Path() / "roomparm.txt").string();
        ASSERT_TRUE(dialog.SaveTxtTo(txt));
        // Opened in binary mode so that the line ends arrive as written and the check can see the
        // CR LF pairs.
        std::ifstream in(txt, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // rfind with position 0 can match only at the start, so this tests a prefix. The file has
        // an empty line after its title; the clipboard text checked below has none.
        EXPECT_EQ(text.str().rfind("ROOM ACOUSTICAL PARAMETERS\r\n\r\nF (Hz)    T30 (s)   ", 0), 0u);
        // With a decimal comma the columns are parted by semicolons, so the wide band's T30 of 1.0
        // must be written as 1,000 without splitting into two fields.
        SetDecimalSeparatorChar(',');
        const std::string csv = (folder.Path() / "roomparm.csv").string();
        ASSERT_TRUE(dialog.SaveCsvTo(csv));
        SetDecimalSeparatorChar('.');
        std::ifstream csvIn(csv, std::ios::binary);
        std::string header, wide;
        std::getline(csvIn, header);
        std::getline(csvIn, wide);
        EXPECT_EQ(wide.rfind("Wide;1,000;", 0), 0u) << wide;
        // The folder "no" does not exist, so the file cannot be created. The single message
        // expected next also shows that the two successful saves reported nothing.
        EXPECT_FALSE(dialog.SaveTxtTo((folder.Path() / "no" / "file.txt").string()));
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Can't create the file"});

        dialog.OnCopy();
        // The locker opens the clipboard for reading and closes it when the lambda ends. It can
        // succeed only if OnCopy has closed the clipboard again.
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        wxTextDataObject data;
        ASSERT_TRUE(wxTheClipboard->GetData(data));
        EXPECT_TRUE(data.GetText().StartsWith("ROOM ACOUSTICAL PARAMETERS\r\nF (Hz)    T30 (s)   "));
    });
}

// The third-octave table sizes its columns to their texts: it opens wide enough for all of them
// where the screen has the room (the tests' is 1920 pixels wide), the octave table keeps its
// size, and neither leaves a column out of reach.
TEST_F(RoomWindows, TablesShowAllTheirColumns) {
    for (int bandsPerOctave : {1, 3}) {
        CRevEstData record = OctaveRecord();
        record.SetBandMode(bandsPerOctave, 1);
        // The number of bands follows from the plan just set, and OctaveRecord marked only its own
        // nine bands. All are marked here so that the columns are sized for numbers and not for
        // dashes.
        for (int b = 0; b < record.nBands; ++b)
            record.valid[b] = 1;
        CDlgGridReport dialog(nullptr, &record);
        RunModal(dialog, [&] {
            // Sizes are read only once pending events are handled, since the layout may still
            // change while they wait.
            WaitUntilIdle();
            wxGrid* grid = dialog.Grid();
            int width = grid->GetRowLabelSize();
            for (int column = 0; column < grid->GetNumberCols(); ++column)
                width += grid->GetColSize(column);
            // The client area leaves out borders and scroll bars, so the label column and all data
            // columns together must fit in what is really visible.
            EXPECT_LE(width, grid->GetClientSize().x) << bandsPerOctave << " bands per octave";
            EXPECT_LE(dialog.GetSize().x, wxDisplay(&dialog).GetClientArea().GetWidth());
            EXPECT_EQ(HiddenGridCells(grid), "") << bandsPerOctave << " bands per octave";
            if (bandsPerOctave == 1)
                EXPECT_EQ(dialog.GetSize().x, 900);
        });
    }
}

// The parameter graph holds the dialog's top-left corner; the dialog's menu heads the column
// of its controls beside the graph.
TEST_F(RoomWindows, ParameterGraphHoldsTheTopLeftCornerAndTheMenuHeadsTheColumn) {
    CRevEstData record = OctaveRecord();
    CAcParmsViewDlg dialog(nullptr, &record);
    RunModal(dialog, [&] {
        WaitUntilIdle();
        const wxRect graph = dialog.View()->GetRect();
        EXPECT_LE(graph.x, 8);
        EXPECT_LE(graph.y, 8);
        wxWindow* menu = nullptr;
        // The menu control is found by its label among the dialog's direct children. All
        // rectangles compared here are relative to the dialog, as the graph and the kind list are
        // measured the same way.
        for (wxWindow* child : dialog.GetChildren())
            if (child->GetLabel() == "&Edit")
                menu = child;
        ASSERT_NE(menu, nullptr);
        EXPECT_GE(menu->GetRect().x, graph.GetRight());
        EXPECT_LE(menu->GetRect().GetBottom(), dialog.KindList()->GetRect().y);
    });
}

// A clipboard that will not open or will not take the text: the table says which, and says
// no error code the toolkit never gave; either way the clipboard is not left open.
TEST_F(RoomWindows, TableCopyThatTheClipboardRefusesSaysWhatFailed) {
    // Stands in for the system clipboard, with opening and taking text refused separately. The
    // counter rises only on a successful Open and falls on every Close, so 0 at the end means
    // balanced calls: a forgotten Close leaves 1, a Close after a refused Open leaves -1.
    struct RefusingClipboard : ReportClipboard {
        bool opens = true, takes = true;
        int open = 0;
        std::string text;
        bool Open() override {
            if (opens)
                ++open;
            return opens;
        }
        // Keeps the text even when it reports a refusal, so the test can tell an attempt that was
        // turned down from one never made.
        bool SetText(const std::string& t) override {
            text = t;
            return takes;
        }
        void Close() override { --open; }
    };
    struct Case { bool opens, takes; std::vector<std::string> shown; };
    CRevEstData record = OctaveRecord();
    // The dialog is never shown; OnCopy is called directly, and the same dialog serves all three
    // cases.
    CDlgGridReport dialog(nullptr, &record);
    for (const Case& c : {Case{false, true, {"Cannot open the Clipboard"}},
                          Case{true, false, {"Unable to set Clipboard data"}}, Case{true, true, {}}}) {
        RefusingClipboard clipboard;
        clipboard.opens = c.opens;
        clipboard.takes = c.takes;
        // The replacement is a local of this pass, so the former clipboard must be set again
        // before the pass ends and the pointer goes stale.
        ReportClipboard* before = SetReportClipboard(&clipboard);
        messages.shown.clear();
        dialog.OnCopy();
        SetReportClipboard(before);
        EXPECT_EQ(messages.shown, c.shown) << c.opens << c.takes;
        EXPECT_EQ(clipboard.open, 0) << "closed again";
        // Text may arrive only after a successful Open: it is empty in the first case and filled
        // in the other two, including the one where it is refused.
        EXPECT_EQ(clipboard.text.empty(), !c.opens);
        if (c.opens) {
            EXPECT_EQ(clipboard.text.rfind("ROOM ACOUSTICAL PARAMETERS\r\n", 0), 0u);
        }
    }
}

// The setup shows the stored settings and changes them only when closed with OK. Both passes make
// the same edits, method 0 to 2 and extended range 1 to 0: Cancel must leave 0 and 1, OK must
// store 2 and 0.
TEST_F(RoomWindows, EstimationSetupWritesOnlyOnOk) {
    GetAcEstSettings()->Method = 0;
    GetAcEstSettings()->ExtendedRange = 1;
    for (bool ok : {false, true}) {
        CRevAutoEstSetup setup;
        RunModal(setup, [&] {
            EXPECT_EQ(setup.GetTitle(), "Acoustical Parameters Estimation Setup");
            EXPECT_EQ(setup.Method()->GetString(1), "Truncation + Compensation");
            EXPECT_EQ(setup.Method()->GetSelection(), 0);
            EXPECT_TRUE(setup.Extended()->GetValue());
            setup.Method()->SetSelection(2);
            setup.Extended()->SetValue(false);
            Click(setup, ok ? wxID_OK : wxID_CANCEL);
        });
        EXPECT_EQ(GetAcEstSettings()->Method, ok ? 2 : 0) << ok;
        EXPECT_EQ(GetAcEstSettings()->ExtendedRange, ok ? 0 : 1) << ok;
        GetAcEstSettings()->Method = 0;
        GetAcEstSettings()->ExtendedRange = 1;
    }
}

// Walks through the graph dialog's commands in one session and checks after each that the view,
// the controls and the stored settings agree. The kind is stored before the dialog is built,
// because the dialog takes its first selection from the settings.
TEST_F(RoomWindows, ParameterGraphKindAxisAndOverlays) {
    GetAcParGraphSettings()->GraphType = kAcD50;
    CRevEstData record = OctaveRecord();
    CAcParmsViewDlg dialog(nullptr, &record);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Room Acoustical Parameters (hall)");
        CAcParamsView* view = dialog.View();
        EXPECT_EQ(dialog.KindList()->GetSelection(), kAcD50);
        EXPECT_EQ(view->Params().Bottom(), 0);
        EXPECT_EQ(view->Params().AxisTop(), 100);
        Select(dialog, IDC_ACP_KIND, kAcC80);
        EXPECT_EQ(GetAcParGraphSettings()->GraphType, kAcC80);
        EXPECT_EQ(view->Params().TitleText(), "Clarity - C80(dB)");
        const double top = view->Params().AxisTop();
        Spin(dialog, IDC_ACP_SHIFT_SPIN, true);
        EXPECT_GT(view->Params().AxisTop(), top);
        // The fit sets the axis by the data and not by the earlier shift: the largest C80 is that
        // of band 8, -2 + 8 = 6.
        Click(dialog, IDC_ACP_FIT);
        EXPECT_EQ(view->Params().AxisTop(), 6);  // C80 of the eight bands: -2 .. 6

        Command(dialog, ID_ACP_DELETE_LAST_OVERLAY);  // none: nothing happens
        EXPECT_TRUE(GetRoomParamOverlays().empty());
        Command(dialog, kCmdSetAsOverlay);
        // Adding the same record twice gives two separate overlays, each with the next colour
        // index; nothing is merged by name.
        Command(dialog, kCmdSetAsOverlay);
        ASSERT_EQ(GetRoomParamOverlays().size(), 2u);
        EXPECT_EQ(GetRoomParamOverlays()[0]->colorIndex, 0);
        EXPECT_EQ(GetRoomParamOverlays()[1]->colorIndex, 1);
        EXPECT_EQ(GetRoomParamOverlays()[1]->overlayShown, 1);
        Command(dialog, ID_ACP_DELETE_ALL_OVERLAYS);
        EXPECT_TRUE(GetRoomParamOverlays().empty());

        // The starting state comes from the stored settings, so the test compares with its
        // opposite and not with a fixed value. View, check box and settings must all turn
        // together.
        const bool thick = view->ThickGrid();
        Command(dialog, kCmdThickGrid);
        EXPECT_EQ(view->ThickGrid(), !thick);
        EXPECT_EQ(dialog.ThickGridBox()->GetValue(), !thick);
        EXPECT_EQ(GetAcParGraphSettings()->ThickGrid, thick ? 0 : 1);

        // The click opens a nested modal dialog, so the second function does its checks while that
        // dialog is up. The result is false if no such dialog appeared.
        EXPECT_TRUE(InNextModal<CDlgGridReport>([&] { Click(dialog, IDC_ACP_TABLE); }, [](CDlgGridReport& table) {
            EXPECT_EQ(table.Grid()->GetNumberCols(), 10);
        }));
    });
}

// Four overlays are added and two that are not neighbours are deleted through the manager; then a
// rename and a colour change are tried, neither of which may take effect.
TEST_F(RoomWindows, OverlayManagerDeletesOnlyTheSelectedRows) {
    CRevEstData record = OctaveRecord();
    CAcParmsViewDlg dialog(nullptr, &record);
    RunModal(dialog, [&] {
        for (const char* name : {"a", "b", "c", "d"}) {
            // The dialog works on this same record, so renaming it between the calls gives four
            // names only because each overlay keeps a copy of the name it was added with.
            record.name = name;
            dialog.View()->AddOverlay();
        }
        const std::function<void(CAcParOvrMngDlg&)> act = [&](CAcParOvrMngDlg& manager) {
            EXPECT_EQ(manager.GetTitle(), "Acoustic parameters overlays manager");
            wxListCtrl* list = manager.List();
            ASSERT_EQ(list->GetItemCount(), 4);
            EXPECT_TRUE(list->IsItemChecked(2));
            // Rows 1 and 3 are chosen because deleting row 1 moves row 3 up to 2. A deletion that
            // went on with the old index would miss "d"; exactly "a" and "c" must remain.
            list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            list->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            manager.RunCommand(COverlayManagerDlg::IDC_DELETE_SELECTED);
            ASSERT_EQ(GetRoomParamOverlays().size(), 2u);
            EXPECT_EQ(GetRoomParamOverlays()[0]->name, "a");
            EXPECT_EQ(GetRoomParamOverlays()[1]->name, "c");
            EXPECT_EQ(list->GetItemCount(), 2);
            // Renamed, then Cancel: the overlay keeps its name.
            list->SetItemText(0, "renamed");
            // The text was set by code and not typed, so the model is told of the edit directly.
            manager.Model().OnNameEdited();
            messages.shown.clear();
            // With individual overlay colours off, the colour command must refuse with a message
            // even though a row is selected. This setting is not among those RoomWindows saves, so
            // it is put back here.
            const std::uint32_t individual = GetGraphColors()->individualOverlayColors;
            GetGraphColors()->individualOverlayColors = 0;
            list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            manager.RunCommand(COverlayManagerDlg::IDC_COLOR);
            EXPECT_EQ(messages.shown, std::vector<std::string>{"Color change not allowed in sigle color mode!"});
            GetGraphColors()->individualOverlayColors = individual;
        };
        EXPECT_TRUE(InNextModal<CAcParOvrMngDlg>([&] { Command(dialog, kCmdManageOverlays); }, act));
        // Checked after the manager has closed. The deletion took effect at once, whereas the new
        // name was dropped with the dialog.
        EXPECT_EQ(GetRoomParamOverlays()[0]->name, "a");
    });
}

// Follows one session of the decay dialog on one second of a 0.5 s decay at 16 kHz: the evaluation
// on opening, the choice of a band, a manual T60, and the log table that gathers the results.
TEST_F(RoomWindows, EnergyDecayBandsResultLineAndLog) {
    DecayDocument(16000, 16000, 0.5);
    CRevDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Acoustical Energy Decay (room.pir)");
        // The wide band was evaluated on opening.
        const std::string line = dialog.ResultLine()->GetLabel().utf8_string();
        EXPECT_EQ(line.rfind(" Wideband, T60=0.", 0), 0u) << line;
        EXPECT_NEAR(dialog.View()->Decay().Results().t30, 0.5, 0.03);
        EXPECT_EQ(dialog.TailList()->GetCount(), 21u);
        EXPECT_EQ(dialog.TailList()->GetString(2), "5%");

        // The octave's upper edge is 8000 * 1.414 = 11314 Hz, above half the rate, 8000 Hz, so the
        // list falls back to the wide band. The 4 kHz octave ends at 5657 Hz and fits.
        Select(dialog, IDC_REV_BAND, 8);  // 8 kHz at 16 kHz: refused
        EXPECT_EQ(dialog.BandList()->GetSelection(), 0);
        Select(dialog, IDC_REV_BAND, 7);  // 4 kHz: accepted
        EXPECT_EQ(dialog.BandList()->GetSelection(), 7);
        Click(dialog, IDC_REV_T60);
        const std::string band = dialog.ResultLine()->GetLabel().utf8_string();
        EXPECT_EQ(band.rfind(" f=4000Hz, T60=", 0), 0u) << band;
        // The log uses the same index as the band list, so the 4 kHz result lands in entry 7.
        EXPECT_EQ(dialog.LogSet().valid[7], 1);
        EXPECT_NEAR(dialog.LogSet().t30[7], 0.5, 0.05);

        EXPECT_TRUE(InNextModal<CDlgGridReport>([&] { Click(dialog, IDC_REV_LOG); }, [](CDlgGridReport& table) {
            // In the log this row is headed T60user, where the table of a computed record has T10.
            EXPECT_EQ(table.Grid()->GetCellValue(5, 0), "T60user(s)");
            EXPECT_EQ(table.Grid()->GetCellValue(0, 1), "Wide");
            EXPECT_EQ(table.Grid()->GetCellValue(1, 3), " - ");  // 125 Hz not evaluated
            EXPECT_EQ(table.Grid()->GetCellValue(12, 1), "0.000");  // no bass ratio without its bands
        }));

        // Enter belongs to the controls; the dialog stays open.
        wxKeyEvent enter(wxEVT_CHAR_HOOK);
        // The event is built by hand and sent straight to the dialog. Had Enter triggered a
        // default button, the dialog would no longer be modal at the check below.
        enter.m_keyCode = WXK_RETURN;
        dialog.ProcessWindowEvent(enter);
        EXPECT_TRUE(dialog.IsModal());
    });
}

// The automatic evaluation whose work buffer is refused says so and opens no window over the
// set's old values; with memory again it opens the graph.
TEST_F(RoomWindows, EnergyDecayAutomaticEvaluationWithoutMemory) {
    DecayDocument(16000, 16000, 0.5);
    CRevDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        const auto evaluate = [&] {
            wxCommandEvent command(wxEVT_MENU, ID_REV_GRAPH_OCTAVE);
            dialog.ProcessWindowEvent(command);
        };
        // Refuses every sample buffer from here on. It is set only after the dialog has opened, so
        // that the automatic evaluation is what meets it, and nullptr brings back the normal
        // allocator before anything is checked.
        SetSampleBufferAllocator([](std::size_t) -> float* { return nullptr; });
        const bool opened = InNextModal<CAcParmsViewDlg>(evaluate, [](CAcParmsViewDlg&) {});
        SetSampleBufferAllocator(nullptr);
        EXPECT_FALSE(opened);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Memory allocation failed!"});
        EXPECT_TRUE(InNextModal<CAcParmsViewDlg>(evaluate, [](CAcParmsViewDlg&) {}));
        // Still the one message from the refused attempt: the second evaluation succeeded
        // silently.
        EXPECT_EQ(messages.shown.size(), 1u);
    });
}

// A copy with its header lists the checked overlays, each with a bar in its colour, on lines
// of their own under the file line; the file gets a bar in the curve's colour when overlays
// are listed. The bars are found by colour in the strip under the graph, and the strip's
// height must hold exactly the lines they are on.
TEST_F(RoomWindows, CopyHeaderListsTheCheckedOverlays) {
    // A copy of the whole colour record, restored after the dialog has closed. An ASSERT inside
    // the lambda leaves only the lambda, so the restoring line is still reached.
    const GraphColors savedColors = *GetGraphColors();
    GraphColors& colors = *GetGraphColors();
    colors.individualOverlayColors = 1;
    colors.plot1 = Rgb(255, 0, 255);
    // The curve and the four overlays get five different colours, so a pixel's colour alone tells
    // whose bar it belongs to. Overlays take these entries in the order they are added.
    const ColorRef overlayColors[] = {Rgb(255, 0, 0), Rgb(0, 200, 0), Rgb(0, 0, 255), Rgb(255, 160, 0)};
    for (int i = 0; i < 4; ++i)
        colors.overlay[i] = overlayColors[i];
    CRevEstData record = OctaveRecord();
    CAcParmsViewDlg dialog(nullptr, &record);
    RunModal(dialog, [&] {
        CAcParamsView* view = dialog.View();
        for (const char* name : {"hall", "foyer", "studio with a rather long name, take one",
                                 "studio with a rather long name, take two"}) {
            record.name = name;
            view->AddOverlay();
        }
        GetRoomParamOverlays()[1]->overlayShown = 0;
        wxImage copied;
        // Catches the finished bitmap in memory, so its pixels can be examined without a file or
        // the clipboard.
        view->SaveImage = [&](const wxBitmap& bitmap) { copied = bitmap.ConvertToImage(); };
        GraphCopyRequest request;
        request.sizeIndex = 2;  // 600 x 400
        request.addFileNameAndDate = true;
        request.target = 1;

        // The lines of the strip under the graph each colour has pixels on.
        const auto linesOf = [&](ColorRef colour, int lineHeight) {
            // The strip begins at row 400, directly under the graph. With a line height of 16, for
            // example, a pixel at row 420 gives (420 - 400) / 16 = 1, the second line. Only exact
            // colour matches count.
            std::set<int> lines;
            for (int y = 400; y < copied.GetHeight(); ++y)
                for (int x = 0; x < copied.GetWidth(); ++x)
                    if (Rgb(copied.GetRed(x, y), copied.GetGreen(x, y), copied.GetBlue(x, y)) == colour)
                        lines.insert((y - 400) / lineHeight);
            return lines;
        };

        // The first copy is made without overlays to measure the line height, which depends on the
        // font: the image is then 400 rows of graph, 4 of margin and one line.
        for (auto& overlay : GetRoomParamOverlays())
            overlay->overlayShown = 0;
        ASSERT_TRUE(view->CopyToClipboard(request));
        const int lineHeight = copied.GetHeight() - 404;  // the file line alone
        ASSERT_GT(lineHeight, 5);
        EXPECT_TRUE(linesOf(colors.plot1, lineHeight).empty()) << "no bar after the file without overlays";

        for (int i : {0, 2, 3})
            GetRoomParamOverlays()[i]->overlayShown = 1;
        ASSERT_TRUE(view->CopyToClipboard(request));
        EXPECT_EQ(linesOf(colors.plot1, lineHeight), std::set<int>{0});
        EXPECT_EQ(linesOf(overlayColors[0], lineHeight), std::set<int>{1});
        EXPECT_TRUE(linesOf(overlayColors[1], lineHeight).empty()) << "the unchecked overlay";
        const std::set<int> takeOne = linesOf(overlayColors[2], lineHeight);
        const std::set<int> takeTwo = linesOf(overlayColors[3], lineHeight);
        // Each bar must lie on one line only. The size is asserted because the checks below
        // dereference begin(), which an empty set does not allow.
        ASSERT_EQ(takeOne.size(), 1u);
        ASSERT_EQ(takeTwo.size(), 1u);
        EXPECT_GT(*takeTwo.begin(), 1) << "two long names wrap onto a further line";
        EXPECT_GE(*takeTwo.begin(), *takeOne.begin());
        // The file line and the overlay lines, nothing more.
        EXPECT_EQ(copied.GetHeight(), 404 + lineHeight * (1 + *takeTwo.begin()));

        request.title = "Hall, seat 12";
        ASSERT_TRUE(view->CopyToClipboard(request));
        // The title adds exactly one line to the previous height and leaves the wrapping of the
        // overlay names as it was.
        EXPECT_EQ(copied.GetHeight(), 404 + lineHeight * (2 + *takeTwo.begin())) << "the title's line last";
    });
    *GetGraphColors() = savedColors;
}
