// Every reader of the impedance program's files against a seeded sweep of random damage: no
// reader crashes or reads outside a buffer (the sanitizer build runs this too), a refused
// file leaves the document exactly as it was, and an accepted one gives a curve the view can
// draw.
#include "ZcvBytes.h"

#include "impedance/DunxDocData.h"
#include "impedance/DunxSettings.h"
#include "impedance/ImpedanceGraphModel.h"
#include "impedance/ImpedanceText.h"
#include "impedance/ZcvFile.h"
#include "support/GraphModelTexts.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

std::string CurveProblem(const CImpCurve& curve) {
    if (curve.count < 0 || curve.count > kImpCurveMaxPoints)
        return "count " + std::to_string(curve.count);
    if (curve.count > 0 && (curve.cursor < 0 || curve.cursor >= curve.count))
        return "cursor " + std::to_string(curve.cursor);
    for (int i = 0; i < curve.count; ++i)
        if (!std::isfinite(curve.frequency[i]) || !std::isfinite(curve.magnitude[i]) || !std::isfinite(curve.phase[i]))
            return "point " + std::to_string(i) + " is not finite";
    return {};
}

std::string CurveBytes(const CImpCurve& curve) {
    std::ostringstream out;
    WriteZcvFile(out, curve, "");
    return out.str();
}

std::vector<std::string> ZcvSeeds() {
    return {CurrentZcv(20, 3, "woofer in box"), OldZcv(12, 2), CurrentZcv(0)};
}

// The curve's consumers: the three text exports at both decimal separators, and the graph
// fitted to it and laid out, with its ticks, strokes of both views and the cursor read-out.
void UseCurve(const DunxDocData& doc, const CImpCurve& curve, std::vector<std::string>* texts) {
    for (ImpedanceTextKind kind : {ImpedanceTextKind::CommentedTxt, ImpedanceTextKind::PlainZma, ImpedanceTextKind::Csv})
        for (char separator : {'.', ','})
            for (const std::string& line : ImpedanceTextLines(curve, kind, separator))
                texts->push_back(line);
    dunx::ZPlotSettings stored;
    dunx::ImpedanceGraphModel graph(stored);
    graph.SetPhaseView(true);
    graph.FitGraphRange(curve);
    AppendGraphTexts(graph, texts);
    for (const AxisTick& tick : graph.PhaseTicks())
        texts->push_back(tick.label);
    (void)graph.MagnitudeStrokes(doc);
    (void)graph.PhaseStrokes(doc);
    std::string status = "status";
    texts->push_back(graph.CursorReadout(curve, status));
}

// One document for the imports of the sweep: its megabyte of spectra is not what is tested.
DunxDocData& ImportDocument() {
    static DunxDocData doc;
    return doc;
}

// Reads one damaged copy through `read` into a document set to a known state, and checks
// the promise of either road.
ReadOutcome ReadIntoDocument(const std::string& bytes, bool overlay) {
    // One document for the whole sweep: its megabyte of spectra is not what is tested.
    static DunxDocData doc;
    doc.m_measured = CImpCurve();
    doc.m_notes = "before";
    doc.m_measured.cursor = 4;
    doc.SetOverlay();
    const std::string measuredBefore = CurveBytes(doc.m_measured), overlayBefore = CurveBytes(doc.m_overlay);
    RecordingMessages messages;
    std::istringstream in(bytes);
    ReadOutcome outcome;
    outcome.accepted = overlay ? doc.ReadOverlay(in) : doc.ReadDocument(in);
    const CImpCurve& target = overlay ? doc.m_overlay : doc.m_measured;
    if (outcome.accepted) {
        outcome.problem = messages.shown.empty() ? CurveProblem(target) : "accepted with " + messages.shown.front();
        if (outcome.problem.empty())
            UseCurve(doc, target, &outcome.texts);
    } else if (messages.shown.size() != 1) {
        outcome.problem = "refused with " + std::to_string(messages.shown.size()) + " messages";
    } else if (CurveBytes(doc.m_measured) != measuredBefore || CurveBytes(doc.m_overlay) != overlayBefore ||
               doc.m_notes != "before") {
        outcome.problem = "refusal changed the document";
    }
    return outcome;
}

}  // namespace

TEST(ImpedanceReaderMutation, OpenZcv) {
    ExpectReaderSurvivesMutations({"open .zcv", ZcvSeeds(), 40,
                                   [](const std::string& bytes) { return ReadIntoDocument(bytes, false); }});
}

TEST(ImpedanceReaderMutation, LoadOverlayZcv) {
    ExpectReaderSurvivesMutations({"load overlay .zcv", ZcvSeeds(), 40,
                                   [](const std::string& bytes) { return ReadIntoDocument(bytes, true); }});
}

TEST(ImpedanceReaderMutation, ReadZcvCurve) {
    TempFolder folder;
    const auto path = folder / "curve.zcv";
    // The curve reader takes the current layout only.
    const std::vector<std::string> seeds = {CurrentZcv(20, 3, "woofer in box"), CurrentZcv(0)};
    ExpectReaderSurvivesMutations({"ReadZcvCurve", seeds, 40, [&path](const std::string& bytes) {
                                       WriteWholeFile(path, bytes);
                                       std::vector<float> f = {1}, m = {1}, p = {1};
                                       RecordingMessages messages;
                                       ReadOutcome outcome;
                                       outcome.accepted = ReadZcvCurve(path.string(), f, m, p);
                                       const std::size_t n = f.size();
                                       if (outcome.accepted) {
                                           if (!messages.shown.empty() || n > 1001 || m.size() != n || p.size() != n)
                                               outcome.problem = "accepted " + std::to_string(n) + " points";
                                           for (std::size_t i = 0; i < n && outcome.problem.empty(); ++i)
                                               if (!std::isfinite(f[i]) || !std::isfinite(m[i]) || !std::isfinite(p[i]))
                                                   outcome.problem = "point not finite";
                                       } else if (messages.shown.size() != 1 || n != 1) {
                                           outcome.problem = "refusal changed the arrays or said nothing";
                                       }
                                       return outcome;
                                   }},
                                  1000);  // each mutation goes through a file: fewer keep the sweep short
}

TEST(ImpedanceReaderMutation, ReadImpedanceText) {
    TempFolder folder;
    const auto path = folder / "drv.zma";
    const std::vector<std::string> seeds = {
        "Impedance values for 4 frequencies\r\nFrequency(Hz)   Magnitude(ohm)    Phase(deg)  \r\n"
        "10.000  6.500  12.000\r\n20.000  9.250  -3.500\r\n40.000  7.000  0.000\r\n80.000  8.125  20.000\r\n",
        "5,1.5,2\n6\t1.25\n7 1 0\n8 1 1e1\n"};
    ExpectReaderSurvivesMutations({"read .zma / .txt", seeds, 32, [&path](const std::string& bytes) {
        WriteWholeFile(path, bytes);
        std::vector<float> f, m, p;
        RecordingMessages messages;
        ReadOutcome outcome;
        outcome.accepted = ReadImpedanceText(path.string(), f, m, p);
        if (outcome.accepted && !messages.shown.empty()) outcome.problem = "accepted with " + messages.shown.front();
        if (!outcome.accepted && messages.shown.size() != 1) outcome.problem = "refused without one message";
        for (size_t i = 0; outcome.accepted && i < f.size(); ++i)
            if (!std::isfinite(f[i]) || !std::isfinite(m[i]) || !std::isfinite(p[i])) outcome.problem = "non-finite point";
        if (outcome.accepted) {
            CImpCurve curve;
            ImportImpedancePoints(f, m, p, curve);
            if (curve.count < 1 || curve.count > kImpCurveMaxPoints || curve.pointsPerOctave < 1)
                outcome.problem = "import of an accepted file gave count " + std::to_string(curve.count);
            else if ((outcome.problem = CurveProblem(curve)).empty()) {
                DunxDocData& doc = ImportDocument();
                doc.m_measured = curve;
                UseCurve(doc, doc.m_measured, &outcome.texts);
            }
        }
        return outcome;
    }});
}
