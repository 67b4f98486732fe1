// "Scale Magnitude Level": each Apply adds the offset with an undo state of its own and marks
// the document modified, a refused entry applies nothing, 0 dB leaves no undo state, and
// the next opening starts from the last offset and flag.
#include "steppedsine/TarviRecordBytes.h"

#include "tarvi/ScaleMagnDlg.h"
#include "tarvi/TarviDoc.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

TEST(ScaleMagnDlgGui, ApplyStepsUndoAndRefusals) {
    CTarviDoc doc;
    doc.m_current = MakeRecord(5, 3);
    const std::string original = HswBytes(doc.m_current);
    {
        ScaleMagnDlg dialog(nullptr, &doc);
        dialog.OffsetEdit()->SetValue("1");
        dialog.AlsoDistortionBox()->SetValue(false);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(dialog.Apply());
        EXPECT_NEAR(doc.m_current.magnitude[2], MakeRecord(5, 3).magnitude[2] + 3, 1e-5);
        EXPECT_EQ(doc.m_current.d2[1], MakeRecord(5, 3).d2[1]);  // distortion left where it was
        EXPECT_EQ(doc.m_undo.size(), 3u);
        EXPECT_TRUE(doc.IsModified());

        RecordingMessages messages;
        for (const char* bad : {"abc", "150", "-100.5"}) {
            dialog.OffsetEdit()->SetValue(bad);
            EXPECT_FALSE(dialog.Apply()) << bad;
        }
        EXPECT_EQ(messages.shown.size(), 3u);
        EXPECT_EQ(doc.m_undo.size(), 3u);

        dialog.OffsetEdit()->SetValue("0");
        EXPECT_TRUE(dialog.Apply());
        EXPECT_EQ(doc.m_undo.size(), 3u);  // nothing changed, nothing to undo

        dialog.OffsetEdit()->SetValue("-2.5");
        dialog.AlsoDistortionBox()->SetValue(true);
        ASSERT_TRUE(dialog.Apply());
        EXPECT_NEAR(doc.m_current.d2[1], MakeRecord(5, 3).d2[1] - 2.5, 1e-5);
    }
    ScaleMagnDlg again(nullptr, &doc);
    EXPECT_EQ(again.OffsetEdit()->GetValue(), "-2.50");
    EXPECT_TRUE(again.AlsoDistortionBox()->GetValue());
    while (doc.Undo()) {
    }
    EXPECT_EQ(HswBytes(doc.m_current), original);
    doc.Modify(false);
}
