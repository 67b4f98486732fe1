// The time-record window opened over the analyser's last block: the channel of the
// parameters, a channel switch that keeps the view, the statistics box and the export.
#include "core/SampleBuffers.h"
#include "ir/TimeRecordWnd.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include "GraphWindowTestSupport.h"

// Fills the global left and right block buffers with known square waves, runs the dialog modally
// over them and checks the model's scaling, the statistics text and the exported file. The checks
// inside the modal callback share one view and model, so their order matters: the zoom, cursor and
// marker set for the right channel must survive the switch to the left.
TEST(TimeRecordWindow, ShowsTheParametersChannelAndSwitchesKeepingTheView) {
    InitGraphColorsFromSystem();
    SettingsStore store;
    SettingsStore* previous = SetProfileStore(&store);
    ASSERT_TRUE(AllocGlobalBuffers());
    // A square wave of +-0.25 on the left, +-0.5 on the right.
    for (int i = 0; i < 4096; ++i) {
        GetLeftBlockBuffer()[i] = i % 2 ? -0.25f : 0.25f;
        GetRightBlockBuffer()[i] = i % 2 ? -0.5f : 0.5f;
    }
    RecordingMessages messages;
    TempFolder folder;
    {
        CRtaDoc doc;
        doc.Params.FftLength = 4096;
        doc.Params.SampleRate = 48000;
        doc.Params.InputChannel = 1;
        // Volts per unit are full scale over external gain: 2.0 / 1 = 2 V on the left, 1.0 / 10 =
        // 0.1 V on the right.
        doc.Params.InFullScaleL = 2.0f;
        doc.Params.ExtGainL = 1.0f;
        doc.Params.InFullScaleR = 1.0f;
        doc.Params.ExtGainR = 10.0f;
        CAcqViewDlg dialog(nullptr, &doc);
        RunModal(dialog, [&] {
            EXPECT_EQ(dialog.GetTitle(), "Time Record");
            CAcqView* view = dialog.View();
            EXPECT_EQ(view->GetId(), IDC_ACQ_GRAPH);
            TimeRecordModel& m = view->Acq();
            EXPECT_EQ(dialog.ChannelList()->GetStringSelection(), "Right");
            EXPECT_EQ(m.Channel(), 1);
            EXPECT_FLOAT_EQ(m.VoltsPerUnit(), 0.1f);
            // 0.5 * 0.1 V = 50 mV; a square wave's peak equals its RMS, hence a crest of 0 dB.
            EXPECT_EQ(view->GetGateStatistics(), "RMS = 50.000 mV\nCrest = 0.0 dB");

            m.ZoomIn();
            m.SetCursor(10);
            m.SetMarker(19);
            Select(dialog, IDC_ACQ_CHANNEL, 0);
            EXPECT_EQ(m.Channel(), 0);
            EXPECT_EQ(m.PixelsPerSample(), 2);
            EXPECT_EQ(m.Cursor(), 10);
            EXPECT_EQ(m.Marker(), 19);
            EXPECT_FLOAT_EQ(m.AmplitudeUnit(), 0.25f / 32768);

            Command(dialog, ID_ACQ_INFO);
            EXPECT_TRUE(view->ExportTo((folder / "trec.txt").string()));
            // The folder "missing" is never created, so the file can't be opened.
            EXPECT_FALSE(view->ExportTo((folder / "missing" / "trec.txt").string()));
        });
    }
    // One message from the info command, one from the failed export; the successful export shows
    // none. The size is asserted before indexing.
    ASSERT_EQ(messages.shown.size(), 2u);
    // Now the left channel: 0.25 * 2 V = 500 mV.
    EXPECT_EQ(messages.shown[0], "Gated values:\nRMS = 500.000 mV\nCrest = 0.0 dB");
    EXPECT_EQ(messages.shown[1], "Can't create the file");
    const std::string text = ReadWholeFile(folder / "trec.txt");
    // rfind from position 0 matches only at the start, making this a prefix check.
    EXPECT_EQ(text.rfind("Time Record\r\nNumSamples = 4096\r\nSamplingRate = 48000 Hz\r\nFullScale = 2.000000 V\r\n"
                         "Left(V)          Right(V)\r\n5.000000E-01\t1.000000E+00\r\n-5.000000E-01\t-1.000000E+00\r\n",
                         0),
              0u);
    // Five header lines, then one line for each sample.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5 + 4096);
    // The buffers are global, so they are zeroed for whatever runs next.
    for (int i = 0; i < 4096; ++i)
        GetLeftBlockBuffer()[i] = GetRightBlockBuffer()[i] = 0;
    // The store is a local of this test; the profile pointer must not outlive it.
    SetProfileStore(previous);
}
