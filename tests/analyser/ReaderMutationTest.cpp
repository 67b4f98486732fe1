// tests/analyser/ReaderMutationTest.cpp — the analyser's file readers in the seeded damage sweep.
#include "RtaTestSignals.h"
#include "tests/core/TargetSpectrumRow.h"

#include "analyser/RtaGraphModel.h"
#include "analyser/SpectrumOverlay.h"
#include "analyser/SpectrumScale.h"
#include "analyser/TfOverlayFile.h"
#include "dsp/FrequencyAxis.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// The seeds come from the program's own writer, so each starts as a file in the current format and
// the sweep damages something the reader would otherwise take.
std::string OvsSeed(int n, float fs, int mic, float sensitivity, float fullScale) {
    CSpectrumOverlay o;
    std::vector<float> p(static_cast<std::size_t>(n / 2));
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = 1e-3f / static_cast<float>(i); // a falling spectrum, every bin different
    o.MicInUse = mic;
    o.MicSensitivity = sensitivity;
    o.FullScale = fullScale;
    o.SetFromPowerSpectrum(p.data(), n, fs, 1.5f, nullptr);
    std::ostringstream out(std::ios::binary);
    o.WriteOvs(out);
    return out.str();
}

// The state every read starts from; a refusal must leave it exactly so.
CSpectrumOverlay PreviousOverlay() {
    // The sensitivity of 0.02, the full scale of 3 and the length of 16 occur in no seed, so even
    // a partly applied read shows up in the comparison.
    CSpectrumOverlay o;
    const float p[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    o.SetFromPowerSpectrum(p, 16, 44100, 1, nullptr);
    o.MicSensitivity = 0.02f;
    o.FullScale = 3;
    return o;
}

// Floats are compared exactly on purpose: a refused read must not touch the fields at all. A NaN
// that slipped into one of them also counts as a difference.
bool SameOverlay(const CSpectrumOverlay& a, const CSpectrumOverlay& b) {
    return a.N == b.N && a.Fs == b.Fs && a.Df == b.Df && a.MicInUse == b.MicInUse &&
           a.MicSensitivity == b.MicSensitivity && a.FullScale == b.FullScale && a.Source == b.Source &&
           a.Buffer == b.Buffer;
}

// What the views do with an accepted overlay: levels per bin and, on the two smoothed axes
// with and without the band shape, levels per point from the overlay's own bins.
std::string UseOverlay(const CSpectrumOverlay& o) {
    // This check has to come first, because the loops below read N / 2 power values and would run
    // past a shorter buffer.
    if (!(o.N >= 4 && o.Buffer.size() == static_cast<std::size_t>(o.N)))
        return "accepted with a buffer that does not match N";
    // The rate goes into the axis setup below, so it is checked before any axis is built from it.
    if (!(std::isfinite(o.Fs) && o.Fs > 0 && std::isfinite(o.Df) && o.Df > 0))
        return "accepted with an unusable rate or bin width";
    if (!(std::isfinite(o.MicSensitivity) && o.MicSensitivity > 0 && std::isfinite(o.FullScale) && o.FullScale > 0))
        return "accepted with an unusable calibration";
    for (int i = 0; i < o.N / 2; ++i)
        if (!std::isfinite(o.Power()[i]) || o.Power()[i] < 0)
            return "accepted a power value that is not a power";
    for (int logAxis : {0, 1})
        for (int weighting : {0, 1}) {
            CLogFreqAxis axis;
            axis.LogAxis = logAxis;
            axis.BandShapeWeighting = weighting;
            axis.Init(24, o.Fs, o.N);
            axis.Smooth(o.Power(), 0);
            for (int i = 0; i < axis.Count(); ++i)
                if (!std::isfinite(axis.Value(i)))
                    return "a smoothed level that is not finite";
        }
    // The view's own overlay levels, with the overlay's calibration, in every spectrum mode
    // and unit, per bin, on the smoothing axis and in bands.
    for (int mode : {0, 1, 2})
        for (int units : {0, 1})
            for (int axisType : {1, 2, 3}) {
                // The levels are written into the overlay, which is const here. A fresh copy for
                // each combination also keeps results of an earlier one from being read as this
                // one's.
                CSpectrumOverlay copy = o;
                RtaCalibration view;
                view.SpectrumMode = mode;
                view.LevelUnits = units;
                view.SplUnits = units;
                SpectrumAxisOptions options;
                options.AxisType = axisType;
                options.Density = mode == 2;
                CLogFreqAxis axis;
                ComputeOverlayLevels(copy, view, options, axis);
                // Axis type 1 leaves its levels in the overlay, one per bin. The other types leave
                // them in the axis, one per point, so both the source and the count depend on the
                // type.
                const bool onAxis = axisType != 1;
                const int count = onAxis ? axis.Count() : o.N / 2;
                for (int i = 0; i < count; ++i)
                    if (!std::isfinite(onAxis ? axis.Value(i) : copy.Levels()[i]))
                        return "an overlay level in mode " + std::to_string(mode) + " on axis type " +
                               std::to_string(axisType) + " is not finite";
            }
    // An empty text means no problem was found.
    return {};
}

ReaderCase OvsRow() {
    ReaderCase row;
    row.name = ".ovs";
    row.seeds = {OvsSeed(1024, 48000, 0, 1, 1), OvsSeed(2048, 44100, 1, 0.05f, 2.5f)};
    row.headerBytes = 36;
    row.read = [](const std::string& bytes) {
        // The recorder is made before the read and anew for each one, so its count belongs to this
        // input alone.
        RecordingMessages messages;
        const CSpectrumOverlay before = PreviousOverlay();
        CSpectrumOverlay overlay = PreviousOverlay();
        std::istringstream in(bytes, std::ios::binary);
        ReadOutcome outcome;
        outcome.accepted = overlay.ReadOvs(in);
        // A refusal is a valid outcome if it leaves the overlay as it was and shows exactly one
        // message. It returns early because the overlay then still holds the previous state, not
        // the file's.
        if (!outcome.accepted) {
            if (!SameOverlay(overlay, before))
                outcome.problem = "a refusal changed the current overlay";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        // Damaged bytes may still be accepted, for example when only a power value changed. What
        // was accepted must then be usable by the views.
        outcome.problem = UseOverlay(overlay);
        return outcome;
    };
    return row;
}

std::string OvfSeed(int n, float fs, int mic, float sensitivity, float factor, int source) {
    CSpectrumOverlay o;
    // Real and imaginary parts alternate, so n floats hold n / 2 bins. Bin k gets the real value 1
    // / k and bin 0 stays zero.
    std::vector<float> h(static_cast<std::size_t>(n), 0.0f);
    for (int k = 1; k < n / 2; ++k)
        h[static_cast<std::size_t>(2 * k)] = 1.0f / static_cast<float>(k);
    o.SetFromSpectrum(h.data(), n, fs, nullptr);
    // These are set after the spectrum so that the values passed in are the ones written to the
    // file.
    o.MicInUse = mic;
    o.MicSensitivity = sensitivity;
    o.FullScale = factor;
    o.Source = source;
    std::ostringstream out(std::ios::binary);
    WriteOvf(o, out);
    return out.str();
}

ReaderCase OvfRow() {
    ReaderCase row;
    row.name = ".ovf";
    // The two seeds differ in length, rate, microphone, calibration and source, so the sweep
    // starts from both kinds of source.
    row.seeds = {OvfSeed(4096, 48000, 0, 1, 1, 2), OvfSeed(8192, 44100, 1, 0.05f, 2.5f, 1)};
    row.headerBytes = 40;
    row.read = [](const std::string& bytes) {
        RecordingMessages messages;
        const CSpectrumOverlay before = PreviousOverlay();
        CSpectrumOverlay overlay = PreviousOverlay();
        std::istringstream in(bytes, std::ios::binary);
        ReadOutcome outcome;
        outcome.accepted = ReadOvf(overlay, in);
        if (!outcome.accepted) {
            if (!SameOverlay(overlay, before))
                outcome.problem = "a refusal changed the current overlay";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        outcome.problem = UseOverlay(overlay);
        return outcome;
    };
    return row;
}

// What the analyser's graph does with the document's targets: the curve on every frequency
// axis in both level modes, and its row in the legend. The pixels must stay plain numbers
// however far outside the plot a point lies.
std::string DrawTargets(RtaBench& bench, RtaGraphModel& graph) {
    for (int axis : {0, 1, 2, 3})
        for (int mode : {0, 2}) {
            bench.model.Settings().FrAxisType = axis;
            bench.model.Settings().SpectrumMode = mode;
            // The levels are recomputed after each change of axis or mode, so that the strokes are
            // drawn from the current settings.
            bench.model.ComputeLevels();
            for (const GraphStroke& stroke : graph.Strokes()) {
                // Only the strokes of the first target matter here; the measured curve is passed
                // over.
                if (!(stroke.pen == GraphPenRef{GraphPenRef::Target, 0}))
                    continue;
                for (const IntSegment& l : stroke.lines)
                    for (int v : {l.x0, l.y0, l.x1, l.y1})
                        if (std::abs(v) > 1000000)
                            return "a target pixel at " + std::to_string(v) + " on axis " + std::to_string(axis);
            }
        }
    // The target's row comes last in the legend, so checking the back is enough while the document
    // holds a single target.
    const std::vector<LegendEntry> legend = graph.Legend(*GetGraphColors());
    if (legend.empty() || legend.back().text != "Tgt1")
        return "the target has no row in the legend";
    return {};
}

}  // namespace

TEST(AnalyserReaderMutations, TargetSpectrumIsDrawnOnEveryAxis) {
    RtaBench bench(4096);
    // A block is fed first so that the model has a spectrum when DrawTargets computes levels for
    // each axis.
    ASSERT_TRUE(bench.Feed(Sines(4096, {{0.5, 100}})));
    RtaGraphModel graph(&bench.model, &bench.doc);
    // The margins fix the plot area that turns levels into pixels, so they are set before any
    // stroke is asked for.
    graph.ComputeMargins({0, 0, 800, 600}, 56, 16);
    TempFolder folder;
    // The row reads into bench.doc, the same document the graph points to, so the callback can
    // ignore its argument and draw through the bench.
    ExpectReaderSurvivesMutations(
        TargetSpectrumRow(bench.doc, folder, [&](RtaDocData&) { return DrawTargets(bench, graph); }));
    // No target may be left in the document once the sweep is over.
    EXPECT_TRUE(bench.doc.TargetSpectra.empty());
}

TEST(AnalyserReaderMutations, OvsOverlay) { ExpectReaderSurvivesMutations(OvsRow()); }
TEST(AnalyserReaderMutations, OvfOverlay) { ExpectReaderSurvivesMutations(OvfRow()); }
