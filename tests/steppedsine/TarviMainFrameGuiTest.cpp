// Tarvi's main frame: its menus offer the document's commands and the compensation setup, its
// status bar has the four level panes, and a stored placement is applied only when it is
// the 16-byte rectangle (any other length is ignored, and the maximised flag with it); Run,
// Stop and Measurements follow the running flag.
#include "ir/ProgramStartup.h"
#include "platform/SettingsStore.h"
#include "steppedsine/TarviDoc.h"
#include "steppedsine/TarviMainFrame.h"
#include "steppedsine/TarviSettings.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <cstdint>

using namespace tarvi;

TEST(TarviMainFrameGui, MenusAndStatusPanes) {
    // The settings are program-wide state, so they go back to their defaults before the frame is
    // built from them.
    InitAllTarviSettings();
    CProgramDocManager manager;
    SettingsStore profile;
    auto* frame = new CMainFrame(&manager, &profile);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // The int casts give the braced list one element type; wxID_OPEN is an enumerator and 32779 a
    // plain int, and mixed types would not deduce.
    for (int id : {int(ID_UNDO), int(ID_SMOOTH_1), int(ID_SMOOTH_2), int(ID_SMOOTH_3), int(ID_CUT_BELOW_CURSOR),
                   int(ID_CUT_ABOVE_CURSOR), int(ID_SCALE_LEVEL), int(ID_BOX_DIFFRACTION), int(ID_APPLY_FR_COMPENSATION),
                   int(ID_SET_AS_OVERLAY), int(ID_LOAD_OVERLAY), int(ID_DELETE_ALL_OVERLAYS),
                   int(ID_DELETE_LAST_OVERLAY), int(ID_EXPORT_MAGN_PHASE_TXT), int(ID_EXPORT_MAGN_PHASE_FRD),
                   int(ID_EXPORT_MAGN_DIST_TXT), int(ID_EXPORT_MAGN_PHASE_CSV), int(ID_EXPORT_MAGN_DIST_CSV),
                   32779, 57664, int(wxID_OPEN), int(wxID_SAVE)})
        EXPECT_NE(bar->FindItem(id), nullptr) << id;
    EXPECT_EQ(bar->FindItem(ID_UNDO)->GetItemLabel(), "&Undo\tCtrl+Z");
    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    // This stops the test on a mismatch, because the reads below index panes 1 and 3, counted from
    // 0.
    ASSERT_EQ(status->GetFieldsCount(), 4);
    EXPECT_EQ(status->GetStatusText(1), " L:-100.0");
    EXPECT_EQ(status->GetStatusText(3), " dBFS");
    frame->Destroy();
}

TEST(TarviMainFrameGui, PlacementOnlyFromA16ByteRectangle) {
    CProgramDocManager manager;
    // The rectangle holds left, top, right and bottom, so the corners are 740 and 530 and the
    // frame must come out 700 by 500. Four 4-byte integers make the 16 bytes.
    const std::int32_t rect[4] = {40, 30, 40 + 700, 30 + 500};
    SettingsStore good;
    good.WriteProfileBinary("Settings", "MainFrmPos", rect, sizeof rect);
    auto* placed = new CMainFrame(&manager, &good);
    EXPECT_EQ(placed->GetSize(), wxSize(700, 500));
    placed->Destroy();

    SettingsStore odd;
    // Twelve bytes hold three of the four edges. The frame must then open at its own 900 by 640
    // and not maximise, although MainFrmMax is 1.
    odd.WriteProfileBinary("Settings", "MainFrmPos", rect, 12);
    odd.WriteProfileInt("Settings", "MainFrmMax", 1);
    auto* unplaced = new CMainFrame(&manager, &odd);
    EXPECT_EQ(unplaced->GetSize(), wxSize(900, 640));
    EXPECT_FALSE(unplaced->IsMaximized());
    unplaced->Destroy();
}

TEST(TarviMainFrameGui, RunStopAndMeasurementsFollowTheRunningFlag) {
    InitAllTarviSettings();
    CProgramDocManager manager;
    SettingsStore profile;
    auto* frame = new CMainFrame(&manager, &profile);
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_EQ(bar->FindItem(ID_STOP)->GetItemLabel(), "&Stop\tEsc");
    EXPECT_EQ(bar->FindItem(ID_RUN)->GetItemLabel(), "&Run");
    EXPECT_EQ(bar->FindItem(ID_MEASUREMENTS)->GetItemLabel(), "&Measurements");
    // Asks the frame for a command's state as wxWidgets does when it refreshes a menu. An update
    // event that no handler answers reports false, so each expected true also shows that a handler
    // ran.
    auto enabled = [&](int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        return event.GetEnabled();
    };
    // The order matters: the last pass leaves the flag at 1, which gives the Stop command below
    // something to clear.
    for (int running : {0, 1}) {
        MeasurementRunning = running;
        EXPECT_EQ(enabled(ID_RUN), running == 0);
        EXPECT_EQ(enabled(ID_MEASUREMENTS), running == 0);
        EXPECT_EQ(enabled(ID_STOP), running == 1);
    }
    // Stop only clears the flag.
    wxCommandEvent stop(wxEVT_MENU, ID_STOP);
    // The event is handled before this call returns, so the flag can be read straight after it.
    frame->ProcessWindowEvent(stop);
    EXPECT_EQ(MeasurementRunning, 0);
    // The measurement bar shows the settings.
    auto* start = dynamic_cast<wxTextCtrl*>(frame->FindWindow(1085));
    // The cast gives null both when no window has this id and when it is not a text control.
    ASSERT_NE(start, nullptr);
    // The format pads to eight characters, so a start frequency of 20 reads as six spaces and then
    // 20.
    EXPECT_EQ(start->GetValue(), wxString::Format("%8.0f", GetTarviSettings()->TarviStartFr));
    frame->Destroy();
}
