// The main frame's acquisition in the analyser modes, with the audio engine on the in-process
// loopback device: a finite average ends after its last block, a refused generator starts
// nothing, a block arriving while one is handled is dropped, the side bar's spins step the
// view, and a bar change restarts only what was running.
#include "../audio/LoopbackPcm.h"

#include "FrameStandInViews.h"

#include "audio/GeneratorPlayback.h"
#include "audio/SamplesLostText.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "core/GraphColors.h"
#include "kelvo/MainFrameRules.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "core/ViewSettingsRecords.h"
#include "support/GuiWait.h"
#include "support/RecordingMessages.h"

#include <wx/choice.h>
#include <wx/spinbutt.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <chrono>
#include <cmath>
#include <atomic>
#include <functional>
#include <thread>

namespace {

LoopbackPcm loopback;


class FrameAcquisitionTest : public FrameTest {
protected:
    void SetUp() override {
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        SetGeneratorOutputBuffers();
        InstallGeneratorPlayback();
        loopback.Reset();
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        InstallWxSoundMessageForwarder(true);
        savedDevices = *GetDeviceSettings();
        savedRta = *GetRtaSettings();
        savedTf = *GetTfSettings();
        savedGenerator = *GetGeneratorSettings();
        GetDeviceSettings()->PcmFormat = 5;
        GetDeviceSettings()->ADDAtransientsIdx = 0;
        FrameTest::SetUp();
        Command(kModeSpectrumAnalyzer);
        ASSERT_EQ(frame->Mode, kModeSpectrumAnalyzer);
        g_analyzerLog = {};  // what the view did on its creation is not the acquisition's
    }
    void TearDown() override {
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        FrameTest::TearDown();
        InstallWxSoundMessageForwarder(false);
        WdmSetBackend(nullptr);
        *GetDeviceSettings() = savedDevices;
        *GetRtaSettings() = savedRta;
        *GetTfSettings() = savedTf;
        *GetGeneratorSettings() = savedGenerator;
        CCtfView::failCreate = true;
    }
    void Choose(int barId, int id, int index) {
        auto* choice = static_cast<wxChoice*>(frame->Bar(barId)->FindWindow(id));
        choice->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetEventObject(choice);
        event.SetInt(index);
        choice->HandleWindowEvent(event);
    }

    DeviceSettings savedDevices;
    AnalyzerSettings savedRta, savedTf;
    GeneratorSettings savedGenerator;
};

// A sine of 0.5 at the input, no generator, "Linear" averaging of 4: the capture stops in the
// handler of the fourth block after the reset, and that block still reaches the view.
TEST_F(FrameAcquisitionTest, LinearAveragingEndsAfterItsLastBlock) {
    loopback.source = [](long frame) { return 0.5f * std::sin(2.0 * M_PI * 1000.0 * frame / 48000.0); };
    loopback.paceFactor = 8.0;
    GetGeneratorSettings()->SpectrumGenType = 0;
    AnalyzerSettings* rta = GetRtaSettings();
    rta->AveragingType = 1;
    rta->NumAverages = 4;
    rta->FftLength = 4096;
    rta->SampleRate = 48000;
    rta->WindowType = 1;

    Command(32772);
    EXPECT_EQ(frame->HasRun, 1);
    EXPECT_EQ(frame->LongSettle, 0);
    ASSERT_TRUE(WaitUntil([] { return !SoundIsInputOpen(); }, 20000)) << "the run never ended";
    SoundWaitMessagesForwarded(5000);  // and the engine's last messages are handled
    WaitUntilIdle();
    EXPECT_EQ(g_analyzerLog.blocks, 4);
    EXPECT_GE(g_analyzerLog.restarts, 1);
    EXPECT_EQ(frame->AvgCounter, 5);
    EXPECT_EQ(Doc()->Params.FftLength, 4096);
    EXPECT_NEAR(Doc()->Params.BlockPeakL, 0.5f, 0.01f);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), " L:-6.0");
    // The left record holds the Hann-windowed sine's spectrum: its peak in bin 1000/48000*4096.
    const float* spectrum = Doc()->LeftRecord;
    int peakBin = 1;
    for (int k = 1; k < 2048; ++k)
        if (std::hypot(spectrum[2 * k], spectrum[2 * k + 1]) > std::hypot(spectrum[2 * peakBin], spectrum[2 * peakBin + 1]))
            peakBin = k;
    EXPECT_NEAR(peakBin, 85, 1);
}

// Under a finite average, a block under which the input lost samples is left out and
// captured again: the run still ends with its full count of blocks, and says nothing. An input
// that keeps losing samples spoils a block and its second capture: the run ends with one word.
TEST_F(FrameAcquisitionTest, SamplesLostUnderAnAverageSpoilOneBlockAndTwiceInARowEndTheRun) {
    loopback.source = [](long frame) { return 0.5f * std::sin(2.0 * M_PI * 1000.0 * frame / 48000.0); };
    loopback.paceFactor = 4.0;
    GetGeneratorSettings()->SpectrumGenType = 0;
    AnalyzerSettings* rta = GetRtaSettings();
    rta->AveragingType = 1;
    rta->NumAverages = 6;
    rta->FftLength = 4096;
    rta->SampleRate = 48000;
    RecordingMessages messages;

    Command(32772);  // Recorder > Run
    ASSERT_TRUE(WaitUntil([] { return g_analyzerLog.blocks >= 2; }, 20000));
    loopback.xrunOnNextRead = true;
    ASSERT_TRUE(WaitUntil([] { return !SoundIsInputOpen(); }, 20000)) << "the run never ended";
    SoundWaitMessagesForwarded(5000);
    WaitUntilIdle();
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    EXPECT_EQ(g_analyzerLog.blocks, 6);
    EXPECT_EQ(frame->AvgCounter, 7);
    EXPECT_GE(loopback.recoveries.load(), 1) << "no samples were lost";

    const int blocks = g_analyzerLog.blocks;
    Command(32772);
    ASSERT_TRUE(WaitUntil([&] { return g_analyzerLog.blocks >= blocks + 1; }, 20000));
    // Every read from now on loses samples.
    std::atomic<bool> losing{true};
    std::thread xruns([&] {
        while (losing) {
            loopback.xrunOnNextRead = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const bool ended = WaitUntil([] { return !SoundIsInputOpen(); }, 20000);
    losing = false;
    xruns.join();
    EXPECT_TRUE(ended) << "the run went on";
    WaitUntil([] { return false; }, 300);  // a second word would have come by now
    EXPECT_EQ(messages.shown, std::vector<std::string>{kSamplesLostText});
    EXPECT_LT(g_analyzerLog.blocks, blocks + 6);
}

// An xrun of the input under a continuous run: the samples the device lost end the run as
// Stop does, said once; Run then runs again.
TEST_F(FrameAcquisitionTest, SamplesLostUnderARunEndItAsStopDoesAndAreSaidOnce) {
    loopback.source = [](long frame) { return 0.5f * std::sin(2.0 * M_PI * 1000.0 * frame / 48000.0); };
    loopback.paceFactor = 4.0;
    GetGeneratorSettings()->SpectrumGenType = 0;
    AnalyzerSettings* rta = GetRtaSettings();
    rta->AveragingType = 0;
    rta->FftLength = 4096;
    rta->SampleRate = 48000;
    RecordingMessages messages;

    Command(32772);  // Recorder > Run
    ASSERT_TRUE(WaitUntil([] { return g_analyzerLog.blocks >= 2; }, 20000));
    loopback.xrunOnNextRead = true;
    EXPECT_TRUE(WaitUntil([] { return !SoundIsInputOpen(); }, 5000)) << "the run went on";
    WaitUntil([] { return false; }, 300);  // a second word would have come by now
    EXPECT_EQ(messages.shown, std::vector<std::string>{kSamplesLostText});

    const int blocks = g_analyzerLog.blocks;
    Command(32772);
    EXPECT_TRUE(WaitUntil([&] { return g_analyzerLog.blocks > blocks; }, 20000)) << "Run took no block again";
    Command(32774);  // Recorder > Stop
    EXPECT_TRUE(WaitUntil([] { return !SoundIsInputOpen(); }, 5000));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(FrameAcquisitionTest, ASineInTheDualChannelModeIsRefused) {
    CCtfView::failCreate = false;
    Command(kModeDualChannelFr);
    ASSERT_EQ(frame->Mode, kModeDualChannelFr);
    RecordingMessages messages;
    GetGeneratorSettings()->TfGenType = 6;
    EXPECT_FALSE(frame->Run());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "You can't use sine signal in FR2 mode");
    EXPECT_FALSE(SoundIsInputOpen());
    EXPECT_FALSE(SoundIsOutputOpen());
    EXPECT_EQ(frame->HasRun, 0);
}

TEST_F(FrameAcquisitionTest, ABlockArrivingWhileOneIsHandledIsDropped) {
    frame->BlockBusy = 1;
    wxThreadEvent block(wxEVT_SOUND_BLOCK_READY);
    frame->ProcessWindowEvent(block);
    WaitUntilIdle();
    EXPECT_EQ(g_analyzerLog.blocks, 0);
    EXPECT_EQ(frame->BlockBusy, 1);
    frame->BlockBusy = 0;
}

// Up is a step down; "Top" follows the direction option.
TEST_F(FrameAcquisitionTest, SideBarSpinsStepTheView) {
    auto spin = [&](int id, bool up) {
        auto* button = static_cast<wxSpinButton*>(frame->Bar(218)->FindWindow(id));
        wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
        event.SetEventObject(button);
        button->HandleWindowEvent(event);
        EXPECT_EQ(button->GetValue(), 0);
    };
    const int option = GetTopMagnSpinMoveGraph();
    SetTopMagnSpinMoveGraph(1);
    spin(1104, true);
    EXPECT_EQ(g_analyzerLog.top, -1);
    SetTopMagnSpinMoveGraph(0);
    spin(1104, true);
    EXPECT_EQ(g_analyzerLog.top, 0);
    spin(1207, false);
    spin(1208, true);
    spin(1209, false);
    EXPECT_EQ(g_analyzerLog.range, 1);
    EXPECT_EQ(g_analyzerLog.low, -1);
    EXPECT_EQ(g_analyzerLog.high, 1);
    SetTopMagnSpinMoveGraph(option);
}

// With only the generator playing, a new FFT length restarts the generator alone; a new
// rate makes the next run wait the long settling time.
TEST_F(FrameAcquisitionTest, BarChangesRestartOnlyWhatWasRunning) {
    GetGeneratorSettings()->SpectrumGenType = 1;  // white noise
    frame->StartGenerator();
    ASSERT_TRUE(SoundIsOutputOpen());
    Choose(140, 1002, 1);
    EXPECT_EQ(GetRtaSettings()->FftLength, 8192);
    EXPECT_TRUE(SoundIsOutputOpen()) << "the generator plays again";
    EXPECT_FALSE(SoundIsInputOpen()) << "the recorder was not running";
    EXPECT_EQ(GetGeneratorSettings()->SequenceLength, 8192);

    frame->LongSettle = 0;
    Choose(140, 1000, 5);
    EXPECT_EQ(GetRtaSettings()->SampleRate, 44100);
    EXPECT_EQ(frame->LongSettle, 1);
    EXPECT_EQ(Doc()->Params.SampleRate, 44100);
}

// In the analyser the thick-line and thick-grid flags live in its graph record; the view takes
// them before it restyles, and "Apply to all graphs" spreads the analyser's pair.
TEST_F(FrameAcquisitionTest, GraphStyleOfTheAnalyser) {
    const RtaViewSettings saved = *GetRtaViewSettings();
    const int csdLines = GetCsdSettings()->ThickLines;
    GetRtaViewSettings()->ThickLines = 0;
    GetRtaViewSettings()->ThickGrid = 1;
    Command(kFrameThickLines);
    EXPECT_EQ(GetRtaViewSettings()->ThickLines, 1);
    EXPECT_EQ(g_analyzerLog.thickLines, 1);
    EXPECT_EQ(g_analyzerLog.thickGrid, 1);
    Command(kFrameThickGrid);
    EXPECT_EQ(GetRtaViewSettings()->ThickGrid, 0);
    EXPECT_EQ(g_analyzerLog.thickGrid, 0);
    GetCsdSettings()->ThickLines = 0;
    Command(kFrameApplyToAllGraphs);
    EXPECT_EQ(GetCsdSettings()->ThickLines, 1);
    GetCsdSettings()->ThickLines = csdLines;
    *GetRtaViewSettings() = saved;
}

}  // namespace
