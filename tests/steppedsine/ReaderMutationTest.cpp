// The .hsw readers against a seeded sweep of random damage: no read outside a buffer (the
// sanitizer build runs this too), a refused file leaves the document exactly as it was and
// adds no overlay, and an accepted one gives a record the view and the exports can use.
#include "TarviRecordBytes.h"
#include "VoltageSweepFixtures.h"

#include "core/LevelLimits.h"
#include "steppedsine/DistGraphModel.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviExports.h"
#include "steppedsine/TarviFileInfo.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/DistLimitGraphModel.h"
#include "steppedsine/VoltageStepGraphModel.h"
#include "steppedsine/VoltageSweepExports.h"
#include "steppedsine/VoltageSweepFiles.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Returns the first broken rule as text with the offending value, or an empty string when the
// record passes. The checks run in dependency order: the counts come first, because the loops
// further down index the arrays by them.
std::string RecordProblem(const TarviData& r) {
    if (r.count < 0 || r.count > kTarviMaxPoints)
        return "count " + std::to_string(r.count);
    // A harmonic curve may be shorter than the record but not longer: with 30 points, 25 passes
    // and 31 is reported. A negative count fails as well.
    for (int h = 0; h < 5; ++h)
        if (r.HarmonicCount(h) < 0 || r.HarmonicCount(h) > r.count)
            return "harmonic count " + std::to_string(r.HarmonicCount(h));
    // An empty record has no point for the cursor to stand on, so its cursor is not looked at.
    // With 4 points the cursor must be 0 to 3.
    if (r.count > 0 && (r.cursor < 0 || r.cursor >= r.count))
        return "cursor " + std::to_string(r.cursor);
    for (int i = 0; i < r.count; ++i)
        if (!std::isfinite(r.frequency[i]) || !std::isfinite(r.magnitude[i]) || !std::isfinite(r.phase[i]))
            return "point " + std::to_string(i) + " is not finite";
    // The exports print phases in full: within one turn either way, as in every curve file.
    for (int i = 0; i < r.count; ++i)
        if (!(std::fabs(r.phase[i]) <= kPhaseLimitDeg))
            return "phase " + std::to_string(r.phase[i]) + " at point " + std::to_string(i);
    // The logarithmic axis and the cursor search: positive normal frequencies that never fall.
    for (int i = 0; i < r.count; ++i)
        if (!std::isnormal(r.frequency[i]) || !(r.frequency[i] > 0) || (i > 0 && r.frequency[i] < r.frequency[i - 1]))
            return "frequency " + std::to_string(r.frequency[i]) + " at point " + std::to_string(i);
    // The file information's "1/N octave" lines and the smoothing window.
    if (r.resolution < 1 || r.smoothing < 0 || r.smoothing > 3)
        return "resolution " + std::to_string(r.resolution) + ", smoothing " + std::to_string(r.smoothing);
    // The sensitivity counts only for positions 1 and 2; with another position even a zero or NaN
    // passes. isnormal turns away zero, subnormals, infinities and NaN, and the second test turns
    // away negative values.
    if ((r.micPosition == 1 || r.micPosition == 2) && (!std::isnormal(r.micSensitivity) || !(r.micSensitivity > 0)))
        return "microphone sensitivity " + std::to_string(r.micSensitivity);
    // The THD values are checked over nD2 entries, not over the whole record, so what lies past
    // nD2 is not judged.
    for (int i = 0; i < r.nD2; ++i)
        if (!std::isfinite(r.thd[i]))
            return "THD not finite";
    // Empty means no problem: ReadIntoDocument passes the record on to its consumers only on this
    // result.
    return {};
}

// The record's consumers: every export in every unit, the file information, and the
// distortion graph with its percentages, curves and read-out.
void UseRecord(TarviDocData& doc, const TarviData& record, std::vector<std::string>* texts) {
    // Five kinds in three units give fifteen texts. The distortion CSV is written with a decimal
    // comma and the other kinds with a point, so both separators are used.
    for (TarviExport kind : {TarviExport::MagnPhaseTxt, TarviExport::MagnPhaseFrd, TarviExport::MagnDistTxt,
                             TarviExport::MagnPhaseCsv, TarviExport::MagnDistCsv})
        for (int units : {0, 1, 2})
            texts->push_back(TarviExportText(kind, record, units, kind == TarviExport::MagnDistCsv ? ',' : '.'));
    texts->push_back(TarviFileInfoText("m.hsw", record));
    // The percentages are computed for the current record and each overlay before the graph is
    // given the document, since the graph works on the document as a whole and not on the record
    // passed in. The exports above were made before this step.
    doc.m_current.ComputePercentDistortion();
    for (TarviData& overlay : doc.m_overlays) overlay.ComputePercentDistortion();
    tarvi::DistGraphModel graph;
    graph.SetDocument(&doc);
    graph.LoadFrom(tarvi::DistGraphSettings{});
    // The curves are switched on one by one, so that the default settings cannot keep one of them
    // out of the drawing. The index runs to twice kDistCurveCount.
    for (int curve = 0; curve < 2 * tarvi::kDistCurveCount; ++curve) graph.SetShow(curve, true);
    // The strokes are thrown away: computing them from the damaged values is the test. The legend
    // and grid labels below are kept with the other texts.
    graph.ComputeMargins({0, 0, 900, 600}, 60, 14);
    (void)graph.Strokes();
    for (const tarvi::DistStroke& row : graph.LegendRows()) texts->push_back(row.legend);
    for (const tarvi::DistTick& tick : graph.PercentGrid()) texts->push_back(tick.label);
    std::string frequency, line1, line2;
    // The three strings are collected only when the read-out reports success.
    if (graph.Readout(&frequency, &line1, &line2))
        texts->insert(texts->end(), {frequency, line1, line2});
}

// The undamaged files that the damage starts from: a longer record with nD6plus set apart and a
// note holding a byte outside ASCII, a short record, and an empty record with an empty note. Both
// .hsw tests use the same seeds.
std::vector<std::string> HswSeeds() {
    TarviData full = MakeRecord(30, 25);
    full.nD6plus = 10;
    return {HswBytes(full, "a note \xE9"), HswBytes(MakeRecord(4, 4)), HswBytes(TarviData(), "")};
}

// Reads one damaged file into a document of known content and judges the result. An accepted file
// must show no message and give a record that passes RecordProblem; a refused one must show
// exactly one message and change nothing. The flag selects whether the file becomes the current
// record or a further overlay.
ReadOutcome ReadIntoDocument(const std::string& bytes, bool overlay) {
    static TarviDocData doc;  // one document for the sweep: its 60 KB records are not what is tested
    // The document is static and keeps what the last call left in it, so the record, note,
    // overlays and undo list are all set again here. A part left out would carry one file's result
    // into the next one's verdict.
    doc.m_current = MakeRecord(3, 2);
    doc.m_info = "before";
    doc.m_overlays.clear();
    doc.m_undo.clear();
    // One undo step is put in on purpose: a refusal that pushed another or dropped this one would
    // show as a size other than 1.
    doc.PushUndo(doc.m_current);
    // The snapshot is taken once the setup is complete. It covers the current record and the note
    // only, so the refusal check looks at the overlays and the undo list separately.
    const std::string before = HswBytes(doc.m_current, doc.m_info);
    RecordingMessages messages;
    std::istringstream in(bytes);
    ReadOutcome outcome;
    outcome.accepted = overlay ? doc.LoadOverlay(in, "overlay.hsw") : doc.ReadDocument(in);
    if (outcome.accepted) {
        // A message is a failure even when the file was accepted, and it is reported ahead of any
        // fault in the record.
        if (!messages.shown.empty())
            outcome.problem = "accepted with " + messages.shown.front();
        else
            outcome.problem = RecordProblem(overlay ? doc.m_overlays.back() : doc.m_current);
        // The consumers index by the record's counts, so they run only on a record that passed the
        // checks.
        if (outcome.problem.empty())
            UseRecord(doc, overlay ? doc.m_overlays.back() : doc.m_current, &outcome.texts);
    } else if (messages.shown.size() != 1) {
        // No message and two messages fail alike: a refusal has to be told once.
        outcome.problem = "refused with " + std::to_string(messages.shown.size()) + " messages";
    } else if (HswBytes(doc.m_current, doc.m_info) != before || !doc.m_overlays.empty() || doc.m_undo.size() != 1) {
        outcome.problem = "refusal changed the document";
    }
    return outcome;
}

// The sweep records: a refusal leaves the target byte for byte as it was; an accepted file
// has counts within the arrays and in order, the cursor on a point and finite values.
bool AllFinite(const float* v, int n) {
    // With n of zero or less nothing is read and the answer is true. The caller must have checked
    // n against the array first, since it comes from the file.
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// The rules the four sweep records share. A count of 4 with cursor 4 gives "cursor 4", while a
// count of 0 passes with whatever cursor it has.
std::string SweepCountsProblem(int count, int cursor) {
    if (count < 0 || count > kSweepMaxPoints)
        return "count " + std::to_string(count);
    if (count > 0 && (cursor < 0 || cursor >= count))
        return "cursor " + std::to_string(cursor);
    return {};
}

// An accepted record then goes through its consumers (`use`): the exports as text and CSV at
// both decimal separators, the information text and the cursor read-outs.
template <typename Record, typename Read, typename Write, typename Check, typename Use>
ReadOutcome ReadSweep(const std::string& bytes, Record target, Read read, Write write, Check check, Use use) {
    // The target is this function's own copy, so each damaged file starts from the same record.
    // Its written form is taken before the read and compared after a refusal, so a change shows
    // only if the writer puts that field in the file.
    const std::string before = write(target);
    ReadOutcome outcome;
    // Every result other than Ok counts as a refusal, whatever its reason.
    outcome.accepted = read(bytes, target) == SweepReadResult::Ok;
    if (!outcome.accepted)
        outcome.problem = write(target) == before ? "" : "refusal changed the record";
    else
        outcome.problem = check(target);
    // As with .hsw, a record that failed its check is not handed to the consumers.
    if (outcome.accepted && outcome.problem.empty())
        use(target, &outcome.texts);
    return outcome;
}

// Every export of a record in both forms and at both decimal separators.
template <typename Export>
void AppendExports(Export exportText, std::vector<std::string>* texts) {
    // Four texts are added per call, text form first and CSV second, each with the point and then
    // the comma.
    for (bool csv : {false, true})
        for (int separator : {'.', ','})
            texts->push_back(exportText(csv, separator));
}

void UseDisplacement(const DisplacementData& r, std::vector<std::string>* texts) {
    AppendExports([&](bool csv, int separator) { return DisplacementExportText(r, csv, separator); }, texts);
    texts->push_back(DisplacementInfoText(r));
}

// Each choice of X axis gives four exports and a cursor read-out, which with the information text
// makes eleven texts.
void UseDistortion(const DistortionTarviData& r, std::vector<std::string>* texts) {
    for (bool responseOnX : {false, true}) {
        AppendExports([&](bool csv, int separator) { return DistortionExportText(r, responseOnX, csv, separator); },
                      texts);
        texts->push_back(VoltageStepCursorReadout(r, responseOnX));
    }
    texts->push_back(DistortionInfoText(r));
}

void UseLinearity(const LinearityTarviData& r, std::vector<std::string>* texts) {
    AppendExports([&](bool csv, int separator) { return LinearityExportText(r, csv, separator); }, texts);
    texts->push_back(LinearityInfoText(r));
}

// The read-out is taken with and without the excitation, so seven texts come from one record.
void UseSplDistLimit(const SplDistLimitData& r, std::vector<std::string>* texts) {
    AppendExports([&](bool csv, int separator) { return SplDistLimitExportText(r, csv, separator); }, texts);
    for (bool showExcitation : {false, true})
        texts->push_back(DistLimitCursorReadout(r, showExcitation));
    texts->push_back(SplDistLimitInfoText(r));
}

}  // namespace

TEST(SteppedSineReaderMutation, SweepRecordFiles) {
    // The two seeds differ only in imdMeasured, so the damage falls on a file with the flag as the
    // fixture has it and on one with it cleared.
    DisplacementData plainVdx = FixtureDisplacement();
    plainVdx.imdMeasured = 0;
    ExpectReaderSurvivesMutations({"read .vdx", {VdxBytes(FixtureDisplacement()), VdxBytes(plainVdx)}, 48,
                                   [](const std::string& bytes) {
                                       return ReadSweep(bytes, DisplacementData(), ReadVdxBytes, VdxBytes,
                                                        [](const DisplacementData& r) -> std::string {
                                                            std::string p = SweepCountsProblem(r.count, r.cursor);
                                                            // Returning here keeps the array checks below from
                                                            // running on a count that is out of range.
                                                            if (!p.empty()) return p;
                                                            // The limits are chained: d3Count is held to
                                                            // d2Count, not to the count. With 10 points and a
                                                            // d2Count of 6, a d3Count of 7 is refused although
                                                            // it is below 10.
                                                            if (r.d2Count < 0 || r.d2Count > r.count ||
                                                                r.d3Count < 0 || r.d3Count > r.d2Count)
                                                                return "harmonic counts";
                                                            // Voltage and THD are checked for each point, d2
                                                            // only as far as its own count.
                                                            if (!AllFinite(r.voltage, r.count) ||
                                                                !AllFinite(r.thd, r.count) ||
                                                                !AllFinite(r.d2, r.d2Count) || !std::isfinite(r.f1))
                                                                return "not finite";
                                                            return {};
                                                        },
                                                        UseDisplacement);
                                   }});
    ExpectReaderSurvivesMutations({"read .vsd", {VsdBytes(FixtureDistortion())}, 40, [](const std::string& bytes) {
                                       return ReadSweep(bytes, DistortionTarviData(), ReadVsdBytes, VsdBytes,
                                                        [](const DistortionTarviData& r) -> std::string {
                                                            std::string p = SweepCountsProblem(r.count, r.cursor);
                                                            // The counts are tested first and && stops there, so
                                                            // AllFinite never sees a count beyond the arrays.
                                                            // The two checks below rely on the same order.
                                                            if (p.empty() && (!AllFinite(r.setVoltage, r.count) ||
                                                                              !AllFinite(r.distortion, r.count)))
                                                                p = "not finite";
                                                            return p;
                                                        },
                                                        UseDistortion);
                                   }});
    ExpectReaderSurvivesMutations({"read .vsl", {VslBytes(FixtureLinearity())}, 24, [](const std::string& bytes) {
                                       return ReadSweep(bytes, LinearityTarviData(), ReadVslBytes, VslBytes,
                                                        [](const LinearityTarviData& r) -> std::string {
                                                            std::string p = SweepCountsProblem(r.count, r.cursor);
                                                            if (p.empty() && (!AllFinite(r.excitation, r.count) ||
                                                                              !AllFinite(r.response, r.count)))
                                                                p = "not finite";
                                                            return p;
                                                        },
                                                        UseLinearity);
                                   }});
    ExpectReaderSurvivesMutations({"read .spm", {SpmBytes(FixtureSplDistLimit())}, 28, [](const std::string& bytes) {
                                       return ReadSweep(bytes, SplDistLimitData(), ReadSpmBytes, SpmBytes,
                                                        [](const SplDistLimitData& r) -> std::string {
                                                            std::string p = SweepCountsProblem(r.count, r.cursor);
                                                            if (p.empty() && (!AllFinite(r.level, r.count) ||
                                                                              !AllFinite(r.frequency, r.count)))
                                                                p = "not finite";
                                                            return p;
                                                        },
                                                        UseSplDistLimit);
                                   }});
}

TEST(SteppedSineReaderMutation, OpenHsw) {
    // The file replaces the current record here, so a partly read one would show as a change in
    // the snapshot.
    ExpectReaderSurvivesMutations({"open .hsw", HswSeeds(), 64,
                                   [](const std::string& bytes) { return ReadIntoDocument(bytes, false); }});
}

TEST(SteppedSineReaderMutation, LoadOverlayHsw) {
    // The same damage goes through the overlay path: an accepted file is judged as the last
    // overlay, and a refused one must leave the overlay list empty.
    ExpectReaderSurvivesMutations({"load overlay .hsw", HswSeeds(), 64,
                                   [](const std::string& bytes) { return ReadIntoDocument(bytes, true); }});
}

