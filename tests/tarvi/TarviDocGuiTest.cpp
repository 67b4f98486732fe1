// Tarvi's document on the framework: a refused .hsw is not opened (name, record and text stay,
// so Save cannot overwrite the refused file), an accepted one is and takes the file's name,
// saving writes bytes that load back, and the commands reach the document with their
// enabling rules, the edits marking it modified.
#include "steppedsine/TarviRecordBytes.h"

#include "tarvi/TarviDoc.h"
#include "steppedsine/TarviSettings.h"
#include "support/RecordingMessages.h"
#include "support/SingleDocumentTest.h"

#include <gtest/gtest.h>

using namespace tarvi;

namespace {

class TarviDocGui : public SingleDocumentTest<CTarviDoc> {
protected:
    void SetUp() override {
        InitAllTarviSettings();
        MakeDocument("Tarvi Files (*.hsw)", "hsw", "Tarvi.Document", "Tarvi.Document");
    }
    void TearDown() override {
        SingleDocumentTest::TearDown();
        MeasurementRunning = 0;
    }
};

}  // namespace

TEST_F(TarviDocGui, RefusedFileIsNotOpenedAndSaveKeepsTheOpenedOne) {
    const wxString first = Write("first.hsw", HswBytes(MakeRecord(12, 4), "first text"));
    ASSERT_TRUE(Open(first));
    EXPECT_EQ(doc_->GetUserReadableName(), "first.hsw");
    EXPECT_EQ(doc_->m_current.name, "first.hsw");
    EXPECT_EQ(doc_->m_current.count, 12);

    std::string badMagic = HswBytes(MakeRecord(3));
    badMagic[1] = 'X';
    std::string newer = HswBytes(MakeRecord(3));
    newer[4] = 7;  // version 263
    const std::string shortFile = HswBytes(MakeRecord(20, 20)).substr(0, 200);
    for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"magic.hsw", badMagic},
                                      {"newer.hsw", newer}, {"short.hsw", shortFile}}) {
        RecordingMessages messages;
        Open(Write(name, bytes));
        EXPECT_EQ(messages.shown.size(), 1u) << name;
        EXPECT_EQ(doc_->GetUserReadableName(), "first.hsw") << name;
        EXPECT_EQ(doc_->m_current.name, "first.hsw") << name;
        EXPECT_EQ(doc_->m_current.count, 12) << name;
        EXPECT_EQ(doc_->m_info, "first text") << name;
    }
    // Save goes to the file that was opened, not to a refused one.
    doc_->m_current.ShiftLevel(1, 1);
    doc_->Modify(true);
    ASSERT_TRUE(doc_->Save());
    EXPECT_EQ(ReadWholeFile(folder_ / "newer.hsw"), newer);
    EXPECT_EQ(ReadWholeFile(folder_ / "first.hsw"), HswBytes(doc_->m_current, "first text"));
}

TEST_F(TarviDocGui, CommandsFollowTheirEnablingRulesAndEditsMarkModified) {
    EXPECT_FALSE(Enabled(ID_CUT_BELOW_CURSOR));
    EXPECT_FALSE(Enabled(ID_UNDO));
    EXPECT_FALSE(Enabled(ID_DELETE_ALL_OVERLAYS));
    EXPECT_TRUE(Enabled(ID_SET_AS_OVERLAY));
    ASSERT_TRUE(Open(Write("meas.hsw", HswBytes(MakeRecord(10, 5)))));
    EXPECT_TRUE(Enabled(ID_EXPORT_MAGN_DIST_CSV));
    EXPECT_TRUE(Enabled(ID_SMOOTH_2));

    ASSERT_TRUE(Command(ID_SMOOTH_2));
    EXPECT_EQ(doc_->m_current.smoothing, 2);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_FALSE(Enabled(ID_SMOOTH_1));  // smoothed once
    EXPECT_TRUE(Enabled(ID_UNDO));
    ASSERT_TRUE(Command(ID_UNDO));
    EXPECT_EQ(doc_->m_current.smoothing, 0);
    EXPECT_TRUE(Enabled(ID_SMOOTH_1));

    ASSERT_TRUE(Command(ID_SET_AS_OVERLAY));
    ASSERT_TRUE(Command(ID_SET_AS_OVERLAY));
    EXPECT_TRUE(Enabled(ID_DELETE_LAST_OVERLAY));
    ASSERT_TRUE(Command(ID_DELETE_LAST_OVERLAY));
    EXPECT_EQ(doc_->m_overlays.size(), 1u);
    ASSERT_TRUE(Command(ID_DELETE_ALL_OVERLAYS));
    EXPECT_TRUE(doc_->m_overlays.empty());

    // While a measurement runs nothing that changes the record is offered.
    MeasurementRunning = 1;
    for (int id : {static_cast<int>(ID_CUT_ABOVE_CURSOR), static_cast<int>(ID_SMOOTH_3), static_cast<int>(ID_UNDO), static_cast<int>(ID_SET_AS_OVERLAY),
                   static_cast<int>(ID_LOAD_OVERLAY), static_cast<int>(ID_SCALE_LEVEL),
                   static_cast<int>(ID_APPLY_FR_COMPENSATION), static_cast<int>(wxID_OPEN), static_cast<int>(wxID_NEW)})
        EXPECT_FALSE(Enabled(id)) << id;
    MeasurementRunning = 0;

    // The FR compensation without a curve changes nothing and says why.
    doc_->Modify(false);
    RecordingMessages messages;
    ASSERT_TRUE(Command(ID_APPLY_FR_COMPENSATION));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"FR compensation is not defined or enabled!"});
    EXPECT_FALSE(doc_->IsModified());
}

TEST_F(TarviDocGui, ExportAndOverlayFilesThroughTheDocument) {
    ASSERT_TRUE(Open(Write("meas.hsw", HswBytes(MakeRecord(4, 2)))));
    const wxString path = wxString((folder_ / "out.frd").string());
    doc_->Export(TarviExport::MagnPhaseFrd, path);
    EXPECT_EQ(ReadWholeFile(folder_ / "out.frd"),
              TarviExportText(TarviExport::MagnPhaseFrd, doc_->m_current, 0, '.'));

    RecordingMessages messages;
    doc_->LoadOverlayFile(wxString((folder_ / "absent.hsw").string()));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Cant open file"});
    doc_->LoadOverlayFile(Write("other.hsw", HswBytes(MakeRecord(7))));
    ASSERT_EQ(doc_->m_overlays.size(), 1u);
    EXPECT_EQ(doc_->m_overlays[0].name, "other.hsw");
}
