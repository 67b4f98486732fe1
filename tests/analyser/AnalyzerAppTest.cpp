// Kelvo as a spectrum analyser, started as a whole program: the Mode menu offers the
// analyser, its view and menus replace the impulse-response ones, and "Run" measures a
// 1 kHz sine from the loopback sound device into the averaged spectrum the view shows.
#include "../audio/LoopbackPcm.h"

#include "analyser/RtaView.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "core/SettingsRecords.h"
#include "support/GuiWait.h"
#include "support/ChildProcess.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

LoopbackPcm loopback;


void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    CMainFrame::Get()->ProcessWindowEvent(event);
}

}  // namespace

TEST(AnalyzerApp, RunsOnTheSoundDeviceAndShowsTheSpectrum) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        CHILD_CHECK(frame->GetMenuBar()->FindItem(kModeSpectrumAnalyzer) != nullptr);
        Command(kModeSpectrumAnalyzer);
        CHILD_CHECK(frame->Mode == kModeSpectrumAnalyzer);
        auto* view = wxDynamicCast(app->DocManager()->GetCurrentView(), CRtaView);
        CHILD_CHECK(view);
        wxMenuBar* menus = frame->GetMenuBar();
        CHILD_CHECK(menus->FindMenu("Measure") == wxNOT_FOUND);
        CHILD_CHECK(menus->FindMenu("Recorder") != wxNOT_FOUND);
        CHILD_CHECK(menus->FindMenu("Axis") != wxNOT_FOUND);  // the view's own menus

        loopback.Reset();
        loopback.source = [](long n) { return 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1500.0 * n / 48000.0)); };
        loopback.paceFactor = 8.0;
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        GetDeviceSettings()->PcmFormat = 5;
        GetDeviceSettings()->ADDAtransientsIdx = 0;
        GetGeneratorSettings()->SpectrumGenType = 0;  // the sine comes from outside
        AnalyzerSettings& rta = *GetRtaSettings();
        rta.SampleRate = 48000;
        rta.FftLength = 8192;
        rta.WindowType = 1;
        rta.AveragingType = 1;
        rta.NumAverages = 3;
        rta.InputChannel = 0;

        Command(32772);  // Recorder > Run
        CHILD_CHECK(WaitUntil([] { return !SoundIsInputOpen(); }, 20000));
        SoundWaitMessagesForwarded(5000);  // and the engine's last messages are handled
        WaitUntilIdle();
        // 1500 Hz lies on bin 256 of 8192 at 48 kHz: the Hann-windowed sine reads its -6 dBFS.
        CHILD_CHECK(std::fabs(view->Model().Levels()[256] - 20 * std::log10(0.5)) < 0.05);
        CHILD_CHECK(view->Model().AveragingLabel() == "Left  Avg:3");
        CHILD_CHECK(messages.shown.empty());
        WdmSetBackend(nullptr);
        const wxWeakRef<wxWindow> alive(app->GetTopWindow());
        app->GetTopWindow()->Close(true);
        WaitUntil([&] { return !alive; }, 5000);  // the frame is deleted
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
