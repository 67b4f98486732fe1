// room/SpatialTable.cpp — texts of the spatial-parameter table.
#include "room/SpatialTable.h"

#include "platform/UserMessages.h"
#include "platform/CLocaleText.h"
#include "room/SpatialParameters.h"
#include "ui/TextHelpers.h"

namespace {

// Builds the table of band values as text and turns it into clipboard, text-file and CSV output.
// The exports read the finished cell strings, never the calculators, so what is written has the
// same rounding as what is shown. The Show functions replace all three value rows and then set the
// kind, which keeps rows and kind in step.
constexpr std::size_t kCellWidth = 10;

bool WriteLines(const std::string& path, const std::vector<std::string>& lines, bool csv) {
    if (WriteExportFile(path, lines, csv))
        return true;
    ShowMessage("Can't create the file");
    return false;
}

}  // namespace

SpatialTable NewSpatialTable() {
    SpatialTable table;
    table.cells[0][0] = "F (Hz)";
    // Column c belongs to band c - 1, because column 0 holds the row header. Column 1 gets a
    // number here too, which "Wide" then replaces.
    for (int c = 1; c < kSpatialTableColumns; ++c)
        table.cells[0][c] = CFormat("%.1f", kSpatialBandCentres[c - 1]);
    table.cells[0][1] = "Wide";
    for (int row = 1; row < kSpatialTableRows; ++row)
        FillSpatialRow(table, row, "-", nullptr, nullptr);
    return table;
}

void FillSpatialRow(SpatialTable& table, int row, const std::string& header, const double* values,
                    const char* format) {
    table.cells[row][0] = header;
    for (int c = 1; c < kSpatialTableColumns; ++c) {
        // The null test comes first, so with null values neither the array nor the format is read;
        // that is why callers may pass null for both.
        const bool shown = values && SpatialValueDefined(values[c - 1]);
        table.cells[row][c] = shown ? CFormat(format, values[c - 1]) : "-";
    }
}

void ShowIaccRows(SpatialTable& table, const CIaccData& iacc) {
    FillSpatialRow(table, 1, "IACC_A", iacc.IaccA, "%.3f");
    FillSpatialRow(table, 2, "IACC_E", iacc.IaccE, "%.3f");
    FillSpatialRow(table, 3, "IACC_L", iacc.IaccL, "%.3f");
    table.kind = SpatialKind::Iacc;
}

void ShowLfRows(SpatialTable& table, const CLFData& lf) {
    FillSpatialRow(table, 1, "LF", lf.LF, "%.3f");
    FillSpatialRow(table, 2, "LFC", lf.LFC, "%.3f");
    // LF has only two rows, so the third is reset; otherwise the IACC_L values of an earlier
    // estimate would stay below the LF ones.
    FillSpatialRow(table, 3, "-", nullptr, nullptr);
    table.kind = SpatialKind::Lf;
}

const char* SpatialHeading(SpatialKind kind) {
    // SpatialKind::None falls to the IACC heading, and SpatialFileName treats it the same way.
    return kind == SpatialKind::Lf ? "Lateral energy fraction parameters:" : "Inter-aural crosscorrelation parameters:";
}

std::string SpatialFileName(SpatialKind kind, const char* extension) {
    return std::string(kind == SpatialKind::Lf ? "LF." : "IACC.") + extension;
}

std::string SpatialTextLine(const SpatialTable& table, int row) {
    std::string line;
    for (const std::string& cell : table.cells[row]) {
        line += cell;
        // "LF" gets 8 blanks, while a cell of 10 or more characters gets one. The size test also
        // keeps the unsigned subtraction from wrapping round to a huge count.
        line.append(cell.size() < kCellWidth ? kCellWidth - cell.size() : 1, ' ');
    }
    return line;
}

std::string SpatialCsvLine(const SpatialTable& table, int row) {
    std::string line;
    for (const std::string& cell : table.cells[row])
        line += cell + ',';
    // Runs once the whole row is joined, since it changes both the separators and the decimal
    // points. The last cell has its separator too.
    LocalizeCsvLine(line);
    return line;
}

std::string SpatialClipboardText(const SpatialTable& table, SpatialKind kind) {
    std::string text = std::string(SpatialHeading(kind)) + "\r\n";
    for (int row = 0; row < kSpatialTableRows; ++row)
        text += SpatialTextLine(table, row) + "\r\n";
    return text;
}

bool WriteSpatialTextFile(const std::string& path, const SpatialTable& table, SpatialKind kind) {
    std::vector<std::string> lines{SpatialHeading(kind), ""};
    for (int row = 0; row < kSpatialTableRows; ++row)
        lines.push_back(SpatialTextLine(table, row));
    return WriteLines(path, lines, false);
}

bool WriteSpatialCsvFile(const std::string& path, const SpatialTable& table) {
    std::vector<std::string> lines;
    for (int row = 0; row < kSpatialTableRows; ++row)
        lines.push_back(SpatialCsvLine(table, row));
    return WriteLines(path, lines, false);
}
