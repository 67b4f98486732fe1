// ir/PirDialogsModel.h — what the impulse-response dialogs read, check and show, in
// numbers and texts: analysis parameters, file information, the scaling expression and
// the new rate of a resampling (no wx).
#pragma once

#include "core/PirHeader.h"

#include <string>

struct PirAnalysisSettings;

// The eight fields of the analysis-parameter dialog, the FFT length as its list index
// (0 .. 8 shown; anything else shows no selection).
struct PirAnalParValues {
    int FftLengthIndex = 0;
    int GateWarning = 0;
    int GateWindow = 0;
    int EtcWindow = 0;
    int SpectrumWindow = 0;
    float Gate1 = 0;    // ms, 5 .. 60
    float Gate2 = 0;    // ms, 70 .. 300
    float PreDelay = 0; // ms, -5000 .. 5000
};
PirAnalParValues LoadPirAnalParValues(const PirAnalysisSettings& settings);
// The FFT length from the list index (an empty selection, -1, gives 1024).
void StorePirAnalParValues(const PirAnalParValues& values, PirAnalysisSettings& settings);

// The edits of the analysis-parameter dialog in the order they are checked.
enum class PirAnalParField { None, Gate1, Gate2, PreDelay };
// Reads the three edits into `values`; on the first bad one returns it with its message
// and leaves `values` unchanged.
PirAnalParField ReadPirAnalParEdits(const std::string& gate1, const std::string& gate2, const std::string& preDelay,
                                    PirAnalParValues* values, std::string* message);

// The file-information text: "File: <title>" and the record's rate, length and input.
std::string PirInfoText(const std::string& title, const PirHeader& header);

// Notes are stored as 8-bit Windows-1252 bytes and edited as UTF-8; a character the code
// page lacks becomes '?', and invalid UTF-8 bytes are read as Latin-1.
std::string Cp1252ToUtf8(const std::string& bytes);
std::string Utf8ToCp1252(const std::string& text);

// The expression of the last accepted scaling, "1" at program start.
std::string& LastScalingExpression();
// Evaluates a scaling expression: true with the factor, or false when the evaluator
// reports an error (the caller shows "Syntax error in expression!").
bool EvaluateScalingExpression(const std::string& text, float* factor);

// The new rate and antialiasing factor of a resampling as typed: the rate 1000 .. 200000
// Hz, the factor 0.5 .. 0.95. The first bad edit is returned with its message.
enum class ResampleField { None, NewRate, Antialiasing };
ResampleField ReadResampleEdits(const std::string& newRate, const std::string& antialiasing, unsigned* rate,
                                float* factor, std::string* message);
