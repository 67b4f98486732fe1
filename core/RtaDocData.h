// core/RtaDocData.h — what the measurement document holds, and its file and overlay operations, without the window framework.
#pragma once

#include "core/PirHeader.h"
#include "core/SettingsRecords.h"
#include "core/TargetCurves.h"

#include <iosfwd>
#include <string>
#include <vector>

// The document (CRtaDoc) derives from this, so every member is reached by its own name.
// Every reader here takes a stream that the caller opened, checks the whole file into
// temporaries and changes the data only once the file has been accepted.
class RtaDocData {
public:
    RtaDocData();
    ~RtaDocData();
    RtaDocData(const RtaDocData&) = delete;
    RtaDocData& operator=(const RtaDocData&) = delete;

    // Channel records of the analyser and frequency-response modes: the process-wide
    // record buffers (kRecordHalfSamples floats each), not owned.
    float* LeftRecord = nullptr;
    float* RightRecord = nullptr;
    // The document's record: kPirMaxSamples floats from std::calloc, owned; the first
    // Header.NumSamples count. ResetRecord replaces it.
    float* Samples = nullptr;
    // The overlay record: OverlayHeader.NumSamples floats from new[], owned; nullptr
    // when there is no overlay.
    float* OverlaySamples = nullptr;
    int NewBlockFlag = 0; // the channel records hold a block the active view has not processed
    AnalyzerParams Params;
    PirHeader Header{};
    PirHeader OverlayHeader{};
    GeneratorSettings GenSettings;
    std::string Note; // bytes as stored in the file (8-bit code page)
    TargetFrMagArray TargetCurves1; // single-channel frequency-response mode
    TargetFrMagArray TargetCurves2; // dual-channel frequency-response mode
    TargetSpectrumArray TargetSpectra; // spectrum analyser

    // An empty record: a new zeroed Samples buffer, no note, `header`.
    void ResetRecord(const PirHeader& header);
    // Reads a whole .pir file into the record. A refused file shows its message, returns
    // false and leaves the record, its header and the note as they were.
    bool ReadRecord(std::istream& in);
    // Writes the record as a complete .pir file.
    bool WriteRecord(std::ostream& out) const;

    // Zeroes both channel records and flags them as a new block.
    void ClearChannelRecords();

    // Adds the samples of a .pir file of the same input device, length, rate and
    // sensitivity to the record. Any refusal shows its message and leaves Samples as
    // they were; Header and Note never change.
    bool SumRecord(std::istream& in);

    // Copies the record and its header into the overlay.
    void CopyRecordToOverlay();
    void DropOverlay();
    // Reads a .pir file into the overlay (no note). A refused header keeps the previous
    // overlay; a failure after that leaves no overlay.
    bool ReadOverlay(std::istream& in);
    // "Overlay does not exist!" or the overlay's length, rate and sensitivity.
    void ShowOverlayInfo() const;

    void AddTargetCurve(const std::vector<float>& freq, const std::vector<float>& mag, TargetFrMagArray& target);
    // 1 when the file was loaded into a new last element of TargetSpectra, else 0.
    int LoadTargetSpectrumTxt(const std::string& path, int showMessages);
    void DeleteAllTargetSpectra();
    void DeleteLastTargetSpectrum();
};
