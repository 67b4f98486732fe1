// The RLC reading of one impedance point and the File Info summary.
#include "core/LevelLimits.h"
#include "impedance/ImpedanceReport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ImpReport, LinesByPhaseAndSize) {
    const double pi = 3.141592653589793;
    struct Case { double magnitude, phase, frequency; const char* title; const char* resistance; const char* reactive; const char* factor; };
    const Case cases[] = {
        {8, -0.5, 100, "Resistive impedance Z = R at:", "R = 8.00 Ohm", " ", " "},
        {8, 0, 100, "Resistive impedance Z = R at:", "R = 8.00 Ohm", " ", " "},
        {2500 / std::cos(pi / 4), -45, 1000, "Capacitive impedance Z = R + 1/jwC at:", "R = 2.50 kOhm", "C = 63.66 nF",
         "D = 1/Q =  1"},
        {0.0005 / std::cos(pi / 360), 0.5, 1000, "Inductive impedance Z = R + jwL at:", "R = 500.00 uOhm", "L = 694.462 pH",
         "Q = 1/D =  0.00872687"},
        {10, 60, 1000, "Inductive impedance Z = R + jwL at:", "R = 5.00 Ohm", "L = 1.38 mH", "Q = 1/D =  1.73205"},
        {2e6, 0, 50, "Resistive impedance Z = R at:", "R = 2.00 MOhm", " ", " "},
        {0.5, -80, 10, "Capacitive impedance Z = R + 1/jwC at:", "R = 86.82 mOhm", "C = 32.32 mF", "D = 1/Q =  0.176327"},
    };
    for (const Case& c : cases) {
        const ImpReportLines lines = MakeImpReport(c.magnitude, c.phase, c.frequency);
        const std::string label = std::to_string(c.magnitude) + " at " + std::to_string(c.phase);
        EXPECT_EQ(lines.title, c.title) << label;
        EXPECT_EQ(lines.resistance, c.resistance) << label;
        EXPECT_EQ(lines.reactive, c.reactive) << label;
        EXPECT_EQ(lines.factor, c.factor) << label;
    }
    EXPECT_EQ(MakeImpReport(8, 0, 1234.567).frequency, "F = 1234.57 Hz");
}

// Open terminals read up to the files' bound: R prints in a few digits with its unit, not the
// 25 digits of megohms that push the unit off the dialog; the megohm line holds up to a
// million of them. Every value line of such a point stays short, whatever its phase.
TEST(ImpReport, LargeResistancesPrintShort) {
    struct Case { double magnitude; const char* resistance; };
    for (Case c : {Case{kImpedanceLimitOhm, "R = 1e+30 Ohm"}, Case{1e12, "R = 1e+12 Ohm"},
                   Case{999999e6, "R = 999999.00 MOhm"}, Case{1.6e9, "R = 1600.00 MOhm"}})
        EXPECT_EQ(MakeImpReport(c.magnitude, 0, 1000).resistance, c.resistance) << c.magnitude;
    for (double phase : {-89.99, -45.0, -0.5, 0.0, 0.5, 45.0, 89.99}) {
        const ImpReportLines lines = MakeImpReport(kImpedanceLimitOhm, phase, 1000);
        for (const std::string& line : {lines.frequency, lines.resistance, lines.reactive, lines.factor})
            EXPECT_LE(line.size(), 24u) << phase << ": " << line;
    }
}

TEST(ImpReport, CopiedTextHasFiveLinesAndNoEndAfterTheLast) {
    const std::string text = ImpReportText(MakeImpReport(10, 60, 1000));
    EXPECT_EQ(text, "Inductive impedance Z = R + jwL at:\r\nF = 1000.00 Hz\r\nR = 5.00 Ohm\r\nL = 1.38 mH\r\nQ = 1/D =  1.73205");
}

TEST(ZcvInfoText, RangeOnlyWithPoints) {
    CImpCurve curve;
    curve.count = 3;
    curve.frequency[0] = 5;
    curve.frequency[2] = 20000;
    EXPECT_EQ(ZcvInfoText("drv.zcv", curve), "File: drv.zcv\nNumPoints: 3\nFrom: 5.0Hz to 20000.0Hz\n");
    curve.count = 0;
    EXPECT_EQ(ZcvInfoText("drv.zcv", curve), "File: drv.zcv\nNumPoints: 0\n");
}
