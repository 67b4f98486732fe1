// The overlay managers' commands over a list of overlays: a check notification sets the
// visible flag to the box's state, deleting the selection deletes only the selected rows,
// and the refusals of replace and colour.
#include "ui/OverlayManagerModel.h"

#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Row {
    std::string name;
    bool visible = true;
    int slot = 0;
};

// Keeps the overlays in a plain vector and changes them at once, so a test can read the effect of
// a model call straight from the rows. Row numbers index the vector unchecked: a number outside 0
// to Count() - 1 has to be stopped in the model.
class FakeOverlays : public OverlayListAdapter {
public:
    std::vector<Row> rows;
    int repaints = 0;
    int Count() const override { return static_cast<int>(rows.size()); }
    std::string Name(int i) const override { return rows[i].name; }
    void SetName(int i, const std::string& name) override { rows[i].name = name; }
    bool Visible(int i) const override { return rows[i].visible; }
    void SetVisible(int i, bool v) override { rows[i].visible = v; }
    int ColorSlot(int i) const override { return rows[i].slot; }
    void SetColorSlot(int i, int slot) override { rows[i].slot = slot; }
    // Rows after the erased one move down by one, so a row number taken before a deletion may name
    // another row after it.
    void Delete(int i) override { rows.erase(rows.begin() + i); }
    void DeleteAll() override { rows.clear(); }
    bool AddWhole() override { rows.push_back({"new"}); return true; }
    bool AddAboveCursor() override { return false; }
    bool AddBelowCursor() override { return false; }
    bool Replace(int i) override { rows[i].name = "replaced"; return true; }
    void Repaint() override { ++repaints; }
};

std::vector<std::string> Names(const FakeOverlays& list) {
    std::vector<std::string> names;
    for (const Row& r : list.rows)
        names.push_back(r.name);
    return names;
}

}  // namespace

TEST(OverlayManager, CheckNotificationSetsTheState) {
    FakeOverlays list;
    list.rows = {{"a"}, {"b"}};
    OverlayManagerModel model(list);
    model.OnCheck(0, false);
    // Row 0 started visible, so a model that toggled the flag would show it again here.
    model.OnCheck(0, false);  // a second notification of the same state
    EXPECT_FALSE(list.rows[0].visible);
    model.OnCheck(1, true);
    EXPECT_TRUE(list.rows[1].visible);
    model.OnCheck(5, false);  // no such row
    // Four notifications give three repaints, which fits one for each that names an existing row,
    // the repeated one included, and none for row 5.
    EXPECT_EQ(list.repaints, 3);
}

TEST(OverlayManager, DeleteSelectedRowsOnly) {
    // With {0, 2}, erasing row 0 first would turn old row 3 into row 2, and "d" would go instead
    // of "c". With {1, 1, 3}, erasing row 1 twice would take "c" as well as "b", so a repeated
    // number has to count once.
    struct Case { std::vector<int> selected; std::vector<std::string> left; };
    const Case cases[] = {
        {{0, 2}, {"b", "d", "e"}},
        {{3, 1}, {"a", "c", "e"}},
        {{4}, {"a", "b", "c", "d"}},
        {{1, 1, 3}, {"a", "c", "e"}},
        {{}, {"a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases) {
        FakeOverlays list;
        list.rows = {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}};
        OverlayManagerModel model(list);
        EXPECT_EQ(model.DeleteSelected(c.selected), !c.selected.empty());
        EXPECT_EQ(Names(list), c.left);
    }
}

TEST(OverlayManager, ReplaceAndColourRefusals) {
    FakeOverlays list;
    list.rows = {{"a"}, {"b"}};
    OverlayManagerModel model(list);
    RecordingMessages messages;
    // No row has this number, so the 1 expected further down must have been written by ColorRow.
    int row = -1;
    EXPECT_FALSE(model.Replace({}));
    EXPECT_FALSE(model.Replace({0, 1}));
    // One row is selected, so only the false flag can cause this refusal; the next two calls pass
    // true and fail on the selection's size.
    EXPECT_FALSE(model.ColorRow({1}, false, &row));
    EXPECT_FALSE(model.ColorRow({}, true, &row));
    EXPECT_FALSE(model.ColorRow({0, 1}, true, &row));
    // The texts are compared exactly and in call order. The two refusals of a double selection
    // differ by a comma, so they can't share one string.
    EXPECT_EQ(messages.shown, (std::vector<std::string>{
                                  "Please, first make selection of one item!", "Please select only one item!",
                                  "Color change not allowed in sigle color mode!",
                                  "Please, first make selection of one item!", "Please, select only one item!"}));
    EXPECT_TRUE(model.ColorRow({1}, true, &row));
    EXPECT_EQ(row, 1);
    EXPECT_TRUE(model.Replace({1}));
    EXPECT_EQ(list.rows[1].name, "replaced");
}

TEST(OverlayManager, NamesCommittedOnlyAfterAnEdit) {
    FakeOverlays list;
    list.rows = {{"a"}, {"b"}};
    OverlayManagerModel model(list);
    // No edit was announced yet, so both names are dropped.
    model.CommitNames({"x", "y"});
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b"}));
    model.OnNameEdited();
    model.CommitNames({"a", "y"});
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "y"}));
}
