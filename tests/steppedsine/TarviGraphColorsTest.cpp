// Tarvi's colour sets seen through the shared sets of the graph-window family: what the
// family draws and the colour dialog edits comes from Tarvi's set in use, and the dialog's
// changes go back into that set and Tarvi's grid options, the other set untouched.
#include "core/GraphColors.h"
#include "steppedsine/TarviGraphColors.h"
#include "steppedsine/TarviSettings.h"

#include <gtest/gtest.h>

TEST(TarviGraphColors, SharedSetsMirrorTarvisAndEditsComeBack) {
    tarvi::InitAllTarviSettings();
    tarvi::SetGridStyle(2);
    tarvi::SetIsBWBkgColor(1);
    tarvi::ShareColorsWithGraphFamily();
    const tarvi::TarviColors& normal = *tarvi::GetGraphColors();
    const GraphColors& shared = *::GetGraphColors();
    EXPECT_EQ(shared.plot1, normal.word[tarvi::TarviColors::kCurve]);
    EXPECT_EQ(shared.target, normal.word[tarvi::TarviColors::kCurve + 3]);
    EXPECT_EQ(shared.graphBkg, normal.word[tarvi::TarviColors::kGraphBkg]);
    EXPECT_EQ(shared.marginBkg, normal.word[tarvi::TarviColors::kWindowBkg]);
    EXPECT_EQ(shared.overlay[14], normal.word[tarvi::TarviColors::kOverlay + 14]);
    EXPECT_EQ(::GetGridStyle(), 2);
    EXPECT_EQ(::GetIsBWBkgColor(), 1);

    const tarvi::TarviColors bwBefore = *tarvi::GetBwGraphColors();
    const ColorRef fifthCurve = normal.word[tarvi::TarviColors::kCurve + 4];
    ::GetGraphColors()->plot2 = Rgb(1, 2, 3);
    ::GetGraphColors()->target = Rgb(4, 5, 6);
    ::GetGraphColors()->overlay[3] = Rgb(7, 8, 9);
    ::SetGridStyle(0);
    ::SetGraphTickMarks(1);
    tarvi::TakeColorsFromGraphFamily(false);
    EXPECT_EQ(normal.word[tarvi::TarviColors::kCurve + 1], Rgb(1, 2, 3));
    EXPECT_EQ(normal.word[tarvi::TarviColors::kCurve + 3], Rgb(4, 5, 6));
    EXPECT_EQ(normal.word[tarvi::TarviColors::kOverlay + 3], Rgb(7, 8, 9));
    EXPECT_EQ(normal.word[tarvi::TarviColors::kCurve + 4], fifthCurve);
    EXPECT_EQ(tarvi::GetGridStyle(), 0);
    EXPECT_EQ(tarvi::GetGraphTickMarks(), 1);
    for (int i = 0; i < tarvi::TarviColors::kCount; ++i)
        EXPECT_EQ(tarvi::GetBwGraphColors()->word[i], bwBefore.word[i]) << i;
}
