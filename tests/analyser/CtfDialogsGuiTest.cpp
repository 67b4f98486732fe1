// tests/analyser/CtfDialogsGuiTest.cpp — the transfer-function graph setup and the
// cross-correlation dialog on screen: their edge cases and refusals.
#include "analyser/CtfDialogs.h"
#include "core/GraphColors.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "ui/DialogHelpers.h"
#include "ui/TextHelpers.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cmath>
#include <fstream>
#include <vector>

namespace {

template <typename T>
T* Control(wxWindow* dialog, int id) {
    T* control = dynamic_cast<T*>(dialog->FindWindow(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

void Press(wxWindow* dialog, int id) {
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(press);
}

// A view's side of the graph setup that records what "Update" applied.
struct SetupTarget {
    CtfGraphSetupValues current;
    int updates = 0;
    CtfGraphSetupTarget Make() {
        CtfGraphSetupTarget t;
        t.Current = [this] { return current; };
        t.ApplyNow = [this](const CtfGraphSetupValues& v) {
            current = v;
            current.Top = 30; // the repaint fitted the top
            ++updates;
        };
        t.FittedTop = [] { return 40.0f; };
        t.ViewAll = [](float* low, float* high) {
            *low = 2.9296875f;
            *high = 23997.07f;
        };
        t.Defaults = [] { return CtfGraphSetupValues{}; };
        return t;
    }
};

// conj(A) B of a measured channel `delay` samples late.
std::vector<float> Delayed(int n, int delay) {
    std::vector<float> g(static_cast<std::size_t>(n), 0.0f);
    for (int k = 1; k < n / 2; ++k) {
        g[std::size_t(2 * k)] = float(std::cos(-2 * M_PI * k * delay / n));
        g[std::size_t(2 * k + 1)] = float(std::sin(-2 * M_PI * k * delay / n));
    }
    return g;
}

void MenuCommand(wxWindow* dialog, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(command);
}

// Rows y0 .. y1 - 1 of the image hold a pixel other than `background`: something is written there.
bool WrittenBetween(const wxImage& image, int y0, int y1, const wxColour& background) {
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != background)
                return true;
    return false;
}

}  // namespace

TEST(CtfViewParGui, LimitsSmoothingAndRefusals) {
    RecordingMessages messages;
    SetupTarget view;
    view.current.Smoothing = 2; // chosen from the view's menu: the list has no 1/2 octave
    CCtfViewPar dialog(nullptr, view.Make());
    dialog.Show();
    EXPECT_EQ(Control<wxChoice>(&dialog, CCtfViewPar::IDC_SMOOTHING)->GetSelection(), wxNOT_FOUND);
    // A range of 250 is refused and the dialog stays open.
    Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_RANGE)->ChangeValue("250");
    Press(&dialog, wxID_OK);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Please enter a number between 0.1 and 200."});
    EXPECT_TRUE(dialog.IsShown());
    // Low above high is no error: OK takes everything, the view keeps its pair.
    Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_RANGE)->ChangeValue("80");
    Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_LOW)->ChangeValue("1000");
    Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_HIGH)->ChangeValue("500");
    Control<wxChoice>(&dialog, CCtfViewPar::IDC_UNITS)->SetSelection(2);
    Press(&dialog, CCtfViewPar::IDC_UPDATE);
    EXPECT_EQ(view.updates, 1);
    EXPECT_FLOAT_EQ(view.current.Range, 80);
    EXPECT_EQ(view.current.Units, 2);
    EXPECT_EQ(view.current.Smoothing, 3); // no selection reads back as 1/3 octave
    // "Update" shows the top the repaint fitted.
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_TOP)->GetValue(), "30");
    Press(&dialog, CCtfViewPar::IDC_FIT);
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_TOP)->GetValue(), "40");
    Press(&dialog, CCtfViewPar::IDC_VIEW_ALL);
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CCtfViewPar::IDC_LOW)->GetValue(), "2.92969");
}

TEST(CrossCorrGui, AcceptPassesOnlyATrustworthyPositiveDelay) {
    struct Case { int delay; bool silent; bool accepted; std::vector<std::string> shown; };
    for (const Case& c : {Case{48, false, true, {}}, Case{0, false, true, {}},
                          Case{-48, false, false, {"Warning: Delay negative!\r\nExchange channels!"}},
                          Case{0, true, false, {"Error:Low cross-correlation"}}}) {
        RecordingMessages messages;
        const int n = 16384;
        std::vector<float> g = c.silent ? std::vector<float>(n, 0.0f) : Delayed(n, c.delay), r(n);
        CDlgCrossCorr dialog(nullptr, g.data(), n, 48000, r.data());
        dialog.Show();
        wxCommandEvent accept(wxEVT_BUTTON, CDlgCrossCorr::IDC_ACCEPT);
        dialog.OnAccept(accept);
        EXPECT_EQ(dialog.Accepted, c.accepted) << c.delay;
        EXPECT_EQ(messages.shown, c.shown) << c.delay;
        if (c.accepted) {
            EXPECT_FLOAT_EQ(dialog.AcceptedDelayMs, c.delay / 48.0f);
        }
    }
}

TEST(CrossCorrGui, ShowsTheDelayAndExportsTheCorrelation) {
    RecordingMessages messages;
    const int n = 4096;
    std::vector<float> g = Delayed(n, 12), r(n);
    CDlgCrossCorr dialog(nullptr, g.data(), n, 48000, r.data());
    dialog.Show();
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CDlgCrossCorr::IDC_DELAY)->GetValue(), "0.250");
    TempFolder folder;
    const std::string path = folder.Path().string() + "/xcorr.txt";
    ASSERT_TRUE(dialog.ExportTo(path));
    std::ifstream in(path, std::ios::binary);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "Cross correlation\r");
    EXPECT_EQ(second, "NumSamples = 4096\r");
    EXPECT_FALSE(dialog.ExportTo(folder.Path().string() + "/missing/xcorr.txt"));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Cant create file"});
}

// "&Copy" goes through the copy dialog: its date and title lines go below the graph, and the
// copy goes to the file and the clipboard when both are asked for.
TEST(CrossCorrGui, CopyTakesTheCopyDialogsLinesAndTargets) {
    const ImageCopyOptions options = *GetImageCopyOptions();
    const GraphColors colors = *GetGraphColors();
    InitGraphColors();  // text and strip in colours of their own
    CUserInpStr::Title().clear();
    CUserInpStr::KeepTitle() = false;
    const int n = 4096;
    std::vector<float> g = Delayed(n, 12), r(n);
    CDlgCrossCorr dialog(nullptr, g.data(), n, 48000, r.data());
    dialog.Show();
    std::vector<wxBitmap> saved;
    dialog.SaveImage = [&](const wxBitmap& bitmap) { saved.push_back(bitmap); };
    const bool asked = InNextModal<CUserInpStr>([&] { MenuCommand(&dialog, CDlgCrossCorr::ID_COPY); },
                                                [](CUserInpStr& copy) {
                                                    static_cast<wxTextCtrl*>(copy.FindWindow(1332))->SetValue("Rear mic");
                                                    static_cast<wxCheckBox*>(copy.FindWindow(1256))->SetValue(true);
                                                    static_cast<wxChoice*>(copy.FindWindow(1579))->SetSelection(2);
                                                    Click(copy, wxID_OK);
                                                });
    *GetImageCopyOptions() = options;
    ASSERT_TRUE(asked);
    ASSERT_EQ(saved.size(), 1u);
    const wxSize graph = dialog.Graph()->GetClientSize();
    int line = 0;
    {
        wxMemoryDC probe;
        wxBitmap one(1, 1, 24);
        probe.SelectObject(one);
        probe.SetFont(dialog.Graph()->GetFont());
        line = probe.GetTextExtent("12346").y;
    }
    EXPECT_EQ(saved[0].GetWidth(), graph.x);
    ASSERT_EQ(saved[0].GetHeight(), graph.y + 2 * line + 4) << "a date line and a title line";
    const wxImage image = saved[0].ConvertToImage();
    const wxColour strip = ToWxColour(GetGraphColors()->marginBkg);
    EXPECT_TRUE(WrittenBetween(image, graph.y, graph.y + line, strip)) << "the date";
    EXPECT_TRUE(WrittenBetween(image, graph.y + line, graph.y + 2 * line, strip)) << "the title";
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        wxBitmapDataObject data;
        ASSERT_TRUE(wxTheClipboard->GetData(data));
        EXPECT_EQ(data.GetBitmap().GetSize(), saved[0].GetSize());
    }
    // Without date and title the copy is the graph alone.
    EXPECT_EQ(dialog.MakeCopyBitmap(GraphCopyRequest{}, 0).GetSize(), graph);
    CUserInpStr::Title().clear();
    *GetGraphColors() = colors;
}

// The two check items show their marks from the graph's flags, at opening and after each
// toggle, whether from the command or from their own button.
TEST(CrossCorrGui, ThickItemsShowTheirCheckMarks) {
    const int thickPen = GetPirViewThickPen(), thickGrid = GetPirViewThickGrid();
    SetPirViewThickPen(1);
    SetPirViewThickGrid(0);
    const int n = 4096;
    std::vector<float> g = Delayed(n, 12), r(n);
    CDlgCrossCorr dialog(nullptr, g.data(), n, 48000, r.data());
    SetPirViewThickPen(thickPen);
    SetPirViewThickGrid(thickGrid);
    dialog.Show();
    EXPECT_TRUE(dialog.IsChecked(CDlgCrossCorr::ID_THICK_LINES));
    EXPECT_FALSE(dialog.IsChecked(CDlgCrossCorr::ID_THICK_GRID));
    MenuCommand(&dialog, CDlgCrossCorr::ID_THICK_LINES);
    EXPECT_EQ(dialog.Graph()->ThickLines, 0);
    EXPECT_FALSE(dialog.IsChecked(CDlgCrossCorr::ID_THICK_LINES));
    wxToggleButton* gridButton = nullptr;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* toggle = dynamic_cast<wxToggleButton*>(child); toggle && toggle->GetLabel() == "Thick &Grid")
            gridButton = toggle;
    ASSERT_NE(gridButton, nullptr);
    gridButton->SetValue(true);  // pressed as the user presses it
    wxCommandEvent press(wxEVT_TOGGLEBUTTON, gridButton->GetId());
    press.SetEventObject(gridButton);
    press.SetInt(1);
    gridButton->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(dialog.Graph()->ThickGrid, 1);
    EXPECT_TRUE(dialog.IsChecked(CDlgCrossCorr::ID_THICK_GRID));
    EXPECT_TRUE(gridButton->GetValue());
}

// The cursor's read-out starts at the plot's left edge; the gate's starts at the middle of the
// read-out line, not after the cursor's text.
TEST(CrossCorrGui, GateReadoutStartsAtTheMiddleOfTheLine) {
    const int n = 4096;
    std::vector<float> g = Delayed(n, 12), r(n);
    CDlgCrossCorr dialog(nullptr, g.data(), n, 48000, r.data());
    dialog.Show();
    CCrCorrGraph* graph = dialog.Graph();
    dialog.Model().SetCursor(n / 2);
    dialog.Model().SetMarker(n / 2 + 48);
    const wxSize size = graph->GetClientSize();
    wxBitmap picture(size, 24);
    {
        wxMemoryDC dc(picture);
        graph->Draw(dc, size);
    }
    const CCrCorrGraph::Readout& readout = graph->LastReadout();
    EXPECT_EQ(readout.cursorText.find("Gate"), std::string::npos) << readout.cursorText;
    EXPECT_EQ(readout.gateText, "      Gate:    1.000 ms  (48) ");
    EXPECT_EQ(readout.cursorX, graph->Plot().x + 3);
    // The line runs from the left strip's edge (where the plot starts) to the right edge.
    EXPECT_NEAR(readout.gateX, (graph->Plot().x + size.x) / 2.0, 1.0);
    dialog.Model().SetMarker(-1);
    {
        wxMemoryDC dc(picture);
        graph->Draw(dc, size);
    }
    EXPECT_EQ(graph->LastReadout().gateText, "");
}
