// tests/impedance/DunxMeasurementJackTest.cpp — the three impedance measurements through the
// sound server, with the loopback simulator standing in for a resistor and for a voice-coil
// model behind the reference resistor: the reference input carries the generator voltage,
// the measured input the divider Z / (Z + Rref). Each measured point is compared with the
// true impedance that tests/impedance/fixtures/make_divider_responses.py wrote.
#include "audio/AsioWrapper.h"
#include "support/HeldClient.h"
#include "support/SoundServer.h"
#include "audio/MessageLog.h"
#include "audio/SoundEngine.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
#include "impedance/FftImpedance.h"
#include "support/RecordingMessages.h"
#include "support/ServerPorts.h"
#include "support/StepwiseRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace dunx;
using dunx::WM_SOUND_BLOCK_READY;

constexpr double kBurstBin = 48000.0 / 262144;

struct Truth {
    double magnitude[2];  // resistor, voice coil
    double phase[2];
};

std::map<int, Truth> LoadTruth() {
    std::map<int, Truth> truth;
    std::ifstream in(std::string(KELVO_FIXTURE_DIR) + "/divider_truth.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream row(line);
        int bin;
        Truth t;
        row >> bin >> t.magnitude[0] >> t.phase[0] >> t.magnitude[1] >> t.phase[1];
        truth[bin] = t;
    }
    return truth;
}

const char* kLoads[] = {"divider_resistor.fir", "divider_voicecoil.fir"};

class DunxMeasurementJack : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        server = jacktest::SharedServer();
        KELVO_NEED_SOUND_SERVER(server);
        ASSERT_TRUE(AllocGlobalBuffers());
        truth = LoadTruth();
        ASSERT_GT(truth.size(), 10000u);
        messagelog::Start();
        window = messagelog::FakeWindow(1);
        InitDunxSettings();
        ImpMeasurementSettings& s = *GetImpMeasurementSettings();
        s.SampleRate = 48000;
        s.RefChannel = 1;
        s.ReferenceResistor = 100;
        GetImpDeviceSettings()->WDMSampleFormat = 5;
        ::SoundSetDriverType(1);
        const int index = jacktest::DriverIndexOf(server);
        ASSERT_GE(index, 0);
        AsioSetDevice(server, 0, 0);
    }
    void TearDown() override {
        measurement.Stop();
        ::SoundSetDriverType(0);
    }
    // The load's divider on the left input, the generator voltage on the right.
    std::vector<std::string> SimulatorArguments() const {
        return {"--fir", "1", "--channel-fir-file", "0", std::string(KELVO_FIXTURE_DIR) + "/" + kLoads[GetParam()],
                "--watch", "kelvo"};
    }
    // Hands each block-ready message to `handler` until it says the run is over.
    template <class Handler> bool Run(Handler handler, int limit) {
        for (int received = 1; received <= limit; ++received) {
            if (!messagelog::WaitFor(window, WM_SOUND_BLOCK_READY, received, 20000))
                return false;
            if (!handler())
                return true;
        }
        return false;
    }
    // Takes a measurement whose numbers the test judges: `measure` runs it once and says
    // whether it finished. A run that lost server cycles dropped samples, so it is taken
    // again and never judged; one that did not finish although no cycle was lost is not.
    bool MeasureUndisturbed(const std::function<bool()>& measure) {
        jacktest::UndisturbedRuns runs(server);
        const bool undisturbed = runs.Run([&] {
            measurement.Stop();
            messagelog::Clear();
            return measure();
        });
        if (!undisturbed)
            ADD_FAILURE() << "no undisturbed run to judge:\n" << runs.Story();
        return undisturbed;
    }
    // An FFT measurement until its averages are in, the view turning each frame into the curve.
    bool RunFftMeasurement(FftImpedance& view) {
        view.Restart();
        if (!measurement.StartFftMeasurement(doc, window))
            return false;
        return Run(
            [&] {
                const bool goesOn = measurement.OnFftFrame(doc);
                view.PrepareImpedance(doc, *GetImpMeasurementSettings(), *GetImpGeneratorSettings(),
                                      *GetChannelCalibration(), *GetCableCompSettings());
                return goesOn;
            },
            20);
    }
    const Truth& At(double frequency) const { return truth.at(static_cast<int>(std::lround(frequency / kBurstBin))); }
    // The truth between the bins of its table, for points off the burst's bins.
    void Interpolated(double frequency, double& magnitude, double& phase) const {
        const double x = frequency / kBurstBin;
        const int k = static_cast<int>(std::floor(x));
        const Truth& a = truth.at(k);
        const Truth& b = truth.at(k + 1);
        const double w = x - k;
        magnitude = (1 - w) * a.magnitude[GetParam()] + w * b.magnitude[GetParam()];
        phase = (1 - w) * a.phase[GetParam()] + w * b.phase[GetParam()];
    }

    std::string server;
    wxWindow* window = nullptr;
    std::map<int, Truth> truth;
    DunxMeasurement measurement;
    DunxDocData doc;
};

TEST_P(DunxMeasurementJack, SteppedSineMatchesTheTrueImpedanceOnEveryStep) {
    jacktest::SharedServerLock lock;
    jacktest::Simulator sim(server, SimulatorArguments());
    ASSERT_TRUE(sim.Ready());
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    GetImpGeneratorSettings()->GeneratorType = 5;
    s.LowCutOffHz = 40;  // around the resonance at 55 Hz
    s.HighCutOffHz = 120;
    s.SwResolution = 24;
    s.IntgTime = 0.05f;
    s.TransitTime = 0.1f;
    s.IntraDelay = 0;
    SetMuteGenSwitchOff(1);
    RecordingMessages shown;
    // A step is judged from a run in which it lost no server cycle.
    jacktest::StepwiseRuns<CImpCurve> runs;
    ASSERT_TRUE(jacktest::RunStepwise<CImpCurve>(
        server,
        [&](const std::function<void()>& arrived) {
            measurement.Stop();
            messagelog::Clear();
            if (!measurement.StartSteppedSine(doc, window))
                return 0;
            int steps = 0;
            const bool finished = Run(
                [&] {
                    ++steps;
                    arrived();
                    return measurement.OnSteppedSineStep(doc);
                },
                200);
            return finished ? steps : 0;
        },
        doc.m_measured, runs))
        << runs.story;
    EXPECT_TRUE(shown.shown.empty()) << shown.shown.front();  // no exchange warning: the reference is louder
    const CImpCurve& last = runs.records.back();
    ASSERT_EQ(last.count, int(measurement.Table().size()));
    EXPECT_EQ(last.cursor, last.count - 1);
    for (int i = 0; i < last.count; ++i) {
        ASSERT_NE(runs.At(i), nullptr) << "step " << i << " was not delivered";
        const CImpCurve& curve = *runs.At(i);
        const Truth& t = At(curve.frequency[i]);
        EXPECT_NEAR(curve.magnitude[i], t.magnitude[GetParam()], 0.002 * t.magnitude[GetParam()]) << curve.frequency[i];
        EXPECT_NEAR(curve.phase[i], t.phase[GetParam()], 0.2) << curve.frequency[i];
    }
    EXPECT_NE(doc.m_notes.find("Driver voltage max. THD = "), std::string::npos);
    EXPECT_TRUE(jacktest::StreamClosedClientKept(server));
}

TEST_P(DunxMeasurementJack, MultitoneMatchesTheTrueImpedanceOnItsTones) {
    jacktest::SharedServerLock lock;
    jacktest::Simulator sim(server, SimulatorArguments());
    ASSERT_TRUE(sim.Ready());
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    ImpGeneratorSettings& g = *GetImpGeneratorSettings();
    g.GeneratorType = 6;
    s.LowCutOffHz = 20;
    s.HighCutOffHz = 2000;
    s.FFTLength = 32768;
    s.AvgType = 1;
    s.NumAverages = 4;
    FftImpedance view;
    ASSERT_TRUE(MeasureUndisturbed([&] { return RunFftMeasurement(view); }));
    EXPECT_EQ(view.AverageCount(), 4);
    EXPECT_EQ(dunx::SoundIsInputOpen(), 0);  // the averages are in: both streams closed
    const CImpCurve& curve = doc.m_measured;
    ASSERT_EQ(curve.count, g.toneCount);
    ASSERT_GT(curve.count, 100);
    for (int i = 0; i < curve.count; ++i) {
        const Truth& t = At(curve.frequency[i]);
        EXPECT_NEAR(curve.magnitude[i], t.magnitude[GetParam()], 0.002 * t.magnitude[GetParam()]) << curve.frequency[i];
        EXPECT_NEAR(curve.phase[i], t.phase[GetParam()], 0.2) << curve.frequency[i];
    }
}

TEST_P(DunxMeasurementJack, PinkPseudoNoiseMatchesTheTrueImpedanceOnItsGrid) {
    jacktest::SharedServerLock lock;
    jacktest::Simulator sim(server, SimulatorArguments());
    ASSERT_TRUE(sim.Ready());
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    ImpGeneratorSettings& g = *GetImpGeneratorSettings();
    g.GeneratorType = 4;
    s.LowCutOffHz = 20;
    s.HighCutOffHz = 2000;
    s.FFTLength = 65536;
    s.AvgType = 1;
    s.NumAverages = 3;
    FftImpedance view;
    ASSERT_TRUE(MeasureUndisturbed([&] { return RunFftMeasurement(view); }));
    const CImpCurve& curve = doc.m_measured;
    ASSERT_GT(curve.count, 200);
    int compared = 0;
    for (int i = 0; i < curve.count; ++i) {
        const double f = curve.frequency[i];
        if (f < 20 || f > 2000)
            continue;
        double magnitude, phase;
        Interpolated(f, magnitude, phase);
        EXPECT_NEAR(curve.magnitude[i], magnitude, 0.01 * magnitude) << f;
        EXPECT_NEAR(curve.phase[i], phase, 1.0) << f;
        ++compared;
    }
    EXPECT_GT(compared, 300);
}

INSTANTIATE_TEST_SUITE_P(Loads, DunxMeasurementJack, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Resistor" : "VoiceCoil");
                         });

}  // namespace
