// tests/directivity/SeriesStepsTest.cpp — the angles of a series, its file names, and their
// round trip through the reader of series names.
#include <gtest/gtest.h>

#include <vector>

#include "directivity/SeriesSteps.h"
#include "ui/Path.h"

namespace {

// The angles a series saves: start, then step by step while it goes on.
std::vector<int> SeriesAngles(int start, int step, int stop) {
    std::vector<int> angles{start};
    for (int a = start + step; SeriesGoesOn(a, step, stop) && angles.size() < 1000; a += step)
        angles.push_back(a);
    return angles;
}

} // namespace

TEST(SeriesSteps, AnglesInTheStepsDirection) {
    struct Case {
        int start, step, stop;
        bool refused;
        std::vector<int> angles;
    } cases[] = {
        {0, 15, 45, false, {0, 15, 30, 45}},
        {90, -30, -90, false, {90, 60, 30, 0, -30, -60, -90}},
        {0, 20, 45, false, {0, 20, 40}},
        {-180, 90, 180, false, {-180, -90, 0, 90, 180}},
        {45, 15, 0, true, {}},
        {0, -15, 45, true, {}},
        {0, 0, 45, true, {}},
        {0, 60, 45, true, {}},
        {30, 0, 30, false, {}}, // start = stop with step 0: one angle for ever (manual stops it)
        {30, 5, 30, true, {}},
    };
    for (const Case& c : cases) {
        const std::string refusal = SeriesAnglesRefusal(c.start, c.step, c.stop);
        EXPECT_EQ(refusal, c.refused ? kSeriesOrderMessage : "") << c.start << " " << c.step << " " << c.stop;
        if (!c.refused && c.step != 0) {
            EXPECT_EQ(SeriesAngles(c.start, c.step, c.stop), c.angles) << c.start << " " << c.step << " " << c.stop;
        }
    }
    EXPECT_TRUE(SeriesGoesOn(30, 0, 30));
    EXPECT_FALSE(SeriesGoesOn(375, 15, 400)); // never past one turn
}

TEST(SeriesSteps, FileNamesReadBackToTheirAngle) {
    EXPECT_EQ(SeriesFileName("/data/box", "spk_hor", -30, ".pir"), "/data/box/spk_hor_deg-30.pir");
    EXPECT_EQ(SeriesFileName("/data/box/", "spk_hor", 0, ".FRD"), "/data/box/spk_hor_deg0.FRD");
    for (int angle : {-180, -90, -5, 0, 5, 45, 90, 180}) {
        CDirFilePath path(SeriesFileName("/data/my box", "spk_ver", angle, ".pir"));
        ASSERT_TRUE(path.GetAngleFromFileName()) << angle;
        EXPECT_FLOAT_EQ(path.Angle, static_cast<float>(angle));
        EXPECT_EQ(path.BaseName, "spk_ver_deg");
    }
    EXPECT_EQ(SeriesNextText(-15), "Next: -15\xC2\xB0");
}
