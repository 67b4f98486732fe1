// Kelvo's third-octave time recorder as a user meets it: Tools offers it while no input is
// open; through the sound server and the loopback device simulator's seeded noise of a set RMS
// it records until its ring of 25 records has filled and wrapped, reads the known level, saves,
// and a recorder opened again loads the same records and exports them.
#include "support/SoundServer.h"

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "spl/ThirdOctTimeRecDlg.h"
#include "spl/ThirdOctTimeRecView.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/MeterRuns.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "ui/DialogHelpers.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

// Inside the windows' event loops there is no test body to return from: a failed check ends
// the child process at once, with its line on standard error.
#define APP_CHECK(condition)                                                                     \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::fflush(nullptr);                                                                \
            _exit(1);                                                                            \
        }                                                                                        \
    } while (0)

namespace {

void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
}

// Opens the recorder from Tools; `act` runs inside it, which is closed afterwards as by its
// title bar. True when the recorder opened.
bool WithRecorder(const std::function<void(CThirdOctTimeRecDlg&)>& act) {
    bool opened = false;
    wxTheApp->CallAfter([&] {
        CThirdOctTimeRecDlg* d = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* r = dynamic_cast<CThirdOctTimeRecDlg*>(w); r && r->IsModal())
                d = r;
        if (!d)
            return;
        opened = true;
        act(*d);
        if (d->IsModal())
            d->CloseAndStore(true);
    });
    Command(kFrameThirdOctaveTimeRecord);
    WaitUntilIdle();
    return opened;
}

// Runs the recorder until one run holds `blocks` blocks while `server` lost no cycle (a lost
// cycle reaches the recorder as an overrun and ends its run, and only such a run is started
// again); the recorder is stopped at the end of the run.
bool RunBlocks(const std::string& server, CThirdOctTimeRecDlg& recorder, int blocks, const RecordingMessages& messages) {
    return RunMeterUndisturbed(
        server, recorder, [&] { return recorder.Recorder().BlockCounter() >= blocks; }, messages, AtGoal::Stop,
        [&] { APP_CHECK(recorder.Running()); });
}

}  // namespace

TEST(ThirdOctTimeRecApp, RecordsTheSimulatorsNoiseUntilTheRingWrapsSavesReopensAndExports) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    TempFolder files;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        APP_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        wxMenuItem* item = frame->GetMenuBar()->FindItem(kFrameThirdOctaveTimeRecord);
        APP_CHECK(item && item->GetItemLabel() == "Third octave SPL and Loudness Time &Record");

        const int index = jacktest::DriverIndexOf(server);
        APP_CHECK(index >= 0);
        SoundSetDriverType(1);
        AsioSetDevice(server, 0, 0);
        DeviceSettings& device = *GetDeviceSettings();
        device.PcmFormat = 5;
        device.LineInFSmV = 1000;
        device.ExtLeftGain = 1;
        device.MicSens = 5;  // 140 dB SPL at full scale
        device.MicChannel = 0;
        TrOct3SplSettings& s = *GetTrOct3SplSettings();
        s.Weighting = 'Z';
        s.AveragingMode = 1;  // Fast
        s.StepTimeIdx = 1;    // a record each 100 ms block
        s.NumStepsIdx = 0;    // 25 records

        const double wideband = 20 * std::log10(0.05) + 140;  // the simulator's RMS, unweighted
        const std::string saved = (files / "noise.otr").string();
        std::string bytes;
        APP_CHECK(WithRecorder([&](CThirdOctTimeRecDlg& recorder) {
            APP_CHECK(recorder.GetTitle() == "Third Octave SPL and Loudness Time Record (Untitled.otr)");
            jacktest::Simulator source(server, {"--fir", "1", "--source-rms", "0.05", "--seed", "7", "--watch", "kelvo"});
            APP_CHECK(source.Ready());
            APP_CHECK(RunBlocks(server, recorder, 40, messages));
            const CThirdOctTimeRecData& set = recorder.Recorder().set;
            APP_CHECK(set.RecordCount() == 25);
            APP_CHECK(set.RingPosition() == recorder.Recorder().BlockCounter() % 25);  // wrapped
            const double newest = set.GetOrderedRecord(24).widebandLevel;
            std::fprintf(stderr, "newest wideband %.3f dB (set %.3f), loudness %.2f sone\n", newest, wideband,
                         set.GetOrderedRecord(24).loudness);
            APP_CHECK(std::fabs(newest - wideband) < 0.3);
            APP_CHECK(set.GetOrderedRecord(24).loudness > 0);
            APP_CHECK(recorder.LevelText()->GetText().StartsWith("LZF "));
            std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
            APP_CHECK(recorder.View()->RenderBitmap(wxSize(900, 600))
                          .SaveFile(KELVO_BINARY_DIR "/artifacts/time-record-app.png", wxBITMAP_TYPE_PNG));
            APP_CHECK(recorder.SaveFile(saved));
            bytes = ReadWholeFile(saved);
        }));
        APP_CHECK(bytes.size() == 168 + 25 * 2176u);
        APP_CHECK(WithRecorder([&](CThirdOctTimeRecDlg& recorder) {
            APP_CHECK(recorder.OpenFile(saved));
            APP_CHECK(recorder.GetTitle() == "Third Octave SPL and Loudness Time Record (noise.otr)");
            APP_CHECK(recorder.Recorder().set.RecordCount() == 25);
            APP_CHECK(recorder.SaveFile((files / "again.otr").string()));
            APP_CHECK(ReadWholeFile(files / "again.otr") == bytes);
            APP_CHECK(recorder.ExportCsv((files / "levels.csv").string()));
            const std::string csv = ReadWholeFile(files / "levels.csv");
            APP_CHECK(csv.rfind("s / Hz  , ", 0) == 0 || csv.rfind("s / Hz  ; ", 0) == 0);
            APP_CHECK(std::count(csv.begin(), csv.end(), '\n') == 26);
        }));
        APP_CHECK(GetTrOct3SplSettings()->Weighting == 'Z');  // closed by its title bar
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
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
