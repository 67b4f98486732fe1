// room/GridReportTable.cpp — cells and export lines of the room-parameter table.
#include "room/GridReportTable.h"

#include "platform/CLocaleText.h"
#include "room/RevEstData.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// Formats a record's room parameters into a table of texts and writes that table out as padded
// text or CSV. MakeGridReportTable does all the number formatting, through Table::Row; the exports
// only rearrange finished cells and turn the table on its side, each column becoming a line. The
// clipboard and the text file share GridReportTextLines, and both files go through WriteLines.
constexpr const char* kTitle = "ROOM ACOUSTICAL PARAMETERS";
constexpr std::size_t kCellWidth = 10;
constexpr const char* kInvalid = " - ";

struct Table {
    const CRevEstData& record;
    GridReportTable& out;
    int firstBand;  // the band shown in column 1

    // Column c shows band firstBand + c - 1: column 3 is band 2 when the wide band is shown and
    // band 3 when it is not. A band not marked valid gets the placeholder, and its value is not
    // read.
    void Row(int row, const std::string& header, const double* values, const char* format) {
        auto& cells = out.cells[std::size_t(row)];
        cells[0] = header;
        for (int column = 1; column < out.columns; ++column) {
            const int band = firstBand + column - 1;
            cells[std::size_t(column)] = record.valid[band] ? CFormat(format, values[band]) : kInvalid;
        }
    }
};

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    // Binary mode keeps the CR LF written below as it is; text mode on Windows would expand the LF
    // once more.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    for (const std::string& line : lines)
        file << line << "\r\n";
    // The flush brings out write errors still waiting in the buffer, such as a full disk, so these
    // return false as well.
    return static_cast<bool>(file.flush());
}

}  // namespace

GridReportTable MakeGridReportTable(const CRevEstData& record) {
    GridReportTable table;
    const bool octave = record.bandsPerOctave == 1;
    const int bands = std::clamp(record.nBands, 0, CRevEstData::kMaxBands);
    table.rows = octave ? 13 : 12;
    // nBands counts the wide band, which is band 0. Eight bands give 9 columns with it, header
    // included, and 8 without; in both cases the highest band read is nBands - 1.
    table.columns = record.showWideband ? bands + 1 : bands;
    // A record without bands and with the wide band hidden has 0 columns, yet each row keeps one
    // cell because the headers below are written to column 0 regardless.
    table.cells.assign(std::size_t(table.rows), std::vector<std::string>(std::size_t(std::max(table.columns, 1))));
    Table t{record, table, record.showWideband ? 0 : 1};

    auto& head = table.cells[0];
    head[0] = "F (Hz)";
    for (int column = 1; column < table.columns; ++column)
        head[std::size_t(column)] = CFormat("%d", static_cast<int>(record.freq[t.firstBand + column - 1]));
    // Band 0 has no centre frequency and would otherwise be headed "0".
    if (record.showWideband && table.columns > 1 && record.freq[0] == 0)
        head[1] = "Wide";

    // The rounded range names the user decay rows: 10 gives "T10 (s)", while anything that rounds
    // to 0 gives the T60user labels.
    const long range = std::lround(record.userRange);
    const bool byHand = range == 0;
    t.Row(1, "T30 (s)", record.t30, "%.3f");
    t.Row(2, "rT30", record.rT30, "%.3f");
    t.Row(3, "T20 (s)", record.t20, "%.3f");
    t.Row(4, "rT20", record.rT20, "%.3f");
    t.Row(5, byHand ? "T60user(s)" : CFormat("T%ld (s)", range), record.tUser, "%.3f");
    t.Row(6, byHand ? "rT60user" : CFormat("rT%ld ", range), record.rUser, "%.3f");
    t.Row(7, "EDT (s)", record.edt, "%.3f");
    t.Row(8, "C80 (dB)", record.c80, "%.2f");
    t.Row(9, "C50 (dB)", record.c50, "%.2f");
    t.Row(10, "D50 (%)", record.d50, "%.2f");
    t.Row(11, "Ts (ms)", record.ts, "%.3f");
    if (octave) {
        table.cells[12][0] = "BR";
        // The bass ratio is one value for the whole record, so it stands in column 1 and the rest
        // of the row stays empty.
        if (table.columns > 1)
            table.cells[12][1] = CFormat("%.3f", record.bassRatio);
    }
    return table;
}

std::string GridReportResolutionCaption(const CRevEstData& record) {
    return record.bandsPerOctave == 3 ? "Acoustical parameters (1/3-octave resolution)"
                                      : "Acoustical parameters (1/1-octave resolution)";
}

std::vector<std::string> GridReportTextLines(const GridReportTable& table) {
    std::vector<std::string> lines;
    for (int column = 0; column < table.columns; ++column) {
        std::string line;
        for (int row = 0; row < table.rows; ++row) {
            const std::string& cell = table.Cell(row, column);
            line += cell;
            // "T30 (s)" has 7 characters and gets 3 blanks; a cell of 10 or more gets exactly one.
            line.append(std::max(kCellWidth, cell.size() + 1) - cell.size(), ' ');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> GridReportCsvLines(const GridReportTable& table, int decimalSeparator) {
    const bool comma = decimalSeparator == ',';
    std::vector<std::string> lines;
    for (int column = 0; column < table.columns; ++column) {
        std::string line;
        for (int row = 0; row < table.rows; ++row)
            line += table.Cell(row, column) + (comma ? ";" : ",");
        // The swap is made on the whole line, which works because the separator is then a
        // semicolon: "1.234;" becomes "1,234;".
        if (comma)
            std::replace(line.begin(), line.end(), '.', ',');
        lines.push_back(std::move(line));
    }
    return lines;
}

// Unlike the text file, the clipboard text has no empty line between the title and the table.
std::string GridReportClipboardText(const GridReportTable& table) {
    std::string text = std::string(kTitle) + "\r\n";
    for (const std::string& line : GridReportTextLines(table))
        text += line + "\r\n";
    return text;
}

bool WriteGridReportText(const std::string& path, const GridReportTable& table) {
    std::vector<std::string> lines{kTitle, ""};
    for (std::string& line : GridReportTextLines(table))
        lines.push_back(std::move(line));
    return WriteLines(path, lines);
}

bool WriteGridReportCsv(const std::string& path, const GridReportTable& table, int decimalSeparator) {
    return WriteLines(path, GridReportCsvLines(table, decimalSeparator));
}
