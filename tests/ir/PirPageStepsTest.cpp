// Each page's steps in the measurement-page flow, run through the in-process loopback
// device: the waits a Record asks for, in order, the first time and the next time (the
// settling time only after activation, the input's pause only when it was open), and a
// finished result. The pages differ only in the rows of the table.
#include "ir/PirPageFlow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "../audio/LoopbackPcm.h"
#include "../audio/MessageLog.h"
#include "audio/GeneratorPlayback.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "dsp/GeneratorOutput.h"
#include "ir/MlsPageSteps.h"
#include "ir/NoisePageSteps.h"
#include "ir/SweepPageSteps.h"
#include "ir/TransientPageSteps.h"

namespace {

// Keeps the waits asked for and the progress shown; the test ends each wait itself.
class WaitingView : public PirPageView {
public:
    void CallBackAfter(int ms) override { waits.push_back(ms), pending = ms; }
    void CancelCallBack() override { pending = 0; }
    void ShowMeasuring(bool) override {}
    void ShowLevels(float, float) override {}
    void ResetPeakHold() override {}
    void ShowProgress(const std::string&) override {}
    void ResultDelivered() override { ++delivered; }

    std::vector<int> waits;
    int pending = 0;
    int delivered = 0;
};

using MakeSteps = std::function<std::unique_ptr<PirPageSteps>(PirMeasResult&, wxWindow*)>;

struct PageCase {
    const char* page;
    MakeSteps make;
    float* (*resultBuffer)();
    bool frequencyDomain;          // noise: dual channel, averaged block by block
    bool inputOpenBefore;          // an input left open by something else
    std::vector<int> firstWaits;   // after activation
    std::vector<int> secondWaits;  // the Record after a finished one
    int samples;
    bool impulseAt300;  // the loop's identity, placed; else a signal record
};

class PirPageStepsTest : public ::testing::TestWithParam<PageCase> {
protected:
    void SetUp() override {
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        loopback.Reset();
        loopback.paceFactor = 8.0;
        loopback.source = [](long) { return 0.0f; };  // what the input hears with nothing playing
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        messagelog::Start();
        window = messagelog::FakeWindow(2);
        savedDevice = *GetDeviceSettings();
        savedSettings = *GetPirMeasurementSettings();
        DeviceSettings& device = *GetDeviceSettings();
        device.PcmFormat = 5;
        device.ADDAtransientsIdx = 1;  // 300 ms
        PirMeasurementSettings& s = *GetPirMeasurementSettings();
        s.Length = s.TrAcqLen = 16384;
        s.MlsLength = 16383;
        s.SampleRate = 48000;
        s.NumAverages = s.SweepAverages = 2;
        s.InputChannel = 0;
        s.DualChannel = s.FrAveraging = GetParam().frequencyDomain ? 1 : 0;
        s.InvertPhase = s.FilterDualChannel = s.CentrePeak = 0;
        s.NoiseSpectrum = 0;
        s.OutVolume = 0;
        s.TriggeredAcq = 0;
        s.ExtAverages = 1;
        previousOutput = SetGeneratorOutput(nullptr);
        InstallGeneratorPlayback();  // the sweeps
        result.ResultSamples = GetParam().resultBuffer();
    }
    void TearDown() override {
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        SoundSetSweepGenerator(nullptr);
        SetGeneratorOutput(previousOutput);
        WdmSetBackend(nullptr);
        *GetDeviceSettings() = savedDevice;
        *GetPirMeasurementSettings() = savedSettings;
    }

    // One Record through to the result, the waits kept for real and the engine's messages
    // handed to the flow as the page's window would; the waits asked for.
    std::vector<int> Measure(PirPageFlow& flow) {
        messagelog::Clear();
        view.waits.clear();
        result.ResultReady = 0;
        flow.Record();
        std::size_t handled = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (result.ResultReady != 1 && std::chrono::steady_clock::now() < end) {
            if (view.pending > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(view.pending));
                view.pending = 0;
                flow.OnWaitOver();
            }
            const std::vector<int> messages = messagelog::Messages(window);
            for (; handled < messages.size(); ++handled) {
                if (messages[handled] == WM_SOUND_BLOCK_READY) flow.OnBlock();
                if (messages[handled] == WM_SOUND_FINISHED) flow.OnFinished();
                if (messages[handled] == WM_SOUND_PEAKS) flow.OnPeaks(SoundGetLeftPeak(), SoundGetRightPeak());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return view.waits;
    }

    LoopbackPcm loopback;
    wxWindow* window = nullptr;
    DeviceSettings savedDevice;
    PirMeasurementSettings savedSettings;
    GeneratorOutput* previousOutput = nullptr;
    PirMeasResult result;
    WaitingView view;
};

TEST_P(PirPageStepsTest, RecordWaitsInOrderAndDeliversTheResult) {
    const PageCase& c = GetParam();
    std::unique_ptr<PirPageSteps> steps = c.make(result, window);
    PirPageFlow flow(*steps, view);
    for (int round : {1, 2}) {
        if (c.inputOpenBefore) {
            ASSERT_EQ(SoundStartLevelMonitor(5, 48000, nullptr), 1);
        }
        const std::vector<int> waits = Measure(flow);
        ASSERT_EQ(result.ResultReady, 1) << "round " << round;
        EXPECT_EQ(waits, round == 1 ? c.firstWaits : c.secondWaits) << "round " << round;
        EXPECT_EQ(flow.State(), PirFlowState::Idle);
        EXPECT_EQ(view.delivered, round);
        EXPECT_FALSE(SoundIsInputOpen());
        EXPECT_FALSE(SoundIsOutputOpen());
        EXPECT_EQ(result.ResultHeader.NumSamples, c.samples);
        if (c.impulseAt300) {
            EXPECT_NEAR(result.ResultSamples[300], 1.0f, 1e-3f) << "round " << round;
            EXPECT_NEAR(result.ResultSamples[400], 0.0f, 1e-3f) << "round " << round;
            EXPECT_EQ(result.ResultHeader.NumAverages, 2) << "round " << round;
        } else {
            EXPECT_EQ(result.ResultHeader.RecordKind, kRecordSignal);
        }
    }
}

const MakeSteps kMls = [](PirMeasResult& r, wxWindow* w) {
    return std::make_unique<MlsPageSteps>(r, GetRightRecordBuffer(), w);
};
const MakeSteps kNoise = [](PirMeasResult& r, wxWindow* w) { return std::make_unique<NoisePageSteps>(r, w); };
const MakeSteps kSweep = [](PirMeasResult& r, wxWindow* w) { return std::make_unique<SweepPageSteps>(r, w); };
const MakeSteps kTransient = [](PirMeasResult& r, wxWindow* w) {
    return std::make_unique<TransientPageSteps>(r, GetExcitationBuffer(), GetLeftRecordBuffer(), w);
};

// 80: the excitation's lead; 300: the settling time (the device's 300 ms, less a period
// of 341 ms, but at least 300); 50 and 100: the pauses after the settling monitor; 60:
// an input closed just before opening it again.
INSTANTIATE_TEST_SUITE_P(
    Pages, PirPageStepsTest,
    ::testing::Values(
        PageCase{"Mls", kMls, GetGeneratorWorkBuffer, false, false, {80, 300}, {80, 300}, 16383, true},
        PageCase{"Noise", kNoise, GetGeneratorWorkBuffer, false, false, {80, 300, 50}, {80, 300, 50}, 16384, true},
        PageCase{"NoiseFrequencyDomain", kNoise, GetGeneratorWorkBuffer, true, false, {80, 300, 50, 80},
                 {80, 300, 50, 80}, 16384, true},
        PageCase{"Sweep", kSweep, GetExcitationBuffer, false, false, {300, 100}, {}, 16384, true},
        PageCase{"Transient", kTransient, GetGeneratorWorkBuffer, false, false, {}, {}, 16384, false},
        PageCase{"TransientAfterAnOpenInput", kTransient, GetGeneratorWorkBuffer, false, true, {60}, {60}, 16384,
                 false}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.page); });

}  // namespace
