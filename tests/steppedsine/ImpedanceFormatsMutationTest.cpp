// The impedance curve formats in the seeded mutation sweep, one row a format: the .zcv file
// and impedance text (.zma, .txt). Each row reads a damaged copy through the format's one
// codec and checks its promises, checks that every program's reading of the file agrees
// with it (the impedance program's document, overlay, targets and import; the response
// program's and the stepped-sine program's impedance overlays), each refusing with one
// message and leaving its target as it was, and pushes an accepted record through what each
// program makes of it: graphs laid out, exports, file information and the report at the
// cursor. No read outside a buffer either (the sanitizer build runs this too).
#include "fr/GatedRoomResponse.h"
#include "impedance/ZcvBytes.h"

#include "core/ImpedanceTextFile.h"
#include "core/LevelLimits.h"
#include "core/ZcvFile.h"
#include "fr/FrGraphModel.h"
#include "fr/ImpedanceFiles.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxSettings.h"
#include "impedance/ImpedanceGraphModel.h"
#include "impedance/ImpedanceReport.h"
#include "impedance/ImpedanceText.h"
#include "impedance/ZcvCurve.h"
#include "steppedsine/TarviGraphModel.h"
#include "steppedsine/TarviImpedanceOverlays.h"
#include "steppedsine/TarviSettings.h"
#include "support/GraphModelTexts.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

// A frequency a logarithmic axis and the reports' 1/(2·pi·f) can take: positive and no
// denormal.
bool PlottableFrequency(float f) { return f > 0 && std::isnormal(f) && std::isfinite(f); }

// A magnitude no overlay sum overflows, never negative, and a phase the exports print short.
bool UsableImpedancePoint(float ohm, float degrees) {
    return ohm >= 0 && ohm <= kImpedanceLimitOhm && std::fabs(degrees) <= kPhaseLimitDeg;
}

std::string CurveProblem(const CImpCurve& curve) {
    if (curve.count < 0 || curve.count > kImpCurveMaxPoints)
        return "count " + std::to_string(curve.count);
    if (curve.count > 0 && (curve.cursor < 0 || curve.cursor >= curve.count))
        return "cursor " + std::to_string(curve.cursor);
    for (int i = 0; i < curve.count; ++i)
        if (!PlottableFrequency(curve.frequency[i]) || !std::isfinite(curve.magnitude[i]) || !std::isfinite(curve.phase[i]))
            return "point " + std::to_string(i) + " is not finite or not a positive frequency";
    return {};
}

std::string CurveBytes(const CImpCurve& curve) {
    std::ostringstream out;
    WriteZcvFile(out, ZcvContentsOf(curve, ""));
    return out.str();
}

// The impedance program: the three text exports at both decimal separators, the graph
// fitted to the curve and laid out with its ticks, strokes of both views and the cursor
// read-out, the file information and the report at the cursor and at the resonance.
void UseInDunx(const DunxDocData& doc, const CImpCurve& curve, std::vector<std::string>* texts) {
    for (ImpedanceTextKind kind : {ImpedanceTextKind::CommentedTxt, ImpedanceTextKind::PlainZma, ImpedanceTextKind::Csv})
        for (char separator : {'.', ','})
            for (const std::string& line : ImpedanceTextLines(ImpedancePointsOf(curve), kind, separator))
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
    texts->push_back(ZcvInfoText("drv.zcv", curve));
    if (curve.count > 0) {
        const int at = curve.cursor;
        texts->push_back(ImpReportText(MakeImpReport(curve.magnitude[at], curve.phase[at], curve.frequency[at])));
        int resonance = 0, minimumIndex = 0;
        float magnitude = 0, minimum = 0;
        curve.FindResonanceAndMinimum(resonance, magnitude, minimumIndex, minimum);
        texts->push_back(std::to_string(magnitude) + " " + std::to_string(minimum));
    }
}

// The response program's magnitude graph over a short room-like record, with the curve as
// its impedance overlay: the curves it draws and the texts of its layout.
void UseInKelvo(const std::vector<float>& f, const std::vector<float>& z, std::vector<std::string>* texts) {
    static const GatedRoomResponse response;
    FrViewSettings settings;
    settings.PlotKind = kFrMagnitude;
    FrGraphModel graph(&settings);
    graph.InitResponse(response.header, response.spectrum.data(), response.analysis);
    GetImpedanceOverlayArray().clear();
    graph.AddImpedanceOverlay(f, z);
    graph.SetImpedanceAxis(0, *std::max_element(z.begin(), z.end()));
    AppendGraphTexts(graph, texts);
    graph.PrepareDrawing(0);
    (void)graph.Curves();
    GetImpedanceOverlayArray().clear();
}

// The stepped-sine program's Magnitude plot with the curve as its impedance overlay: the
// ohm axis's labels and the strokes.
void UseInTarvi(const std::vector<float>& f, const std::vector<float>& z, std::vector<std::string>* texts) {
    DeleteTarviImpedanceOverlays();
    AddTarviImpedanceOverlay(kTarviMagnitudePlot, f, z);
    tarvi::TarviGraphSettings stored = *tarvi::GetDefaultTarviGraphSettings();
    tarvi::TarviGraphModel graph(stored);
    graph.SetPlotType(kTarviMagnitudePlot);
    graph.SetImpedanceRange(*std::max_element(z.begin(), z.end()), 0);
    graph.PrepareForPaint();
    AppendGraphTexts(graph, texts);
    for (const AxisTick& tick : graph.ImpedanceTicks())
        texts->push_back(tick.label);
    (void)graph.ImpedanceStrokes();
    DeleteTarviImpedanceOverlays();
}

// A reader of a path into growing arrays, as the programs call theirs.
using PairReader = bool (*)(const std::string&, std::vector<float>&, std::vector<float>&);

// The response program's readers, which fill their arrays afresh, as readers that append.
template <bool (*Read)(const std::string&, std::vector<float>*, std::vector<float>*)>
bool Appending(const std::string& path, std::vector<float>& f, std::vector<float>& z) {
    std::vector<float> a, b;
    if (!Read(path, &a, &b))
        return false;
    f.insert(f.end(), a.begin(), a.end());
    z.insert(z.end(), b.begin(), b.end());
    return true;
}

// One program's reading of the file: it must accept exactly when `expected`; a refusal says
// why once and leaves the arrays as they were; an acceptance appends what the codec read.
std::string PairReading(const char* who, PairReader read, const std::string& path, bool expected,
                        const std::vector<float>& frequency, const std::vector<float>& magnitude) {
    RecordingMessages messages;
    std::vector<float> f{-1.0f}, z{-2.0f};
    const bool accepted = read(path, f, z);
    if (accepted != expected)
        return std::string(who) + (accepted ? " accepted" : " refused") + " against the codec";
    if (!accepted)
        return messages.shown.size() == 1 && f == std::vector<float>{-1.0f} && z == std::vector<float>{-2.0f}
                   ? ""
                   : std::string(who) + ": a refusal changed the arrays or did not say why once";
    if (!messages.shown.empty() || f.size() != frequency.size() + 1 ||
        !std::equal(frequency.begin(), frequency.end(), f.begin() + 1) ||
        !std::equal(magnitude.begin(), magnitude.end(), z.begin() + 1))
        return std::string(who) + " read other points than the codec";
    return {};
}

// The impedance program's document and its overlay, read from the same bytes: they take
// both layouts and empty curves; a refusal says why once and changes nothing.
std::string DocumentReading(DunxDocData& doc, const std::string& bytes, bool overlay, bool expected) {
    doc.m_measured = CImpCurve();
    doc.m_notes = "before";
    doc.m_measured.cursor = 4;
    doc.SetOverlay();
    const std::string measuredBefore = CurveBytes(doc.m_measured), overlayBefore = CurveBytes(doc.m_overlay);
    RecordingMessages messages;
    std::istringstream in(bytes);
    const bool accepted = overlay ? doc.ReadOverlay(in) : doc.ReadDocument(in);
    const char* who = overlay ? "the overlay" : "the document";
    if (accepted != expected)
        return std::string(who) + (accepted ? " accepted" : " refused") + " against the codec";
    if (accepted)
        return messages.shown.empty() ? CurveProblem(overlay ? doc.m_overlay : doc.m_measured)
                                      : "accepted with " + messages.shown.front();
    if (messages.shown.size() != 1)
        return std::string(who) + " refused with " + std::to_string(messages.shown.size()) + " messages";
    if (CurveBytes(doc.m_measured) != measuredBefore || CurveBytes(doc.m_overlay) != overlayBefore ||
        doc.m_notes != "before")
        return std::string(who) + ": the refusal changed the document";
    return {};
}

// One document for the whole sweep: its megabyte of spectra is not what is tested.
DunxDocData& SweepDocument() {
    static DunxDocData doc;
    return doc;
}

std::string ZcvRecordProblem(const ZcvContents& c) {
    const std::size_t n = c.frequency.size();
    if (n > static_cast<std::size_t>(kZcvMaxPoints) || c.magnitude.size() != n || c.phase.size() != n)
        return "a record of " + std::to_string(n) + " points";
    if (n > 0 ? (c.cursor < 0 || c.cursor >= int(n)) : c.cursor != 0)
        return "cursor " + std::to_string(c.cursor);
    for (std::size_t i = 0; i < n; ++i)
        if (!PlottableFrequency(c.frequency[i]) || !UsableImpedancePoint(c.magnitude[i], c.phase[i]) ||
            (i > 0 && c.frequency[i] < c.frequency[i - 1]))
            return "point " + std::to_string(i) + " is no measured impedance or falls";
    // Carried along and written back: those of a measurement, or the file is damaged.
    if (c.fftSize <= 0 || !(c.sampleRate > 0) || !std::isfinite(c.sampleRate))
        return "FFT size " + std::to_string(c.fftSize) + " at rate " + std::to_string(c.sampleRate);
    if (c.layout == ZcvLayout::Old && !c.notes.empty())
        return "notes in the old layout";
    return {};
}

}  // namespace

TEST(ImpedanceFormatsMutation, Zcv) {
    TempFolder folder;
    const std::string path = (folder / "m.zcv").string();
    ReaderCase reader;
    reader.name = ".zcv";
    reader.seeds = {CurrentZcv(20, 3, "woofer in box"), OldZcv(12, 2), CurrentZcv(0), CurrentZcv(1),
                    CurrentZcv(40, 39, std::string(300, 'x'))};
    reader.headerBytes = 28;
    reader.read = [&](const std::string& bytes) {
        ReadOutcome outcome;
        ZcvContents contents;
        contents.notes = "untouched";
        std::istringstream in(bytes);
        outcome.accepted = ReadZcvContents(in, contents) == ZcvReadResult::Ok;
        if (!outcome.accepted) {
            if (contents.notes != "untouched" || !contents.frequency.empty())
                outcome.problem = "a refusal changed the record";
        } else {
            outcome.problem = ZcvRecordProblem(contents);
        }
        const bool curve =
            outcome.accepted && contents.layout == ZcvLayout::Current && !contents.frequency.empty();
        WriteWholeFile(path, bytes);
        DunxDocData& doc = SweepDocument();
        for (const std::string& problem :
             {outcome.problem, DocumentReading(doc, bytes, true, outcome.accepted),
              DocumentReading(doc, bytes, false, outcome.accepted),
              PairReading("the response program", Appending<ReadZcvImpedance>, path, curve, contents.frequency, contents.magnitude),
              PairReading("the stepped-sine program", ReadZcvMagnitude, path, curve, contents.frequency,
                          contents.magnitude)})
            if (outcome.problem.empty())
                outcome.problem = problem;
        {
            RecordingMessages messages;
            std::vector<float> f, m, p;
            if (ReadZcvCurve(path, f, m, p) != curve || (curve && p != contents.phase))
                outcome.problem = "the impedance program's target reading disagrees with the codec";
        }
        if (!outcome.problem.empty() || !outcome.accepted)
            return outcome;
        UseInDunx(doc, doc.m_measured, &outcome.texts);
        if (curve) {
            UseInKelvo(contents.frequency, contents.magnitude, &outcome.texts);
            UseInTarvi(contents.frequency, contents.magnitude, &outcome.texts);
        }
        return outcome;
    };
    ExpectReaderSurvivesMutations(reader, 1000);  // each mutation goes through a file
}

TEST(ImpedanceFormatsMutation, ImpedanceText) {
    TempFolder folder;
    const std::string path = (folder / "drv.zma").string();
    ReaderCase reader;
    reader.name = "impedance text";
    reader.seeds = {
        "Impedance values for 4 frequencies\r\nFrequency(Hz)   Magnitude(ohm)    Phase(deg)  \r\n"
        "10.000  6.500  12.000\r\n20.000  9.250  -3.500\r\n40.000  7.000  0.000\r\n80.000  8.125  20.000\r\n",
        "5,1.5,2\n6\t1.25\n7 1 0\n8 1 1e1\n", "Freq Z Phase\r10 8 0\r100 30 45\r1000 6 -10\r"};
    reader.headerBytes = 32;
    reader.read = [&](const std::string& bytes) {
        ReadOutcome outcome;
        ImpedancePoints points;
        points.frequency = {-1.0f};
        std::istringstream in(bytes);
        outcome.accepted = ReadImpedanceTextPoints(in, points).result == ImpedanceTextResult::Ok;
        const std::vector<float>& f = points.frequency;
        if (!outcome.accepted) {
            if (f != std::vector<float>{-1.0f} || !points.magnitude.empty())
                outcome.problem = "a refusal changed the points";
        } else if (f.size() < 3 || points.magnitude.size() != f.size() || points.phase.size() != f.size()) {
            outcome.problem = "accepted " + std::to_string(f.size()) + " points";
        } else {
            for (std::size_t i = 0; i < f.size() && outcome.problem.empty(); ++i)
                if (!PlottableFrequency(f[i]) || !UsableImpedancePoint(points.magnitude[i], points.phase[i]) ||
                    (i > 0 && f[i] < f[i - 1]))
                    outcome.problem = "point " + std::to_string(i) + " at " + std::to_string(f[i]) + " Hz, " +
                                      std::to_string(points.magnitude[i]) + " ohm: no measured impedance or descending";
        }
        WriteWholeFile(path, bytes);
        for (const std::string& problem :
             {PairReading("the response program", Appending<ReadZmaImpedance>, path, outcome.accepted, f, points.magnitude),
              PairReading("the stepped-sine program", ReadZmaMagnitude, path, outcome.accepted, f, points.magnitude)})
            if (outcome.problem.empty())
                outcome.problem = problem;
        std::vector<float> df, dm, dp;
        {
            RecordingMessages messages;
            if (ReadImpedanceText(path, df, dm, dp) != outcome.accepted ||
                (outcome.accepted && (df != f || dp != points.phase)) || messages.shown.size() != (outcome.accepted ? 0u : 1u))
                outcome.problem = "the impedance program's reading disagrees with the codec";
        }
        if (!outcome.problem.empty() || !outcome.accepted)
            return outcome;
        DunxDocData& doc = SweepDocument();
        ImportImpedancePoints(df, dm, dp, doc.m_measured);
        if (doc.m_measured.count < 1 || doc.m_measured.pointsPerOctave < 1)
            outcome.problem = "the import gave count " + std::to_string(doc.m_measured.count);
        else if ((outcome.problem = CurveProblem(doc.m_measured)).empty())
            UseInDunx(doc, doc.m_measured, &outcome.texts);
        UseInKelvo(f, points.magnitude, &outcome.texts);
        UseInTarvi(f, points.magnitude, &outcome.texts);
        return outcome;
    };
    ExpectReaderSurvivesMutations(reader, 1000);  // each mutation goes through a file
}
