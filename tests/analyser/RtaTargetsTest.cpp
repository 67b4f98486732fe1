// tests/analyser/RtaTargetsTest.cpp — fixed overlays, multitone curves and files, and the
// target legend of the analyser.
#include "RtaTestSignals.h"
#include "analyser/RtaTargets.h"

#include "fr/FrCompData.h"

#include <gtest/gtest.h>

// Checks how curves are frozen from a model, written as text and listed in a legend. RtaBench
// supplies a block, the model turns it into power bins and an axis curve, and the functions under
// test copy that result into CTargetSpectrum objects with a type, a density key and a pen index.
// TargetLegend later filters and names the objects by those same three fields, so the values
// asserted for the frozen curves are the ones the legend cases rely on.
TEST(RtaFixedOverlay, FreezesTheSmoothedOrBandCurveWithItsOffset) {
    struct Case { int axis, mode; int kind; const char* name; };
    for (Case c : {Case{2, 0, 2, "SmoothedTarget"}, Case{3, 2, 3, "OctBands"}}) {
        RtaBench b(4096, 48000, 1);
        b.model.Settings().FrAxisType = c.axis;
        b.model.Settings().SpectrumMode = c.mode;
        b.model.Settings().Smoothing = 6;
        ASSERT_TRUE(b.Feed(Sines(4096, {{0.5, 85.3}})));
        const auto curve = FreezeAxisCurve(b.model, -3.5f);
        ASSERT_NE(curve, nullptr);
        const CLogFreqAxis& axis = b.model.Axis();
        EXPECT_EQ(curve->Type, c.kind);
        EXPECT_EQ(curve->Name, c.name);
        EXPECT_EQ(curve->Count, axis.Count());
        EXPECT_EQ(curve->BandsPerOctave, 6);
        // ModeKey is 1 only for the density mode, 2. The legend uses it to keep dB curves and
        // density curves apart.
        EXPECT_EQ(curve->ModeKey, c.mode == 2 ? 1 : 0);
        // A pen index of 1 makes TargetLegend name the curve Fov; loaded targets have 0 and are
        // named Tgt.
        EXPECT_EQ(curve->PenIndex, 1);
        for (int i : {0, axis.Count() / 2, axis.Count() - 1}) {
            EXPECT_EQ(curve->Freq[i], axis.Frequency(i));
            EXPECT_FLOAT_EQ(curve->Mag[i], axis.Value(i) - 3.5f);
        }
    }
    // A linear axis has neither a smoothed nor a band curve to freeze, so the result is null and
    // the caller has to check for it.
    RtaBench linear(1024);
    linear.model.Settings().FrAxisType = 0;
    ASSERT_TRUE(linear.Feed(Sines(1024, {{0.5, 10}})));
    EXPECT_EQ(FreezeAxisCurve(linear.model, 0), nullptr);
}

// Sixteen tones on bins: the tone curve reads their levels; between the tones there is
// only the 1e-24 floor and one tone of 1e-3 of their amplitude at 5 kHz (-60 dB).
TEST(RtaMultitone, ToneAndDistortionCurves) {
    const int n = 8192, fs = 48000;
    const double df = double(fs) / n;
    RtaBench b(n, fs, 0);
    b.model.Settings().FrAxisType = 1;
    GeneratorSettings g;
    g.SpectrumGenType = 8;
    g.MultitoneType = 0;
    g.NumTones = 16;
    std::vector<float> packed(n, 0.0f);
    for (int j = 0; j < 16; ++j) {
        const int bin = 20 + 40 * j;
        // One bin is 5.859 Hz wide, so the extra 1 Hz stays below the half bin of 2.93 Hz. Tone 0
        // is set to 118.19 Hz and must still be reported at bin 20, 117.19 Hz.
        g.Tones[j] = float(bin * df + 1); // within half a bin of the tone's bin
        // Bin k keeps its real part at index 2k and its imaginary part at 2k + 1. With 0.1 in the
        // real part alone, the power is 0.1 squared, or 0.01.
        packed[2 * bin] = 0.1f;
    }
    const int noiseBin = int(5000 / df);
    packed[2 * noiseBin] = 0.0001f;
    // The spectrum goes in directly instead of through Feed, so no window or transform spreads the
    // tones. The new-block flag, which Feed would set, must then be set by hand.
    b.SetRecord(0, packed);
    b.doc.NewBlockFlag = 1;
    ASSERT_TRUE(b.model.TakeBlock(b.doc, b.analyzer));

    std::unique_ptr<CTargetSpectrum> tones, mds;
    // The model must already hold a block, because both curves are built from its current power
    // bins.
    ASSERT_TRUE(MakeMultitoneCurves(b.model, g, &tones, &mds));
    ASSERT_EQ(tones->Count, 16);
    EXPECT_EQ(tones->Name, "Multitone");
    EXPECT_EQ(tones->Type, 1);
    for (int j = 0; j < 16; ++j) {
        EXPECT_FLOAT_EQ(tones->Freq[j], float((20 + 40 * j) * df));
        // 10 log10(0.01) is -20 dB, and the 6 dB offset makes it -14 dB, the value that the file
        // line below prints.
        EXPECT_NEAR(tones->Mag[j], 10 * std::log10(0.01) + 6, 1e-3) << j; // power 0.01, dBFS offset 6 dB
    }
    EXPECT_EQ(mds->Name, "MDS");
    EXPECT_EQ(mds->BandsPerOctave, 3);
    ASSERT_GT(mds->Count, 10);
    // the tones are gone from the distortion curve: its strongest point is the 5 kHz tone
    int strongest = 0;
    for (int i = 1; i < mds->Count; ++i)
        if (mds->Mag[i] > mds->Mag[strongest])
            strongest = i;
    // A third-octave band reaches a factor of 2^(1/6), about 12 %, to each side of its centre. The
    // strongest point can therefore lie that far from the tone, and 13 % covers it.
    EXPECT_NEAR(mds->Freq[strongest], 5000, 5000 * 0.13);
    // The tones must be removed from a copy of the bins, since the graph goes on using the model's
    // own array.
    EXPECT_FLOAT_EQ(b.model.Power()[20], 0.01f) << "the view's spectrum keeps its tones";

    const std::vector<std::string> lines = MultitoneFileLines(*tones, "Multitone");
    // Two heading lines and one line for each of the 16 tones.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], "Multitone");
    EXPECT_EQ(lines[1], "Fr(Hz)     Magn(dB)");
    EXPECT_EQ(lines[2], "    117.19  -14.00");
    EXPECT_EQ(MultitoneFileLines(*mds, "Multitone distortion").size(), std::size_t(mds->Count) + 2);

    // With the microphone curve on, the distortion curve loses it at its own points.
    CFrCompData mic;
    mic.FileName = "mic.txt";
    mic.Freq = {100, 1000, 3000, 6000, 12000};
    mic.Mag = {1, -2, 3, 0, 2};
    // Gains of 0 dB and power factors of 1 leave the bins unchanged, so the microphone curve is
    // the only thing that can alter the result.
    std::vector<float> db(b.model.Bins(), 0.0f), power(b.model.Bins(), 1.0f);
    b.model.SetCompensation(1, db.data(), power.data(), &mic);
    std::unique_ptr<CTargetSpectrum> compensatedTones, compensatedMds;
    ASSERT_TRUE(MakeMultitoneCurves(b.model, g, &compensatedTones, &compensatedMds));
    ASSERT_EQ(compensatedMds->Count, mds->Count);
    for (int i = 0; i < mds->Count; ++i)
        EXPECT_NEAR(compensatedMds->Mag[i], mds->Mag[i] - mic.GetValueAt(mds->Freq[i]), 1e-4) << mds->Freq[i];
    // The curve and both arrays are declared after the bench and are destroyed before it, so
    // compensation is switched off while they still exist.
    b.model.SetCompensation(0, db.data(), power.data(), &mic);

    g.MultitoneType = 4; // the DIM signal
    EXPECT_FALSE(MakeMultitoneCurves(b.model, g, &tones, &mds));
}

TEST(RtaMultitone, DistortionFileName) {
    struct Case { const char* chosen; const char* expected; };
    // A name without the extension gets both the suffix and .txt appended.
    for (Case c : {Case{"mtone.txt", "mtone-mdist.txt"}, Case{"mtone", "mtone-mdist.txt"},
                   Case{"/tmp/a.txt/b.txt", "/tmp/a-mdist.txt/b-mdist.txt"}})
        EXPECT_EQ(MultitoneDistortionFileName(c.chosen), c.expected);
}

TEST(RtaTargets, CommandsOffered) {
    struct Case { int axis, gen, multitone; bool freeze, save; };
    // Axes 2 and 3 can be frozen with any generator listed here, axes 0 and 1 only with generator
    // 8. Saving needs generator 8 on axis 0 or 1 and a multitone type other than 4, the DIM
    // signal.
    for (Case c : {Case{0, 1, 0, false, false}, Case{2, 1, 0, true, false}, Case{3, 6, 0, true, false},
                   Case{1, 8, 0, true, true}, Case{0, 8, 3, true, true}, Case{1, 8, 4, true, false},
                   Case{2, 8, 0, true, false}}) {
        GeneratorSettings g;
        g.SpectrumGenType = c.gen;
        g.MultitoneType = c.multitone;
        EXPECT_EQ(FixedOverlayEnabled(c.axis, g), c.freeze) << c.axis << " " << c.gen;
        EXPECT_EQ(MultitoneSaveEnabled(c.axis, g), c.save) << c.axis << " " << c.gen << " " << c.multitone;
    }
}

TEST(RtaTargets, LegendListsWhatTheAxisShows) {
    TargetSpectrumArray targets;
    auto add = [&](int type, int density, int pen) {
        auto t = std::make_unique<CTargetSpectrum>();
        t->Type = type;
        t->ModeKey = density;
        t->PenIndex = pen;
        targets.push_back(std::move(t));
    };
    // The order of these calls matters, since the legend follows the array: on axis 2 both loaded
    // targets come before the smoothed curve.
    add(0, 0, 0); // loaded target
    add(3, 0, 1); // band curve in dB
    add(3, 1, 1); // band curve as a density
    add(1, 0, 1); // multitone curve
    add(0, 0, 0);
    add(2, 0, 1); // smoothed curve
    struct Case { int axis, density; std::vector<std::string> texts; };
    // Tgt and Fov are numbered separately, and hidden curves use up no number. On axis 3 one of
    // the two band curves is shown, chosen by density, and it is Fov1 either way. The smoothed
    // curve has density key 0, so it drops out on axis 2 with density 1.
    for (const Case& c : {Case{3, 0, {"Tgt1", "Fov1", "Tgt2"}}, Case{3, 1, {"Tgt1", "Fov1", "Tgt2"}},
                          Case{1, 0, {"Tgt1", "Fov1", "Tgt2"}}, Case{2, 0, {"Tgt1", "Tgt2", "Fov1"}},
                          Case{2, 1, {"Tgt1", "Tgt2"}}}) {
        std::vector<std::string> texts;
        for (const TargetLegendEntry& e : TargetLegend(targets, c.axis, c.density))
            texts.push_back(e.Text);
        EXPECT_EQ(texts, c.texts) << "axis " << c.axis << " density " << c.density;
    }
    // colour indices (n mod 13) + 2 for the shown fixed overlays, kept in the records
    TargetSpectrumArray many;
    for (int i = 0; i < 15; ++i) {
        auto t = std::make_unique<CTargetSpectrum>();
        t->Type = 0;
        t->PenIndex = 1;
        many.push_back(std::move(t));
    }
    const std::vector<TargetLegendEntry> legend = TargetLegend(many, 0, 0);
    ASSERT_EQ(legend.size(), 15u);
    EXPECT_EQ(legend[0].ColourIndex, 2);
    EXPECT_EQ(legend[12].ColourIndex, 14);
    // Thirteen colours are used in turn: entry 12 gets 12 + 2 = 14, entry 13 wraps to 2 and entry
    // 14 gets 3.
    EXPECT_EQ(legend[13].ColourIndex, 2);
    // TargetLegend writes the colour back into the record, which is why the array is passed in
    // modifiable form.
    EXPECT_EQ(many[14]->PenIndex, 3);
    EXPECT_EQ(legend[14].Text, "Fov15");
}
