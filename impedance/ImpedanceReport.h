// impedance/ImpedanceReport.h — the impedance at one point read as R in series with C or L,
// in the five lines the RLC dialog shows, and the File Info summary of a curve.
#pragma once

#include "impedance/ImpCurve.h"

#include <string>

struct ImpReportLines {
    std::string title, frequency, resistance, reactive, factor;
};

// |Z| in ohm, phase in degrees, frequency in Hz.
ImpReportLines MakeImpReport(double magnitude, double phaseDegrees, double frequency);
// The five lines joined by "\r\n", no line end after the last.
std::string ImpReportText(const ImpReportLines& lines);

// "File: <title>\nNumPoints: <n>\nFrom: <first>Hz to <last>Hz\n"; a curve without points
// has no range line.
std::string ZcvInfoText(const std::string& title, const CImpCurve& curve);
