// The scale-model dialog while modal: what it shows of the settings, the limits of its
// edits (the target temperature too), and that only OK stores.
#include "ir/ScaleModelDlg.h"

#include "ui/GraphDrawing.h"
#include "GraphWindowTestSupport.h"
#include "support/RecordingMessages.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

// Runs the dialog modally twice against the shared settings record: first with refused edits
// followed by an accepted OK, then with an edit that is never confirmed. The record is read during
// and after each run to show when values are stored.
TEST(ScaleModelDlg, ShowsTheSettingsRefusesOutOfRangeEditsAndStoresOnOk) {
    RecordingMessages messages;
    ScaleModelSettings& settings = *GetScaleModelSettings();
    const ScaleModelSettings saved = settings;
    // Starting from the defaults keeps the expected texts independent of what earlier tests left
    // in the record.
    settings = ScaleModelSettings{};
    {
        CScaleModelDlg dialog;
        RunModal(dialog, [&] {
            EXPECT_EQ(dialog.GetTitle(), "Scale model");
            const struct { int control; const char* shown; } start[] = {
                {1556, "20"}, {1557, "30"}, {1560, "10"}, {1558, "20"}, {1559, "50"}, {1561, "1"}};
            for (auto s : start)
                EXPECT_EQ(dialog.Edit(s.control)->GetValue(), s.shown) << s.control;
            EXPECT_TRUE(dialog.Compensate()->GetValue());
            EXPECT_TRUE(dialog.EstimateDistance()->GetValue());

            struct Case { int control; const char* typed; const char* message; };
            // Each row breaks one edit only. Text that is no number gets a message of its own,
            // without a range.
            const Case refused[] = {
                {1558, "-300", "Please enter a number between -100 and 100."},  // below absolute zero
                {1558, "150", "Please enter a number between -100 and 100."},
                {1557, "0", "Please enter a number between 1 and 100."},
                {1559, "0", "Please enter a number between 1 and 100."},
                {1560, "0.5", "Please enter a number between 1 and 10000."},
                {1561, "0", "Please enter a number between 0.001 and 100."},
                {1556, "warm", "Please enter a number."},
            };
            for (const Case& c : refused) {
                const wxString before = dialog.Edit(c.control)->GetValue();
                dialog.Edit(c.control)->ChangeValue(c.typed);
                messages.shown.clear();
                EXPECT_FALSE(dialog.TryOk()) << c.control << " " << c.typed;
                EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.control << " " << c.typed;
                // Reads the shared record, not the edit: a refused OK must store nothing.
                EXPECT_EQ(GetScaleModelSettings()->TargetTemperature, 20.0);
                // The valid text goes back in, or the next row would meet two bad edits and might
                // report the wrong one.
                dialog.Edit(c.control)->ChangeValue(before);
            }
            // Seven refusals later the dialog is still open for correction.
            EXPECT_TRUE(dialog.IsModal());

            dialog.Edit(1558)->ChangeValue("-20");
            dialog.Edit(1560)->ChangeValue("25");
            dialog.Compensate()->SetValue(false);
            Click(dialog, wxID_OK);
            EXPECT_FALSE(dialog.IsModal());
        });
    }
    // The reference names the same record the dialog wrote to, so the new values show up here
    // after it is gone.
    EXPECT_EQ(settings.TargetTemperature, -20.0);
    EXPECT_EQ(settings.Scaling, 25.0);
    EXPECT_EQ(settings.CompensateAirAbsorption, 0);
    EXPECT_EQ(settings.EstimateDistance, 1);

    // Cancel keeps the record.
    {
        CScaleModelDlg dialog;
        // 80 lies within the allowed 1 to 100, so only the missing OK explains why the humidity
        // stays at 30.
        RunModal(dialog, [&] { dialog.Edit(1557)->ChangeValue("80"); });
    }
    EXPECT_EQ(settings.ModelHumidity, 30.0);
    settings = saved;
}
