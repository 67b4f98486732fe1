// The time-record window over the capture buffers: the left input at open, the switch to the
// right one keeping zoom and cursor, the scale of each input, a capture length the buffers
// cannot hold, and the frame's command, which waits for a first step.
#include "platform/SettingsStore.h"
#include "tarvi/TarviDoc.h"
#include "tarvi/TarviMainFrame.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/TarviTimeRecordDlg.h"
#include "tarvi/TarviView.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/docview.h>

using namespace tarvi;

namespace {

void ChooseChannel(CTarviTimeRecordDlg& dialog, int channel) {
    wxChoice* choice = dialog.ChannelList();
    choice->SetSelection(channel);
    wxCommandEvent event(wxEVT_CHOICE, IDC_TARVI_ACQ_CHANNEL);
    event.SetInt(channel);
    event.SetEventObject(choice);
    choice->ProcessWindowEvent(event);
}

}  // namespace

TEST(TarviTimeRecordGui, ShowsEachInputOverTheCaptureLengthInItsOwnScale) {
    InitAllTarviSettings();
    ASSERT_EQ(AllocGlobalBuffers(), 1);
    for (int i = 0; i < 6000; ++i) {
        GetLeftCaptureBuffer()[i] = i % 2 ? -0.5f : 0.5f;
        GetRightCaptureBuffer()[i] = i % 2 ? -0.125f : 0.125f;
    }
    TimeRecordSource source;
    source.captureLength = 5000;
    source.sampleRate = 96000;
    source.leftVoltsPerUnit = 2.0f;
    source.rightVoltsPerUnit = 0.5f;
    CTarviTimeRecordDlg dialog(nullptr, source);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Time record");
        EXPECT_EQ(dialog.View()->GetId(), IDC_TARVI_ACQ_GRAPH);
        TarviTimeRecordModel& m = dialog.Acq();
        EXPECT_EQ(dialog.ChannelList()->GetStringSelection(), "Left");
        EXPECT_EQ(m.Channel(), 0);
        EXPECT_EQ(m.Data(), GetLeftCaptureBuffer());
        EXPECT_EQ(m.Count(), 5000);
        EXPECT_EQ(m.SampleRate(), 96000);
        EXPECT_FLOAT_EQ(m.VoltsPerUnit(), 2.0f);
        EXPECT_FLOAT_EQ(m.AmplitudeUnit(), 0.5f / 32768);

        m.ZoomIn();
        m.SetCursor(40);
        m.SetMarker(60);
        ChooseChannel(dialog, 1);
        EXPECT_EQ(m.Channel(), 1);
        EXPECT_EQ(m.Data(), GetRightCaptureBuffer());
        EXPECT_EQ(m.Count(), 5000);
        EXPECT_FLOAT_EQ(m.VoltsPerUnit(), 0.5f);
        EXPECT_EQ(m.PixelsPerSample(), 2);
        EXPECT_EQ(m.Cursor(), 40);
        EXPECT_EQ(m.Marker(), 60);
    });

    // A length beyond the buffers shows the buffers, never what lies past them.
    source.captureLength = kTarviBufferLength + 1000;
    CTarviTimeRecordDlg longer(nullptr, source);
    RunModal(longer, [&] { EXPECT_EQ(longer.Acq().Count(), kTarviBufferLength); });
    for (int i = 0; i < 6000; ++i)
        GetLeftCaptureBuffer()[i] = GetRightCaptureBuffer()[i] = 0;
}

TEST(TarviTimeRecordGui, TheCommandWaitsForAFirstStep) {
    InitAllTarviSettings();
    ASSERT_EQ(AllocGlobalBuffers(), 1);
    auto* manager = new wxDocManager;
    new wxDocTemplate(manager, "Tarvi Files (*.hsw)", "*.hsw", "", "hsw", "Tarvi.Document", "Tarvi.Document",
                      CLASSINFO(CTarviDoc), CLASSINFO(CTarviView));
    SettingsStore profile;
    auto* frame = new CMainFrame(manager, &profile);
    const DestroyedAtScopeEnd frameGone(frame);
    EXPECT_EQ(frame->Run().CaptureLength(), 0);
    wxUpdateUIEvent update(ID_TIME_RECORD);
    update.SetEventObject(frame);
    frame->ProcessWindowEvent(update);
    EXPECT_TRUE(update.GetSetEnabled());
    EXPECT_FALSE(update.GetEnabled());
    // Even sent past the disabled item, the command opens nothing over an empty capture.
    EXPECT_FALSE(InNextModal<CTarviTimeRecordDlg>(
        [&] {
            wxCommandEvent open(wxEVT_MENU, ID_TIME_RECORD);
            frame->ProcessWindowEvent(open);
        },
        [](CTarviTimeRecordDlg&) {}));
    wxTheApp->Yield(true);
    delete manager;
}
