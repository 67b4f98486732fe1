// tests/spl/OverlaySetTest.cpp — the overlay set over a small band record: colours round
// the 15, names from paths, replace keeping the colour, loads that fail adding nothing, the
// power average, and the manager's list view of the set.
#include "spl/OverlaySet.h"

#include <gtest/gtest.h>

namespace {

// The least a record must be to live in the set; Load accepts only "good" paths.
struct TwoBandRecord {
    int bandCount = 2;
    double bandLevel[2] = {0, 0};
    double widebandLevel = 0;
    int colorIndex = 0;
    int shown = 0;
    std::string path = "Untitled.tst";
    std::string name;
    bool Load(const std::string& from) {
        if (from.find("good") == std::string::npos)
            return false;
        bandLevel[0] = 50;
        path = from;
        return true;
    }
};

TwoBandRecord Levels(double a, double b, double wide) {
    TwoBandRecord r;
    r.bandLevel[0] = a;
    r.bandLevel[1] = b;
    r.widebandLevel = wide;
    return r;
}

}  // namespace

TEST(OverlaySet, ColoursRunRoundTheFifteenAfterTheLastOverlaysColour) {
    COverlaySet<TwoBandRecord> set;
    TwoBandRecord current;
    for (int i = 0; i < 16; ++i) set.AddCopy(current);
    EXPECT_EQ(set.At(0).colorIndex, 0);
    EXPECT_EQ(set.At(14).colorIndex, 14);
    EXPECT_EQ(set.At(15).colorIndex, 0);
    // The next colour follows the last overlay, not the count.
    set.At(15).colorIndex = 6;
    set.AddCopy(current);
    EXPECT_EQ(set.At(16).colorIndex, 7);
}

TEST(OverlaySet, AddAndReplaceNameAfterTheFilePartAndReplaceKeepsTheColour) {
    COverlaySet<TwoBandRecord> set;
    TwoBandRecord current = Levels(40, 41, 45);
    set.AddCopy(current);
    EXPECT_EQ(set.At(0).name, "Untitled.tst");
    EXPECT_EQ(set.At(0).shown, 1);
    current.path = "/data/hall/quiet.tst";
    set.AddCopy(current);
    set.At(1).colorIndex = 9;
    set.At(1).shown = 0;
    current.bandLevel[0] = 77;
    current.path = "/data/hall/loud.tst";
    EXPECT_TRUE(set.Replace(1, current));
    EXPECT_EQ(set.At(1).colorIndex, 9);
    EXPECT_EQ(set.At(1).name, "loud.tst");
    EXPECT_EQ(set.At(1).shown, 1);
    EXPECT_EQ(set.At(1).bandLevel[0], 77);
    EXPECT_FALSE(set.Replace(2, current));
    EXPECT_FALSE(set.Replace(-1, current));
    EXPECT_EQ(set.Count(), 2);
}

TEST(OverlaySet, AFileThatDoesNotLoadAddsNoOverlay) {
    COverlaySet<TwoBandRecord> set;
    EXPECT_FALSE(set.LoadAppend("/tmp/bad.tst"));
    EXPECT_EQ(set.Count(), 0);
    ASSERT_TRUE(set.LoadAppend("/tmp/good.tst"));
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(set.At(0).name, "good.tst");
    EXPECT_EQ(set.At(0).bandLevel[0], 50);
    EXPECT_EQ(set.At(0).shown, 1);
}

TEST(OverlaySet, AveragesPowerWithTheShownOverlaysOnly) {
    struct Case {
        double current, overlay, hidden, expected;
    } cases[] = {
        {60, 60, 10, 60},          // equal levels stay
        {60, 70, 90, 67.403627},   // 10 log10((1e6 + 1e7) / 2)
        {-400, -350, 0, -300},     // a mean power below 1e-30: the floor
    };
    for (const Case& c : cases) {
        COverlaySet<TwoBandRecord> set;
        set.AddCopy(Levels(c.overlay, c.overlay, c.overlay));
        set.AddCopy(Levels(c.hidden, c.hidden, c.hidden)).shown = 0;
        TwoBandRecord record = Levels(c.current, c.current, c.current);
        ASSERT_TRUE(set.AverageInto(&record));
        EXPECT_NEAR(record.bandLevel[0], c.expected, 1e-5) << c.current << " with " << c.overlay;
        EXPECT_NEAR(record.bandLevel[1], c.expected, 1e-5);
        EXPECT_NEAR(record.widebandLevel, c.expected, 1e-5);
    }
    COverlaySet<TwoBandRecord> hiddenOnly;
    hiddenOnly.AddCopy(Levels(90, 90, 90)).shown = 0;
    TwoBandRecord record = Levels(60, 60, 60);
    EXPECT_FALSE(hiddenOnly.AverageInto(&record));
    EXPECT_EQ(record.bandLevel[0], 60);
}

TEST(OverlaySet, TheManagersListDeletesTheSelectedRowsAndKeepsTheRestInOrder) {
    COverlaySet<TwoBandRecord> set;
    TwoBandRecord current;
    int repaints = 0;
    COverlaySetList<TwoBandRecord> list(set, [&] { return &current; }, [&] { ++repaints; });
    OverlayManagerModel model(list);
    for (const char* path : {"a.tst", "b.tst", "c.tst", "d.tst"}) {
        current.path = path;
        model.Add(OverlayManagerModel::AddKind::Whole);
    }
    EXPECT_FALSE(model.Add(OverlayManagerModel::AddKind::AboveCursor));
    ASSERT_EQ(set.Count(), 4);
    model.DeleteSelected({1, 3});
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set.At(0).name, "a.tst");
    EXPECT_EQ(set.At(1).name, "c.tst");
    model.OnCheck(1, false);
    EXPECT_EQ(set.CountShown(), 1);
    EXPECT_GT(repaints, 0);
    // Names typed in the list are taken only on OK after an edit.
    model.CommitNames({"first", "second"});
    EXPECT_EQ(set.At(0).name, "a.tst");
    model.OnNameEdited();
    model.CommitNames({"first", "c.tst"});
    EXPECT_EQ(set.At(0).name, "first");
    EXPECT_EQ(set.At(1).name, "c.tst");
}
