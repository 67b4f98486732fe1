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
#include "core/ViewSettingsRecords.h"
#include "platform/SettingsStore.h"
#include "ui/DialogLayout.h"
#include "support/GuiWait.h"
#include "support/ChildProcess.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <chrono>
#include <climits>
#include <cstdint>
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

// A settings file damaged in every value that sizes the analyser's buffers or indexes its
// tables, and in the main frame's stored rectangle: the program starts, every such value is
// back at its start value, and Run measures with them (262145 once wrote past the analysis
// window).
TEST(AnalyzerApp, StartsAndRunsFromADamagedSettingsFile) {
    TempFolder config;
    {
        SettingsStore damaged(config.Path() / "KelvoSoftware" / "Kelvo.reg");
        damaged.WriteProfileInt("Settings", "RtaFFTlen", 262145);
        damaged.WriteProfileInt("Settings", "RtaSamplerate", 12345);
        damaged.WriteProfileInt("Settings", "RtaWinType", 99);
        damaged.WriteProfileInt("Settings", "RtaFrSmoothing", 0);
        damaged.WriteProfileInt("Settings", "RtaFrAxisType", -7);
        damaged.WriteProfileInt("Settings", "RtaSpectrumMode", 1 << 20);
        damaged.WriteProfileInt("Settings", "RtaInpCh", 2);
        damaged.WriteProfileInt("Settings", "TfFFTlen", -16384);
        damaged.WriteProfileInt("Settings", "PirMlsLength", INT_MAX);
        damaged.WriteProfileInt("Settings", "PirAnalysisFftLenght", 1 << 30);
        damaged.WriteProfileInt("Devices", "PcmFormat", 9);
        damaged.WriteProfileFloat("Devices", "ADDAtransientsIdx", std::nanf(""));
        const std::int32_t rect[4] = {INT_MIN, 0, INT_MAX, 600}; // a width no int holds
        damaged.WriteProfileBinary("Settings", "MainFrmPos", rect, sizeof rect);
        ASSERT_TRUE(damaged.Save());
    }
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        const AnalyzerSettings& rta = *GetRtaSettings();
        CHILD_CHECK(rta.FftLength == 8192);
        CHILD_CHECK(rta.SampleRate == 48000);
        CHILD_CHECK(rta.WindowType == 1);
        CHILD_CHECK(rta.InputChannel == 0);
        CHILD_CHECK(GetRtaViewSettings()->Smoothing == 3);
        CHILD_CHECK(GetRtaViewSettings()->FrAxisType == 1);
        CHILD_CHECK(GetRtaViewSettings()->SpectrumMode == 0);
        CHILD_CHECK(GetTfSettings()->FftLength == 16384);
        CHILD_CHECK(GetPirMeasurementSettings()->MlsLength == 32767);
        CHILD_CHECK(GetPirAnalysisSettings()->FftLength == 4096);
        CHILD_CHECK(GetDeviceSettings()->PcmFormat == 2);
        CHILD_CHECK(GetDeviceSettings()->ADDAtransientsIdx == 2);
        CMainFrame* frame = CMainFrame::Get();
        CHILD_CHECK(frame->GetSize().x > 0 && frame->GetSize().x <= kMaxWindowExtent);

        Command(kModeSpectrumAnalyzer);
        auto* view = wxDynamicCast(app->DocManager()->GetCurrentView(), CRtaView);
        CHILD_CHECK(view);
        loopback.Reset();
        loopback.source = [](long n) { return 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1500.0 * n / 48000.0)); };
        loopback.paceFactor = 8.0;
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        GetDeviceSettings()->PcmFormat = 5;
        GetDeviceSettings()->ADDAtransientsIdx = 0;
        GetGeneratorSettings()->SpectrumGenType = 0;
        GetRtaSettings()->AveragingType = 1; // the length, rate and window stay as loaded
        GetRtaSettings()->NumAverages = 2;
        Command(32772); // Recorder > Run
        CHILD_CHECK(WaitUntil([] { return !SoundIsInputOpen(); }, 20000));
        SoundWaitMessagesForwarded(5000);
        WaitUntilIdle();
        // 1500 Hz on bin 256 of 8192 at 48 kHz, through the Hann window: -6 dBFS.
        CHILD_CHECK(std::fabs(view->Model().Levels()[256] - 20 * std::log10(0.5)) < 0.05);
        CHILD_CHECK(messages.shown.empty());
        WdmSetBackend(nullptr);
        const wxWeakRef<wxWindow> alive(app->GetTopWindow());
        app->GetTopWindow()->Close(true);
        WaitUntil([&] { return !alive; }, 5000);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
