// spl/SplLogs.h — the SPL history as text: the statistics report of the information dialog
// and the six log exports (100 ms, one-second and ten-second maxima, each as text and CSV).
// Numbers are written in the "C" locale; CSV text follows the decimal-separator setting.
#pragma once

#include <string>

class CSplHistory;

enum class SplLog { FastText, SecondText, TenSecondText, FastCsv, SecondCsv, TenSecondCsv };

struct SplLogFile {
    const char* defaultName;
    const char* filter;
    const char* extension;
};
SplLogFile SplLogFileOf(SplLog log);

// The statistics and percent-exceeding levels, lines joined by CR LF, the last without one.
std::string SplStatisticsText(const CSplHistory& history);

// The whole file of a log, with CR LF line ends. Every stored record gives a row; the
// ten-second logs give one per complete ten seconds.
std::string SplLogText(const CSplHistory& history, SplLog log);

// Whether the history holds enough for the log; shows why not when it does not.
bool CanExportSplLog(const CSplHistory& history, SplLog log);
// Checks, then writes; false (with the message shown) when the history is not enough or the
// file cannot be created.
bool ExportSplLog(const CSplHistory& history, SplLog log, const std::string& path);
