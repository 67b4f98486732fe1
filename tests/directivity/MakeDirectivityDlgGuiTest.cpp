// tests/directivity/MakeDirectivityDlgGuiTest.cpp — the directivity data definition: "Get files"
// lists the chosen file's series and no other, OK refuses an empty list and a reference angle
// that is not listed, stores its choices and replaces the set (mirrored when symmetrical);
// Cancel leaves the set as it was.
#include "core/PirFile.h"
#include "core/ViewSettingsRecords.h"
#include "directivity/DirectivityData.h"
#include "directivity/MakeDirectivityDlg.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <fstream>

namespace {

void WriteImpulse(const std::filesystem::path& path) {
    PirHeader header = NewDocumentHeader(48000, false, 10);
    header.NumSamples = 4096;
    std::vector<float> x(4096, 0.0f);
    x[10] = 1;
    std::ofstream out(path, std::ios::binary);
    WritePirFile(out, header, x.data(), "");
}

void Type(wxDialog& dialog, int id, const char* text) {
    static_cast<wxTextCtrl*>(dialog.FindWindow(id))->ChangeValue(text);
}

}  // namespace

TEST(MakeDirectivityDlg, ListsTheSeriesRefusesThenMakesTheMirroredSet) {
    TempFolder folder;
    for (const char* name : {"spk_hor_deg0.pir", "spk_hor_deg15.pir", "SPK_HOR_DEG30.PIR", "spk_hor_deg45.pir",
                             "box_deg10.pir", "spk_hor_deg400.pir"})
        WriteImpulse(folder / name);
    const DirectivitySettings saved = *GetDirectivitySettings();
    GetDirectivitySettings()->PolarSymmetrical = 1;
    GetDirectivitySettings()->SmoothingBands = 3;
    CDirectivityData& set = GetDirectivityData();
    set.ClearResponses();
    RecordingMessages messages;

    CDlgMakeDirectivity dialog(nullptr);
    dialog.AskSeriesFile = [&] { return (folder / "spk_hor_deg15.pir").string(); };
    const int result = RunModal(dialog, [&] {
        auto* smoothing = static_cast<wxChoice*>(dialog.FindWindow(CDlgMakeDirectivity::ID_SMOOTHING));
        EXPECT_EQ(smoothing->GetSelection(), 1);  // B 3: "1/3 oct"
        Click(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(messages.shown.back(), "You must choose a file to complete operation!");

        Click(dialog, CDlgMakeDirectivity::ID_GET_FILES);
        auto* list = static_cast<wxListCtrl*>(dialog.FindWindow(CDlgMakeDirectivity::ID_LIST));
        ASSERT_EQ(list->GetItemCount(), 4);  // neither the other base nor the name without an angle
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE(list->GetItemText(row, 1).Lower().StartsWith("spk_hor_deg")) << row;

        Type(dialog, CDlgMakeDirectivity::ID_REFERENCE_ANGLE, "10");
        Click(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(messages.shown.back(), "Reference angle is not in file list");

        Type(dialog, CDlgMakeDirectivity::ID_REFERENCE_ANGLE, "0");
        Type(dialog, CDlgMakeDirectivity::ID_LOW, "1000");
        Type(dialog, CDlgMakeDirectivity::ID_HIGH, "1000");
        smoothing->SetSelection(3);  // "1/9 oct"
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(set.Angles, (std::vector<float>{-45, -30, -15, 0, 15, 30, 45}));
    EXPECT_EQ(set.Smoothing, 9);
    EXPECT_EQ(GetDirectivitySettings()->SmoothingBands, 9);
    EXPECT_EQ(GetDirectivitySettings()->LowFr, 500.0f);  // low >= high: half of high

    // Cancel keeps the set.
    CDlgMakeDirectivity again(nullptr);
    again.AskSeriesFile = [&] { return (folder / "box_deg10.pir").string(); };
    RunModal(again, [&] {
        Click(again, CDlgMakeDirectivity::ID_GET_FILES);
        Click(again, wxID_CANCEL);
    });
    EXPECT_EQ(set.AngleCount(), 7);
    *GetDirectivitySettings() = saved;
}
