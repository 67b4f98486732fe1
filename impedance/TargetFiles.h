// impedance/TargetFiles.h — which reader a target curve's file goes to, by its ending
// (no wx).
#pragma once

#include <string>
#include <vector>

namespace dunx {

// Appends the file's points to the three arrays through the reader its ending picks (the
// last three characters in any case, ImpedanceFileTypeOf): .zcv or .zma; false after the
// reader's own message, or after "Wrong impedance file type!" for any other ending.
bool ReadTargetPoints(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes,
                      std::vector<float>& phases);

}  // namespace dunx
