// impedance/ImpedanceText.h — impedance curves as text: the commented .txt, plain .zma and
// CSV exports, the reader of .zma and text files, and the import of what it read.
#pragma once

#include "impedance/ImpCurve.h"

#include <string>
#include <vector>

enum class ImpedanceTextKind { CommentedTxt, PlainZma, Csv };

// The lines of an export of the curve's points, without line ends. CSV lines follow the
// decimal separator ('.' or ','); numbers are written in the "C" locale.
std::vector<std::string> ImpedanceTextLines(const CImpCurve& curve, ImpedanceTextKind kind, char decimalSeparator);
// Writes those lines, each ended with "\r\n"; false when the file cannot be created.
bool WriteImpedanceText(const std::string& path, const CImpCurve& curve, ImpedanceTextKind kind,
                        char decimalSeparator);

// Appends every point of a .zma or text file (frequency, magnitude, optional phase per line,
// separated by blanks, tabs or commas; lines not starting with a digit or '.' are skipped).
// False after showing the message of the first problem.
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
