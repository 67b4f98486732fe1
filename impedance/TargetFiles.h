// impedance/TargetFiles.h — which reader a target curve's file goes to, by its ending
// (no wx).
#pragma once

#include <string>
#include <vector>

namespace dunx {

enum class TargetFileKind { Zcv, Zma, Other };
// The last three characters of the path without regard to case: "zcv", "zma", or other.
TargetFileKind TargetFileKindOf(const std::string& path);

// The reader of text impedance files, registered by the program where it is built.
using ImpedanceTextReader = bool (*)(const std::string& path, std::vector<float>& frequencies,
                                     std::vector<float>& magnitudes, std::vector<float>& phases);
void SetImpedanceTextReader(ImpedanceTextReader reader);

// Appends the file's points to the three arrays through the reader its ending picks; false
// after the reader's own message, or after "Wrong impedance file type!" for any other ending
// (and for a text file while no text reader is registered).
bool ReadTargetPoints(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes,
                      std::vector<float>& phases);

}  // namespace dunx
