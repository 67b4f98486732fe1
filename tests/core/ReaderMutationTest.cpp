// Every reader of core's file formats against a seeded sweep of random damage: no reader
// crashes or reads outside a buffer (the sanitizer build runs this too), a refused file leaves
// the document exactly as it was, and whatever is accepted is a record the program can use.
#include "PirTestBytes.h"
#include "RecordPromises.h"
#include "RecordReaderRows.h"
#include "TargetSpectrumRow.h"

#include "core/DocImport.h"
#include "core/RtaDocData.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// One document shared by the .pir rows; each read starts from the same known state, with
// the record of `recordFixture` when one is named.
struct PirTarget {
    explicit PirTarget(const char* recordFixture = nullptr) : record(recordFixture ? PirFixture(recordFixture) : "") {
        Reset();
        before = std::make_unique<DocSnapshot>(doc);
    }
    void Reset() {
        FillWithPreviousState(doc);
        if (!record.empty()) {
            auto in = AsStream(record);
            doc.ReadRecord(in);
        }
    }
    std::string record;
    RtaDocData doc;
    std::unique_ptr<DocSnapshot> before;
};

ReaderCase OpenPirRow(PirTarget& target) {
    return {"open .pir", PirSeeds(), 80, [&target](const std::string& bytes) {
                RecordingMessages messages;
                auto in = AsStream(bytes);
                ReadOutcome outcome;
                outcome.accepted = target.doc.ReadRecord(in);
                if (outcome.accepted) {
                    if (!messages.shown.empty())
                        outcome.problem = "accepted with a message: " + messages.shown.front();
                    else
                        outcome.problem = RecordProblem(target.doc.Header, target.doc.Samples);
                    if (outcome.problem.empty())
                        AppendRecordExports(target.doc.Header, target.doc.Samples, &outcome.texts);
                } else if (messages.shown.size() != 1) {
                    outcome.problem = "refused with " + std::to_string(messages.shown.size()) + " messages";
                } else if (!target.before->SameAs(target.doc)) {
                    outcome.problem = "refusal changed the document";
                }
                target.Reset();
                return outcome;
            }};
}

// Summing needs a record of the same device, length, rate and sensitivity: the seed is the
// file the document holds.
ReaderCase LoadAndSumRow(PirTarget& target) {
    return {"load and sum", {target.record}, 80, [&target](const std::string& bytes) {
                RecordingMessages messages;
                auto in = AsStream(bytes);
                ReadOutcome outcome;
                outcome.accepted = target.doc.SumRecord(in);
                if (outcome.accepted) {
                    // The sum is what the document holds from now on.
                    outcome.problem = RecordProblem(target.doc.Header, target.doc.Samples);
                    if (outcome.problem.empty())
                        AppendRecordExports(target.doc.Header, target.doc.Samples, &outcome.texts);
                } else if (messages.shown.size() != 1)
                    outcome.problem = "refused with " + std::to_string(messages.shown.size()) + " messages";
                else if (!outcome.accepted && !target.before->SamplesSameAs(target.doc))
                    outcome.problem = "refusal changed the samples";
                target.Reset();
                return outcome;
            },
            // Summing needs the same device, length, rate and sensitivity: few damaged
            // files agree on all four.
            0.005};
}

ReaderCase LoadAsOverlayRow(PirTarget& target) {
    return {"load as overlay", PirSeeds(), 80, [&target](const std::string& bytes) {
                RecordingMessages messages;
                auto in = AsStream(bytes);
                ReadOutcome outcome;
                outcome.accepted = target.doc.ReadOverlay(in);
                // Whatever happened, the overlay buffer must match its header; touching every
                // sample lets the address sanitizer catch a short buffer.
                if (target.doc.OverlaySamples) {
                    if (outcome.accepted) {
                        outcome.problem = RecordProblem(target.doc.OverlayHeader, target.doc.OverlaySamples);
                        if (outcome.problem.empty())
                            AppendRecordExports(target.doc.OverlayHeader, target.doc.OverlaySamples, &outcome.texts);
                    } else if (target.doc.OverlayHeader.NumSamples < 1 ||
                             target.doc.OverlayHeader.NumSamples > kPirMaxSamples)
                        outcome.problem = "overlay count " + std::to_string(target.doc.OverlayHeader.NumSamples);
                    else {
                        volatile float sum = 0;
                        for (int k = 0; k < target.doc.OverlayHeader.NumSamples; ++k)
                            sum = sum + target.doc.OverlaySamples[k];
                    }
                }
                target.doc.CopyRecordToOverlay(); // back to the starting overlay
                return outcome;
            }};
}

}  // namespace

TEST(ReaderMutation, DocumentReadersKeepTheirPromises) {
    PirTarget target;
    PirTarget summed("current_note.pir");
    for (const ReaderCase& row : {OpenPirRow(target), LoadAndSumRow(summed), LoadAsOverlayRow(target)}) {
        SCOPED_TRACE(row.name);
        ExpectReaderSurvivesMutations(row, 4000);
    }
}

TEST(ReaderMutation, ImportersKeepTheirPromises) {
    for (const ReaderCase& row : ImporterRows(AppendRecordExports)) {
        SCOPED_TRACE(row.name);
        ExpectReaderSurvivesMutations(row);
    }
}

TEST(ReaderMutation, TargetSpectrumTextKeepsItsPromises) {
    RtaDocData doc;
    TempFolder folder;
    ExpectReaderSurvivesMutations(TargetSpectrumRow(doc, folder));
    EXPECT_TRUE(doc.TargetSpectra.empty());
}
