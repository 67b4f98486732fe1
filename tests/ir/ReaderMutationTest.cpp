// The WAV import against a seeded sweep of random damage: no crash or read outside a buffer
// (the sanitizer build runs this too), a refusal hands back nothing and closes the file, and
// an accepted record is one the program can use. The records the WAV import, the .pir codec
// and the other importers accept then go through the views and analyses of a record, which
// must write only numbers of it.
#include "RecordViewTexts.h"
#include "tests/core/PirTestBytes.h"
#include "tests/core/RecordPromises.h"
#include "tests/core/RecordReaderRows.h"

#include "audio/WavFile.h"
#include "ir/DocImportWav.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The import's road once the channel dialog has answered `channel` from `startFrame`; with
// `throughTheViews`, an accepted record also goes through the views and analyses.
ReaderCase WavImportRow(int channel, std::int64_t startFrame, bool throughTheViews) {
    return {"wav import, channel " + std::to_string(channel) + " from " + std::to_string(startFrame),
            {PirFixture("import_mono16.wav"), PirFixture("import_stereo24.wav"), PirFixture("import_float6.wav")},
            44,
            [channel, startFrame, throughTheViews](const std::string& bytes) {
                RecordingMessages messages;
                ReadOutcome outcome;
                CWavFile wav;
                if (wav.OpenReadBuffer(bytes.data(), bytes.size()) != kWavOk)
                    return outcome;
                if (CheckWavImport(wav) != WavImportOpen::Ready) {
                    if (wav.GetMode() != CWavFile::kClosed)
                        outcome.problem = "a refused file stays open";
                    return outcome;
                }
                PirFileContents record;
                outcome.accepted = ReadWavImport(wav, channel, startFrame, true, "x.wav", record);
                if (outcome.accepted) {
                    // A WAV file brings back a record exported at any rate a record holds.
                    outcome.problem = ImportedRecordProblemAtRates(record, 1, std::numeric_limits<std::int32_t>::max());
                    if (outcome.problem.empty() && throughTheViews)
                        AppendRecordViewTexts(record.Header, record.Samples.data(), &outcome.texts);
                } else if (!record.Samples.empty() || record.Header.NumSamples != 0)
                    outcome.problem = "a refusal handed back a record";
                return outcome;
            }};
}

}  // namespace

TEST(ReaderMutation, WavImportKeepsItsPromises) {
    for (const ReaderCase& row : {WavImportRow(0, 0, false), WavImportRow(0, 3, false)}) {
        SCOPED_TRACE(row.name);
        ExpectReaderSurvivesMutations(row);
    }
}

// The readers' records in the views: fewer mutations than the readers' own sweeps, which
// cover their refusals; here it is what the views make of an acceptance. Each accepted
// record is printed whole by every export, so a few hundred acceptances per row already
// take longer than the readers' sweeps.
TEST(ReaderMutation, AcceptedRecordsReachTheViewsAsNumbers) {
    std::vector<ReaderCase> rows = ImporterRows(AppendRecordViewTexts);
    rows.push_back(RecordReaderRow("open .pir", PirSeeds(), 80, ReadPirDocument, DocumentRecordProblem,
                                   AppendRecordViewTexts));
    rows.push_back(WavImportRow(0, 0, true));
    rows.push_back(WavImportRow(0, 3, true));
    for (const ReaderCase& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectReaderSurvivesMutations(row, 400);
    }
}
