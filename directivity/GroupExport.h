// directivity/GroupExport.h — fractional-octave magnitude and phase of a response, or of
// every response of its angle series, written as FRD, text or CSV files for loudspeaker
// design tools (no wx).
#pragma once

#include <string>
#include <vector>

#include "directivity/DirectivitySeries.h"

inline constexpr const char* kNoDocumentFileMessage =
    "To execute this command,\n- load PIR file from disk,\n- or save current IR to disk!";
inline constexpr const char* kNoDegSuffixMessage = "File name does not contain _deg suffix";

struct GroupExportOptions {
    bool Gated = false;
    int GateStart = 0;    // samples
    int GateLength = 0;   // samples
    float PhaseDelayMs = 0;
    int FftLength = 4096;
    int GateWindow = 0;   // the analysis gate's tail taper (0 none, 1..3 half-Hann 1/8, 1/4, 1/2)
    int Bands = 3;        // B of 1/B octave
    float Low = 20;
    float High = 20000;
    bool BandsOnly = false;       // one line per band centre, else 48 points per octave
    bool NominalCentres = true;   // ISO 266 nominal band frequencies
    bool Compensation = false;    // subtract the microphone compensation when it is on
    bool Mirror = false;          // also write -a when -a was not measured
    bool Frd = false;
    bool Csv = false;
    int LevelUnits = 0;           // of the frequency-response window
};

// The smoothing choices of the dialog, B = 1, 2, 3, 6, 9, 12, 24.
inline constexpr int kGroupExportBands[] = {1, 2, 3, 6, 9, 12, 24};

struct FrCurve {
    std::vector<float> Frequency; // Hz
    std::vector<float> Magnitude; // dB in `Units`
    std::vector<float> Phase;     // degrees, wrapped
    std::string Units;
};

// The curve of one .pir file, or false when the file cannot be read (after its message)
// or the gate leaves too little of it (a gate under 128 samples, or a record shorter than
// the gate start and 512 samples).
bool ComputeGroupResponse(const std::string& path, const GroupExportOptions& options, FrCurve* curve);

// The three file forms. False when the file cannot be created.
bool WriteFrdFile(const std::string& path, const FrCurve& curve);
bool WriteFrTextFile(const std::string& path, const FrCurve& curve);
bool WriteFrCsvFile(const std::string& path, const FrCurve& curve);

// Why the rows cannot be exported ("" when they can).
std::string GroupExportRefusal(const GroupExportOptions& options, std::size_t rows);

// The rows of the dialog for the document's file: every file of its series when its name
// carries an angle (`group` set), else the file alone at angle 0.
std::vector<SeriesFile> GroupExportRows(const std::string& documentPath, bool* group);

// Writes the files of every row (group) or of the single file, in the folder of the rows.
// Stops at a name without a "_deg" suffix, after saying so. Returns the paths written.
std::vector<std::string> RunGroupExport(const std::vector<SeriesFile>& rows, bool group,
                                        const GroupExportOptions& options);
