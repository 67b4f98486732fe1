// tests/core/RecordPromises.h — what a reader promises of an accepted record, for the mutation rows of every folder.
#pragma once

#include "core/DocExport.h"
#include "core/DocImport.h"
#include "core/PirHeader.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

// The problems of a record the program is about to draw, analyse and divide by; empty when
// there are none.
inline std::string RecordProblem(const PirHeader& h, const float* samples) {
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

// An accepted import: the record above, padded to at least 2048 samples, at a rate within
// `lowestRate`..`highestRate`, of a kind the views know and with at least one average.
inline std::string ImportedRecordProblemAtRates(const PirFileContents& record, int lowestRate, int highestRate) {
    const PirHeader& h = record.Header;
    if (record.Samples.size() != static_cast<std::size_t>(std::max(h.NumSamples, 0)))
        return "sample array does not match the header";
    if (h.NumSamples < kImportMinSamples)
        return "too few samples";
    if (h.SampleRate < lowestRate || h.SampleRate > highestRate)
        return "rate " + std::to_string(h.SampleRate);
    if (!(h.SampleRateKHz > 0.0f))
        return "rate in kHz not positive";
    if (h.RecordKind != kRecordSignal && h.RecordKind != kRecordImpulseResponse)
        return "record kind " + std::to_string(h.RecordKind);
    if (h.NumAverages < 1)
        return "averages " + std::to_string(h.NumAverages);
    return RecordProblem(h, record.Samples.data());
}

// The text and binary imports hold the rate to what they share.
inline std::string ImportedRecordProblem(const PirFileContents& record) {
    return ImportedRecordProblemAtRates(record, kMinImportRate, kMaxImportRate);
}

// The downstream step of a record row in core: the text, CSV and MLSSA exports of an accepted
// record, and the scale a WAV export divides by, as the texts the sweep scans.
inline void AppendRecordExports(const PirHeader& h, const float* samples, std::vector<std::string>* texts) {
    std::ostringstream text, csv, mlssa;
    WriteTextExport(text, h, samples);
    WriteCsvExport(csv, h, samples, nullptr);
    WriteMlssaTextExport(mlssa, h, samples);
    texts->insert(texts->end(), {text.str(), csv.str(), mlssa.str()});
    texts->push_back("wav divisor " + std::to_string(WavExportDivisor(samples, h.NumSamples)));
}
