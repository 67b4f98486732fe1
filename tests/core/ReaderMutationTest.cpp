// Every reader of core's file formats against a seeded sweep of random damage: no reader
// crashes or reads outside a buffer (the sanitizer build runs this too), a refused file leaves
// the document exactly as it was, and whatever is accepted is a record the program can use.
#include "PirTestBytes.h"

#include "core/DocImport.h"
#include "core/RtaDocData.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The problems of a record the program is about to draw, analyse and divide by.
std::string RecordProblem(const PirHeader& h, const float* samples) {
    if (h.NumSamples < 1 || h.NumSamples > kPirMaxSamples)
        return "sample count " + std::to_string(h.NumSamples);
    if (h.SampleRate <= 0)
        return "sample rate " + std::to_string(h.SampleRate);
    if (!(std::isfinite(h.Sensitivity) && h.Sensitivity > 0.0f))
        return "sensitivity " + std::to_string(h.Sensitivity);
    if (h.CursorPos < 0 || h.CursorPos >= h.NumSamples)
        return "cursor " + std::to_string(h.CursorPos);
    if (!(h.MarkerPos == -1 || (h.MarkerPos >= 0 && h.MarkerPos < h.NumSamples)))
        return "marker " + std::to_string(h.MarkerPos);
    for (int k = 0; k < h.NumSamples; ++k)
        if (!std::isfinite(samples[k]))
            return "sample " + std::to_string(k) + " is not finite";
    return {};
}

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

std::vector<std::string> PirSeeds() {
    return {PirFixture("current_note.pir"), PirFixture("old_layout.pir"), PirFixture("current_no_note.pir")};
}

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
                if (!outcome.accepted && messages.shown.size() != 1)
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
                    if (outcome.accepted)
                        outcome.problem = RecordProblem(target.doc.OverlayHeader, target.doc.OverlaySamples);
                    else if (target.doc.OverlayHeader.NumSamples < 1 ||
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

using Importer = std::function<bool(std::istream&, const std::string&, PirFileContents&)>;

ReaderCase ImportRow(const char* fixture, Importer import, std::size_t headerBytes) {
    return {std::string("import ") + fixture, {PirFixture(fixture)}, headerBytes,
            [import](const std::string& bytes) {
                RecordingMessages messages;
                auto in = AsStream(bytes);
                PirFileContents record;
                ReadOutcome outcome;
                outcome.accepted = import(in, "x", record);
                if (!outcome.accepted)
                    return outcome;
                const PirHeader& h = record.Header;
                if (record.Samples.size() != static_cast<std::size_t>(std::max(h.NumSamples, 0)))
                    outcome.problem = "sample array does not match the header";
                else if (h.NumSamples < kImportMinSamples)
                    outcome.problem = "too few samples";
                else if (h.SampleRate < 1000 || h.SampleRate > 500000)
                    outcome.problem = "rate " + std::to_string(h.SampleRate);
                else if (!(h.SampleRateKHz > 0.0f))
                    outcome.problem = "rate in kHz not positive";
                else if (h.RecordKind != kRecordSignal && h.RecordKind != kRecordImpulseResponse)
                    outcome.problem = "record kind " + std::to_string(h.RecordKind);
                else
                    outcome.problem = RecordProblem(h, record.Samples.data());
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
    const auto timeAmplitude = [](std::istream& in, const std::string& path, PirFileContents& record) {
        return ImportTimeAmplitudeText(in, path, true, record);
    };
    const ReaderCase rows[] = {
        ImportRow("import_ir100.tim", ImportTimFile, 14),
        ImportRow("import_signal64.tim", ImportTimFile, 14),
        ImportRow("import_v1.wmb", ImportWmbFile, 41),
        ImportRow("import_v3.wmb", ImportWmbFile, 868),
        ImportRow("import_v4.wmb", ImportWmbFile, 928),
        ImportRow("import_mlssa.txt", ImportMlssaText, 40),
        ImportRow("import_time_amplitude.txt", timeAmplitude, 60),
    };
    for (const ReaderCase& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectReaderSurvivesMutations(row);
    }
}
