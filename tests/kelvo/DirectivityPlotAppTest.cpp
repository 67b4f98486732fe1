// Kelvo's "&Directivity Patterns" as a user meets it: the File menu offers it in every mode;
// it opens the plot window, which loads a .dpf file made beforehand, names itself after it,
// shows it in the polar and map modes and keeps a polar overlay after it closes.
#include "core/ViewSettingsRecords.h"
#include "directivity/DirectivityPlotDlg.h"
#include "directivity/PolarOverlay.h"
#include "directivity/PolarOverlayManager.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

// Runs the menu command in a child process and works the modal plot window from a lambda queued
// beforehand. The lambda answers the window's path question itself, loads a file the test has just
// written, draws it in two modes and adds a curve through the overlay manager. The loaded data and
// the overlay curves sit behind global accessors, so the curves can still be counted once the
// window has closed.
wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

// Handled synchronously by the frame, which must already exist. For a command that opens a modal
// dialog, anything meant to happen inside it has to be queued first.
void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
}

// A cardioid on -180 .. 180 in 10-degree steps, saved as a .dpf file.
void SaveCardioid(const std::string& path) {
    CDirectivityData set;
    // The bands come first, because FrequencyCount sets the length of each curve.
    set.SelectBands(50, 20000);
    // Each angle gets one level for all frequencies: 0 dB at 0 degrees and about -6 dB at 90. At
    // 180 the cardioid is zero, and the floor of 1e-3 makes that -60 dB instead of minus infinity.
    for (float a = -180; a <= 180; a += 10)
        set.AddCurve(a, std::vector<float>(static_cast<std::size_t>(set.FrequencyCount()),
                                           static_cast<float>(20 * std::log10(std::max(1e-3, (1 + std::cos(a * M_PI / 180)) / 2)))));
    set.UserInfo = "cardioid";
    CHILD_CHECK_OR_EXIT(set.Save(path));
}

} // namespace

TEST(DirectivityPlotApp, OpensFromTheMenuAndLoadsADpfFile) {
    TempFolder config;
    TempFolder files;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK_OR_EXIT(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        wxMenuItem* item = frame->GetMenuBar()->FindItem(kFrameDirectivityPatterns);
        CHILD_CHECK_OR_EXIT(item && item->GetItemLabel() == "&Directivity Patterns");
        const std::string path = (files / "card ioid.dpf").string();
        SaveCardioid(path);

        bool opened = false;
        wxTheApp->CallAfter([&] {
            auto* d = Modal<CDlgDirectivityPlot>();
            if (!d)
                return;
            opened = true;
            CHILD_CHECK_OR_EXIT(d->ViewAttached());
            // Takes the place of the file dialog and checks that the window asks to open, not
            // save, a dpf file.
            d->AskPath = [&](bool save, const wxString&, const wxString& extension, const wxString&) {
                CHILD_CHECK_OR_EXIT(!save && extension == "dpf");
                return path;
            };
            d->RunCommand(kCmdLoadDpf);
            CHILD_CHECK_OR_EXIT(d->GetTitle() == "Directivity Pattern  (card ioid.dpf)");
            // -180 to 180 in steps of 10, both ends included, is 37 curves.
            CHILD_CHECK_OR_EXIT(GetDirectivityData().AngleCount() == 37);
            CHILD_CHECK_OR_EXIT(GetDirectivityData().UserInfo == "cardioid");
            CHILD_CHECK_OR_EXIT(!d->View()->Map().Contours().empty());
            for (int mode : {kDirPolarFull, kDirColorMap}) {
                d->View()->State.DrawMode = mode;
                // Rendering directly makes the drawing available at once, without waiting for a
                // paint event.
                d->View()->RenderBitmap(d->View()->GetClientSize());
                CHILD_CHECK_OR_EXIT(!d->View()->LastDrawing().Texts.empty());
            }
            SaveScreenshot(d, "directivity-plot-app.png", KELVO_BINARY_DIR);
            d->RunCommand(CDlgDirectivityPlot::IDC_OVERLAY);
            auto* manager = dynamic_cast<CPolarOvrMng*>(PolarOverlayManagerTracker().GetDialog());
            CHILD_CHECK_OR_EXIT(manager);
            manager->RunCommand(COverlayManagerDlg::IDC_ADD);
            // The overlay manager is still open here; the check after the command expects it to
            // have gone with the plot window.
            d->EndModal(wxID_CANCEL);
        });
        Command(kFrameDirectivityPatterns);
        WaitUntilIdle();
        CHILD_CHECK_OR_EXIT(opened);
        CHILD_CHECK_OR_EXIT(messages.shown.empty());
        CHILD_CHECK_OR_EXIT(!PolarOverlayManagerTracker().IsDialogOpen());
        // The single curve is the one added through the manager.
        CHILD_CHECK_OR_EXIT(GetPolarCurves().size() == 1);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
