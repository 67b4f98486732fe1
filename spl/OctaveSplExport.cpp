// spl/OctaveSplExport.cpp — the octave SPL tables and report. The rating rows keep the
// column texts users' spreadsheets were built on, irregular blanks included.
#include "spl/OctaveSplExport.h"

#include "platform/UserMessages.h"
#include "platform/CLocaleText.h"
#include "spl/NoiseRatings.h"
#include "spl/OctaveSplData.h"
#include "ui/TextHelpers.h"

#include <algorithm>

namespace {

// How one rating cell is written: above the scheme's range, below it, inside with marks and
// inside without. Each takes the number of ClassifyRating; the marks follow the marked form.
struct CellFormats {
    const char* above;
    const char* below;
    // Where marks can occur (RC and NCB), the text form gives the number four places instead of
    // seven, which leaves room for three characters of marks within the same column.
    const char* marked;
    const char* plain;
};

// The first cell of a row carries the rating's name; an overlay cell has only the blanks or the
// comma that part it from the cell before.
struct RatingRow {
    int scheme;
    CellFormats textFirst, textOverlay, csvFirst, csvOverlay;
};

// The rows are written in this order in both tables. Every format must take exactly one int,
// because Cell passes nothing else. In the text formats a first cell is 14 characters wide (seven
// for the name, seven for the number) and an overlay cell seven, which matches the level rows
// above them.
const RatingRow kRatingRows[] = {
    {kRatingNR,
     {"NR      > %4d", "NR      < %4d", "NR     %7d", "NR     %7d"},
     {" > %4d", " < %4d", "%7d", "%7d"},
     {"NR, > %d", "NR, < %d", "NR, %d", "NR, %d"},
     {", > %d", ", < %d", ", %d", ", %d"}},
    {kRatingNC,
     {"NC      > %4d", "NC      < %4d", "NC     %7d", "NC     %7d"},
     {" > %4d", " < %4d", "%7d", "%7d"},
     {"NC, > %d", "NC, < %d", "NC,%d", "NC,%d"},
     {", > %d", ", < %d", ",%d", ",%d"}},
    {kRatingPNC,
     {"PNC     > %4d", "PNC     < %4d", "PNC    %7d", "PNC    %7d"},
     {" > %4d", " < %4d", "%7d", "%7d"},
     {"PNC, > %d", "PNC, < %d", "PNC, %d", "PNC, %d"},
     {", > %d", ", < %d", ",%d", ",%d"}},
    {kRatingRC,
     {"RC      > %4d", "RC      < %4d", "RC     %4d", "RC     %7d"},
     {" > %4d", " < %4d", "%4d", "%7d"},
     {"RC, > %d", "RC, < %d", "RC, %d", "RC, %d"},
     {", > %d", ", < %d", ",%d", ",%d"}},
    {kRatingNCB,
     {"NCB     > %4d", "NCB     < %4d", "NCB    %4d", "NCB    %7d"},
     {" > %4d", " < %4d", "%4d", "%7d"},
     {"NCB, > %d", "NCB,< %d", "NCB, %d", "NCB,%d"},
     {", > %d", ", < %d", ",%d", ",%d"}},
};

struct SchemeValue {
    double value;
    int marks;
};

// Only RC and NCB carry marks; the other three return 0, so their cells take the plain format. Any
// scheme number not listed reads the NCB fields.
SchemeValue ValueOf(const COctaveSplData& r, int scheme) {
    switch (scheme) {
    case kRatingNR: return {r.nr, 0};
    case kRatingNC: return {r.nc, 0};
    case kRatingPNC: return {r.pnc, 0};
    case kRatingRC: return {r.rc, r.rcMarks};
    default: return {r.ncb, r.ncbMarks};
    }
}

// ClassifyRating decides both the form and the number printed. Outside the scheme's range the
// marks are dropped: for NR, a result of Above with 130 gives "NR      >  130" in the text table.
std::string Cell(const CellFormats& f, int scheme, const COctaveSplData& r) {
    const SchemeValue v = ValueOf(r, scheme);
    const RatingLimitText limit = ClassifyRating(scheme, v.value);
    switch (limit.range) {
    case RatingRange::Above: return CFormat(f.above, limit.number);
    case RatingRange::Below: return CFormat(f.below, limit.number);
    case RatingRange::Inside: break;
    }
    const std::string marks = RatingMarksText(v.marks);
    // The marks follow the number directly, with no blank between.
    return marks.empty() ? CFormat(f.plain, limit.number) : CFormat(f.marked, limit.number) + marks;
}

enum class Table { Text, Csv };

// Builds the heading, one line per band of the record, the wideband line and the five rating
// lines. Each line begins with the record's own cell and then gets one cell per overlay in the
// order given, so column j belongs to the same overlay throughout.
std::vector<std::string> Lines(Table table, const COctaveSplData& record,
                               const std::vector<const COctaveSplData*>& overlays) {
    const bool csv = table == Table::Csv;
    std::vector<std::string> lines;
    std::string line = csv ? "F(Hz), L(dB)" : "F(Hz)    L(dB)  ";
    // Overlays are numbered from 1. In the text heading "L9(dB) " has a trailing blank and
    // "L10(dB)" has none, so both take the seven characters of a level cell.
    for (std::size_t j = 1; j <= overlays.size(); ++j)
        line += csv ? CFormat(",L%d(dB)", int(j)) : CFormat(j <= 9 ? "L%d(dB) " : "L%d(dB)", int(j));
    lines.push_back(line);
    // A blank before every level, even one as wide as the floor's -200.00 or the bound's
    // 1000.00: the ten-octave readers take the first number after the frequency.
    const char* level = csv ? ", %7.2f" : " %6.2f";
    for (int k = 0; k < record.bandCount; ++k) {
        line = CFormat("%7.1f", record.bandFreq[k]) + CFormat(level, record.bandLevel[k]);
        // An overlay with fewer bands than the record is filled up with -200, the level of a band
        // without energy. This keeps the columns complete and avoids reading levels beyond the
        // overlay's own count.
        for (const COctaveSplData* o : overlays)
            line += CFormat(level, k < o->bandCount ? o->bandLevel[k] : -200.0);
        lines.push_back(line);
    }
    // In the text form "SPL" with its blanks takes seven characters, the width of the frequency
    // column, so the wideband level lands under the band levels.
    line = CFormat(csv ? "SPL, %7.2f" : "SPL    %7.2f", record.widebandLevel);
    for (const COctaveSplData* o : overlays) line += CFormat(level, o->widebandLevel);
    lines.push_back(line);
    for (const RatingRow& row : kRatingRows) {
        line = Cell(csv ? row.csvFirst : row.textFirst, row.scheme, record);
        for (const COctaveSplData* o : overlays) line += Cell(csv ? row.csvOverlay : row.textOverlay, row.scheme, *o);
        lines.push_back(line);
    }
    return lines;
}

// Both exports pass through here, so they fail with the same message. The csv flag is handed on
// because the two kinds of line are written differently.
bool Write(const std::string& path, const std::vector<std::string>& lines, bool csv) {
    if (WriteExportFile(path, lines, csv))
        return true;
    ShowMessage("Can't create the file");
    return false;
}

// The report's rating line: "<name> > n", "<name> < n", or "<name> = n" and its marks.
std::string ReportRating(const char* name, int scheme, const SchemeValue& v) {
    const RatingLimitText limit = ClassifyRating(scheme, v.value);
    if (limit.range == RatingRange::Above)
        return CFormat("%s > %d", name, limit.number);
    if (limit.range == RatingRange::Below)
        return CFormat("%s < %d", name, limit.number);
    // For a number of 35 this gives "RC = 35" with the marks, if there are any, joined straight
    // on.
    return CFormat("%s = %d", name, limit.number) + RatingMarksText(v.marks);
}

}  // namespace

std::vector<std::string> OctaveSplTextLines(const COctaveSplData& record,
                                            const std::vector<const COctaveSplData*>& overlays) {
    return Lines(Table::Text, record, overlays);
}

std::vector<std::string> OctaveSplCsvLines(const COctaveSplData& record,
                                           const std::vector<const COctaveSplData*>& overlays) {
    return Lines(Table::Csv, record, overlays);
}

bool ExportOctaveSplText(const std::string& path, const COctaveSplData& record,
                         const std::vector<const COctaveSplData*>& overlays) {
    return Write(path, OctaveSplTextLines(record, overlays), false);
}

bool ExportOctaveSplCsv(const std::string& path, const COctaveSplData& record,
                        const std::vector<const COctaveSplData*>& overlays) {
    return Write(path, OctaveSplCsvLines(record, overlays), true);
}

// The presets are matched exactly, and any other time is rounded to two decimals: 0.035 reads
// "Impulse", while 0.0351 reads "0.04 s". The line end is part of the result, so callers append it
// as it is.
std::string IntegrationTimeReportLine(double seconds) {
    if (seconds == 1.0)
        return "Integration time: Slow\r\n";
    if (seconds == 0.125)
        return "Integration time: Fast\r\n";
    if (seconds == 0.035)
        return "Integration time: Impulse\r\n";
    return CFormat("Integration time: %.2f s\r\n", seconds);
}

// Each part adds its own CR LF except the last rating, so a new line after NCB would need one put
// before it.
std::string OctaveSplInfoReport(const COctaveSplData& r) {
    std::string text = "Octave band SPL data:\r\n";
    for (int k = 0; k < r.bandCount; ++k) text += CFormat("%7.1f%7.2f\r\n", r.bandFreq[k], r.bandLevel[k]);
    text += IntegrationTimeReportLine(r.intgTime);
    text += CFormat("SPL = %.2f dB\r\n", r.widebandLevel);
    text += "Noise rating: \r\n";
    // NR has no limit texts here: the report gives the number as it is (held within what
    // an int can say, for levels that came from a damaged file).
    text += CFormat("NR = %d\r\n", int(std::clamp(r.nr, -1e9, 1e9)));
    text += ReportRating("NC", kRatingNC, {r.nc, 0}) + "\r\n";
    text += ReportRating("PNC", kRatingPNC, {r.pnc, 0}) + "\r\n";
    text += ReportRating("RC", kRatingRC, {r.rc, r.rcMarks}) + "\r\n";
    text += ReportRating("NCB", kRatingNCB, {r.ncb, r.ncbMarks});
    return text;
}
