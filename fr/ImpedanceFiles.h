// fr/ImpedanceFiles.h — impedance curves read as overlays of the magnitude graph: the
// impedance program's .zcv documents and .zma text files (no wx).
#pragma once

#include <string>
#include <vector>

// Which reader a path asks for, by its last three characters in any case.
enum class ImpedanceFileType { Zcv, Zma, Other };
ImpedanceFileType ImpedanceFileTypeOf(const std::string& path);

// Reads the frequency and magnitude of every point of a .zcv document. A wrong signature,
// a point count below 1 or one that the file does not hold is refused with "This is not
// proper ZCV file"; every refusal shows its message and leaves both arrays empty.
bool ReadZcvImpedance(const std::string& path, std::vector<float>* freq, std::vector<float>* magnitude);
// Reads frequency (Hz) and impedance magnitude (ohm) pairs of a text file: at least three
// points, frequencies not descending.
bool ReadZmaImpedance(const std::string& path, std::vector<float>* freq, std::vector<float>* magnitude);
