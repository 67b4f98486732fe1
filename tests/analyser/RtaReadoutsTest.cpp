// tests/analyser/RtaReadoutsTest.cpp — the analyser's RMS and distortion read-outs and their
// texts, from synthetic power spectra with known distortion.
#include "RtaTestSignals.h"

#include <gtest/gtest.h>

namespace {

// 8192 bins at 6.25 Hz (fs 102400, N 16384): every tone below sits on a bin.
constexpr int kBins = 8192;
constexpr float kDf = 6.25f;

struct Spectrum {
    std::vector<float> P = std::vector<float>(kBins, 0.0f);
    Spectrum& Tone(double hz, double amplitude) {
        P[int(hz / kDf)] += float(amplitude * amplitude);
        return *this;
    }
};

GeneratorSettings Generator(int type) {
    GeneratorSettings g;
    g.SpectrumGenType = type;
    g.SineFr = 1000;
    return g;
}

RtaReadouts Compute(const Spectrum& s, const RtaReadoutOptions& o, const GeneratorSettings& g) {
    RtaReadouts r;
    ComputeRtaReadouts(s.P.data(), kBins, kDf, o, g, &r);
    return r;
}

}  // namespace

TEST(RtaReadoutFormat, DecimalsFollowTheValue) {
    struct Case { double value; const char* expected; };
    for (Case c : {Case{12.345, "THD =12.35%"}, Case{0.5, "THD =0.50%"}, Case{0.1, "THD =0.100%"},
                   Case{0.05, "THD =0.050%"}, Case{0.005, "THD =0.0050%"}, Case{0.0005, "THD =0.00050%"},
                   Case{0.00005, "THD =0.000050%"}, Case{0.000005, "THD =0.0000050%"}, Case{0, "THD =0.0000000%"}})
        EXPECT_EQ(FormatPercentReadout("THD =", c.value), c.expected) << c.value;
}

// A 1 kHz fundamental with its 2nd and 3rd harmonics at 1 % and 0.5 % of its amplitude:
// THD = sqrt(0.01^2 + 0.005^2) = 1.118 %. A stronger tone at 3.7 kHz is not a harmonic.
TEST(RtaReadouts, ThdAtTheGeneratorFrequencyOrTheStrongestBin) {
    Spectrum s;
    s.Tone(1000, 1).Tone(2000, 0.01).Tone(3000, 0.005).Tone(3700, 2);
    RtaReadoutOptions o;
    o.ShowThd = 1;
    const RtaReadouts sine = Compute(s, o, Generator(6));
    EXPECT_NEAR(sine.Thd, 100 * std::sqrt(0.01 * 0.01 + 0.005 * 0.005), 1e-3);
    EXPECT_EQ(sine.ThdText, "THD =1.12%");
    // without a sine generator the fundamental is the strongest bin, which has no harmonics
    const RtaReadouts external = Compute(s, o, Generator(0));
    EXPECT_EQ(external.Thd, 0);
    EXPECT_EQ(external.ThdText, "THD =0.0000000%");
    EXPECT_TRUE(external.ThdNText.empty()) << "THD+N is off";
}

TEST(RtaReadouts, ThdPlusNoiseAndItsWeightingSuffix) {
    Spectrum s;
    s.Tone(1000, 1).Tone(2000, 0.01).Tone(3000, 0.005);
    struct Case { int weighting, frequencyWeighted; const char* suffix; };
    for (Case c : {Case{0, 0, ""}, Case{1, 0, ""}, Case{3, 0, ""}, Case{1, 1, "(A)"}, Case{2, 1, "(B)"}, Case{3, 1, "(C)"}}) {
        RtaReadoutOptions o;
        o.ShowThdN = 1;
        o.Weighting = c.weighting;
        o.FrWeightedDist = c.frequencyWeighted;
        const RtaReadouts r = Compute(s, o, Generator(6));
        if (!c.frequencyWeighted) {
            EXPECT_NEAR(r.ThdN, 1.118, 1e-3) << "a weighting alone leaves THD+N unweighted";
            EXPECT_EQ(r.ThdNText, "THD+N =1.12%");
        } else {
            EXPECT_EQ(r.ThdNText, FormatPercentReadout("THD+N =", r.ThdN) + c.suffix);
        }
    }
}

// Two tones: 13/14 kHz (ratio below 2) is measured as difference-frequency distortion,
// 250 Hz/8 kHz (ratio 32) as SMPTE IMD with its sidebands.
TEST(RtaReadouts, TwoToneIntermodulation) {
    // difference tone at 1 kHz, 1 % of each unit tone: DFD2 = 0.01 / 2, IMD = sqrt(1e-4 / 2)
    Spectrum dfd;
    dfd.Tone(13000, 1).Tone(14000, 1).Tone(1000, 0.01);
    // 4:1 SMPTE pair with first-order sidebands at 1 % of the 8 kHz tone: MD2 = IMD = 2 %
    Spectrum smpte;
    smpte.Tone(250, 1).Tone(8000, 0.25).Tone(7750, 0.0025).Tone(8250, 0.0025);
    struct Case { const Spectrum* s; int type; int showImd, showLowOrder; const char* expected; };
    for (Case c : {Case{&dfd, 0, 1, 0, "IMD =0.71%"}, Case{&dfd, 0, 1, 1, "IMD =0.71%  DFD2 =0.50%"},
                   Case{&smpte, 1, 1, 0, "SMPTE IMD =2.00%"}, Case{&smpte, 1, 1, 1, "SMPTE IMD =2.00%  MD2 =2.00%"},
                   Case{&smpte, 1, 0, 1, "  MD2 =2.00%"}, Case{&smpte, 1, 0, 0, ""}}) {
        RtaReadoutOptions o;
        o.ShowImd = c.showImd;
        o.ShowLowOrderImd = c.showLowOrder;
        GeneratorSettings g = Generator(7);
        g.TwoSineType = c.type;
        const RtaReadouts r = Compute(*c.s, o, g);
        EXPECT_EQ(r.ImdText, c.expected) << "type " << c.type << " " << c.showImd << c.showLowOrder;
        const std::vector<std::string> line = RtaReadoutLine(r, "RMS", o, g);
        EXPECT_EQ(line.size(), c.showImd || c.showLowOrder ? 2u : 1u);
    }
}

TEST(RtaReadouts, UserTwoSineTonesAreOrdered) {
    GeneratorSettings g = Generator(7);
    g.TwoSineType = 2;
    g.SineFr1User = 9000;
    g.SineFr2User = 1000;
    float low, high;
    TwoSineTones(g, &low, &high);
    EXPECT_EQ(low, 1000);
    EXPECT_EQ(high, 9000);
}

TEST(RtaReadouts, MultitoneDimAndTdn) {
    // DIM: 15 kHz sine and a 3150 Hz square; one product at 15000 - 3150 Hz of 1 %
    Spectrum dim;
    dim.Tone(15000, 1).Tone(11850, 0.01);
    GeneratorSettings g = Generator(8);
    g.MultitoneType = 4;
    g.NumTones = 2;
    g.Tones[0] = 15000;
    g.Tones[1] = 3150;
    RtaReadoutOptions o;
    o.ShowImd = 1;
    RtaReadouts r = Compute(dim, o, g);
    EXPECT_EQ(r.ImdText, "DIM =1.00%");
    EXPECT_EQ(RtaReadoutLine(r, "RMS", o, g), (std::vector<std::string>{"RMS", "DIM =1.00%"}));

    // TD+N: three unit tones and residual power 3e-4 between them: sqrt(3e-4 / 3) = 1 %
    Spectrum tdn;
    tdn.Tone(625, 1).Tone(1250, 1).Tone(1875, 1).Tone(937.5, std::sqrt(3e-4));
    g.MultitoneType = 0;
    g.NumTones = 3;
    g.Tones[0] = 625;
    g.Tones[1] = 1250;
    g.Tones[2] = 1875;
    struct Case { int weighting, frequencyWeighted; const char* suffix; };
    for (Case c : {Case{0, 0, ""}, Case{1, 0, ""}, Case{1, 1, " (A)"}, Case{3, 1, ""}}) {
        RtaReadoutOptions t;
        t.ShowMultitoneDist = 1;
        t.Weighting = c.weighting;
        t.FrWeightedDist = c.frequencyWeighted;
        r = Compute(tdn, t, g);
        if (!c.frequencyWeighted) {
            EXPECT_NEAR(r.Tdn, 1.0, 1e-4);
        }
        EXPECT_EQ(r.ThdNText, FormatPercentReadout("TD+N =", r.Tdn) + c.suffix) << c.weighting;
        EXPECT_EQ(RtaReadoutLine(r, "RMS", t, g).back(), r.ThdNText);
    }
}

// The RMS read-out: a sine of amplitude 0.5 is 6.02 dB below a full-scale one; at a 2 V
// full scale it is 0.7071 V RMS; the window's RMS correction undoes the window's energy.
TEST(RtaReadouts, RmsText) {
    struct Case { int window, mode, levelUnits, splUnits, useMic, weighting; const char* expected; };
    for (Case c : {Case{0, 0, 0, 0, 0, 0, "RMS =   -6.0 dBFS"}, Case{1, 0, 0, 0, 0, 0, "RMS =   -6.0 dBFS"},
                   Case{0, 1, 0, 0, 0, 0, "RMS =   -3.0 dBV"}, Case{0, 2, 0, 0, 0, 0, "RMS =   -3.0 dBV"},
                   Case{0, 1, 1, 0, 0, 0, "RMS =   -0.8 dBu"}, Case{0, 1, 0, 0, 1, 0, "RMS = +117.0 dB re 20 uPa"},
                   Case{1, 1, 0, 1, 1, 0, "RMS =  +23.0 dB re 1 Pa"}, Case{0, 0, 0, 0, 0, 1, "RMS =   -6.0 dBFS(A)"}}) {
        RtaBench b(4096, 102400, c.window);
        b.doc.Params.InFullScaleL = 2;
        b.doc.Params.UseMic = c.useMic;
        b.doc.Params.Sensitivity = 0.05f;
        b.model.Settings().SpectrumMode = c.mode;
        b.model.Settings().LevelUnits = c.levelUnits;
        b.model.Settings().SplUnits = c.splUnits;
        b.model.Settings().Weighting = c.weighting;
        ASSERT_TRUE(b.Feed(Sines(4096, {{0.5, 40}}))); // 1 kHz: A-weighting 0 dB
        EXPECT_EQ(b.model.RmsText(), c.expected);
    }
}

// A-weighting of the RMS level: 0 dB at 1 kHz, -19.1 dB at 100 Hz (IEC 61672 table).
TEST(RtaReadouts, AWeightedRmsLevel) {
    struct Case { double bin; double expected; };
    for (Case c : {Case{1, -19.1}, Case{10, 0.0}}) {
        RtaBench b(512, 51200); // 100 Hz bins
        b.doc.GenSettings.SpectrumGenType = 0;
        ASSERT_TRUE(b.Feed(Sines(512, {{0.5, c.bin}})));
        const double plain = b.model.Readouts().RmsPowerLevel;
        b.model.Settings().Weighting = 1;
        b.model.ComputeReadouts();
        EXPECT_NEAR(b.model.Readouts().RmsPowerLevel - plain, c.expected, 0.1) << c.bin * 100 << " Hz";
    }
}

TEST(RtaReadouts, LineByGenerator) {
    RtaReadouts r;
    r.ThdText = "T";
    r.ThdNText = "N";
    r.ImdText = "I";
    RtaReadoutOptions o;
    o.ShowThd = o.ShowThdN = o.ShowImd = 1;
    struct Case { int type; std::vector<std::string> expected; };
    for (const Case& c : {Case{0, {"R", "T", "N"}}, Case{6, {"R", "T", "N"}}, Case{7, {"R", "I"}}, Case{8, {"R"}},
                          Case{2, {"R"}}})
        EXPECT_EQ(RtaReadoutLine(r, "R", o, Generator(c.type)), c.expected) << c.type;
    o.ShowRms = 0;
    EXPECT_EQ(RtaReadoutLine(r, "R", o, Generator(6)), (std::vector<std::string>{"T", "N"}));
}
