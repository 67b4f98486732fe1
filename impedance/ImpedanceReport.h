// impedance/ImpedanceReport.h — the impedance at one point read as R in series with C or L,
// in the five lines the RLC dialog shows, the File Info summary of a curve, and how a
// magnitude in ohms prints in the read-outs and reports.
#pragma once

#include "impedance/ImpCurve.h"

#include <string>

struct ImpReportLines {
    std::string title, frequency, resistance, reactive, factor;
};

// A magnitude in ohms as the read-outs and reports print it, without its unit: two decimals
// below a megohm, and from there (open terminals read up to the 10^30 bound) in %g, not
// thirty digits of which a float holds seven.
std::string OhmNumberText(double ohm);

// |Z| in ohm, phase in degrees, frequency in Hz.
ImpReportLines MakeImpReport(double magnitude, double phaseDegrees, double frequency);
// The five lines joined by "\r\n", no line end after the last.
std::string ImpReportText(const ImpReportLines& lines);

// "File: <title>\nNumPoints: <n>\nFrom: <first>Hz to <last>Hz\n"; a curve without points
// has no range line.
std::string ZcvInfoText(const std::string& title, const CImpCurve& curve);
