// fr/ImpedanceFiles.h — impedance curves read as overlays of the magnitude graph: the
// impedance program's .zcv documents and .zma text files, through their one codec each in
// core/ (no wx).
#pragma once

#include <string>
#include <vector>

// Which reader a path asks for, by its last three characters in any case.
enum class ImpedanceFileType { Zcv, Zma, Other };
ImpedanceFileType ImpedanceFileTypeOf(const std::string& path);

// The frequency and magnitude of every point of a current-layout .zcv document with at least
// one point; any other file is refused with "This is not proper ZCV file". Every refusal
// shows its message and leaves both arrays empty.
bool ReadZcvImpedance(const std::string& path, std::vector<float>* freq, std::vector<float>* magnitude);
// Frequency (Hz) and impedance magnitude (ohm) pairs of a text file: at least three points,
// frequencies not descending; a line that does not convert gives "Lexical error in line %d!".
bool ReadZmaImpedance(const std::string& path, std::vector<float>* freq, std::vector<float>* magnitude);
