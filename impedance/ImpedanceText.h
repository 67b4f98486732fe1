// impedance/ImpedanceText.h — the impedance program's text files: its exports and import of
// .zma and text files through the one impedance text codec (core/ImpedanceTextFile.h), and
// the names it gives them.
#pragma once

#include "core/ImpedanceTextFile.h"
#include "impedance/ImpCurve.h"

#include <string>
#include <vector>

// The curve's points as the text codec takes them.
ImpedancePoints ImpedancePointsOf(const CImpCurve& curve);
// Writes an export of the curve's points; false when the file cannot be created.
bool WriteImpedanceText(const std::string& path, const CImpCurve& curve, ImpedanceTextKind kind,
                        char decimalSeparator);

// Appends every point of a .zma or text file to the three arrays; false after showing the
// message of the first problem ("Lexical error in line: %d!" names a line that does not
// convert).
bool ReadImpedanceText(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes,
                       std::vector<float>& phases);

// Fills `curve` from points read: at most the first 1000, each kept only when its frequency
// rises above the last kept one; cursor 0; points per octave from the kept points.
void ImportImpedancePoints(const std::vector<float>& frequencies, const std::vector<float>& magnitudes,
                           const std::vector<float>& phases, CImpCurve& curve);

// "zma" or "txt" as the path's last three characters, in any case.
bool IsImpedanceTextPath(const std::string& path);
// The document title of an imported file: its name with the extension's last three
// characters replaced by "zcv".
std::string ImportedTitle(const std::string& path);
// The proposed export name: the title with ".zcv" replaced by `extension` (".txt", ".ZMA",
// ".csv"); a title without ".zcv" stays unchanged.
std::string ExportFileName(const std::string& title, const std::string& extension);
