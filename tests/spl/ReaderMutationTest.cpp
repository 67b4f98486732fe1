// tests/spl/ReaderMutationTest.cpp — the sound level meters' file readers in the seeded damage
// sweep: the SPL history file, the octave and third-octave SPL records, the third-octave time
// record set and the two-channel level record.
#include "spl/OctaveSplData.h"
#include "spl/OctaveSplExport.h"
#include "spl/OctaveSplGraphModel.h"
#include "spl/PercentLevels.h"
#include "spl/SplHistory.h"
#include "spl/SplLogs.h"
#include "spl/SplViewModel.h"
#include "spl/ThirdOct2ChData.h"
#include "spl/ThirdOct2ChGraphModel.h"
#include "spl/ThirdOctSplData.h"
#include "spl/ThirdOctSplExport.h"
#include "spl/ThirdOctSplGraphModel.h"
#include "spl/ThirdOctTimeRecData.h"
#include "support/GraphModelTexts.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// What the readers of an accepted history rely on; what its consumers write goes to `texts`.
std::string CheckHistory(CSplHistory& h, std::vector<std::string>* texts) {
    // Written as !(x > 0) so that a NaN step fails as well; x <= 0 would let it pass. The recorded
    // time only has to be finite here, whatever its sign.
    if (!(h.secondStep > 0) || !(h.fastStep > 0) || !std::isfinite(h.recordedTime))
        return "accepted steps or a time that are no numbers of a run";
    // An empty record has no index that could lie inside it, so the upper bound applies once
    // CursorCount() is above zero: with 31 entries a cursor of 30 passes and 31 is reported.
    if (h.cursorIndex < 0 || (h.CursorCount() > 0 && h.cursorIndex >= h.CursorCount()))
        return "accepted a cursor outside the record";
    // Records() and Has() must agree in both directions, so an array without a recorded curve is
    // reported too, under the same text.
    for (int c = 0; c < kSplCurveCount; ++c)
        if (h.Records(SplCurve(c)) != h.Has(SplCurve(c)))
            return "a recorded curve without its array";
    // Everything that reads the record, once: the sanitizer build sees any stray read.
    PercentLevels t;
    for (int letter : {'F', 'S', 'I', 'P'}) {
        ComputePercentLevels(&t, h, letter);
        // snprintf ends the line after 159 characters, so an enormous level shortens the text
        // instead of running past the buffer.
        char line[160];
        std::snprintf(line, sizeof line, "%c: %.1f %.1f %.1f %.1f %.1f %.1f %.1f", letter, t.L1, t.L5, t.L10, t.L50,
                      t.L90, t.L95, t.L99);
        texts->push_back(line);
    }
    // The logs write a row per stored record, so a damaged count that was still accepted could
    // make each sweep step very slow. At ten Fast levels a second, 2000 seconds and 20000 levels
    // are the same length of run.
    if (h.secondCount <= 2000 && h.fastCount <= 20000) {
        texts->push_back(SplStatisticsText(h));
        for (SplLog log : {SplLog::FastText, SplLog::SecondCsv, SplLog::TenSecondText})
            texts->push_back(SplLogText(h, log));
    }
    // The meter's graph: layout, grids, curves and read-outs.
    CSplViewModel view(&h);
    // The view holds a pointer to the history, so h has to outlive it and must not be reloaded
    // while the view is read.
    view.ShowAll();
    view.FitTop();
    // The layout is computed for a fixed 900 by 600 area and stored before the grids and curves
    // are asked for, which keeps the collected labels independent of any real window.
    view.SetLayout(view.Layout(SplRect{0, 0, 900, 600}, 60, 14));
    for (const SplGridLine& line : view.LevelGrid()) texts->push_back(line.label);
    for (const SplGridLine& line : view.TimeGrid()) texts->push_back(line.label);
    for (const std::string& legend : view.LegendTexts()) texts->push_back(legend);
    // Both read-outs are taken without asking whether there is anything to show. The caller passes
    // a fresh history and a load keeps the marker, so the marker index is still -1 here and the
    // unset case is covered.
    texts->push_back(view.CursorReadout());
    texts->push_back(view.MarkerReadout());
    // A bad coordinate ends the check at once; the texts gathered up to then stay in `texts`.
    for (const SplCurvePath& curve : view.Curves(800))
        for (const SplPoint& p : curve.points)
            if (!std::isfinite(p.t) || !std::isfinite(p.level))
                return "the graph drew a point that is no number";
    // An empty string means that no problem was found.
    return {};
}

}  // namespace

// Each damaged copy is written to disk and loaded into a new history. The file may be refused or
// accepted; what counts is that a refusal has no side effects and that an accepted record can be
// read throughout.
TEST(SplReaderMutations, HistoryFile) {
    TempFolder folder;
    const std::string fixtures = KELVO_FIXTURE_DIR;
    ReaderCase row;
    row.name = "SPL history";
    // The seeds differ in shape: a complete file, one with counts but no curve arrays, and one of
    // an older version without text, so damage reaches different paths of the reader.
    row.seeds = {ReadWholeFile(fixtures + "/valid.spl"), ReadWholeFile(fixtures + "/noflags.spl"),
                 ReadWholeFile(fixtures + "/version255.spl")};
    // The first Fast level of an .spl file starts at byte 120, so this covers everything before
    // the arrays.
    row.headerBytes = 120;
    // The lambda is mutable because it owns the counter that numbers the files: h0.spl, h1.spl and
    // so on. No step reads what an earlier one wrote.
    row.read = [&folder, count = 0](const std::string& bytes) mutable {
        const std::string path = (folder / ("h" + std::to_string(count++) + ".spl")).string();
        WriteWholeFile(path, bytes);
        // Created anew for each load, so the count tested below belongs to this file alone.
        RecordingMessages messages;
        CSplHistory h;
        // A name that differs from both the default and the path being loaded, so any assignment
        // during a refused load shows up.
        h.fileName = "kept.spl";
        ReadOutcome outcome;
        outcome.accepted = h.Load(path);
        // The record is tested before the messages, so when both are wrong the changed record is
        // the one reported. A history that was never sized has zero counts and `valid` at 0, which
        // is what a refusal must leave.
        if (!outcome.accepted) {
            if (h.fileName != "kept.spl" || h.secondCount != 0 || h.valid != 0)
                outcome.problem = "a refused file changed the record";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        outcome.problem = CheckHistory(h, &outcome.texts);
        return outcome;
    };
    // The sweep runs inside this call, while the folder captured by reference still exists.
    ExpectReaderSurvivesMutations(row);
}

namespace {

// One record file's reader as a sweep row: the fixtures it starts from, a target marked so
// that a refusal can be seen to leave it alone, and what an accepted target must hold. Every
// refusal must leave the marks and show exactly one message.
template <class Target>
struct RecordReaderRow {
    std::string name;
    std::vector<std::string> fixtures;  // file names in the fixture folder
    // Used as it stands by the rows that don't set their own value, the two-channel and the
    // third-octave SPL ones.
    std::size_t headerBytes = 16;
    // Called once per damaged file, so no target carries state over from an earlier load.
    std::function<std::unique_ptr<Target>()> makeMarked;
    // Must be true for an untouched result of makeMarked; otherwise the first refusal would be
    // reported as a changed record.
    std::function<bool(const Target&)> keptMarks;
    // Empty when the accepted target is usable; reads it the way the program does.
    // What the consumers write of it goes to `texts`.
    std::function<std::string(Target&, const std::string& bytes, std::vector<std::string>* texts)> checkAccepted;
};

// Turns the typed row into the untyped ReaderCase: the target type is hidden inside the read
// lambda, so one sweep serves every record class that has a Load(path).
template <class Target>
void ExpectRecordReaderSurvives(const RecordReaderRow<Target>& r) {
    TempFolder folder;
    const std::string fixtures = KELVO_FIXTURE_DIR;
    ReaderCase row;
    row.name = r.name;
    for (const std::string& file : r.fixtures) row.seeds.push_back(ReadWholeFile(fixtures + "/" + file));
    row.headerBytes = r.headerBytes;
    // The damaged files take the first fixture's extension, ".vl3" for "valid.vl3". The list must
    // therefore not be empty and the name needs a dot, since substr throws when rfind finds none.
    const std::string extension = r.fixtures.front().substr(r.fixtures.front().rfind('.'));
    // The row is captured by reference, which holds because the sweep ends before this function
    // returns. The extension is copied.
    row.read = [&folder, &r, extension, count = 0](const std::string& bytes) mutable {
        const std::string path = (folder / ("r" + std::to_string(count++) + extension)).string();
        WriteWholeFile(path, bytes);
        RecordingMessages messages;
        std::unique_ptr<Target> target = r.makeMarked();
        ReadOutcome outcome;
        outcome.accepted = target->Load(path);
        if (!outcome.accepted) {
            if (!r.keptMarks(*target))
                outcome.problem = "a refused file changed the record";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        // The bytes are passed along so that a check can compare what was accepted with the size
        // of the file it came from.
        outcome.problem = r.checkAccepted(*target, bytes, &outcome.texts);
        return outcome;
    };
    ExpectReaderSurvivesMutations(row);
}

}  // namespace

TEST(SplReaderMutations, TwoChannelLevelFile) {
    RecordReaderRow<CThirdOct2ChData> row;
    row.name = "two-channel levels";
    row.fixtures = {"valid.vl3", "nonote.vl3", "version255.vl3"};
    row.makeMarked = [] {
        auto r = std::make_unique<CThirdOct2ChData>();
        r->fileName = "kept.VL3";
        r->userInfo = "kept";
        return r;
    };
    row.keptMarks = [](const CThirdOct2ChData& r) {
        // The two texts are the marks; leftLevel[0] is still zero from construction and would show
        // levels that were stored before the refusal.
        return r.fileName == "kept.VL3" && r.userInfo == "kept" && r.leftLevel[0] == 0;
    };
    row.checkAccepted = [](CThirdOct2ChData& r, const std::string&, std::vector<std::string>* texts) {
        std::string problem;
        // A problem is noted but doesn't stop the check: the exports and the graph still run on
        // the record, and a later finding replaces an earlier one. Centres must be above zero,
        // while levels may be negative.
        for (int i = 0; i < kThirdOctBands; ++i)
            if (!std::isfinite(r.leftLevel[i]) || !std::isfinite(r.rightLevel[i]) || !(r.bandFreq[i] > 0))
                problem = "accepted levels or centres no meter writes";
        if (!(r.intgTime > 0)) problem = "accepted a time weighting that is no time";
        texts->push_back(ThirdOct2ChInfoText(r));
        for (bool csv : {false, true})
            for (const std::string& line : ThirdOct2ChExportLines(r, csv)) texts->push_back(line);
        // The graph keeps the record's address, so it is declared after the record and dies before
        // it. Here the series are updated before Fit(), a step the two SPL graphs below go
        // without.
        ThirdOct2ChGraphModel graph;
        graph.Attach(&r);
        graph.UpdateSeries();
        graph.Fit();
        AppendGraphTexts(graph, texts);
        return problem;
    };
    ExpectRecordReaderSurvives(row);
}

TEST(SplReaderMutations, ThirdOctaveSplFile) {
    RecordReaderRow<CThirdOctSplData> row;
    row.name = "third-octave SPL";
    row.fixtures = {"valid.oc3", "nonote.oc3", "version255.oc3"};
    row.makeMarked = [] {
        auto r = std::make_unique<CThirdOctSplData>();
        r->path = "kept.oc3";
        r->note = "kept";
        return r;
    };
    row.keptMarks = [](const CThirdOctSplData& r) {
        // Levels and specific loudness are both looked at, so a load that fails after filling
        // either array from its start is noticed.
        return r.path == "kept.oc3" && r.note == "kept" && r.bandLevel[0] == 0 && r.specificLoudness[0] == 0;
    };
    row.checkAccepted = [](CThirdOctSplData& r, const std::string&, std::vector<std::string>* texts) {
        std::string problem;
        for (int i = 0; i < kThirdOctBands; ++i)
            if (!std::isfinite(r.bandLevel[i]) || !(r.bandFreq[i] > 0))
                problem = "accepted levels or centres no meter writes";
        // Zero loudness is a valid result for silence, but a zero time constant is not. NaN fails
        // both comparisons.
        if (!(r.timeConstant > 0) || !(r.loudness >= 0)) problem = "accepted a time or loudness no meter writes";
        texts->push_back(std::to_string(SoneToPhon(r.loudness)));
        texts->push_back(ThirdOctSplInfoReport(r));
        // Four exports: levels and specific loudness, each as text and as CSV. The record stands
        // in its own list, as the only one to be exported.
        for (bool specific : {false, true})
            for (bool csv : {false, true})
                for (const std::string& line : ThirdOctSplExportLines(r, {&r}, specific, csv)) texts->push_back(line);
        // Declared before the graph, which is given its address, so the empty set is destroyed
        // after the graph.
        const COverlaySet<CThirdOctSplData> noOverlays;
        ThirdOctSplGraphModel graph;
        graph.Attach(&r, &noOverlays);
        graph.Fit();
        AppendGraphTexts(graph, texts);
        return problem;
    };
    ExpectRecordReaderSurvives(row);
}

TEST(SplReaderMutations, ThirdOctaveTimeRecordFile) {
    RecordReaderRow<CThirdOctTimeRecData> row;
    row.name = "third-octave time record";
    row.fixtures = {"full25.otr", "partial.otr", "version1.otr"};
    row.headerBytes = 48;
    row.makeMarked = [] {
        auto set = std::make_unique<CThirdOctTimeRecData>();
        set->infoText = "kept";
        return set;
    };
    row.keptMarks = [](const CThirdOctTimeRecData& set) {
        // The path isn't marked by hand; the default name of a new set serves as the mark, next to
        // the text and a record count of zero.
        return set.infoText == "kept" && set.RecordCount() == 0 && set.filePath == "Untitled.otr";
    };
    row.checkAccepted = [](CThirdOctTimeRecData& set, const std::string&, std::vector<std::string>* texts) {
        std::string problem;
        // The ring needs at least two slots, can't hold more records than slots, and its position
        // is an index from 0 to RecordsToKeep() - 1. A position equal to the slot count would
        // already point past the end.
        if (set.RecordsToKeep() < 2 || set.RecordCount() > set.RecordsToKeep() || set.bandCount > kThirdOctBands ||
            set.RingPosition() < 0 || set.RingPosition() >= set.RecordsToKeep())
            problem = "accepted counts the ring cannot hold";
        // Runs over all slots rather than RecordCount(), so the slots of a partly filled ring that
        // have no record must give finite levels as well.
        for (int i = 0; i < set.RecordsToKeep(); ++i)
            if (!std::isfinite(set.GetOrderedRecord(i).widebandLevel)) problem = "accepted a level no recorder writes";
        for (bool csv : {false, true})
            for (bool loudness : {false, true})
                for (const std::string& line : set.ExportLines(csv, loudness)) texts->push_back(line);
        return problem;
    };
    ExpectRecordReaderSurvives(row);
}

TEST(SplReaderMutations, OctaveSplFile) {
    RecordReaderRow<COctaveSplData> row;
    row.name = "octave SPL";
    row.fixtures = {"valid.oc1", "notext.oc1", "version255.oc1"};
    row.headerBytes = 196;
    row.makeMarked = [] {
        auto r = std::make_unique<COctaveSplData>();
        r->path = "kept.oc1";
        r->info = "kept";
        return r;
    };
    row.keptMarks = [](const COctaveSplData& r) {
        return r.path == "kept.oc1" && r.info == "kept" && r.bandLevel[0] == 0 && r.shown == 0;
    };
    row.checkAccepted = [](COctaveSplData& r, const std::string& bytes, std::vector<std::string>* texts) {
        std::string problem;
        // The text is part of the file, so it can't be longer than the whole of it; a longer one
        // means that a damaged length was believed.
        if (r.bandCount != kOctaveSplBands || r.info.size() > bytes.size())
            problem = "accepted a band count or text the record cannot hold";
        // Everything that reads an accepted record, once, for the sanitizer build.
        texts->push_back(OctaveSplInfoReport(r));
        for (const std::string& line : OctaveSplTextLines(r, {&r})) texts->push_back(line);
        for (const std::string& line : OctaveSplCsvLines(r, {&r})) texts->push_back(line);
        const COverlaySet<COctaveSplData> noOverlays;
        OctaveSplGraphModel graph;
        graph.Attach(&r, &noOverlays);
        graph.Fit();
        AppendGraphTexts(graph, texts);
        // The rating curves' labels are collected separately, in addition to the texts that
        // AppendGraphTexts takes from the graph.
        for (const RatingCurve& curve : graph.RatingCurves(14)) texts->push_back(curve.label);
        return problem;
    };
    ExpectRecordReaderSurvives(row);
}
