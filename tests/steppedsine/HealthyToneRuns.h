// tests/steppedsine/HealthyToneRuns.h — stepped runs in a 16-bit format whose tones are healthy
// but easy to take for lost frames, on ALSA's default device, whichever sound server lies
// behind it with a loop that brings back what is played: Dunx's last steps just below half the
// rate, Tarvi's single-channel response at about one and a half steps of the format, and Dunx
// with no drive at all, where the input check speaks rather than the word of lost samples.
#pragma once

#include "SteppedSinesOnAlsa.h"
#include "impedance/ReferenceLevelCheck.h"
#include "impedance/SteppedSineAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace healthytones {

constexpr int kPcm16 = 2;
constexpr int kRate = 32000;

// What a run said and how far it got.
struct RunOutcome {
    int captures = 0;
    int points = 0;
    int planned = 0;  // the steps of Dunx's table
    std::vector<std::string> shown;
};

// Drives a run as its window does: each block-ready message to its handler until it ends.
template <class Start, class OnStep, class Points>
RunOutcome DriveRun(wxWindow* window, int blockReady, int mostCaptures, Start start, OnStep onStep, Points points) {
    RunOutcome outcome;
    RecordingMessages said;
    messagelog::Clear();
    if (!start()) {
        ADD_FAILURE() << "the run did not start; said " << ::testing::PrintToString(said.shown);
        return outcome;
    }
    for (bool goesOn = true; goesOn && outcome.captures < mostCaptures;) {
        if (!messagelog::WaitFor(window, blockReady, outcome.captures + 1, 20000)) {
            ADD_FAILURE() << "capture " << outcome.captures << " never completed";
            break;
        }
        ++outcome.captures;
        goesOn = onStep();
    }
    outcome.points = points();
    outcome.shown = said.shown;
    return outcome;
}

inline void ExpectNoLossSaid(const RunOutcome& outcome) {
    for (const std::string& text : outcome.shown) {
        EXPECT_NE(text, kSamplesLostText);
        EXPECT_NE(text, kStepCaptureLateText);
    }
}

// Dunx's stepped sine in 16 bits at kRate over [low, high], as its window drives it.
inline RunOutcome RunDunx(wxWindow* window, float low, float high, int pointsPerOctave, float sineLevelDb) {
    dunx::InitDunxSettings();
    EXPECT_TRUE(dunx::AllocGlobalBuffers());
    dunx::ImpMeasurementSettings& s = *dunx::GetImpMeasurementSettings();
    s.SampleRate = kRate;
    s.LowCutOffHz = low;
    s.HighCutOffHz = high;
    s.SwResolution = pointsPerOctave;
    s.IntraDelay = 0.05f;
    s.RefChannel = 0;
    dunx::GetImpDeviceSettings()->WDMSampleFormat = kPcm16;
    dunx::GetImpGeneratorSettings()->SineGenLevel = sineLevelDb;
    dunx::SetMuteGenSwitchOff(1);
    ::SoundSetDriverType(0);
    int planned = 0;
    {
        RecordingMessages quiet;  // the table's own note on a stop beyond half the rate
        planned = static_cast<int>(dunx::BuildSteppedSineTable(s).size());
    }
    dunx::DunxMeasurement measurement;
    DunxDocData doc;
    RunOutcome outcome = DriveRun(
        window, dunx::WM_SOUND_BLOCK_READY, 3 * planned, [&] { return measurement.StartSteppedSine(doc, window); },
        [&] { return measurement.OnSteppedSineStep(doc); }, [&] { return doc.m_measured.count; });
    measurement.Stop();
    outcome.planned = planned;
    return outcome;
}

// At kRate with 48 steps per octave and the default stop of 20 kHz, the table's last steps lie
// just below half the rate, where the sampled tone beats slowly through small values. The run
// starts at a step of the default table (from 20 Hz), a quarter octave below its end, so that
// its steps are the default table's.
inline RunOutcome RunDunxToHalfTheRate(wxWindow* window) { return RunDunx(window, 13642.21f, 20000, 48, -2); }

inline void ExpectEveryStepMeasured(const RunOutcome& outcome) {
    ExpectNoLossSaid(outcome);
    EXPECT_EQ(outcome.points, outcome.planned) << "said " << ::testing::PrintToString(outcome.shown);
}

// The amplifier off: the inputs hold only what a silent loop brings back.
inline RunOutcome RunDunxWithNoDrive(wxWindow* window) { return RunDunx(window, 1000, 1200, 24, -200); }

// The run measures on and says that neither input has a signal; it never says samples were lost.
inline void ExpectNoSignalSaidAndNotLostSamples(const RunOutcome& outcome) {
    ExpectNoLossSaid(outcome);
    EXPECT_EQ(outcome.points, outcome.planned);
    EXPECT_EQ(std::count(outcome.shown.begin(), outcome.shown.end(), std::string(dunx::kNoInputSignalText)), 1)
        << "said " << ::testing::PrintToString(outcome.shown);
}

// Tarvi's single-channel response coming back at about 1.3 steps of the 16-bit format at 40 to
// 160 Hz: a tone that mostly reads 0 and ±1 step is still a whole tone.
inline RunOutcome RunTarviAtOneAndAHalfSteps(wxWindow* window) {
    tarvi::InitAllTarviSettings();
    EXPECT_EQ(tarvi::AllocGlobalBuffers(), 1);
    tarvi::TarviSettings& s = *tarvi::GetTarviSettings();
    s.SampleRate = kRate;
    s.TarviStartFr = 40;
    s.TarviStopFr = 160;
    s.TarviResolution = 3;
    s.TarviIntraPause = 0.05f;
    s.NumChannels = 1;
    s.ResponseChannel = 0;
    s.TarviIOdelay = 0;
    s.TarviIntgTime = 0.1f;
    s.TarviGenLevel = static_cast<float>(20 * std::log10(1.3 / 32768));
    tarvi::GetDeviceSettings()->PcmFormat = kPcm16;
    tarvi::SetMuteGenSwitchOff(1);
    tarvi::SoundSetDriverType(0);
    tarvi::MeasurementRunning = 0;
    tarvi::SteppedSineRun run;
    TarviDocData doc;
    RunOutcome outcome = DriveRun(
        window, tarvi::WM_SOUND_BLOCK_READY, 40, [&] { return run.Start(doc, window); },
        [&] { return run.OnStepReady(doc); }, [&] { return doc.m_current.count; });
    run.Stop();
    tarvi::MeasurementRunning = 0;
    return outcome;
}

inline void ExpectTheResponseMeasured(const RunOutcome& outcome) {
    ExpectNoLossSaid(outcome);
    // Third-octave steps from 40 to 160 Hz.
    EXPECT_GE(outcome.points, 6) << "said " << ::testing::PrintToString(outcome.shown);
}

}  // namespace healthytones
