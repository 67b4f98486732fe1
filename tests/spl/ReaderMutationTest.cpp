// tests/spl/ReaderMutationTest.cpp — the sound level meters' file readers in the seeded damage
// sweep: the SPL history file, the octave and third-octave SPL records, the third-octave time
// record set and the two-channel level record.
#include "spl/OctaveSplData.h"
#include "spl/OctaveSplExport.h"
#include "spl/PercentLevels.h"
#include "spl/SplHistory.h"
#include "spl/SplLogs.h"
#include "spl/ThirdOct2ChData.h"
#include "spl/ThirdOctSplData.h"
#include "spl/ThirdOctTimeRecData.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// What the readers of an accepted history rely on.
std::string CheckHistory(const CSplHistory& h) {
    if (!(h.secondStep > 0) || !(h.fastStep > 0) || !std::isfinite(h.recordedTime))
        return "accepted steps or a time that are no numbers of a run";
    if (h.cursorIndex < 0 || (h.CursorCount() > 0 && h.cursorIndex >= h.CursorCount()))
        return "accepted a cursor outside the record";
    for (int c = 0; c < kSplCurveCount; ++c)
        if (h.Records(SplCurve(c)) != h.Has(SplCurve(c)))
            return "a recorded curve without its array";
    // Everything that reads the record, once: the sanitizer build sees any stray read.
    PercentLevels t;
    for (int letter : {'F', 'S', 'I', 'P'}) ComputePercentLevels(&t, h, letter);
    if (h.secondCount <= 2000 && h.fastCount <= 20000) {
        (void)SplStatisticsText(h);
        for (SplLog log : {SplLog::FastText, SplLog::SecondCsv, SplLog::TenSecondText}) (void)SplLogText(h, log);
    }
    return {};
}

}  // namespace

TEST(SplReaderMutations, HistoryFile) {
    TempFolder folder;
    const std::string fixtures = KELVO_FIXTURE_DIR;
    ReaderCase row;
    row.name = "SPL history";
    row.seeds = {ReadWholeFile(fixtures + "/valid.spl"), ReadWholeFile(fixtures + "/noflags.spl"),
                 ReadWholeFile(fixtures + "/version255.spl")};
    row.headerBytes = 120;
    row.read = [&folder, count = 0](const std::string& bytes) mutable {
        const std::string path = (folder / ("h" + std::to_string(count++) + ".spl")).string();
        WriteWholeFile(path, bytes);
        RecordingMessages messages;
        CSplHistory h;
        h.fileName = "kept.spl";
        ReadOutcome outcome;
        outcome.accepted = h.Load(path);
        if (!outcome.accepted) {
            if (h.fileName != "kept.spl" || h.secondCount != 0 || h.valid != 0)
                outcome.problem = "a refused file changed the record";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        outcome.problem = CheckHistory(h);
        return outcome;
    };
    ExpectReaderSurvivesMutations(row);
}

TEST(SplReaderMutations, TwoChannelLevelFile) {
    TempFolder folder;
    const std::string fixtures = KELVO_FIXTURE_DIR;
    ReaderCase row;
    row.name = "two-channel levels";
    row.seeds = {ReadWholeFile(fixtures + "/valid.vl3"), ReadWholeFile(fixtures + "/nonote.vl3"),
                 ReadWholeFile(fixtures + "/version255.vl3")};
    row.headerBytes = 16;
    row.read = [&folder, count = 0](const std::string& bytes) mutable {
        const std::string path = (folder / ("v" + std::to_string(count++) + ".VL3")).string();
        WriteWholeFile(path, bytes);
        RecordingMessages messages;
        CThirdOct2ChData r;
        r.fileName = "kept.VL3";
        r.userInfo = "kept";
        ReadOutcome outcome;
        outcome.accepted = r.Load(path);
        if (!outcome.accepted) {
            if (r.fileName != "kept.VL3" || r.userInfo != "kept" || r.leftLevel[0] != 0)
                outcome.problem = "a refused file changed the record";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        for (int i = 0; i < kThirdOctBands; ++i)
            if (!std::isfinite(r.leftLevel[i]) || !std::isfinite(r.rightLevel[i]) || !(r.bandFreq[i] > 0))
                outcome.problem = "accepted levels or centres no meter writes";
        if (!(r.intgTime > 0)) outcome.problem = "accepted a time weighting that is no time";
        (void)ThirdOct2ChInfoText(r);
        (void)ThirdOct2ChExportLines(r, true);
        return outcome;
    };
    ExpectReaderSurvivesMutations(row);
}

TEST(SplReaderMutations, ThirdOctaveSplFile) {
    TempFolder folder;
    const std::string fixtures = KELVO_FIXTURE_DIR;
    ReaderCase row;
    row.name = "third-octave SPL";
    row.seeds = {ReadWholeFile(fixtures + "/valid.oc3"), ReadWholeFile(fixtures + "/nonote.oc3"),
                 ReadWholeFile(fixtures + "/version255.oc3")};
    row.headerBytes = 16;
    row.read = [&folder, count = 0](const std::string& bytes) mutable {
        const std::string path = (folder / ("o" + std::to_string(count++) + ".oc3")).string();
        WriteWholeFile(path, bytes);
        RecordingMessages messages;
        CThirdOctSplData r;
        r.path = "kept.oc3";
        r.note = "kept";
        ReadOutcome outcome;
        outcome.accepted = r.Load(path);
        if (!outcome.accepted) {
            if (r.path != "kept.oc3" || r.note != "kept" || r.bandLevel[0] != 0 || r.specificLoudness[0] != 0)
                outcome.problem = "a refused file changed the record";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        for (int i = 0; i < kThirdOctBands; ++i)
            if (!std::isfinite(r.bandLevel[i]) || !(r.bandFreq[i] > 0))
                outcome.problem = "accepted levels or centres no meter writes";
        if (!(r.timeConstant > 0) || !(r.loudness >= 0)) outcome.problem = "accepted a time or loudness no meter writes";
        (void)SoneToPhon(r.loudness);
        return outcome;
    };
    ExpectReaderSurvivesMutations(row);
}

TEST(SplReaderMutations, ThirdOctaveTimeRecordFile) {
    TempFolder folder;
    const std::string fixtures = KELVO_FIXTURE_DIR;
    ReaderCase row;
    row.name = "third-octave time record";
    row.seeds = {ReadWholeFile(fixtures + "/full25.otr"), ReadWholeFile(fixtures + "/partial.otr"),
                 ReadWholeFile(fixtures + "/version1.otr")};
    row.headerBytes = 48;
    row.read = [&folder, count = 0](const std::string& bytes) mutable {
        const std::string path = (folder / ("t" + std::to_string(count++) + ".otr")).string();
        WriteWholeFile(path, bytes);
        RecordingMessages messages;
        auto set = std::make_unique<CThirdOctTimeRecData>();
        set->infoText = "kept";
        ReadOutcome outcome;
        outcome.accepted = set->Load(path);
        if (!outcome.accepted) {
            if (set->infoText != "kept" || set->RecordCount() != 0 || set->filePath != "Untitled.otr")
                outcome.problem = "a refused file changed the set";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        if (set->RecordsToKeep() < 2 || set->RecordCount() > set->RecordsToKeep() || set->bandCount > kThirdOctBands ||
            set->RingPosition() < 0 || set->RingPosition() >= set->RecordsToKeep())
            outcome.problem = "accepted counts the ring cannot hold";
        for (int i = 0; i < set->RecordsToKeep(); ++i)
            if (!std::isfinite(set->GetOrderedRecord(i).widebandLevel)) outcome.problem = "accepted a level no recorder writes";
        (void)set->ExportLines(true, false);
        return outcome;
    };
    ExpectReaderSurvivesMutations(row);
}

TEST(SplReaderMutations, OctaveSplFile) {
    TempFolder folder;
    const std::string fixtures = KELVO_FIXTURE_DIR;
    ReaderCase row;
    row.name = "octave SPL";
    row.seeds = {ReadWholeFile(fixtures + "/valid.oc1"), ReadWholeFile(fixtures + "/notext.oc1"),
                 ReadWholeFile(fixtures + "/version255.oc1")};
    row.headerBytes = 196;
    row.read = [&folder, count = 0](const std::string& bytes) mutable {
        const std::string path = (folder / ("o" + std::to_string(count++) + ".oc1")).string();
        WriteWholeFile(path, bytes);
        RecordingMessages messages;
        COctaveSplData r;
        r.path = "kept.oc1";
        r.info = "kept";
        ReadOutcome outcome;
        outcome.accepted = r.Load(path);
        if (!outcome.accepted) {
            if (r.path != "kept.oc1" || r.info != "kept" || r.bandLevel[0] != 0 || r.shown != 0)
                outcome.problem = "a refused file changed the record";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        if (r.bandCount != kOctaveSplBands || r.info.size() > bytes.size())
            outcome.problem = "accepted a band count or text the record cannot hold";
        // Everything that reads an accepted record, once, for the sanitizer build.
        (void)OctaveSplInfoReport(r);
        (void)OctaveSplTextLines(r, {&r});
        (void)OctaveSplCsvLines(r, {&r});
        return outcome;
    };
    ExpectReaderSurvivesMutations(row);
}
