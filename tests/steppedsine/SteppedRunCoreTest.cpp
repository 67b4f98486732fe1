// The shared core of the voltage and level measurements: voltage tables, step timing, burst
// amplitude and input scaling, the checks of a planned run (all made before a record is
// touched), the pauses, the frequency table and the moves of the distortion-limited search.
#include "VoltageSweepFixtures.h"

#include "steppedsine/SteppedRunCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

TEST(SteppedRunCore, VoltageTables) {
    struct Case {
        float start, stop;
        int steps;
        bool log;
        std::size_t size;
        float second;
    } cases[] = {
        {1, 2, 10, false, 11, 1.1f},     // 1.0, 1.1, ..., 2.0
        {1, 2, 10, true, 10, 1.08006f},  // 10 voltages from 1 to 2
        {0.1f, 10, 10, false, 11, 1.09f},
        {0.1f, 1, 10, false, 11, 0.19f},
        {0.1f, 1, 10, true, 10, 0.129155f},
        {1, 1, 10, false, 1, 0},  // start at the stop: the start alone
        {2, 1, 10, true, 1, 0},
        {0.1f, 1, 200, false, 201, 0.1045f},
    };
    for (const Case& c : cases) {
        const std::vector<float> t = BuildVoltageTable(c.start, c.stop, c.steps, c.log);
        ASSERT_EQ(t.size(), c.size) << c.start << ".." << c.stop << " log " << c.log;
        EXPECT_EQ(t.front(), c.start);
        if (c.size > 1) {
            EXPECT_NEAR(t[1], c.second, 1e-5f * c.stop);
            if (c.log)
                EXPECT_NEAR(t.back(), c.stop, 1e-5f * c.stop);
            else
                EXPECT_EQ(t.back(), c.stop);  // exactly, not the drifted sum
        }
    }
}

TEST(SteppedRunCore, SweepStepTiming) {
    struct Case {
        double f;
        int fs;
        double integration, transient;
        double expectIntegration;
        int expectAnalysed;
        double expectTransient;
    } cases[] = {
        {50, 48000, 0, 0.05, 0.12, 5760, 0.05},      // 5 periods rounded up by one
        {10, 192000, 0, 0, 0.4, 76800, 0.2},         // 3 periods + 1 above 100 kHz
        {10, 96000, 0, 0, 0.5, 48000, 0.2},          // 4 + 1 above 50 kHz
        {10, 48000, 0, 0, 0.6, 28800, 0.2},          // 5 + 1; transient two periods
        {1000, 48000, 0.3, 0, 0.301, 14448, 0.05},   // whole periods plus one; at least 50 ms
        {1000, 48000, 0.3, 2.0, 0.301, 14448, 1.0},  // transient at most 1 s
        {10000, 192000, 0, 0, 0.0107, 2054, 0.05},   // at least 2048 samples: 106.7 -> 107 periods
    };
    for (const Case& c : cases) {
        const SweepStepTiming t = ComputeSweepStepTiming(c.f, c.fs, c.integration, c.transient, 0);
        EXPECT_NEAR(t.integration, c.expectIntegration, 1e-9) << c.f << " Hz at " << c.fs;
        EXPECT_EQ(t.analysed, c.expectAnalysed) << c.f << " Hz at " << c.fs;
        EXPECT_NEAR(t.transient, c.expectTransient, 1e-12) << c.f << " Hz at " << c.fs;
        EXPECT_EQ(t.skipped, static_cast<int>(c.fs * c.expectTransient));
        EXPECT_EQ(t.captured, static_cast<int>(c.fs * (c.expectIntegration + c.expectTransient) * 1.1));
        EXPECT_TRUE(t.FitsCaptureBuffer());
    }
    const SweepStepTiming delayed = ComputeSweepStepTiming(1000, 48000, 0.3, 0.05, 0.5);
    EXPECT_NEAR(delayed.stepTime, 0.301 + 0.05 + 0.5, 1e-9);
    EXPECT_EQ(delayed.skipped, 2400);  // the delay is waited out by the capture, not skipped
    // 2 s of integration with its transient overflows the 262144-sample capture at 192 kHz.
    EXPECT_FALSE(ComputeSweepStepTiming(1000, 192000, 2.0, 0.05, 0).FitsCaptureBuffer());
    EXPECT_FALSE(ComputeSweepStepTiming(0, 48000, 0.3, 0.05, 0).FitsCaptureBuffer());
}

TEST(SteppedRunCore, CrestFactorsLimitsAmplitudesAndInputScale) {
    EXPECT_FLOAT_EQ(DistortionModeCrest(0), 1.4142135f);
    EXPECT_FLOAT_EQ(DistortionModeCrest(2), 1.718f);
    EXPECT_FLOAT_EQ(DistortionModeCrest(4), 2.0f);
    EXPECT_FLOAT_EQ(DistortionModeCrest(9), 1.4142135f);
    const DistortionTones smpte = DistortionModeTones(2, 1000);
    EXPECT_EQ(smpte.f1, 60);
    EXPECT_EQ(smpte.f2, 7000);
    EXPECT_EQ(smpte.ratio, 4);
    EXPECT_EQ(DistortionModeTones(3, 1000).ratio, 1);
    EXPECT_EQ(DistortionModeTones(7, 1234).f1, 1234);

    tarvi::DeviceSettings device;
    device.PowerAmpGain = 20;
    device.LineOutFSmV = 1000;
    EXPECT_NEAR(MaxRmsVoltage(device, kSineCrest), 20 * 1000 / 1.4142135 / 1120, 1e-5);
    EXPECT_NEAR(MinRmsVoltage(device), 20 * 1000 / 1412.0 / 100000, 1e-9);
    // 1 V rms of a sine through a 20x amplifier from a 1 V peak full scale: 0.0707 of full scale.
    EXPECT_NEAR(SweepBurstPeak(1, device, kSineCrest), 1.4142135 / 20, 1e-6);
    EXPECT_NEAR(SweepBurstPeak(2, device, kFourToOneCrest), 2 * 1.718 / 20, 1e-6);

    device.LineInFSmV = 2000;
    device.ExtLeftGain = 2;
    device.ExtRightGain = 4;
    device.LRdiffdB = 20;
    const SweepInputScale mv = SweepInputScaleFactors(device, false);
    EXPECT_FLOAT_EQ(mv.left, 1000);
    EXPECT_FLOAT_EQ(mv.right, 50);
    const SweepInputScale v = SweepInputScaleFactors(device, true);
    EXPECT_FLOAT_EQ(v.Of(0), 1);
    EXPECT_FLOAT_EQ(v.Of(1), 0.05f);
}

TEST(SteppedRunCore, PausesBeforeABurst) {
    // Distortion-limited: power reduction 10, step 0.25 s.
    EXPECT_NEAR(DistLimitPause(10, 0.25, 0.891), 0.891 * 0.891 * 10 * 0.3, 1e-9);  // about 2.38 s
    EXPECT_NEAR(DistLimitPause(10, 0.25, 0.1), 0.6, 1e-12);  // twice the step plus 0.1 s
    EXPECT_NEAR(DistLimitPause(2, 0.01, 0.1), 0.2, 1e-12);   // never below 0.2 s
    // Linearity: power reduction 2, step 0.5 s.
    EXPECT_NEAR(LinearityPause(2, 0.5, 0.5), 0.25, 1e-12);
    EXPECT_NEAR(LinearityPause(2, 0.5, 0.1), 0.1, 1e-12);
    EXPECT_EQ(SweepPauseMilliseconds(0.2), 201);
    EXPECT_EQ(SweepPauseMilliseconds(0.6), 601);
    EXPECT_EQ(SweepPauseMilliseconds(2.3814), 2382);
}

// Every check of a planned run, in order; a plan that passes carries its table and timing.
TEST(SteppedRunCore, PlannedRunsRefuseBeforeAnythingStarts) {
    tarvi::DeviceSettings device;  // gain 1, 1000 mV full scale: Vmax 0.631 V (sine), Vmin 7.08 uV
    const std::string tooHigh = "Max. output voltage too high for current power amp. gain!\n\n Enter Vmax < ";
    const std::string tooLong = kSweepStepTooLongText;
    using Edit = std::function<void(tarvi::VStepDistSettings&)>;
    struct Case {
        const char* what;
        Edit edit;
        std::string refusal;
    } cases[] = {
        {"defaults, stop lowered", [](tarvi::VStepDistSettings& s) { s.VStepDistStop = 0.5f; }, ""},
        {"frequency above half the rate", [](tarvi::VStepDistSettings& s) { s.VStepDistFo = 30000; },
         "Error:Sample rate low for current frequency!"},
        {"CCIF 19+20 kHz at 22050 Hz",
         [](tarvi::VStepDistSettings& s) {
             s.VStepDistortionMode = 4;
             s.VStepDistSampleRate = 22050;
             s.VStepDistStop = 0.4f;
         },
         "Error:Sample rate low for current frequency!"},
        {"200 steps",
         [](tarvi::VStepDistSettings& s) {
             s.VStepDistNumSteps = 200;
             s.VStepDistStop = 0.5f;
         },
         ""},
        {"201 steps", [](tarvi::VStepDistSettings& s) { s.VStepDistNumSteps = 201; },
         "Reduce number of voltage steps (<200)!"},
        {"0 steps", [](tarvi::VStepDistSettings& s) { s.VStepDistNumSteps = 0; }, "Increase number of voltage steps"},
        {"start below -100 dBFS",
         [](tarvi::VStepDistSettings& s) {
             s.VStepDistStart = 1e-6f;
             s.VStepDistStop = 0.5f;
         },
         "Min. output voltage very low (<-100dBFS)!"},
        {"stop above Vmax", [](tarvi::VStepDistSettings& s) { s.VStepDistStop = 1; }, tooHigh + "0.631345V"},
        {"stop above the 4:1 Vmax",
         [](tarvi::VStepDistSettings& s) {
             s.VStepDistortionMode = 1;
             s.VStepDistStop = 0.6f;
         },
         tooHigh + "0.519707V"},
        {"2 s integration at 192 kHz",
         [](tarvi::VStepDistSettings& s) {
             s.VStepDistIntgTime = 2;
             s.VStepDistSampleRate = 192000;
             s.VStepDistStop = 0.5f;
         },
         tooLong},
    };
    for (const Case& c : cases) {
        tarvi::VStepDistSettings s;
        c.edit(s);
        const PlanOrRefusal p = PlanDistortionRun(s, device);
        EXPECT_EQ(p.refusal, c.refusal) << c.what;
        EXPECT_EQ(p.plan.has_value(), c.refusal.empty()) << c.what;
    }
    tarvi::VStepDistSettings smpte;
    smpte.VStepDistortionMode = 2;
    smpte.VStepDistStop = 0.5f;
    const PlanOrRefusal p = PlanDistortionRun(smpte, device);
    ASSERT_TRUE(p.plan);
    EXPECT_EQ(p.plan->voltages.size(), 10u);
    EXPECT_EQ(p.plan->tones.f1, 60);
    EXPECT_EQ(p.plan->timing.analysed, ComputeSweepStepTiming(60, 48000, 0.3f, 0.05f, 0).analysed);

    // Linearity: a stop exactly at Vmax passes, no lower limit; 201 steps refused.
    tarvi::LinearitySettings l;
    l.LinearityStart = 1e-9f;
    l.LinearityStop = MaxRmsVoltage(device, kSineCrest);
    EXPECT_TRUE(PlanLinearityRun(l, device).plan);
    l.LinearityNumSteps = 201;
    EXPECT_EQ(PlanLinearityRun(l, device).refusal, "Reduce number of voltage steps (<200)!");
    // Distortion and displacement: its own wording, the 4:1 crest with IMD.
    tarvi::DisplacementSettings d;
    d.DisplacementVoltageStop = 0.6f;
    EXPECT_EQ(PlanDisplacementRun(d, device).refusal,
              "Max. output voltage (stop value) too high for current power amp. gain!\n\n Enter Vmax < 0.519707V rms");
    d.DisplacementMeasureIMD = 0;
    const PlanOrRefusal sine = PlanDisplacementRun(d, device);
    ASSERT_TRUE(sine.plan);
    EXPECT_EQ(sine.plan->voltages.size(), 11u);  // linear by default: N + 1
    EXPECT_EQ(sine.plan->timing.analysed, 15360);  // 50 Hz for 0.3 s is 15 periods; one more
}

TEST(SteppedRunCore, DistLimitFrequencyTableAndPlan) {
    const std::vector<float> third = DistLimitFrequencies(100, 1000, 3, 48000);
    ASSERT_EQ(third.size(), 11u);
    EXPECT_NEAR(third.back(), 1007.9f, 0.1f);  // the first above the stop
    const std::vector<float> low = DistLimitFrequencies(100, 5000, 3, 11025);
    EXPECT_NEAR(low.back(), 1270.0f, 0.1f);  // the last not above 11025 / 8 = 1378
    EXPECT_EQ(DistLimitFrequencies(2000, 1000, 3, 48000), std::vector<float>{2000});
    EXPECT_EQ(DistLimitFrequencies(0.1f, 100000, 12, 192000).size(), 201u);
    EXPECT_EQ(DistLimitFrequencies(100, 200, 1, 48000), (std::vector<float>{100, 200, 400}));

    tarvi::DistLimitSettings s;
    tarvi::DeviceSettings device;
    device.ExtLeftGain = 10;
    const std::optional<DistLimitPlan> plan = PlanDistLimitRun(s, device);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->timings.size(), plan->frequencies.size());
    EXPECT_FLOAT_EQ(plan->scale.left, 0.1f);  // volts per unit
    // Every planned frequency is checked: at 0.1 Hz five periods overflow the capture.
    s.DistLimitFrStart = 0.1f;
    EXPECT_FALSE(PlanDistLimitRun(s, device));
}

namespace {

// Runs the search at one frequency with THD(level) and returns the levels measured.
std::vector<float> SearchOneFrequency(DistLimitSearch& search, const std::function<float(float)>& thd, float limit) {
    std::vector<float> levels;
    for (int guard = 0; guard < 100; ++guard) {
        levels.push_back(search.Level());
        if (search.Measured(thd(search.Level()), limit) == DistLimitSearch::Move::NextFrequency)
            break;
    }
    search.NextFrequency();
    return levels;
}

}  // namespace

TEST(SteppedRunCore, DistLimitSearchMoves) {
    // THD in proportion to the amplitude, 1 % at -20 dB: the 5 % limit lies between -7 and -6 dB.
    const auto rising = [](float level) { return std::pow(10.0f, (level + 20) / 20); };
    DistLimitSearch search(30, 1);
    EXPECT_EQ(search.Level(), -31);
    EXPECT_EQ(search.MaxLevel(), -1);
    std::vector<float> up = SearchOneFrequency(search, rising, 5);
    EXPECT_EQ(up.size(), 26u);  // -31 .. -6: the first above the limit ends the climb
    EXPECT_EQ(up.back(), -6);
    // The next frequency starts there and, above the limit, searches down to the first at or below.
    std::vector<float> down = SearchOneFrequency(search, rising, 5);
    EXPECT_EQ(down, (std::vector<float>{-6, -7}));

    // Bounds: never above -1 dB, never below -31 dB; the last level measured stays.
    DistLimitSearch clean(30, 1);
    std::vector<float> top = SearchOneFrequency(clean, [](float) { return 0.01f; }, 5);
    EXPECT_EQ(top.back(), -1);
    EXPECT_EQ(clean.Level(), -1);
    std::vector<float> bottom = SearchOneFrequency(clean, [](float) { return 50.0f; }, 5);
    EXPECT_EQ(bottom.front(), -1);
    EXPECT_EQ(bottom.back(), -31);
    EXPECT_EQ(clean.Level(), -31);

    // A THD exactly at the limit on the first step moves on at once.
    DistLimitSearch equal(30, 0.5f);
    EXPECT_EQ(SearchOneFrequency(equal, [](float) { return 5.0f; }, 5), std::vector<float>{-31});

    // The excitation clips at -10 dB and the user goes on: the top is -11 dB for the rest.
    DistLimitSearch clipped(30, 1);
    for (int i = 0; i < 21; ++i)
        clipped.Measured(0.1f, 5);
    EXPECT_EQ(clipped.Level(), -10);
    EXPECT_EQ(clipped.ExcitationClipped(), DistLimitSearch::Move::NextFrequency);
    EXPECT_EQ(clipped.MaxLevel(), -11);
    clipped.NextFrequency();
    EXPECT_EQ(SearchOneFrequency(clipped, [](float) { return 0.1f; }, 5).back(), -11);

    EXPECT_TRUE(ExcitationSeemsClipped(3.1f, 10));
    EXPECT_TRUE(ExcitationSeemsClipped(1.1f, 2));
    EXPECT_FALSE(ExcitationSeemsClipped(2.9f, 10));
}

namespace {

// A captured step of `amplitude` (peak) at f with a 2nd harmonic of `harmonic` times it,
// skipped and windowed as the dialogs do.
std::vector<float> CapturedSine(double f, int fs, double amplitude, double harmonic, const SweepStepTiming& t) {
    std::vector<float> capture(static_cast<std::size_t>(t.captured));
    for (std::size_t i = 0; i < capture.size(); ++i) {
        const double w = 6.283185307179586 * f * static_cast<double>(i) / fs;
        capture[i] = static_cast<float>(amplitude * (std::sin(w) + harmonic * std::sin(2 * w)));
    }
    std::vector<float> block(static_cast<std::size_t>(t.analysed));
    PrepareSweepStepChannel(capture.data(), t, 1.0f, block.data());
    return block;
}

}  // namespace

TEST(SteppedRunCore, DistLimitStepLevelsAndThd) {
    const int fs = 48000;
    const float f = 1000;
    const SweepStepTiming t = ComputeSweepStepTiming(f, fs, 0.2, 0.1, 0);
    const std::vector<float> response = CapturedSine(f, fs, 0.2 * std::sqrt(2.0), 0.02, t);  // 0.2 V rms, 2 %
    const std::vector<float> excitation = CapturedSine(f, fs, 2 * std::sqrt(2.0), 0.035, t);  // 2 V rms, 3.5 %

    DistLimitStep step = AnalyseDistLimitStep(response.data(), nullptr, t.analysed, fs, f, 1.0f, 0);
    EXPECT_NEAR(step.level, 20 * std::log10(0.2), 0.01);
    EXPECT_NEAR(step.thd, 2.0, 0.01);
    EXPECT_EQ(step.excitationLevel, -100);  // not measured
    EXPECT_EQ(step.excitationThd, 0);

    // A 10 mV/Pa microphone: 0.2 V is 20 Pa, 120 dB SPL.
    step = AnalyseDistLimitStep(response.data(), excitation.data(), t.analysed, fs, f, 1.0f, 10);
    EXPECT_NEAR(step.level, 120.0, 0.01);
    EXPECT_NEAR(step.excitationLevel, 20 * std::log10(2.0), 0.01);
    EXPECT_NEAR(step.excitationThd, 3.5, 0.01);
    EXPECT_TRUE(ExcitationSeemsClipped(step.excitationThd, 10));
}

TEST(SteppedRunCore, BeginningARunAndRecordingItsSteps) {
    tarvi::DeviceSettings device;
    tarvi::VStepDistSettings s;
    s.VStepDistortionMode = 1;
    s.VStepDistStop = 0.5f;
    DistortionTarviData record = FixtureDistortion();
    record.path = "/data/old.vsd";
    const PlanOrRefusal p = PlanDistortionRun(s, device);
    ASSERT_TRUE(p.plan);
    BeginDistortionRecord(record, *p.plan, 1);
    EXPECT_EQ(record.count, 0);
    EXPECT_EQ(record.path, "untitled.vsd");
    EXPECT_EQ(record.f0, 250);
    EXPECT_EQ(record.f2, 8000);
    ASSERT_TRUE(AppendDistortionStep(record, 0.1f, DistortionStep{99.5f, 0.25f}));
    ASSERT_TRUE(AppendDistortionStep(record, 0.2f, DistortionStep{199.0f, 0.5f}));
    EXPECT_FLOAT_EQ(record.measuredVoltage[1], 0.199f);  // mV in, V stored
    EXPECT_EQ(record.cursor, 1);

    DisplacementData d = FixtureDisplacement();
    tarvi::DisplacementSettings ds;
    ds.DisplacementF1 = 40;
    ds.DisplacementMeasureIMD = 0;
    BeginDisplacementRecord(d, ds);
    EXPECT_EQ(d.count + d.d2Count + d.d3Count + d.cursor, 0);
    EXPECT_EQ(d.f2, 340);
    EXPECT_EQ(d.imdMeasured, 0);
    DisplacementStep step;
    step.thd = 1;
    step.d2 = 0.5f;  // the 3rd harmonic lay above half the rate
    ASSERT_TRUE(AppendDisplacementStep(d, 1.0f, step, false, true));
    EXPECT_EQ(d.d2Count, 1);
    EXPECT_EQ(d.d3Count, 0);
    EXPECT_EQ(d.cursor, 0);

    tarvi::DistLimitSettings ls;
    const std::optional<DistLimitPlan> lp = PlanDistLimitRun(ls, device);
    ASSERT_TRUE(lp);
    SplDistLimitData spl = FixtureSplDistLimit();
    BeginDistLimitRecord(spl, *lp, ls);
    EXPECT_EQ(spl.plannedCount, 11);
    EXPECT_EQ(spl.count, 0);
    EXPECT_EQ(spl.frequency[10], lp->frequencies[10]);
    EXPECT_EQ(spl.thdLimit, 5);
    ASSERT_TRUE(StoreDistLimitStep(spl, 3, 200, DistLimitStep{90, 4, -10, 0.1f}));
    EXPECT_EQ(spl.count, 4);
    EXPECT_EQ(spl.cursor, 3);
    EXPECT_FALSE(StoreDistLimitStep(spl, 11, 2000, DistLimitStep{}));

    LinearityTarviData lin = FixtureLinearity();
    BeginLinearityRecord(lin, 500);
    ASSERT_TRUE(AppendLinearityStep(lin, 0.1f, 0.3f));
    EXPECT_EQ(lin.count, 1);
    EXPECT_EQ(lin.frequency, 500);
}
