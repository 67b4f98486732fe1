// core/ImpedanceTextFile.h — impedance curves as text (.zma, commented .txt and CSV): the one
// writer of the impedance program's exports and the one reader that every program's
// impedance text files go through (no wx).
#pragma once

#include <istream>
#include <string>
#include <vector>

// Frequency (Hz), magnitude (ohm) and phase (degrees) of each point; the three arrays are
// equally long.
struct ImpedancePoints {
    std::vector<float> frequency, magnitude, phase;
};

enum class ImpedanceTextKind { CommentedTxt, PlainZma, Csv };

// The lines of an export, without line ends: each point "%.3f" three times (a frequency below
// 0.1 Hz with the decimals that keep three significant digits), between them two blanks, or
// ", " in CSV, where the decimal separator ',' turns every ',' into ';' and then
// every '.' into ','. Numbers are written in the "C" locale.
std::vector<std::string> ImpedanceTextLines(const ImpedancePoints& points, ImpedanceTextKind kind,
                                            char decimalSeparator);
// Writes those lines, each ended with "\r\n"; false when the file cannot be created.
bool WriteImpedanceTextFile(const std::string& path, const ImpedancePoints& points, ImpedanceTextKind kind,
                            char decimalSeparator);

enum class ImpedanceTextResult { Ok, LexicalError, TooFewPoints, NotAscending };

struct ImpedanceTextRead {
    ImpedanceTextResult result = ImpedanceTextResult::Ok;
    int line = 0;  // the line of a lexical error, counting every line from 1
};

// Reads every point by the frequency-response text grammar (core/FrTextReader.h) with a
// third column: frequency, magnitude and an optional phase (0 when absent) a line. Points
// at 0 Hz at the head of the file are left out; a frequency, magnitude or phase beyond the
// shared bounds (core/LevelLimits.h) is a lexical error of its line. At least three points
// kept, frequencies never falling (equal neighbours pass). `points` changes only when the
// result is Ok.
ImpedanceTextRead ReadImpedanceTextPoints(std::istream& in, ImpedancePoints& points);

// Opens and reads a file, and shows why it was refused: "Can't open: <path>!",
// `lexicalErrorPrefix`, the line number and "!" (each program words it its own way),
// "At least 3 frequencies must be defined!" or "Frequencies must be entered in ascending
// order!". `points` changes only on success.
bool ReadImpedanceTextFile(const std::string& path, const std::string& lexicalErrorPrefix, ImpedancePoints& points);
