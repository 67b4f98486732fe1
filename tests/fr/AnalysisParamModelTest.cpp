// The analysis parameter dialogs' numbers: the equivalent baffle size, the edits' ranges,
// the phase delay's spin at its ends, and the environment data's speed of sound.
#include "fr/AnalysisParamModel.h"

#include "core/MeterSettingsRecords.h"
#include "core/ViewSettingsRecords.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(BoxDiffraction, EquivalentBaffleSize) {
    // The sides are in centimetres and the result in metres: 30 * (50 / 30)^0.3333 is about 35.6,
    // so the expected size is about 0.356.
    const float rectangle = 30.0f * std::pow(50.0f / 30.0f, 0.3333f) / 100;
    struct Case { int form; float width, height, metres; };
    // Swapping the sides must not change the size, and equal sides make the ratio 1, so 40 by 40
    // gives 40 / 100 = 0.4.
    for (Case c : {Case{kBoxRectangular, 30, 50, rectangle},
                   Case{kBoxRectangular, 50, 30, rectangle}, // the shorter side scaled by the ratio
                   Case{kBoxRectangular, 40, 40, 0.4f},
                   Case{kBoxSquared, 40, 900, 0.4f}, // other forms: the width whatever the height
                   Case{kBoxSpherical, 25, 1, 0.25f}})
        EXPECT_FLOAT_EQ(EquivalentBaffleSize(c.form, c.width, c.height), c.metres)
            << c.form << " " << c.width << " x " << c.height;
    // 0.3333, not a third.
    EXPECT_NE(EquivalentBaffleSize(kBoxRectangular, 10, 80), float(10 * std::cbrt(8.0) / 100));
    // The height is enabled for exactly the form whose size depends on it; the other two ignore it
    // in the cases above.
    EXPECT_FALSE(HeightEnabled(kBoxSpherical));
    EXPECT_FALSE(HeightEnabled(kBoxSquared));
    EXPECT_TRUE(HeightEnabled(kBoxRectangular));
}

TEST(BoxDiffraction, EditsAndOk) {
    struct Case { const char* width; const char* height; DiffrEqField field; const char* message; };
    // Both ends of the range are accepted, 1 as well as 1000. The returned field names the refused
    // edit, and text that is no number, here with a letter O, gets a different message from a
    // number out of range.
    for (Case c : {Case{"1", "1000", DiffrEqField::None, ""},
                   Case{"0.5", "50", DiffrEqField::Width, "Please enter a number between 1 and 1000."},
                   Case{"30", "1000.5", DiffrEqField::Height, "Please enter a number between 1 and 1000."},
                   Case{"3O", "50", DiffrEqField::Width, "Please enter a number."}}) {
        DiffrEqValues v;
        std::string message;
        EXPECT_EQ(ReadDiffrEqEdits(c.width, c.height, &v, &message), c.field) << c.width << " " << c.height;
        EXPECT_EQ(message, c.message) << c.width << " " << c.height;
        // A refused read leaves the values at their defaults of 30 and 50: the 0.5 and the 1000.5
        // never reach them.
        if (c.field != DiffrEqField::None) {
            EXPECT_EQ(v.Width, 30.0f);
            EXPECT_EQ(v.Height, 50.0f);
        }
    }
    BoxDiffractionSettings settings;
    DiffrEqValues v{kBoxRectangular, 30, 50};
    // Storing also returns the equivalent size, which saves the caller a second calculation.
    EXPECT_FLOAT_EQ(StoreDiffrEqValues(v, &settings), EquivalentBaffleSize(kBoxRectangular, 30, 50));
    EXPECT_EQ(settings.BoxForm, kBoxRectangular);
    EXPECT_EQ(settings.BaffleHeight, 50.0f);
}

TEST(PhaseDelay, SpinStepsAndEnds) {
    struct Case { float before; int delta; float after; };
    // The sign is reversed: a delta of -1 raises the delay by 0.01 and +1 lowers it. A step that
    // would pass an end, such as 9999.995 + 0.01, lands on the end itself, and a further step
    // stays there.
    for (Case c : {Case{0, -1, 0.01f}, Case{0, 1, -0.01f}, Case{9999.995f, -1, 10000}, Case{10000, -1, 10000},
                   Case{-9999.995f, 1, -10000}, Case{-10000, 1, -10000}})
        EXPECT_FLOAT_EQ(StepPhaseDelay(c.before, c.delta), c.after) << c.before << " " << c.delta;
    float delay = 0;
    std::string message;
    EXPECT_TRUE(ReadPhaseDelayEdit("-10000", &delay, &message));
    EXPECT_EQ(delay, -10000.0f);
    // Half a unit past the end is refused, and the delay keeps the -10000 from the read before.
    EXPECT_FALSE(ReadPhaseDelayEdit("10000.5", &delay, &message));
    EXPECT_EQ(message, "Please enter a number between -10000 and 10000.");
    EXPECT_EQ(delay, -10000.0f);
}

TEST(EnvironmentData, SpeedAndEdits) {
    const EnvironmentSettings defaults;
    EXPECT_EQ(SoundSpeedText(defaults.Temperature, defaults.Humidity), "343.85");
    EXPECT_EQ(SoundSpeedText(0, 0), "331.29");
    struct Case { const char* t; const char* h; EnvironmentField field; };
    // The ends -273 and 100 for the temperature and 0 and 100 for the humidity are themselves
    // accepted.
    for (Case c : {Case{"-273", "0", EnvironmentField::None}, Case{"100", "100", EnvironmentField::None},
                   Case{"-274", "50", EnvironmentField::Temperature}, Case{"20", "100.1", EnvironmentField::Humidity},
                   Case{"20", "-1", EnvironmentField::Humidity}, Case{"", "50", EnvironmentField::Temperature}}) {
        // Starting values that no case enters, so a write by a refused read would show. With 20
        // and 100.1 the temperature is valid, yet it stays 1: the two are written together or not
        // at all.
        double t = 1, h = 2;
        std::string message;
        EXPECT_EQ(ReadEnvironmentEdits(c.t, c.h, &t, &h, &message), c.field) << c.t << " " << c.h;
        if (c.field != EnvironmentField::None) {
            EXPECT_EQ(t, 1);
            EXPECT_EQ(h, 2);
            EXPECT_FALSE(message.empty());
        }
    }
    EnvironmentSettings settings;
    StoreEnvironment(30, 80, &settings);
    EXPECT_EQ(settings.Temperature, 30);
    EXPECT_EQ(settings.Humidity, 80);
    EXPECT_NEAR(settings.SoundSpeed, EnvironmentSoundSpeed(30, 80), 1e-12);
    // A bound independent of the formula, since the line above compares the stored speed with the
    // function's own answer.
    EXPECT_GT(settings.SoundSpeed, 349);
}
