// impedance/ImpedanceReport.cpp — R, C, L and D or Q at a point of an impedance curve.
#include "impedance/ImpedanceReport.h"
#include "dsp/MathConstants.h"

#include "impedance/PrintfText.h"

#include <cmath>

namespace {

// Beyond a million megohms (open terminals) the megohm line would print up to 25 digits and
// lose its unit off the dialog's edge: R is printed in %g, as below a microhm.
std::string ResistanceLine(double r) {
    if (r >= 1e12) return PrintfText("R = %g Ohm", r);
    if (r > 1000000) return PrintfText("R = %.2f MOhm", r / 1000000);
    if (r > 1000) return PrintfText("R = %.2f kOhm", r / 1000);
    if (r > 1) return PrintfText("R = %.2f Ohm", r);
    if (r > 0.001) return PrintfText("R = %.2f mOhm", r * 1000);
    if (r > 0.000001) return PrintfText("R = %.2f uOhm", r * 1000000);
    return PrintfText("R = %g Ohm", r);
}

// C or L with its unit chosen by size; `symbol` is "C" or "L", `base` "F" or "H".
std::string ReactiveLine(const char* symbol, const char* base, double value) {
    if (value > 1) return PrintfText("%s = %g %s", symbol, value, base);
    if (value > 0.001) return PrintfText("%s = %.2f m%s", symbol, value * 1000, base);
    if (value > 1e-6) return PrintfText("%s = %.2f u%s", symbol, value * 1000000, base);
    if (value > 1e-9) return PrintfText("%s = %.2f n%s", symbol, value * 1e9, base);
    return PrintfText("%s = %g p%s", symbol, value * 1e12, base);
}

}  // namespace

std::string OhmNumberText(double ohm) { return ohm < 1e6 ? PrintfText("%.2f", ohm) : PrintfText("%g", ohm); }

ImpReportLines MakeImpReport(double magnitude, double phaseDegrees, double frequency) {
    ImpReportLines lines;
    const double phase = phaseDegrees * 3.141592653589793 / 180;
    lines.frequency = PrintfText("F = %.2f Hz", frequency);
    const double r = magnitude * std::cos(phase), x = magnitude * std::sin(phase);
    lines.resistance = ResistanceLine(r);
    if (x == 0 || magnitude == 0 || (phaseDegrees > -1 && phaseDegrees <= 0)) {
        lines.title = "Resistive impedance Z = R at:";
        lines.reactive = " ";
        lines.factor = " ";
    } else if (x < 0) {
        lines.title = "Capacitive impedance Z = R + 1/jwC at:";
        lines.reactive = ReactiveLine("C", "F", -1 / (x * kTwoPi * frequency));
        lines.factor = PrintfText("D = 1/Q =  %g", -r / x);
    } else {
        lines.title = "Inductive impedance Z = R + jwL at:";
        lines.reactive = ReactiveLine("L", "H", x / (kTwoPi * frequency));
        lines.factor = PrintfText("Q = 1/D =  %g", x / r);
    }
    return lines;
}

std::string ImpReportText(const ImpReportLines& l) {
    return l.title + "\r\n" + l.frequency + "\r\n" + l.resistance + "\r\n" + l.reactive + "\r\n" + l.factor;
}

std::string ZcvInfoText(const std::string& title, const CImpCurve& curve) {
    std::string text = "File: " + title + "\nNumPoints: " + std::to_string(curve.count) + "\n";
    // Without points there is no first or last frequency to show.
    if (curve.count > 0 && curve.count <= kImpCurveMaxPoints)
        text += PrintfText("From: %.1fHz to %.1fHz\n", curve.frequency[0], curve.frequency[curve.count - 1]);
    return text;
}
