// tests/core/RecordReaderRows.h — the record readers that hand back a PirFileContents (the
// .pir document codec and the importers) as mutation sweep rows, with the consumers an
// accepted record goes through as a parameter: core's own tests use its exports, the
// views' tests everything that shows and analyses a record.
#pragma once

#include "PirTestBytes.h"
#include "RecordPromises.h"

#include "core/DocImport.h"
#include "core/PirFile.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"

#include <functional>
#include <istream>
#include <string>
#include <vector>

using RecordRead = std::function<bool(std::istream&, PirFileContents&)>;
using RecordUse = void (*)(const PirHeader&, const float*, std::vector<std::string>* texts);
using RecordCheck = std::string (*)(const PirFileContents&);

// An accepted record must pass `check` and then goes through `use`.
inline ReaderCase RecordReaderRow(std::string name, std::vector<std::string> seeds, std::size_t headerBytes,
                                  RecordRead read, RecordCheck check, RecordUse use) {
    return {std::move(name), std::move(seeds), headerBytes, [read, check, use](const std::string& bytes) {
                RecordingMessages messages;
                auto in = AsStream(bytes);
                PirFileContents record;
                ReadOutcome outcome;
                outcome.accepted = read(in, record);
                if (outcome.accepted)
                    outcome.problem = check(record);
                if (outcome.accepted && outcome.problem.empty())
                    use(record.Header, record.Samples.data(), &outcome.texts);
                return outcome;
            }};
}

// What a whole document read must give: a record, as many samples as its header says.
inline std::string DocumentRecordProblem(const PirFileContents& record) {
    if (record.Samples.size() != static_cast<std::size_t>(std::max(record.Header.NumSamples, 0)))
        return "sample array does not match the header";
    return RecordProblem(record.Header, record.Samples.data());
}

inline std::vector<std::string> PirSeeds() {
    return {PirFixture("current_note.pir"), PirFixture("old_layout.pir"), PirFixture("current_no_note.pir")};
}

// Every importer from each of its fixtures; the header span covers each format's header.
inline std::vector<ReaderCase> ImporterRows(RecordUse use) {
    const auto row = [use](const char* fixture, RecordRead import, std::size_t headerBytes) {
        return RecordReaderRow(std::string("import ") + fixture, {PirFixture(fixture)}, headerBytes, std::move(import),
                               ImportedRecordProblem, use);
    };
    const auto named = [](bool (*import)(std::istream&, const std::string&, PirFileContents&)) -> RecordRead {
        return [import](std::istream& in, PirFileContents& record) { return import(in, "x", record); };
    };
    const RecordRead timeAmplitude = [](std::istream& in, PirFileContents& record) {
        return ImportTimeAmplitudeText(in, "x", true, record);
    };
    return {
        row("import_ir100.tim", named(ImportTimFile), 14),
        row("import_signal64.tim", named(ImportTimFile), 14),
        row("import_v1.wmb", named(ImportWmbFile), 41),
        row("import_v3.wmb", named(ImportWmbFile), 868),
        row("import_v4.wmb", named(ImportWmbFile), 928),
        row("import_mlssa.txt", named(ImportMlssaText), 40),
        row("import_time_amplitude.txt", timeAmplitude, 60),
    };
}
