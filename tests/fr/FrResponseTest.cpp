// The smoothed response's curves against the numpy/scipy reference of the stated grid,
// mapping and smoothing (fixtures/make_fr_reference.py): a unit impulse, a pure delay, a
// Butterworth and a Bessel filter, and a dual-gated direct sound with a late reflection;
// the pressure units with a known sensitivity; the grid's end points; what a repeated
// measurement changes.
#include "fr/FrResponse.h"

#include "fr/FrCompData.h"

#include "core/SettingsRecords.h"
#include "dsp/Fft.h"
#include "ir/ResponseGating.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ReferenceCase {
    std::string signal;
    int fs = 0, fft = 0, gate = 0, dual = 0, b = 0, plot = 0, phaseKind = 0, excess = 0;
    float delayMs = 0;
    std::vector<double> freq, values;
};

struct Filter {
    std::vector<double> b, a;
};

void ReadReference(std::vector<ReferenceCase>* cases, std::map<std::string, Filter>* filters) {
    std::ifstream in(KELVO_FIXTURE_DIR "/smoothed_reference.txt");
    ASSERT_TRUE(in) << "missing fixture";
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "signal") {
            std::string name;
            int fs, length, cursor;
            words >> name >> fs >> length >> cursor;
            Filter filter;
            std::vector<double>* into = &filter.b;
            while (words >> word) {
                if (word == ";")
                    into = &filter.a;
                else
                    into->push_back(std::stod(word));
            }
            (*filters)[name] = filter;
        } else if (word == "case") {
            ReferenceCase c;
            int count = 0;
            words >> c.signal >> c.fs >> c.fft >> c.gate >> c.dual >> c.b >> c.plot >> c.phaseKind >> c.delayMs >>
                c.excess >> count;
            for (int i = 0; i < count && std::getline(in, line); ++i) {
                std::istringstream point(line);
                double f, v;
                point >> f >> v;
                c.freq.push_back(f);
                c.values.push_back(v);
            }
            cases->push_back(c);
        }
    }
}

// The impulse response of b / a, in double precision.
std::vector<float> ImpulseResponse(const Filter& filter, int length) {
    std::vector<double> y(static_cast<std::size_t>(length), 0.0);
    for (int n = 0; n < length; ++n) {
        double v = n < static_cast<int>(filter.b.size()) ? filter.b[n] : 0.0;
        for (std::size_t k = 1; k < filter.a.size() && static_cast<int>(k) <= n; ++k)
            v -= filter.a[k] * y[n - k];
        y[n] = v / filter.a[0];
    }
    return std::vector<float>(y.begin(), y.end());
}

PirHeader Header(int fs, int count) {
    PirHeader h{};
    h.SampleRate = fs;
    h.SampleRateKHz = static_cast<float>(fs) / 1000.0f;
    h.NumSamples = count;
    h.RecordKind = kRecordImpulseResponse;
    h.Sensitivity = 1;
    h.MarkerPos = -1;
    return h;
}

// Gates the record as the impulse-response view does and binds the result.
bool Bind(FrResponse& response, const std::vector<float>& record, const PirHeader& header, bool dual,
          PirAnalysisSettings& settings, std::vector<float>& work) {
    work.assign(2 * kDualGateSecondHalf, 0.0f);
    const GateSource source{record.data(), static_cast<int>(record.size()), 0, -1, header.SampleRate,
                            header.SampleRateKHz};
    settings.DualGate = dual ? 1 : 0;
    const bool gated = dual ? GateDual(source, settings, work.data())
                            : GateSingle(source, settings, kLongGateQuestionView, work.data());
    return gated && response.InitResponse(header, work.data(), settings);
}

}  // namespace

TEST(SmoothedResponse, CurvesMatchTheReference) {
    std::vector<ReferenceCase> cases;
    std::map<std::string, Filter> filters;
    ReadReference(&cases, &filters);
    ASSERT_EQ(cases.size(), 22u);
    for (const ReferenceCase& c : cases) {
        std::ostringstream name;
        name << c.signal << " b=" << c.b << " plot " << c.plot << " phase kind " << c.phaseKind << " delay "
             << c.delayMs << " excess " << c.excess;
        std::vector<float> record(static_cast<std::size_t>(c.dual ? 20000 : c.fft), 0.0f);
        if (c.signal == "impulse" || c.signal == "reflection")
            record[0] = 1.0f;
        if (c.signal == "reflection")
            record[1200] = 0.5f;
        if (c.signal == "delay")
            record[10] = 1.0f;
        if (filters.count(c.signal))
            record = ImpulseResponse(filters[c.signal], c.fft);

        FrResponse response;
        PirAnalysisSettings settings;
        settings.FftLength = c.fft;
        settings.PreDelay = c.delayMs;
        std::vector<float> work;
        RecordingMessages messages;
        ASSERT_TRUE(Bind(response, record, Header(c.fs, static_cast<int>(record.size())), c.dual != 0, settings, work))
            << name.str();
        EXPECT_EQ(response.GatedLength(), c.gate) << name.str();
        response.Smoothing = c.b;
        response.PlotKind = c.plot;
        response.PhaseKind = c.phaseKind;
        response.ExcessGroupDelay = c.excess != 0;
        response.Unwrap = true;
        response.Recompute();
        ASSERT_EQ(response.Count(), static_cast<int>(c.freq.size())) << name.str();
        const float* curve = c.plot == kFrMagnitude ? response.Magnitude()
                             : c.plot == kFrPhase   ? response.UnwrappedPhase()
                                                    : response.GroupDelayMs();
        // 0.01 dB and 0.1 degrees as the curves are shown; the group delay to 1 us.
        const double tolerance = c.plot == kFrMagnitude ? 0.01 : c.plot == kFrPhase ? 0.1 : 0.001;
        const double above = c.dual ? response.ResolutionFrequency() : 0.0;
        int checked = 0;
        for (std::size_t i = 0; i < c.freq.size(); ++i) {
            ASSERT_NEAR(response.Freq()[i], c.freq[i], c.freq[i] * 1e-6) << name.str() << " point " << i;
            if (c.freq[i] < above)
                continue;
            ASSERT_NEAR(curve[i], c.values[i], tolerance) << name.str() << " at " << c.freq[i] << " Hz";
            ++checked;
        }
        EXPECT_GE(checked, c.dual ? 450 : 720) << name.str();  // above 50 Hz for the dual gate
    }
}

TEST(SmoothedResponse, GridEndPoints) {
    struct Case { int fs, n, b; double first, last; };
    for (const Case c : {Case{48000, 4096, 3, 11.71875 * std::pow(2.0, 1.0 / 12), 24000 * std::pow(2.0, -1.0 / 12)},
                         Case{48000, 262144, 24, 0.5, 24000 * std::pow(2.0, -1.0 / 96)},
                         Case{44100, 8192, 1, 44100.0 / 8192 * std::pow(2.0, 0.25), 22050 * std::pow(2.0, -0.25)}}) {
        std::vector<float> record(static_cast<std::size_t>(c.n), 0.0f);
        record[0] = 1;
        FrResponse response;
        PirAnalysisSettings settings;
        settings.FftLength = c.n;
        std::vector<float> work;
        ASSERT_TRUE(Bind(response, record, Header(c.fs, c.n), false, settings, work));
        response.Smoothing = c.b;
        response.BuildFrequencyGrid();
        EXPECT_NEAR(response.Freq()[0], c.first, c.first * 1e-5) << c.n << " 1/" << c.b;
        EXPECT_NEAR(response.Freq()[kFrGridPoints - 1], c.last, c.last * 1e-5) << c.n << " 1/" << c.b;
    }
}

// A unit impulse measured through a microphone of 50 mV/Pa: the stated scales give
// 120 dB re 20 uPa/V, 129.04 dB re 20 uPa/2.83 V and 26.02 dB re 1 Pa/V; a level offset adds.
TEST(SmoothedResponse, PressureUnitsWithAKnownSensitivity) {
    std::vector<float> record(4096, 0.0f);
    record[0] = 1;
    PirHeader header = Header(48000, 4096);
    header.InputDevice = 1;
    header.Sensitivity = 0.05f;
    struct Case { int unit; float offset; double level; };
    for (const Case c : {Case{kFrDbRe20uPaPerV, 0, 120.0}, Case{kFrDbRe20uPaPer283V, 0, 120.0 + 20 * std::log10(2.83)},
                         Case{kFrDbRe1PaPerV, 0, 26.0206}, Case{kFrDbRe20uPaPerV, 3, 123.0}}) {
        FrResponse response;
        PirAnalysisSettings settings;
        std::vector<float> work;
        ASSERT_TRUE(Bind(response, record, header, false, settings, work));
        response.PressureUnit = c.unit;
        response.LevelOffset = c.offset;
        response.Recompute();
        for (int i = 0; i < response.Count(); i += 37)
            ASSERT_NEAR(response.Magnitude()[i], c.level, 0.005) << "unit " << c.unit << " point " << i;
    }
    // Without the microphone flag the same record reads 0 dB V/V whatever the unit.
    header.InputDevice = 0;
    FrResponse response;
    PirAnalysisSettings settings;
    std::vector<float> work;
    ASSERT_TRUE(Bind(response, record, header, false, settings, work));
    response.PressureUnit = kFrDbRe1PaPerV;
    response.Recompute();
    EXPECT_NEAR(response.Magnitude()[360], 0.0, 0.005);
    // A sensitivity of 0 read from a file leaves the levels finite (in V/V).
    header.InputDevice = 1;
    header.Sensitivity = 0;
    ASSERT_TRUE(Bind(response, record, header, false, settings, work));
    response.PressureUnit = kFrDbRe20uPaPerV;
    response.Recompute();
    EXPECT_NEAR(response.Magnitude()[360], 20 * std::log10(1 / 0.00002), 0.005);
}

// With "UseMicComp" on, the microphone curve comes off every point inside its table and
// nothing outside it; with the flag off the curve is loaded but not applied.
TEST(SmoothedResponse, MicrophoneCurveComesOffTheMagnitude) {
    std::vector<float> record(4096, 0.0f);
    record[0] = 1;
    const PirHeader header = Header(48000, 4096);
    CFrCompData& mic = GetMicFrComp();
    ASSERT_TRUE(mic.LoadText(std::string(KELVO_FIXTURE_DIR) + "/mic_curve.mic", false));
    const float firstFreq = mic.Freq.front();
    const float lastFreq = mic.Freq.back();
    std::vector<float> plain;
    for (const int use : {0, 1}) {
        mic.UseForResponses = use;
        FrResponse response;
        PirAnalysisSettings settings;
        std::vector<float> work;
        ASSERT_TRUE(Bind(response, record, header, false, settings, work));
        response.Recompute();
        if (use == 0) {
            plain.assign(response.Magnitude(), response.Magnitude() + response.Count());
            continue;
        }
        int inside = 0;
        for (int i = 0; i < response.Count(); ++i) {
            const float f = response.Freq()[i];
            const bool inTable = f >= firstFreq && f <= lastFreq;
            inside += inTable;
            const float expected = plain[static_cast<std::size_t>(i)] - (inTable ? mic.GetValueAt(f) : 0.0f);
            ASSERT_NEAR(response.Magnitude()[i], expected, 1e-4) << f << " Hz";
        }
        EXPECT_GT(inside, response.Count() / 2);
    }
    mic.UseForResponses = 0;
    mic.Clear();
}

// A bin of exactly 0 is floored at 1e-30 and interpolated dB values at -340 dB: the curve
// stays finite.
TEST(SmoothedResponse, SilenceStaysFinite) {
    std::vector<float> record(4096, 0.0f);
    FrResponse response;
    PirAnalysisSettings settings;
    std::vector<float> work;
    ASSERT_TRUE(Bind(response, record, Header(48000, 4096), false, settings, work));
    response.PlotKind = kFrMagnitudePhase;
    response.Recompute();
    for (int i = 0; i < response.Count(); ++i) {
        ASSERT_TRUE(std::isfinite(response.Magnitude()[i])) << i;
        ASSERT_NEAR(response.Magnitude()[i], -300 + 20 * std::log10(4096.0), 0.01) << i;
        ASSERT_TRUE(std::isfinite(response.WrappedPhase()[i])) << i;
    }
}

// A repeated measurement hands over all N values of the new spectrum and its gate: a short
// record leaves its tail bins in the copy, and the resolution follows the new gate.
TEST(SmoothedResponse, RepeatedMeasurementTakesTheWholeSpectrumAndTheNewGate) {
    std::vector<float> record(4096, 0.0f);
    record[0] = 1;
    FrResponse response;
    PirAnalysisSettings settings;
    std::vector<float> work;
    ASSERT_TRUE(Bind(response, record, Header(48000, 4096), false, settings, work));
    EXPECT_FLOAT_EQ(response.ResolutionFrequency(), 48000.0f / 4096);

    std::vector<float> spectrum(4096);
    for (int i = 0; i < 4096; ++i)
        spectrum[static_cast<std::size_t>(i)] = 1.0f + i;
    ASSERT_TRUE(response.SetResponse(Header(44100, 1000), spectrum.data(), 4096, 512));
    EXPECT_EQ(response.Spectrum()[4095], 4096.0f);  // not cut at the header's 1000 samples
    EXPECT_FLOAT_EQ(response.SampleRate(), 44100.0f);
    EXPECT_FLOAT_EQ(response.ResolutionFrequency(), 44100.0f / 512);
    EXPECT_TRUE(response.NeedsRecompute);

    // A dual-gated repeat at another rate brings another FFT length.
    std::vector<float> longer(32768, 0.5f);
    ASSERT_TRUE(response.SetResponse(Header(96000, 40000), longer.data(), 32768, 1920));
    EXPECT_EQ(response.FftLength(), 32768);
    EXPECT_FLOAT_EQ(response.BinWidth(), 96000.0f / 32768);
    EXPECT_FLOAT_EQ(response.ResolutionFrequency(), 50.0f);
}
