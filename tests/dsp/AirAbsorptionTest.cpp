// Tests of the ISO 9613-1 air model: attenuation over temperature, humidity and frequency
// against the standard's formula evaluated independently, and the model's speed of sound.
#include "dsp/AirAbsorption.h"
#include "dsp/SpeedOfSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {
constexpr double kNepersToDb = 8.686;
}

// Every row of the fixture: temperatures -20..50 °C, humidities 10..100 %, third octaves
// 50 Hz..10 kHz. The model rearranges the standard's exponents (Tr^(1/2) Tr^(-3) for
// Tr^(-5/2)), so agreement is to rounding only
// (the fixture writes frequencies to 1e-6 Hz).
TEST(AirAbsorption, MatchesIso9613Table) {
    std::ifstream in(KELVO_FIXTURE_DIR "/air_absorption_iso9613.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        double t = 0, hr = 0, f = 0, dbPerKm = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf %lf", &t, &hr, &f, &dbPerKm), 4) << line;
        CAirAbsorption air;
        air.SetConditions(t, hr, 1.0);
        const double got = kNepersToDb * air.AttenuationNp(f) * 1000.0;
        EXPECT_NEAR(got, dbPerKm, 1e-7 * dbPerKm) << t << " C " << hr << " % " << f << " Hz";
        ++rows;
    }
    EXPECT_EQ(rows, 8 * 5 * 24);
}

// Values printed in ISO 9613-1 Table 1 (dB/km, 101.325 kPa).
TEST(AirAbsorption, PrintedAnchors) {
    struct Case { double t, hr, f, dbPerKm, tolerance; };
    const Case cases[] = {
        {20, 50, 1000, 4.66, 0.01},
        {20, 50, 0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        CAirAbsorption air;
        air.SetConditions(c.t, c.hr, 1.0);
        EXPECT_NEAR(kNepersToDb * air.AttenuationNp(c.f) * 1000.0, c.dbPerKm, c.tolerance) << c.f;
    }
}

// Halving the pressure doubles the classical term and moves both relaxation frequencies; at
// 100 kHz (far above both relaxations) the classical term dominates and scales as 1/pr, while
// the water content per molecule doubles (h is divided by pr).
TEST(AirAbsorption, PressureEntersTheClassicalTerm) {
    CAirAbsorption sea, half;
    sea.SetConditions(20, 50, 1.0);
    half.SetConditions(20, 50, 0.5);
    const double f = 1e6;
    const double classicalSea = f * f * 1.84e-11;
    EXPECT_NEAR(sea.AttenuationNp(f) / classicalSea, 1.0, 0.05);
    EXPECT_NEAR(half.AttenuationNp(f) / (2 * classicalSea), 1.0, 0.05);
}

// The two speed forms differ in their constants; the free function is the environment data's.
TEST(AirAbsorption, SpeedOfSoundForms) {
    CAirAbsorption air;
    air.SetConditions(0, 0, 1.0);
    EXPECT_NEAR(air.SpeedOfSound(), 331.0 * std::sqrt(273.15 / 273.16), 1e-9);
    EXPECT_NEAR(air.SpeedOfSound(), 330.99, 0.01);
    EXPECT_NEAR(SpeedOfSound(0, 0, 1.0), 331.29, 0.01);

    // With water vapour: the model form carries 0.165 h, the free one 0.162 h.
    air.SetConditions(20, 50, 1.0);
    const double h = WaterVapourConcentration(20, 50, 1.0);
    EXPECT_NEAR(air.SpeedOfSound(), 331.0 * (1 + 0.165 * h / 100) * std::sqrt(293.15 / 273.16), 1e-9);
    EXPECT_GT(air.SpeedOfSound(), 343.0 - 0.5);
}
