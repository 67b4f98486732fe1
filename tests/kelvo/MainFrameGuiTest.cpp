// The main frame driven through its own commands: the mode switch with stand-in views of the
// other modes, a view that cannot be created, the status panes and the kept window size.
#include "kelvo/MainFrame.h"
#include "FrameStandInViews.h"
#include "kelvo/FrameCommandRules.h"
#include "core/GraphColors.h"
#include "kelvo/MainFrameRules.h"
#include "core/MeterSettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/Fft.h"
#include "ir/RtaDoc.h"
#include "core/SettingsRecords.h"
#include "platform/SettingsStore.h"
#include "support/RecordingMessages.h"
#include "support/GuiWait.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <cstdint>
#include <cstring>

wxIMPLEMENT_DYNAMIC_CLASS(CPirView, wxView);
wxIMPLEMENT_DYNAMIC_CLASS(CRtaView, wxView);
// Counts an update only when the document carries a new block, and clears the flag so that a
// further update for another reason does not count the same block twice. The cast yields null for
// a missing or different document, which is then ignored.
void CRtaView::OnUpdate(wxView*, wxObject*) {
    if (auto* doc = wxDynamicCast(GetDocument(), CRtaDoc); doc && doc->NewBlockFlag) {
        ++g_analyzerLog.blocks;
        doc->NewBlockFlag = 0;
    }
}
// Creation fails by default, so a test that needs the dual-channel mode clears this first and sets
// it again at its end; otherwise later tests would start with a mode that works.
bool CCtfView::failCreate = true;
wxIMPLEMENT_DYNAMIC_CLASS(CCtfView, wxView);

namespace {

using MainFrameTest = FrameTest;

// The mode numbers double as menu command ids: 32798 is the impulse response, 32796 the analyser
// and 32797 the dual-channel mode. A mode is offered when its view class is registered, not when
// its view can be created, so 32797 is in the menu although creation fails by default.
TEST_F(MainFrameTest, StartsInTheImpulseResponseModeAndOffersOnlyBuiltModes) {
    EXPECT_EQ(frame->Mode, 32798);
    EXPECT_TRUE(wxDynamicCast(View(), CPirView));
    EXPECT_TRUE(BarShown(158));
    EXPECT_TRUE(BarShown(1078));
    for (int bar : {140, 159, 218})
        EXPECT_FALSE(BarShown(bar)) << bar;
    wxMenuBar* menus = frame->GetMenuBar();
    EXPECT_NE(menus->FindItem(32798), nullptr);
    EXPECT_NE(menus->FindItem(32796), nullptr);
    EXPECT_NE(menus->FindItem(32797), nullptr);
    EXPECT_EQ(menus->FindItem(32799), nullptr);  // no single-channel view in this build
    EXPECT_NE(menus->FindItem(172), nullptr);
    EXPECT_EQ(menus->GetLabel(172), "Impulse &response / Time record\tCtrl+R");
    for (int id : {ID_FILE_IMPORT_WAV, ID_FILE_IMPORT_SIGNAL_TXT, ID_FILE_EXPORT_WAV_FLOAT, ID_OPTIONS_CSV_FORMAT})
        EXPECT_NE(menus->FindItem(id), nullptr) << id;
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 4);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), " L:-100.0");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), " R:-100.0");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(3), " dBFS");
}

TEST_F(MainFrameTest, SwitchesToTheAnalyserAndBack) {
    wxView* pirView = View();
    wxDocument* document = pirView->GetDocument();
    // Set by hand so that the check after the switch proves the switch clears it; it would be 0
    // anyway without a run.
    frame->HasRun = 1;
    Command(32796);
    EXPECT_EQ(frame->Mode, 32796);
    EXPECT_TRUE(wxDynamicCast(View(), CRtaView));
    // wxWidgets by default deletes a document when its last view goes, so the swap has to keep the
    // document alive while the views change.
    EXPECT_EQ(View()->GetDocument(), document);
    EXPECT_EQ(g_liveViews, 1);  // the old view is gone
    EXPECT_TRUE(BarShown(140));
    EXPECT_TRUE(BarShown(218));
    for (int bar : {158, 1078, 159})
        EXPECT_FALSE(BarShown(bar)) << bar;
    EXPECT_FALSE(MenuHas("Measure"));
    EXPECT_EQ(frame->GetMenuBar()->FindItem(ID_FILE_IMPORT_WAV), nullptr) << "imports belong to the impulse-response mode";
    EXPECT_TRUE(MenuHas("Mode"));
    EXPECT_EQ(frame->HasRun, 0);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(3), " dBFS");
    EXPECT_EQ(frame->GetToolBar()->FindById(172), nullptr);

    Command(32798);
    EXPECT_EQ(frame->Mode, 32798);
    EXPECT_TRUE(wxDynamicCast(View(), CPirView));
    EXPECT_EQ(View()->GetDocument(), document);
    EXPECT_EQ(g_liveViews, 1);
    EXPECT_TRUE(BarShown(158));
    EXPECT_TRUE(BarShown(1078));
    EXPECT_FALSE(BarShown(140));
    EXPECT_FALSE(BarShown(218));
    EXPECT_TRUE(MenuHas("Measure"));
    EXPECT_NE(frame->GetToolBar()->FindById(172), nullptr);
}

// The view pointer is compared because a needless switch would replace the view and still end in
// the same mode.
TEST_F(MainFrameTest, ChoosingTheCurrentModeAgainDoesNothing) {
    wxView* before = View();
    Command(32798);
    EXPECT_EQ(View(), before);
    EXPECT_EQ(frame->Mode, 32798);
}

TEST_F(MainFrameTest, AViewThatCannotBeCreatedLeavesTheOldModeComplete) {
    CCtfView::failCreate = true;
    wxView* before = View();
    wxDocument* document = before->GetDocument();
    Command(32797);
    EXPECT_EQ(frame->Mode, 32798);
    EXPECT_EQ(View(), before);
    EXPECT_EQ(before->GetDocument(), document);
    // The failed switch must neither delete the document nor leave a second one behind.
    EXPECT_EQ(manager->GetDocuments().GetCount(), 1u);
    EXPECT_TRUE(BarShown(158));
    EXPECT_TRUE(BarShown(1078));
    EXPECT_FALSE(BarShown(159));
    EXPECT_FALSE(BarShown(218));
    EXPECT_TRUE(MenuHas("Measure"));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(3), " dBFS");
    EXPECT_EQ(g_liveViews, 1);
}

TEST_F(MainFrameTest, LeavingTheDualChannelModeAfterARunAsksToConvert) {
    CCtfView::failCreate = false;
    RecordingMessages messages;
    // The recorder answers every question with yes, so the conversion goes ahead.
    messages.answer = true;
    g_conversions = 0;

    Command(32797);
    ASSERT_EQ(frame->Mode, 32797);
    EXPECT_TRUE(BarShown(159));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(3), "dBFS");
    Command(32798);  // no run: no question
    EXPECT_TRUE(messages.asked.empty());

    Command(32797);
    // Set after the mode command, because a switch clears the flag; set before it, the run would
    // be forgotten and no question asked.
    frame->HasRun = 1;
    Command(32798);
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0], "Convert to impulse response?");
    EXPECT_EQ(g_conversions, 1);

    Command(32796);  // leaving the analyser never asks
    frame->HasRun = 1;
    Command(32798);
    // Still the one question from the dual-channel mode, even though a run was marked in the
    // analyser as well.
    EXPECT_EQ(messages.asked.size(), 1u);
    CCtfView::failCreate = true;
}

TEST_F(MainFrameTest, PeakLevelsGoToTheInputPanes) {
    // Full scale, 1.0, is shown as an overload instead of 0.0 dB; 0.5 gives 20 * log10(0.5) =
    // -6.02, shown as -6.0.
    frame->ShowPeakLevels(1.0f, 0.5f);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), " L:OVRL");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), " R:-6.0");
}

TEST_F(MainFrameTest, ChannelDelayGoesToTheActiveSettingsAndTheBar) {
    const double saved = GetTfSettings()->PropagationDelay;
    // The edit shows three decimals, so 1.23456 becomes "1.235", and its handler then stores 1.235
    // over the finer value.
    frame->SetChannelDelay(1.23456f);
    // Writing the edit runs its handler as typing does: the shown text is stored again.
    EXPECT_FLOAT_EQ(static_cast<float>(GetTfSettings()->PropagationDelay), 1.235f);
    EXPECT_EQ(static_cast<wxTextCtrl*>(frame->Bar(159)->FindWindow(1305))->GetValue(), "1.235");
    // The impulse-response mode works on the dual-channel record. The pointers are compared, so it
    // has to be that record itself and not an equal copy.
    EXPECT_EQ(frame->GetActiveAnalyzerSettings(), GetTfSettings());
    Command(32796);
    EXPECT_EQ(frame->GetActiveAnalyzerSettings(), GetRtaSettings());
    GetTfSettings()->PropagationDelay = saved;
}

TEST_F(MainFrameTest, MinimumSizeFollowsTheScreen) {
    // Computed from the first display's width and the frame's DPI, so the test holds on any
    // screen.
    const FrameSize minimum = MinimumFrameSize(wxDisplay(0u).GetGeometry().GetWidth(), frame->ScreenDpi());
    EXPECT_EQ(frame->GetMinSize(), wxSize(minimum.Width, minimum.Height));
}

TEST_F(MainFrameTest, SizeIsKeptInTheSettingsAcrossRuns) {
    frame->SetSize(wxSize(820, 610));
    // A window manager may apply the new size later, and closing before that would store the old
    // one.
    WaitUntil([&] { return frame->GetSize() == wxSize(820, 610); }, 5000);
    // Close deletes a top-level window later, from the event loop; the weak reference turns null
    // at that moment and gives the wait something to watch.
    const wxWeakRef<wxWindow> alive(frame);
    frame->Close(true);
    WaitUntil([&] { return !alive; }, 5000);  // the frame is deleted
    // Cleared so that Stop does not touch the deleted frame if an assertion below ends the test
    // early.
    frame = nullptr;
    delete manager;

    SettingsStore::Binary rect;
    ASSERT_TRUE(store.GetProfileBinary("Settings", "MainFrmPos", rect));
    // Four 32-bit integers in the order left, top, right, bottom, so the width is v[2] - v[0] and
    // the height v[3] - v[1].
    ASSERT_EQ(rect.size(), 16u);
    std::int32_t v[4];
    std::memcpy(v, rect.data(), 16);
    EXPECT_EQ(v[2] - v[0], 820);
    EXPECT_EQ(v[3] - v[1], 610);
    // The default of -1 tells a stored 0, not maximized, from a missing entry.
    EXPECT_EQ(store.GetProfileInt("Settings", "MainFrmMax", -1), 0);

    // The second frame reads the same store, which the fixture keeps while frames come and go.
    Start();
    EXPECT_EQ(frame->GetSize(), wxSize(820, 610));
}

// The impulse-response bar: FFT length and windows go into the analysis settings; the
// pre-delay edit takes a signed number and refuses anything else with its message; "Get"
// measures from the marker to the cursor, and without a marker says how to set one.
TEST_F(MainFrameTest, ImpulseResponseBarWritesTheAnalysisSettings) {
    const PirAnalysisSettings saved = *GetPirAnalysisSettings();
    RecordingMessages messages;
    wxPanel* bar = frame->Bar(158);
    auto choose = [&](int id, int index) {
        auto* choice = static_cast<wxChoice*>(bar->FindWindow(id));
        // SetSelection sends no event, so the one a user's choice would cause is built and sent by
        // hand.
        choice->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetEventObject(choice);
        event.SetInt(index);
        choice->HandleWindowEvent(event);
    };
    choose(1074, 3);
    EXPECT_EQ(GetPirAnalysisSettings()->FftLength, 8192);
    choose(1095, 2);
    EXPECT_EQ(GetPirAnalysisSettings()->FrWindow, 2);
    choose(1569, 7);
    EXPECT_EQ(GetPirAnalysisSettings()->SpectrumWindow, 7);

    auto* preDelay = static_cast<wxTextCtrl*>(bar->FindWindow(1296));
    // SetValue sends a text event, unlike ChangeValue, so the edit's handler runs as it does for
    // typing.
    preDelay->SetValue("-2.5");
    EXPECT_FLOAT_EQ(GetPirAnalysisSettings()->PreDelay, -2.5f);
    EXPECT_TRUE(messages.shown.empty());
    preDelay->SetValue("1.5a");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Please enter valid floating point number");
    // Refused text leaves the last valid value in the settings.
    EXPECT_FLOAT_EQ(GetPirAnalysisSettings()->PreDelay, -2.5f);

    auto press = [&](int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(bar->FindWindow(id));
        bar->FindWindow(id)->HandleWindowEvent(event);
    };
    // The distance is turned into time with the rate in the document's header; a rate of 0 would
    // give a delay of 0.
    static_cast<CRtaDoc*>(View()->GetDocument())->Header.SampleRate = 48000;
    g_standInMarker = -1;
    press(1302);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1], "Set marker at zero delay point!");
    // From marker 0 to cursor 300 at 48000 Hz is 300 / 48000 * 1000 = 6.25 ms, shown with three
    // decimals.
    g_standInCursor = 300;
    g_standInMarker = 0;
    press(1302);
    EXPECT_FLOAT_EQ(GetPirAnalysisSettings()->PreDelay, 6.25f);
    EXPECT_EQ(preDelay->GetValue(), "6.250");
    press(1301);
    EXPECT_FLOAT_EQ(GetPirAnalysisSettings()->PreDelay, 0.0f);
    EXPECT_EQ(preDelay->GetValue(), "0.000");
    g_standInMarker = -1;
    *GetPirAnalysisSettings() = saved;
}

// Thick lines and grid toggle the impulse-response settings and restyle the view; "Apply to
// all graphs" copies both flags into the other graphs' records.
TEST_F(MainFrameTest, GraphStyleCommandsOfTheImpulseResponseMode) {
    const int pen = GetPirViewThickPen(), grid = GetPirViewThickGrid();
    // One flag starts at 0 and the other at 1, so the two commands are checked in both directions.
    SetPirViewThickPen(0);
    SetPirViewThickGrid(1);
    g_restyles = 0;
    Command(kFrameThickLines);
    EXPECT_EQ(GetPirViewThickPen(), 1);
    EXPECT_EQ(g_restyles, 1);
    Command(kFrameThickGrid);
    EXPECT_EQ(GetPirViewThickGrid(), 0);
    EXPECT_EQ(g_restyles, 2);

    GetCsdSettings()->ThickLines = 0;
    GetCsdSettings()->ThickGrid = 1;
    GetFrViewSettings()->DftThickLines = 0;
    GetOctSplSettings()->ThickLine = 0;
    GetAcParGraphSettings()->ThickGrid = 0;
    Command(kFrameApplyToAllGraphs);
    EXPECT_EQ(GetCsdSettings()->ThickLines, 1);
    EXPECT_EQ(GetCsdSettings()->ThickGrid, 0);
    EXPECT_EQ(GetFrViewSettings()->DftThickLines, 1);
    EXPECT_EQ(GetOctSplSettings()->ThickLine, 1);
    EXPECT_EQ(GetAcParGraphSettings()->ThickGrid, 1);  // the one flag of that graph is its line flag
    SetPirViewThickPen(pen);
    SetPirViewThickGrid(grid);
}

// A dialog command without a registered dialog is neither offered nor enabled; with one it
// opens it, and a confirmed analysis-parameter dialog refreshes the impulse-response bar.
TEST_F(MainFrameTest, DialogCommandsOpenWhatTheProgramRegistered) {
    EXPECT_EQ(frame->GetMenuBar()->FindItem(kFramePirAnalysisParameters), nullptr);
    // The menu is built with the frame, so the frame is closed before the opener is registered and
    // a new one started after it.
    Stop();
    // Static, so that the opener can count without capturing anything.
    static int opened = 0;
    CMainFrame::SetDialogOpener(kFramePirAnalysisParameters, [](wxWindow*, int) {
        ++opened;
        GetPirAnalysisSettings()->FftLength = 65536;
        // True stands for a confirmed dialog, which is what makes the frame refresh its bar.
        return true;
    });
    Start();
    const PirAnalysisSettings saved = *GetPirAnalysisSettings();
    ASSERT_NE(frame->GetMenuBar()->FindItem(kFramePirAnalysisParameters), nullptr);
    wxUpdateUIEvent update(kFramePirAnalysisParameters);
    update.SetEventObject(frame);
    frame->ProcessWindowEvent(update);
    EXPECT_TRUE(update.GetEnabled());
    Command(kFramePirAnalysisParameters);
    EXPECT_EQ(opened, 1);
    // Index 6 is 65536, as index 3 was 8192 in the bar test: three steps, a factor of eight.
    EXPECT_EQ(static_cast<wxChoice*>(frame->Bar(158)->FindWindow(1074))->GetSelection(), 6);
    // The opener is registered on the class and would outlive this frame, offering the command in
    // later tests.
    CMainFrame::SetDialogOpener(kFramePirAnalysisParameters, nullptr);
    *GetPirAnalysisSettings() = saved;
}

TEST_F(MainFrameTest, Use64bitFftTogglesTheOption) {
    const int before = GetUse64bitFFT();
    Command(kFrameUse64bitFft);
    // Compared with the value found at the start, so the test works from either state; the second
    // command puts the option back.
    EXPECT_EQ(GetUse64bitFFT(), before ? 0 : 1);
    Command(kFrameUse64bitFft);
    EXPECT_EQ(GetUse64bitFFT(), before);
}

// "Save as PIR" in the dual-channel mode: the view's transfer function is converted, the
// document is saved at the chosen path and becomes that file, and the run counts as saved.
TEST_F(MainFrameTest, SaveAsPirConvertsSavesAndNamesTheDocument) {
    CCtfView::failCreate = false;
    g_conversions = 0;
    Command(32797);
    ASSERT_EQ(frame->Mode, 32797);
    frame->HasRun = 1;
    Doc()->Header.NumSamples = 4;
    Doc()->Header.SampleRate = 48000;
    Doc()->Header.SampleRateKHz = 48;
    for (int i = 0; i < 4; ++i)
        Doc()->Samples[i] = 0.25f * i;
    const wxString path = wxFileName::CreateTempFileName("kelvo-saveas");
    // CreateTempFileName also creates the file; only its unique name is wanted, to which the save
    // adds ".pir".
    wxRemoveFile(path);
    ASSERT_TRUE(frame->SaveAsPir(path));
    EXPECT_EQ(g_conversions, 1);
    EXPECT_EQ(frame->HasRun, 0);
    EXPECT_EQ(Doc()->GetFilename(), path + ".pir");
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(wxFileExists(path + ".pir"));
    // Entry 0 is the newest in the file history, so the saved file was added to the recent files.
    EXPECT_EQ(manager->GetHistoryFile(0), path + ".pir");
    wxRemoveFile(path + ".pir");
    // The save has cleared HasRun, so leaving the dual-channel mode asks nothing here.
    Command(32798);
    CCtfView::failCreate = true;
}

}  // namespace
