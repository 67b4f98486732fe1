// Kelvo with compensation curves, started as a whole program in a child process per start:
// a microphone curve named in the settings compensates the analyser's spectrum after "Run";
// curves loaded and switched on in the Setup menu's dialogs, and the environment data, come
// back at the next start, and a curve whose file went away comes back switched off; the
// speech noise loses the artificial-mouth curve.
#include "../audio/LoopbackPcm.h"

#include "analyser/RtaView.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "core/MeterSettingsRecords.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "dsp/Fft.h"
#include "dsp/Random.h"
#include "fr/AnalysisParamDialogs.h"
#include "fr/FrCompData.h"
#include "fr/FrCompDlg.h"
#include "fr/FrCompGraph.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "platform/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// Handed to WdmSetBackend by address, so it stands at file scope and outlives the run that plays
// into it.
LoopbackPcm loopback;

std::string FrFixture(const char* name) { return std::string(KELVO_TESTS_DIR) + "/fr/fixtures/" + name; }

// ProcessWindowEvent runs the handler at once, so a command that opens a modal dialog comes back
// only after that dialog has closed. InDialog is built on this.
void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    CMainFrame::Get()->ProcessWindowEvent(event);
}

// Whether the frame's update handler enables and checks a Setup item now.
bool Checked(int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
    // GetSetChecked is true only if a handler called Check on the event, so false here means
    // either an unchecked item or one that no handler answered.
    return event.GetSetChecked() && event.GetChecked();
}

// Runs `act` inside the modal dialog that `command` opens; the dialog is found by its id.
bool InDialog(int command, int dialogId, const std::function<void(wxWindow*)>& act) {
    bool found = false;
    // Queued before the command is sent, because Command blocks while the dialog is modal: the
    // dialog's own event loop then runs this call. The captured locals stay valid as long as
    // Command has not returned.
    wxTheApp->CallAfter([&] {
        wxWindow* dialog = wxWindow::FindWindowById(dialogId);
        found = dialog != nullptr;
        if (dialog)
            act(dialog);
        // Ends a dialog that `act` left open, since Command would otherwise never return. After a
        // click on OK has ended it, IsModal is false and the dialog keeps its own result.
        if (auto* modal = wxDynamicCast(dialog, wxDialog); modal && modal->IsModal())
            modal->EndModal(wxID_ABORT);
    });
    Command(command);
    return found;
}

// Handles the click before returning, so the steps of a dialog can follow one another directly. A
// missing button is passed over silently; the caller's later checks have to show that nothing
// happened.
void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    if (!button)
        return;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// SetValue sends no checkbox event, so the tick counts only once something reads the box. The
// tests therefore tick before they click OK.
void Tick(wxWindow* dialog, int id) {
    if (auto* box = wxDynamicCast(dialog->FindWindow(id), wxCheckBox))
        box->SetValue(true);
}

// The dialog's controls come from the screen; its graph, which a screen read under the
// virtual display does not return, is drawn by the graph itself.
bool SaveScreenshot(wxWindow* dialog, CGraphWindow* graph, const std::string& name) {
    WaitUntilIdle();
    const wxRect rect = dialog->GetScreenRect();
    wxBitmap bitmap(rect.GetSize());
    {
        // The inner block ends the memory DC before SaveFile: a bitmap should not be saved while
        // it is still selected into a DC.
        wxMemoryDC memory(bitmap);
        wxScreenDC screen;
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
        const wxRect area = graph->GetScreenRect();
        // Both rectangles are in screen coordinates, so the dialog's corner is subtracted: a graph
        // at x 140 in a dialog at x 100 is drawn at 40 in the bitmap.
        memory.DrawBitmap(graph->RenderBitmap(area.GetSize()), area.x - rect.x, area.y - rect.y);
    }
    std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
    return bitmap.SaveFile(KELVO_BINARY_DIR "/artifacts/" + name, wxBITMAP_TYPE_PNG);
}

// Each child calls this by hand as its last step, frame first and OnExit after it. The next start
// knows only what has reached the settings file by then.
void Exit(CRtaApp* app) {
    app->GetTopWindow()->Destroy();
    app->OnExit();
}

}  // namespace

TEST(FrCompensationApp, MicrophoneCurveCompensatesTheAnalyserAfterRun) {
    TempFolder config;
    // Written by the parent before the child starts, at the place the program looks in once
    // XDG_CONFIG_HOME points to the same folder.
    SettingsStore store(config.Path() / "KelvoSoftware" / "Kelvo.reg");
    // The two switches are set differently on purpose, so the menu checks below show which of them
    // each mode reads.
    store.WriteProfileInt("Devices", "UseMicComp", 0);
    store.WriteProfileInt("Devices", "UseMicSpectrumComp", 1);
    store.WriteProfileString("Devices", "MicCompPath", FrFixture("mic_curve.mic"));
    ASSERT_TRUE(store.Save());
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CFrCompData& mic = GetMicFrComp();
        CHILD_CHECK(mic.FileName == FrFixture("mic_curve.mic") && mic.PointCount() == 31);
        CHILD_CHECK(mic.UseForSpectra == 1 && mic.UseForResponses == 0);
        CHILD_CHECK(!Checked(kFrameFrCompensation)); // the impulse-response mode shows "UseMicComp"
        // The mode must change before the view is fetched, since the cast below accepts only the
        // analyser's view.
        Command(kModeSpectrumAnalyzer);
        CHILD_CHECK(Checked(kFrameFrCompensation)); // the analyser shows "UseMicSpectrumComp"
        auto* view = wxDynamicCast(app->DocManager()->GetCurrentView(), CRtaView);
        CHILD_CHECK(view);

        // A sine on bin 1365 of 8192 at 48 kHz (7998 Hz), where the curve rises 4.4 dB.
        const int bin = 1365;
        const double f = bin * 48000.0 / 8192;
        loopback.Reset();
        loopback.source = [f](long n) { return 0.5f * static_cast<float>(std::sin(2.0 * M_PI * f * n / 48000.0)); };
        loopback.paceFactor = 8.0;
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        GetDeviceSettings()->PcmFormat = 5;
        GetDeviceSettings()->ADDAtransientsIdx = 0;
        GetGeneratorSettings()->SpectrumGenType = 0;
        AnalyzerSettings& rta = *GetRtaSettings();
        // Rate and length must match those used for `f` above; otherwise the sine falls between
        // two bins and its level spreads over the neighbours.
        rta.SampleRate = 48000;
        rta.FftLength = 8192;
        rta.WindowType = 1;
        rta.AveragingType = 1;
        rta.NumAverages = 3;
        rta.InputChannel = 0;

        Command(32772); // Recorder > Run
        // Nothing here stops the run: the test waits up to 20 s for the input to close by itself.
        CHILD_CHECK(WaitUntil([] { return !SoundIsInputOpen(); }, 20000));
        // The input can be closed while its last messages are still on their way, so these are
        // waited for first and their handling after that, before any level is read.
        SoundWaitMessagesForwarded(5000);
        WaitUntilIdle();
        const float compensation = mic.GetValueAt(static_cast<float>(f));
        // Without this, a curve that was never applied and reads 0 dB would pass the two
        // comparisons below.
        CHILD_CHECK(compensation > 4.0f);
        // Run made the tables for this length and rate ...
        CHILD_CHECK(std::fabs(GetFrCompDbBuffer()[bin] - compensation) < 1e-4);
        // ... and the level at the sine's bin is its -6 dBFS less the curve there.
        const double level = view->Model().Levels()[bin];
        // With 4.4 dB at this bin, the expected level is -6.02 - 4.4 = -10.42 dB.
        CHILD_CHECK(std::fabs(level - (20 * std::log10(0.5) - compensation)) < 0.05);
        CHILD_CHECK(messages.shown.empty());
        // The loopback is taken out before the program shuts down.
        WdmSetBackend(nullptr);
        Exit(app);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(FrCompensationApp, CurvesAndEnvironmentChosenInTheSetupMenuComeBackAtTheNextStart) {
    TempFolder config;
    TempFolder curves;
    const std::string micFile = (curves / "mic.mic").string();
    const std::string mouthFile = (curves / "mouth.txt").string();
    // Copies, because the file of the microphone curve is deleted before the third start and the
    // fixture must survive.
    std::filesystem::copy_file(FrFixture("mic_curve.mic"), micFile);
    std::filesystem::copy_file(FrFixture("mouth_curve.txt"), mouthFile);

    const int first = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        wxMenuBar* menus = CMainFrame::Get()->GetMenuBar();
        bool screenshot = false;
        for (int id : {kFrameFrCompensation, kFrameMouthCompensation, kFrameEnvironment})
            CHILD_CHECK(menus->FindItem(id) != nullptr);

        CHILD_CHECK(InDialog(kFrameFrCompensation, MicFrCompDialogConfig().DialogId, [&](wxWindow* dialog) {
            // Stands in for the file picker, which would open a second modal dialog with nobody to
            // answer it. It has to be set before Load is clicked.
            static_cast<CFrCompDlg*>(dialog)->ChooseFile = [&] { return micFile; };
            Click(dialog, MicFrCompDialogConfig().LoadId);
            Tick(dialog, MicFrCompDialogConfig().UseId);
            Tick(dialog, MicFrCompDialogConfig().UseForSpectraId);
            auto* frDialog = static_cast<CFrCompDlg*>(dialog);
            if (frDialog->CompGraph()) {
                frDialog->CompGraph()->SetShowInterpolated(true);
                // If the dialog has no graph, `screenshot` stays false and the check after the
                // dialogs fails.
                screenshot = SaveScreenshot(dialog, frDialog->CompGraph(), "kelvo-fr-compensation.png");
            }
            Click(dialog, wxID_OK);
        }));
        CHILD_CHECK(InDialog(kFrameMouthCompensation, MouthFrCompDialogConfig().DialogId, [&](wxWindow* dialog) {
            static_cast<CFrCompDlg*>(dialog)->ChooseFile = [&] { return mouthFile; };
            Click(dialog, MouthFrCompDialogConfig().LoadId);
            Tick(dialog, MouthFrCompDialogConfig().UseId);
            Click(dialog, wxID_OK);
        }));
        CHILD_CHECK(InDialog(kFrameEnvironment, CDlgSoundSpeed::kDialogId, [&](wxWindow* dialog) {
            wxDynamicCast(dialog->FindWindow(CDlgSoundSpeed::ID_TEMPERATURE), wxTextCtrl)->SetValue("25");
            wxDynamicCast(dialog->FindWindow(CDlgSoundSpeed::ID_HUMIDITY), wxTextCtrl)->SetValue("40");
            Click(dialog, wxID_OK);
        }));
        CHILD_CHECK(screenshot);
        CHILD_CHECK(GetMicFrComp().UseForResponses == 1 && GetMicFrComp().UseForSpectra == 1);
        CHILD_CHECK(Checked(kFrameFrCompensation) && Checked(kFrameMouthCompensation));
        CHILD_CHECK(GetEnvironmentSettings()->Temperature == 25);
        CHILD_CHECK(messages.shown.empty());
        Exit(app);
        return 0;
    });
    ASSERT_EQ(first, 0);

    // A new process, so whatever it knows of the choices above came through the settings file and
    // the curve files.
    const int second = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        const CFrCompData& mic = GetMicFrComp();
        CFrCompData& mouth = GetMouthFrComp();
        CHILD_CHECK(mic.FileName == micFile && mic.PointCount() == 31);
        CHILD_CHECK(mic.UseForResponses == 1 && mic.UseForSpectra == 1);
        CHILD_CHECK(mouth.FileName == mouthFile && mouth.PointCount() == 23 && mouth.UseForResponses == 1);
        CHILD_CHECK(Checked(kFrameFrCompensation) && Checked(kFrameMouthCompensation));
        CHILD_CHECK(GetEnvironmentSettings()->Temperature == 25 && GetEnvironmentSettings()->Humidity == 40);
        // No speed was ever typed in: it has to follow from the restored 25 degrees and 40 %
        // humidity.
        CHILD_CHECK(std::fabs(GetEnvironmentSettings()->SoundSpeed - 346.8) < 0.1);

        // The program's speech noise loses the mouth curve: 4 kHz against 1 kHz moves by the
        // curve's difference there (2.5 Hz a bin).
        const int n = 16384, fs = 40960;
        std::vector<float> work(n), on(n), off(n);
        SetGenAmplitude(0.05f, 0);
        GenerateSpeechPn(n, on.data(), fs, 2, work.data());
        // Only this switch changes between the two signals, so whatever differs in their spectra
        // comes from the curve.
        mouth.UseForResponses = 0;
        GenerateSpeechPn(n, off.data(), fs, 2, work.data());
        // The vector is taken by value: RealFft works in place, and `on` and `off` are each needed
        // again for the second bin.
        auto db = [n](std::vector<float> x, int bin) {
            RealFft(x.data(), n);
            return 20 * std::log10(std::hypot(double(x[2 * bin]), double(x[2 * bin + 1])));
        };
        // Subtracting `off` removes the noise's own spectrum, and subtracting the 1 kHz change
        // removes a gain common to all bins. If the curve lies 3 dB higher at 4 kHz than at 1 kHz,
        // the result should be -3 dB.
        const double change = (db(on, 1600) - db(off, 1600)) - (db(on, 400) - db(off, 400));
        const double want = -(mouth.GetValueAt(4000) - mouth.GetValueAt(1000));
        // A curve equal at both frequencies would make the comparison below pass without any
        // compensation.
        CHILD_CHECK(std::fabs(want) > 0.5);
        CHILD_CHECK(std::fabs(change - want) < 0.01);
        // Switched on again before Exit, because the third start expects to find the mouth curve
        // in use.
        mouth.UseForResponses = 1;
        CHILD_CHECK(messages.shown.empty());
        Exit(app);
        return 0;
    });
    ASSERT_EQ(second, 0);

    // The microphone's file goes away: the next start keeps it off, silently, and says so at
    // its exit; the mouth's stays.
    std::filesystem::remove(micFile);
    const int third = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CHILD_CHECK(!GetMicFrComp().HasPoints() && GetMicFrComp().FileName.empty());
        CHILD_CHECK(GetMicFrComp().UseForResponses == 0 && GetMicFrComp().UseForSpectra == 0);
        CHILD_CHECK(GetMouthFrComp().UseForResponses == 1);
        CHILD_CHECK(messages.shown.empty());
        Exit(app);
        return 0;
    });
    ASSERT_EQ(third, 0);
    // Read by the parent after the third child has ended. The defaults -1 and "?" differ from
    // every expected value, so a missing entry fails instead of passing as 0 or as an empty path.
    SettingsStore saved(config.Path() / "KelvoSoftware" / "Kelvo.reg");
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetProfileInt("Devices", "UseMicComp", -1), 0);
    EXPECT_EQ(saved.GetProfileInt("Devices", "UseMicSpectrumComp", -1), 0);
    EXPECT_EQ(saved.GetProfileString("Devices", "MicCompPath", "?"), "");
    EXPECT_EQ(saved.GetProfileInt("Devices", "UseMouthFRComp", -1), 1);
    EXPECT_EQ(saved.GetProfileString("Devices", "MouthCompPath", "?"), mouthFile);
}

// The program itself starts only in the children; the parent prepares files and judges exit codes
// and saved settings.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
