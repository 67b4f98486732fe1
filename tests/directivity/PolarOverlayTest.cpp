// tests/directivity/PolarOverlayTest.cpp — polar overlays and their manager's commands: colours
// that cycle, replace keeping colour and shown state in step, deleting only the selected
// rows, and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "directivity/DirectivityGraphModel.h"
#include "directivity/PolarOverlayList.h"
#include "support/RecordingMessages.h"

namespace {

// Nineteen curves from -90 to 90 degrees that fall by 1 dB for each 10 degrees off axis, so 30 and
// -30 both lie at -3 dB. SelectBands comes first because its frequency count sizes each curve, and
// ComputeBandPolars last because it works from the curves. The steps of 10 are exact in a float,
// so the loop does reach 90.
CDirectivityData SymmetricSet() {
    CDirectivityData set;
    set.SelectBands(50, 20000);
    for (float a = -90; a <= 90; a += 10)
        set.AddCurve(a, std::vector<float>(static_cast<std::size_t>(set.FrequencyCount()), -std::fabs(a) / 10));
    set.ComputeBandPolars(true, kDirectivityCylindrical);
    return set;
}

// Members are built in the order they are declared, and the list takes the overlays, the data and
// two callbacks that hold this; keep it and the model last. A copy of the struct would have
// callbacks that still point at the first one, so each test makes its own.
struct Manager {
    CDirectivityData data = SymmetricSet();
    PolarCurveArray overlays;
    int band = 0;
    int repaints = 0;
    PolarOverlayList list{overlays, data, [this] { return band; }, [this] { ++repaints; }};
    OverlayManagerModel model{list};

    // The model takes no band as an argument: it asks for the current one through the callback, so
    // the band must be set before each Add.
    void AddBands(std::initializer_list<int> bands) {
        for (int b : bands) {
            band = b;
            ASSERT_TRUE(model.Add(OverlayManagerModel::AddKind::Whole));
        }
    }
    // The band frequency serves as the identity of a row, so comparing these lists shows which
    // overlays are left and in what order.
    std::vector<float> Frequencies() const {
        std::vector<float> f;
        for (const auto& o : overlays)
            f.push_back(o->BandFrequency);
        return f;
    }
};

} // namespace

TEST(PolarOverlay, CurveOfABandAndItsRefusals) {
    const CDirectivityData set = SymmetricSet();
    const int band = set.NearestBandIndex(1000);
    const auto curve = MakePolarCurve(set, band, 3);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->Checked, 1);
    EXPECT_EQ(curve->ColorIndex, 3);
    EXPECT_EQ(curve->Label, "1000");
    EXPECT_EQ(curve->Angles, set.Angles);
    EXPECT_EQ(curve->Levels, set.Polar[band]);
    EXPECT_FLOAT_EQ(curve->Reference, set.ReferenceValue[band]);
    // The band limit is one past the last valid index and gives no curve. An empty set gives none
    // even for band 0.
    EXPECT_FALSE(MakePolarCurve(set, kMaxThirdOctaveBands, 0));
    EXPECT_FALSE(MakePolarCurve(CDirectivityData{}, 0, 0));
}

TEST(PolarOverlay, SixteenAddsCycleTheFifteenColours) {
    Manager m;
    for (int i = 0; i < 16; ++i)
        m.AddBands({i % 5});
    ASSERT_EQ(m.overlays.size(), 16u);
    // The sixteenth overlay, i = 15, takes colour 0 again. The bands repeat after five, so adding
    // a band that is already listed is allowed.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.overlays[static_cast<std::size_t>(i)]->ColorIndex, i % 15) << i;
}

TEST(PolarOverlay, ReplaceKeepsColourAndShowsTheNewCurve) {
    Manager m;
    m.AddBands({1, 2, 3, 4});
    // Colour 9 is not the 3 that the order of adding gave, so a replace that assigned the colour
    // anew would be noticed.
    m.overlays[3]->ColorIndex = 9;
    m.overlays[3]->Checked = 0;
    m.band = 10;
    EXPECT_TRUE(m.model.Replace({3}));
    EXPECT_EQ(m.overlays[3]->ColorIndex, 9);
    EXPECT_FLOAT_EQ(m.overlays[3]->BandFrequency, m.data.BandFrequency[10]);
    // The manager's row keeps its box: the dialog sets the flag from it, so flag and box agree.
    EXPECT_EQ(m.overlays[3]->Checked, 1);
    // Four overlays have rows 0 to 3, so row 4 is one past the end; the next line tries a valid
    // row with a band out of range.
    EXPECT_FALSE(ReplacePolarOverlay(m.overlays, 4, m.data, 10));
    EXPECT_FALSE(ReplacePolarOverlay(m.overlays, 0, m.data, kMaxThirdOctaveBands));
}

TEST(PolarOverlay, DeleteTakesOnlyTheSelectedRows) {
    // Each row deleted shifts those behind it, so {1, 3} and {3, 1} must give the same result
    // whatever the order of selection. Row 7 does not exist and is passed over while row 4 still
    // goes.
    struct Case { std::vector<int> selected; std::vector<int> kept; };
    const Case cases[] = {
        {{1, 3}, {0, 2, 4}},
        {{3, 1}, {0, 2, 4}},
        {{0}, {1, 2, 3, 4}},
        {{}, {0, 1, 2, 3, 4}},
        {{4, 7}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Manager m;
        m.AddBands({0, 1, 2, 3, 4});
        const std::vector<float> before = m.Frequencies();
        m.model.DeleteSelected(c.selected);
        std::vector<float> expected;
        for (int k : c.kept)
            expected.push_back(before[static_cast<std::size_t>(k)]);
        EXPECT_EQ(m.Frequencies(), expected) << c.selected.size();
    }
}

TEST(PolarOverlay, SelectionRefusalsChangeNothing) {
    RecordingMessages messages;
    Manager m;
    m.AddBands({1, 2});
    const std::vector<float> before = m.Frequencies();
    // The four refused calls give the four messages below in the same order: nothing selected, two
    // selected, colour change in single colour mode, and two rows for a colour.
    EXPECT_FALSE(m.model.Replace({}));
    EXPECT_FALSE(m.model.Replace({0, 1}));
    int row = -1;
    EXPECT_FALSE(m.model.ColorRow({0}, false, &row));
    EXPECT_FALSE(m.model.ColorRow({0, 1}, true, &row));
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Please, first make selection of one item!", "Please select only one item!",
                                                        "Color change not allowed in sigle color mode!",
                                                        "Please, select only one item!"}));
    EXPECT_EQ(m.Frequencies(), before);
}

TEST(PolarOverlay, LabelsChangeOnlyOnUpdate) {
    Manager m;
    m.AddBands({1, 2});
    m.model.CommitNames({"front", "side"}); // no edit reported: nothing taken
    EXPECT_EQ(m.overlays[0]->Label, PolarBandLabel(m.overlays[0]->BandFrequency));
    m.model.OnNameEdited();
    m.model.CommitNames({"front", "side"});
    EXPECT_EQ(m.overlays[0]->Label, "front");
    EXPECT_EQ(m.overlays[1]->Label, "side");
}

TEST(PolarOverlay, OverlaysOutliveANewSet) {
    Manager m;
    m.AddBands({5});
    m.data.ClearResponses();
    EXPECT_EQ(m.overlays.size(), 1u);
    // An overlay holds its own copy of the angles, so all 19 are still there after the set it came
    // from is cleared.
    EXPECT_EQ(m.overlays[0]->Angles.size(), 19u);
    EXPECT_FALSE(m.model.Add(OverlayManagerModel::AddKind::Whole)); // nothing to copy from an empty set
}
