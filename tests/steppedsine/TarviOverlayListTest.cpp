// The overlay manager over the document: the commands of the manager family reach the
// document's overlay array by row index (deleting rows 1 and 3 of five removes those two
// overlays and keeps the one between them), Add and Replace go through the document's rules,
// renames are taken only after an edit, refusals come in this program's words (single-colour
// mode first of all), and the overlay colours of a Tarvi colour set are where the shared
// dialogs read them.
#include "TarviRecordBytes.h"

#include "steppedsine/TarviOverlayList.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Names(const TarviDocData& doc) {
    std::vector<std::string> names;
    for (const TarviData& o : doc.m_overlays)
        names.push_back(o.name);
    return names;
}

struct ManagedDocument {
    ManagedDocument() {
        for (const char* name : {"r0", "r1", "r2", "r3", "r4"}) {
            doc.m_current = MakeRecord(4);
            doc.m_current.name = name;
            doc.AddCurrentAsOverlay();
        }
    }
    TarviDocData doc;
    int repaints = 0;
    TarviOverlayListAdapter list{doc, [this] { ++repaints; }};
    OverlayManagerModel model{list};
};

}  // namespace

TEST(TarviOverlayList, DeleteSelectedRemovesOnlyTheSelectedOverlays) {
    ManagedDocument m;
    m.doc.m_overlays[2].colorIndex = 9;
    EXPECT_TRUE(m.model.DeleteSelected({3, 1}));
    EXPECT_EQ(Names(m.doc), (std::vector<std::string>{"r0", "r2", "r4"}));
    EXPECT_EQ(m.doc.m_overlays[1].colorIndex, 9);  // the unselected row between them kept its overlay
    EXPECT_EQ(m.repaints, 1);
    EXPECT_FALSE(m.model.DeleteSelected({}));
    EXPECT_EQ(m.doc.m_overlays.size(), 3u);
}

TEST(TarviOverlayList, AddReplaceCheckAndRenameReachTheDocument) {
    ManagedDocument m;
    // Without points nothing is added, and nothing is said.
    RecordingMessages messages;
    m.doc.m_current = TarviData();
    EXPECT_FALSE(m.model.Add(OverlayManagerModel::AddKind::Whole));
    EXPECT_FALSE(m.list.Replace(0));
    EXPECT_EQ(m.doc.m_overlays.size(), 5u);
    EXPECT_TRUE(messages.shown.empty());

    m.doc.m_current = MakeRecord(6);
    m.doc.m_current.name = "new";
    EXPECT_TRUE(m.model.Add(OverlayManagerModel::AddKind::Whole));
    ASSERT_EQ(m.list.Count(), 6);
    EXPECT_EQ(m.list.Name(5), "new");
    EXPECT_EQ(m.list.ColorSlot(5), 5);

    // A hidden overlay replaced by the current record takes its visible flag and keeps its colour.
    m.model.OnCheck(1, false);
    EXPECT_EQ(m.doc.m_overlays[1].visible, 0);
    m.list.SetColorSlot(1, 12);
    EXPECT_TRUE(m.list.Replace(1));
    EXPECT_EQ(m.list.Name(1), "new");
    EXPECT_TRUE(m.list.Visible(1));
    EXPECT_EQ(m.list.ColorSlot(1), 12);
    EXPECT_EQ(m.doc.m_overlays[1].count, 6);

    m.model.OnCheck(0, false);
    m.model.OnCheck(4, false);
    m.model.CheckAll();
    EXPECT_EQ(m.doc.CountCheckedOverlays(), 6);

    const std::vector<std::string> rows{"r0", "renamed", "r2", "r3", "r4", "new"};
    m.model.CommitNames(rows);  // no edit: the names stay
    EXPECT_EQ(m.list.Name(1), "new");
    m.model.OnNameEdited();
    m.model.CommitNames(rows);
    EXPECT_EQ(Names(m.doc), rows);
}

TEST(TarviOverlayList, RefusalsInThisProgramsWords) {
    struct Case {
        int selected;
        bool individual;
        const char* replace;
        const char* color;
    } cases[] = {
        {0, true, "Please, first make selection of one item!", "To change the color, first make selection of one item!"},
        {2, true, "Please, select only one item!", "Please select only one item!"},
        {1, true, "", ""},
        {1, false, "", "Color change not allowed in single color mode!"},
        {0, false, "Please, first make selection of one item!", "Color change not allowed in single color mode!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TarviReplaceRefusal(c.selected), c.replace) << c.selected;
        EXPECT_EQ(TarviColorRefusal(c.selected, c.individual), c.color) << c.selected << c.individual;
    }
}

TEST(TarviOverlayList, OverlayColoursOfATarviSet) {
    tarvi::TarviColors set;
    for (int i = 0; i < tarvi::TarviColors::kCount; ++i)
        set.word[i] = Rgb(i, 2 * i, 3 * i);
    set.word[tarvi::TarviColors::kIndividualOverlays] = 1;
    const GraphColors colors = OverlayColorsOf(set);
    EXPECT_EQ(colors.overlay[0], Rgb(17, 34, 51));
    EXPECT_EQ(colors.overlay[14], Rgb(31, 62, 93));
    EXPECT_EQ(colors.graphBkg, Rgb(11, 22, 33));
    EXPECT_EQ(colors.individualOverlayColors, 1u);
    set.word[tarvi::TarviColors::kIndividualOverlays] = 0;
    EXPECT_EQ(OverlayColorsOf(set).individualOverlayColors, 0u);
}
