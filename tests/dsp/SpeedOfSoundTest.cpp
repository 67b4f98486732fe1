// Tests of the speed of sound: the water-vapour term against saturation vapour pressure,
// and the speed at the anchors the environment data rely on.
#include "dsp/SpeedOfSound.h"

#include <gtest/gtest.h>

#include <cmath>

// ISO 9613-1 takes the molar concentration of water vapour as hr times the saturation
// vapour pressure over the ambient pressure. Buck's equation for the saturation pressure
// over water, an independent fit, agrees with the standard's formula within 0.1 %.
TEST(SpeedOfSound, WaterVapourFollowsTheSaturationPressure) {
    for (double t : {0.0, 10.0, 20.0, 30.0, 40.0}) {
        const double saturationKpa = 0.61121 * std::exp((18.678 - t / 234.5) * (t / (257.14 + t)));
        for (double hr : {10.0, 50.0, 100.0}) {
            const double want = hr * saturationKpa / 101.325;
            EXPECT_NEAR(WaterVapourConcentration(t, hr, 1.0), want, 0.002 * want) << t << " C, " << hr << " %";
        }
        // Half the pressure holds twice the concentration.
        EXPECT_NEAR(WaterVapourConcentration(t, 50, 0.5), 2 * WaterVapourConcentration(t, 50, 1), 1e-12);
    }
}

TEST(SpeedOfSound, Anchors) {
    struct Case { double t, hr, p, speed, tolerance; };
    const Case cases[] = {
        {0, 0, 1, 331.3 * std::sqrt(273.15 / 273.16), 1e-9}, // dry air at 0 C: no vapour term
        {20, 0, 1, 343.2, 0.05},                             // dry air at 20 C, the textbook value
        {20, 50, 1, 343.85, 0.005},                          // the environment data's default
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SpeedOfSound(c.t, c.hr, c.p), c.speed, c.tolerance) << c.t << " C, " << c.hr << " %";
    EXPECT_GT(SpeedOfSound(30, 80, 1), SpeedOfSound(30, 20, 1));
}
