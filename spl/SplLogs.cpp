// spl/SplLogs.cpp — statistics report and log exports of the SPL history.
#include "spl/SplLogs.h"

#include "core/SampleBuffers.h"
#include "platform/UserMessages.h"
#include "platform/CLocaleText.h"
#include "spl/PercentLevels.h"
#include "spl/SplHistory.h"
#include "ui/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>

namespace {

// Times that are whole seconds in exact arithmetic may land a hair below in binary; the
// clock fields must not show the second before.
constexpr double kClockNudge = 1e-6;

// Decides which logs SplLogText passes through LocalizeCsvLine; the three text logs keep the
// numbers exactly as CFormat wrote them.
bool IsCsv(SplLog log) { return log == SplLog::FastCsv || log == SplLog::SecondCsv || log == SplLog::TenSecondCsv; }

struct ClockTime {
    int h = 0, m = 0, s = 0, hundredths = 0;
};

// Turns t seconds after the start of the run into the local time of day. The nudge goes in before
// the split, so a product such as 0.29999999 s counts as 0.30 s. startTime holds whole seconds, so
// the hundredths come from t alone and AddTimeOfDay needs only the other three fields.
ClockTime LocalClockAt(const CSplHistory& h, double t) {
    ClockTime c;
    SecondsToHmsHundredths(t + kClockNudge, &c.h, &c.m, &c.s, &c.hundredths);
    AddTimeOfDay(std::time_t(h.startTime), &c.h, &c.m, &c.s);
    return c;
}

// Splits a length of time without adding the time of day, so the hundredths stay 0.
ClockTime Duration(double t) {
    ClockTime c;
    SecondsToHms(t, &c.h, &c.m, &c.s);
    return c;
}

// startTime is UTC, and localtime_r applies the zone of the machine that runs this: a file carried
// to another zone shows another hour. The result goes into the caller's own struct, not into the
// static one localtime shares.
std::tm StartDate(const CSplHistory& h) {
    const std::time_t start = std::time_t(h.startTime);
    std::tm local{};
    localtime_r(&start, &local);
    return local;
}

// The Leq curve is a running average over the run, so its last value stands for the whole
// recording. Testing the count first matters because secondCount is unsigned: 0 - 1 would wrap to
// a huge index. Without the curve or any record the result is 0.
float LeqT(const CSplHistory& h) { return h.Has(kSplLeq) && h.secondCount > 0 ? h.Leq()[h.secondCount - 1] : 0.0f; }

// Sound exposure level: the energy of the whole run referred to one second. For example, 60 dB
// held for 100 s gives 60 + 10 lg 100 = 80 dB. For files with seconds in them, the loader insists
// on a recorded time of at least one fastStep, which keeps the logarithm finite.
float Sel(const CSplHistory& h) { return LeqT(h) + 10.0f * std::log10(float(h.recordedTime)); }

struct PercentColumns {
    PercentLevels fast, slow, impulse, peak;
};

// The letters here pick the time weighting or the peak, and have nothing to do with the frequency
// weighting in splLetter.
PercentColumns ComputeColumns(const CSplHistory& h) {
    PercentColumns p;
    ComputePercentLevels(&p.fast, h, 'F');
    ComputePercentLevels(&p.slow, h, 'S');
    ComputePercentLevels(&p.impulse, h, 'I');
    ComputePercentLevels(&p.peak, h, 'P');
    return p;
}

// The seven rows of the percent table, by a row format taking the name's padding in it.
std::string PercentRows(const PercentColumns& p, const char* const formats[7], const char* end) {
    // Pointers to members let one loop read the same percentile from all four columns. Their order
    // must match the row labels in kTextRows and kCsvRows: r = 3 reads L50 and prints it with
    // formats[3].
    float PercentLevels::*levels[7] = {&PercentLevels::L1,  &PercentLevels::L5,  &PercentLevels::L10, &PercentLevels::L50,
                                       &PercentLevels::L90, &PercentLevels::L95, &PercentLevels::L99};
    std::string text;
    for (int r = 0; r < 7; ++r) {
        // Each format must take exactly four doubles, in the order Fast, Slow, Impulse, Peak of
        // the heading above the table.
        text += CFormat(formats[r], double(p.fast.*levels[r]), double(p.slow.*levels[r]), double(p.impulse.*levels[r]),
                        double(p.peak.*levels[r]));
        // Only the last row takes the caller's ending: the logs pass a line break, the statistics
        // report an empty string.
        text += r < 6 ? "\n" : end;
    }
    return text;
}

// The labels are padded to five characters so that L1 and L10 line up.
const char* const kTextRows[7] = {"L1   %6.1f\t%6.1f\t%6.1f\t%6.1f", "L5   %6.1f\t%6.1f\t%6.1f\t%6.1f",
                                  "L10  %6.1f\t%6.1f\t%6.1f\t%6.1f", "L50  %6.1f\t%6.1f\t%6.1f\t%6.1f",
                                  "L90  %6.1f\t%6.1f\t%6.1f\t%6.1f", "L95  %6.1f\t%6.1f\t%6.1f\t%6.1f",
                                  "L99  %6.1f\t%6.1f\t%6.1f\t%6.1f"};
const char* const kCsvRows[7] = {"L1,   %6.1f,%6.1f,%6.1f,%6.1f", "L5,   %6.1f,%6.1f,%6.1f,%6.1f",
                                 "L10,  %6.1f,%6.1f,%6.1f,%6.1f", "L50,  %6.1f,%6.1f,%6.1f,%6.1f",
                                 "L90,  %6.1f,%6.1f,%6.1f,%6.1f", "L95,  %6.1f,%6.1f,%6.1f,%6.1f",
                                 "L99,  %6.1f,%6.1f,%6.1f,%6.1f"};

// The head every one-second and ten-second log starts with.
std::string TextHead(const CSplHistory& h) {
    const std::tm d = StartDate(h);
    const ClockTime total = Duration(h.recordedTime);
    const int S = h.splLetter, Q = h.leqLetter;
    // tm_mon counts from 0 and tm_year from 1900, so January 2024 arrives as 0 and 124.
    std::string text = CFormat("Date:%02d/%02d/%04d Time: %03d:%02d:%02d\n", d.tm_mon + 1, d.tm_mday, d.tm_year + 1900,
                               d.tm_hour, d.tm_min, d.tm_sec);
    text += CFormat("Total Recording Time: %03d:%02d:%02d\n\n", total.h, total.m, total.s);
    if (h.Records(kSplLeq))
        text += CFormat("L%ceq,T=%.2f dB", Q, double(LeqT(h)));
    // The Leq text leaves its line open. This either appends LIeq or just ends the line, so the
    // break is written whichever curves are recorded.
    text += h.Records(kSplImpulse) ? CFormat(", L%cIeq=%.2f dB\n", S, double(h.impulseLeq)) : "\n";
    if (h.Records(kSplLeq))
        text += CFormat(" L%cE = %.2f dB (SEL)\n", Q, double(Sel(h)));
    if (h.Records(kSplFast))
        text += CFormat("L%cFmin=%.2f dB, L%cFmax=%.2f dB\n", S, double(h.fastMin), S, double(h.fastMax));
    if (h.Records(kSplSlow))
        text += CFormat("L%cSmin=%.2f dB, L%cSmax=%.2f dB\n", S, double(h.slowMin), S, double(h.slowMax));
    if (h.Records(kSplImpulse))
        text += CFormat("L%cImin=%.2f dB, L%cImax=%.2f dB\n", S, double(h.impulseMin), S, double(h.impulseMax));
    // The name is fixed at C because CSplMeterChain takes the peak from the C filter whatever
    // splLetter is.
    if (h.Records(kSplPeak))
        text += CFormat("LCpk, max =%.2f dB\n", double(h.peakMax));
    text += "\nPercent-exceeding levels Ln\n";
    text += CFormat("dB%c    Fast\t  Slow\t   Imp\t  Peak\n", S);
    text += PercentRows(ComputeColumns(h), kTextRows, "\n");
    return text;
}

// Carries the values of TextHead as cells. Short lines are padded with empty cells to the five
// columns of the percent table: the total time fills two and leaves three empty.
std::string CsvHead(const CSplHistory& h) {
    const std::tm d = StartDate(h);
    const ClockTime total = Duration(h.recordedTime);
    const int S = h.splLetter, Q = h.leqLetter;
    std::string text = CFormat("Date, %02d/%02d/%04d, Time,%03d:%02d:%02d, \n", d.tm_mon + 1, d.tm_mday,
                               d.tm_year + 1900, d.tm_hour, d.tm_min, d.tm_sec);
    text += CFormat("Total time, %03d:%02d:%02d, , , \n", total.h, total.m, total.s);
    if (h.Records(kSplLeq))
        text += CFormat("L%ceqT, %.2f dB", Q, double(LeqT(h)));
    // Both branches add three commas, so the columns stay the same with or without LIeq.
    text += h.Records(kSplImpulse) ? CFormat(", L%cIeq, %.2f dB, \n", S, double(h.impulseLeq)) : ", , , \n";
    if (h.Records(kSplLeq))
        text += CFormat("L%cE, %.2f dB, , , \n", Q, double(Sel(h)));
    if (h.Records(kSplFast))
        text += CFormat("L%cFmin, %.2f dB, L%cFmax, %.2f dB, \n", S, double(h.fastMin), S, double(h.fastMax));
    if (h.Records(kSplSlow))
        text += CFormat("L%cSmin, %.2f dB, L%cSmax, %.2f dB, \n", S, double(h.slowMin), S, double(h.slowMax));
    if (h.Records(kSplImpulse))
        text += CFormat("L%cImin, %.2f dB, L%cImax, %.2f dB, \n", S, double(h.impulseMin), S, double(h.impulseMax));
    if (h.Records(kSplPeak))
        text += CFormat("LCpk_max, %.2f dB, , , \n", double(h.peakMax));
    text += "\nPercent-exceeding levels Ln, , , , \n";
    text += CFormat("dB%c,    Fast,  Slow,   Imp,  Peak\n", S);
    text += PercentRows(ComputeColumns(h), kCsvRows, "\n");
    return text;
}

// The heading asks Records and the rows ask Has; the two agree after a load, which derives the
// allocation from the flags. A new column has to go into both places in the same order. Leq has no
// column here, since its final value stands in the head.
std::string SecondRows(const CSplHistory& h, bool csv) {
    const int S = h.splLetter;
    std::string text = csv ? "\nLocal time, T(sec)" : "\nLocal Time    T(sec)";
    const char* sep = csv ? ", " : "\t";
    if (h.Records(kSplSlow)) text += CFormat("%sL%cS(dB)", sep, S);
    if (h.Records(kSplImpulse)) text += CFormat("%sL%cI(dB)", sep, S);
    if (h.Records(kSplPeak)) text += std::string(sep) + "LCpk(dB)";
    if (h.Records(kSplOverload)) text += std::string(sep) + "Overload";
    text += "\n";
    for (unsigned i = 0; i < h.secondCount; ++i) {
        // A row carries the end of its second: with a step of 1 s and a start at 12:00:00, record
        // 0 prints 12:00:01 and T = 1.
        const double t = (i + 1) * h.secondStep;
        const ClockTime c = LocalClockAt(h, t);
        text += CFormat(csv ? "%d:%02d:%02d, %.2f  " : "%d:%02d:%02d  \t%.1f", c.h, c.m, c.s, t);
        // An unallocated curve has an empty array, so Has must be asked before indexing it.
        if (h.Has(kSplSlow)) text += CFormat(csv ? ", %7.2f " : "\t%7.2f ", double(h.Slow()[i]));
        if (h.Has(kSplImpulse)) text += CFormat(csv ? ", %7.2f " : "\t%7.2f ", double(h.Impulse()[i]));
        if (h.Has(kSplPeak)) text += CFormat(csv ? ", %7.2f" : "\t%7.2f", double(h.Peak()[i]));
        if (h.Has(kSplOverload)) text += CFormat(csv ? ", %d" : "\t   %d", int(h.Overload()[i]));
        text += "\n";
    }
    return text;
}

// Works on the half-open range from..to. An empty range gives -200, the same floor LevelOf uses
// for silence.
float MaxOver(const float* values, unsigned from, unsigned to) {
    return from < to ? MaxOfFloats(values + from, int(to - from)) : -200.0f;
}

std::string TenSecondRows(const CSplHistory& h, bool csv) {
    const int S = h.splLetter;
    std::string text = csv ? "\nLocal time, T(sec)" : "\nLocal Time    T(sec)";
    const char* sep = csv ? ", " : "\t";
    // Unlike the one-second log, this one has a Fast column, because ten seconds of 100 ms values
    // reduce to a single maximum.
    if (h.Records(kSplFast)) text += CFormat("%sL%cF(dB)", sep, S);
    if (h.Records(kSplSlow)) text += CFormat("%sL%cS(dB)", sep, S);
    if (h.Records(kSplImpulse)) text += CFormat("%sL%cI(dB)", sep, S);
    if (h.Records(kSplPeak)) text += std::string(sep) + "LCpk(dB)";
    if (h.Records(kSplOverload)) text += std::string(sep) + "Overload";
    text += "\n";
    // One row per complete ten seconds; each maximum stays inside the stored values.
    for (unsigned i = 0, k = 0; i + 10 <= h.secondCount; i += 10, ++k) {
        // With 25 stored seconds k reaches 0 and 1, giving rows at 10 and 20 s; the last five
        // seconds get no row.
        const double t = (k + 1) * 10 * h.secondStep;
        const ClockTime c = LocalClockAt(h, t);
        text += CFormat(csv ? "%d:%02d:%02d,  %.1f" : "%d:%02d:%02d  \t%.1f", c.h, c.m, c.s, t);
        const char* value = csv ? ", %7.2f " : "\t%7.2f ";
        if (h.Has(kSplFast)) {
            // Interval k owns 100 Fast values by count, so k = 2 covers 200 to 299. The two
            // records are counted separately, so both ends are clamped: with 250 values the range
            // is 200 to 250, and with 150 it is empty and prints -200.
            const unsigned from = std::min(100 * k, h.fastCount), to = std::min(100 * k + 100, h.fastCount);
            text += CFormat(value, double(MaxOver(h.Fast(), from, to)));
        }
        // The loop condition already keeps i + 10 within secondCount, so the one-second curves
        // need no clamp.
        if (h.Has(kSplSlow)) text += CFormat(value, double(MaxOver(h.Slow(), i, i + 10)));
        if (h.Has(kSplImpulse)) text += CFormat(value, double(MaxOver(h.Impulse(), i, i + 10)));
        if (h.Has(kSplPeak)) text += CFormat(csv ? ", %7.2f" : "\t%7.2f", double(MaxOver(h.Peak(), i, i + 10)));
        if (h.Has(kSplOverload)) {
            // An overload anywhere in the ten seconds marks the interval.
            const unsigned char* o = h.Overload();
            const int any = std::any_of(o + i, o + i + 10, [](unsigned char v) { return v != 0; }) ? 1 : 0;
            text += CFormat(csv ? ", %d" : "\t   %d", any);
        }
        text += "\n";
    }
    return text;
}

std::string FastRows(const CSplHistory& h, bool csv) {
    std::string text = csv ? CFormat("Local Time (h:m:s), T(sec), L%cF(dB)\n", h.splLetter)
                           : CFormat("Local Time    T(sec)   L%cF(dB)\n", h.splLetter);
    const unsigned rows = h.Has(kSplFast) ? h.fastCount : 0;  // a file may count values it does not carry
    for (unsigned i = 0; i < rows; ++i) {
        // Multiplying the index, rather than adding the step row by row, keeps rounding errors
        // from building up over a long run.
        const double t = (i + 1) * h.fastStep;
        const ClockTime c = LocalClockAt(h, t);
        const double lf = h.Fast()[i];
        // Ten rows can share one clock second. The text log tells them apart by the hundredths,
        // the CSV log by its T column.
        text += csv ? CFormat("%d:%02d:%02d, %.2f, %7.2f\n", c.h, c.m, c.s, t, lf)
                    : CFormat("%d:%02d:%02d.%02d\t  %.2f\t  %7.2f\n", c.h, c.m, c.s, c.hundredths, t, lf);
    }
    return text;
}

// Expects bare line feeds: text that already has CR LF would end up with two carriage returns. The
// reserve assumes about one line end per 16 characters, and a denser text merely makes the string
// grow.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

// The strings are literals, so the returned pointers stay valid for the whole run of the program.
SplLogFile SplLogFileOf(SplLog log) {
    switch (log) {
    case SplLog::FastText: return {"spl-100ms-log.txt", "SPL record data (*.txt)|", "txt"};
    case SplLog::SecondText: return {"spl-1s-log.txt", "SPL record data (*.txt)|", "txt"};
    case SplLog::TenSecondText: return {"spl-10sec-log-max.txt", "SPL record data (*.txt)|", "txt"};
    case SplLog::FastCsv: return {"spl-100ms-log.csv", "SPL record data (*.csv)|", "csv"};
    case SplLog::SecondCsv: return {"spl-1s-log.csv", "SPL record (*.csv)|", "csv"};
    case SplLog::TenSecondCsv: return {"spl-10sec-log-max.csv", "SPL record (*.csv)|", "csv"};
    }
    return {"", "", ""};
}

// Writes its own CR LF line ends and therefore must not go through WithCrLf.
std::string SplStatisticsText(const CSplHistory& h) {
    const std::tm d = StartDate(h);
    const ClockTime total = Duration(h.recordedTime);
    const int S = h.splLetter, Q = h.leqLetter;
    std::string text = CFormat(" Date:%02d/%02d/%04d Time: %03d:%02d:%02d\r\n", d.tm_mon + 1, d.tm_mday,
                               d.tm_year + 1900, d.tm_hour, d.tm_min, d.tm_sec);
    text += CFormat(" Total Recording Time: %03d:%02d:%02d\r\n\r\n", total.h, total.m, total.s);
    if (h.Records(kSplLeq))
        text += CFormat(" L%ceqT=%.2f dB", Q, double(LeqT(h)));
    text += h.Records(kSplImpulse) ? CFormat(", L%cIeq=%.2f dB\r\n", S, double(h.impulseLeq)) : "\r\n";
    if (h.Records(kSplLeq))
        text += CFormat(" L%cE = %.2f dB (SEL)\r\n", Q, double(Sel(h)));
    if (h.Records(kSplFast))
        text += CFormat(" L%cFmin=%.2f dB, L%cFmax=%.2f dB\r\n", S, double(h.fastMin), S, double(h.fastMax));
    if (h.Records(kSplSlow))
        text += CFormat(" L%cSmin=%.2f dB, L%cSmax=%.2f dB\r\n", S, double(h.slowMin), S, double(h.slowMax));
    if (h.Records(kSplImpulse))
        text += CFormat(" L%cImin=%.2f dB, L%cImax=%.2f dB\r\n", S, double(h.impulseMin), S, double(h.impulseMax));
    if (h.Records(kSplPeak))
        text += CFormat(" LCpk,max =%.2f dB\r\n", double(h.peakMax));
    // Ten stored seconds still end here with the notice; the table appears from the eleventh on.
    if (h.secondCount < 11)
        return text + "\r\n Percent-exceeding levels Ln:\r\n Not enough measurement data to show\r\n";
    text += "\r\n Percent-exceeding levels Ln\r\n";
    text += CFormat(" dB%c    Fast\t  Slow\t   Imp\t  Peak\r\n", S);
    const PercentColumns p = ComputeColumns(h);
    // The empty ending leaves six line feeds between seven rows, so the loop below adds no line
    // after the last.
    std::string rows = PercentRows(p, kTextRows, "");
    // Each row starts with a space and ends with CR LF, the last with nothing.
    std::string out;
    out += " ";
    for (char c : rows) {
        if (c == '\n') {
            out += "\r\n ";
            continue;
        }
        out += c;
    }
    return text + out;
}

// The builders work with bare line feeds; CR LF is put in once, as the last step. The 100 ms logs
// consist of rows only, without a head.
std::string SplLogText(const CSplHistory& h, SplLog log) {
    std::string text;
    switch (log) {
    case SplLog::FastText: text = FastRows(h, false); break;
    case SplLog::FastCsv: text = FastRows(h, true); break;
    case SplLog::SecondText: text = TextHead(h) + SecondRows(h, false); break;
    case SplLog::SecondCsv: text = CsvHead(h) + SecondRows(h, true); break;
    case SplLog::TenSecondText: text = TextHead(h) + TenSecondRows(h, false); break;
    case SplLog::TenSecondCsv: text = CsvHead(h) + TenSecondRows(h, true); break;
    }
    if (IsCsv(log))
        LocalizeCsvLine(text);  // the rule is per character, so the whole text at once is the same
    return WithCrLf(text);
}

bool CanExportSplLog(const CSplHistory& h, SplLog log) {
    if (log == SplLog::TenSecondText || log == SplLog::TenSecondCsv) {
        // One row needs ten seconds and 100 Fast values by count, so 10 seconds with 99 Fast
        // values are refused.
        if (h.secondCount < 10 || h.fastCount < 100) {
            ShowMessage("File must contain at least 10 second of data!");
            return false;
        }
        return true;
    }
    if (h.IsEmpty()) {
        ShowMessage("Load or record some data, first!");
        return false;
    }
    return true;
}

bool ExportSplLog(const CSplHistory& h, SplLog log, const std::string& path) {
    if (!CanExportSplLog(h, log))
        return false;
    // CanExportSplLog does not look at single curves; without this test FastRows would yield a
    // file with nothing but its heading.
    if ((log == SplLog::FastText || log == SplLog::FastCsv) && !h.Has(kSplFast)) {
        ShowMessage("Fast Level in 100 ms interval is not recorded!");
        return false;
    }
    // The text is complete before the file is opened, because opening truncates whatever stood
    // under that name.
    const std::string text = SplLogText(h, log);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        ShowMessage("Can't create the file");
        return false;
    }
    file.write(text.data(), std::streamsize(text.size()));
    // Flushing here brings out a write error, such as a full disk, while it can still be reported;
    // the destructor would swallow it.
    if (!file.flush()) {
        ShowMessage("Can't create the file");
        return false;
    }
    return true;
}
