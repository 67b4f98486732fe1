// room/SpatialTable.h — the table of spatial parameters (4 rows, the 8 bands after a header
// column) and its clipboard text, text file and CSV file (no wx).
#pragma once

#include <string>
#include <vector>

class CIaccData;
class CLFData;

inline constexpr int kSpatialTableRows = 4;
inline constexpr int kSpatialTableColumns = 9;

// What the value rows hold; the exports take their heading and file names from it.
enum class SpatialKind { None, Iacc, Lf };

struct SpatialTable {
    std::string cells[kSpatialTableRows][kSpatialTableColumns];
    SpatialKind kind = SpatialKind::None;
};

// "F (Hz)" with the band frequencies ("Wide" for the unfiltered band) and three rows of "-".
SpatialTable NewSpatialTable();
// Header in column 0, then values[c - 1] in `format` (NaN as "-"), or "-" everywhere when
// `values` is null.
void FillSpatialRow(SpatialTable& table, int row, const std::string& header, const double* values,
                    const char* format);
void ShowIaccRows(SpatialTable& table, const CIaccData& iacc);
void ShowLfRows(SpatialTable& table, const CLFData& lf);

// "Inter-aural crosscorrelation parameters:" or "Lateral energy fraction parameters:".
const char* SpatialHeading(SpatialKind kind);
// "IACC.<extension>" or "LF.<extension>".
std::string SpatialFileName(SpatialKind kind, const char* extension);

// One row of the text exports: each cell padded with blanks to 10 characters, a longer cell
// followed by one blank so that cells never run together.
std::string SpatialTextLine(const SpatialTable& table, int row);
// One row as CSV: each cell followed by ',', or by ';' with decimal commas when the
// decimal separator is ','.
std::string SpatialCsvLine(const SpatialTable& table, int row);

// The heading and the rows, each line ending "\r\n".
std::string SpatialClipboardText(const SpatialTable& table, SpatialKind kind);
// The heading, a blank line and the rows; "Can't create the file" when it cannot be written.
bool WriteSpatialTextFile(const std::string& path, const SpatialTable& table, SpatialKind kind);
// The CSV rows without a heading, with the decimal-separator setting.
bool WriteSpatialCsvFile(const std::string& path, const SpatialTable& table);
