// room/GridReportTable.h — the room-parameter table of a CRevEstData record as texts: its
// shape, its cells, and the lines of its clipboard, text-file and CSV exports (no wx).
#pragma once

#include <string>
#include <vector>

class CRevEstData;

// One row a parameter, one column a band; row 0 and column 0 hold the headers.
struct GridReportTable {
    int rows = 0;
    int columns = 0;
    std::vector<std::vector<std::string>> cells;  // [row][column]
    const std::string& Cell(int row, int column) const { return cells[std::size_t(row)][std::size_t(column)]; }
};

// 13 rows for an octave record (the bass ratio last), else 12; a column for every band but
// the wide band, which gets column 1 when the record shows it. Bands not computed read " - ".
GridReportTable MakeGridReportTable(const CRevEstData& record);
// "Acoustical parameters (1/3-octave resolution)" or its 1/1-octave twin.
std::string GridReportResolutionCaption(const CRevEstData& record);

// The exports run along the table's columns: one line a column (the headers first, then a
// band a line), the cells of each row in order.
// Text: each cell padded to 10 characters, and always followed by at least one blank so
// that a long header cannot run into the next value.
std::vector<std::string> GridReportTextLines(const GridReportTable& table);
// CSV: each cell followed by the separator, the last one too; ';' with decimal commas when
// the decimal separator is ',', else ','.
std::vector<std::string> GridReportCsvLines(const GridReportTable& table, int decimalSeparator);
// "ROOM ACOUSTICAL PARAMETERS", then the text lines, each ended by CR LF.
std::string GridReportClipboardText(const GridReportTable& table);

// The two files, CR LF line ends, numbers in the "C" locale; false when the file cannot be
// created. The text file starts with the title and an empty line; the CSV file has no title.
bool WriteGridReportText(const std::string& path, const GridReportTable& table);
bool WriteGridReportCsv(const std::string& path, const GridReportTable& table, int decimalSeparator);
