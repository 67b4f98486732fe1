// impedance/TargetFiles.h — which reader a target curve's file goes to, by its ending
// (no wx).
#pragma once

#include <string>
#include <vector>

namespace dunx {

// The reader of text impedance files, registered by the program where it is built.
using ImpedanceTextReader = bool (*)(const std::string& path, std::vector<float>& frequencies,
                                     std::vector<float>& magnitudes, std::vector<float>& phases);
void SetImpedanceTextReader(ImpedanceTextReader reader);

// Appends the file's points to the three arrays through the reader its ending picks (the
// last three characters in any case, ImpedanceFileTypeOf); false
// after the reader's own message, or after "Wrong impedance file type!" for any other ending
// (and for a text file while no text reader is registered).
bool ReadTargetPoints(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes,
                      std::vector<float>& phases);

}  // namespace dunx
