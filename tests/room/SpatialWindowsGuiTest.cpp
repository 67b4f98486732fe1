// The spatial-parameter windows while modal: the stored pair's table on its grid (grey fixed
// cells, right-aligned values), its estimates, refusals and exports; the measurement
// window's controls, their limits, defaults and what OK keeps.
#include "room/SpatialAcParDlg.h"
#include "room/SpatialMeasureDlg.h"

#include "audio/SamplesLostText.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "support/GuiWait.h"
#include "../audio/LoopbackPcm.h"

#include "ui/GraphDrawing.h"
#include "../ir/GraphWindowTestSupport.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// A direct sound with reflections whose gains differ between the two responses.
std::vector<float> Response(int count, float gain) {
    // The last reflection, k = 39, falls on sample 27600, so count must be above that. The term (k
    // % 3) * 7 makes the spacing uneven: the first three land on 1007, 1714 and 2400. With a gain
    // of 0.7 the first is 0.63 high, and each one after it is 0.9 times the one before.
    std::vector<float> x(static_cast<std::size_t>(count), 0.0f);
    x[300] = 1.0f;
    for (int k = 1; k < 40; ++k)
        x[static_cast<std::size_t>(300 + 700 * k + (k % 3) * 7)] = gain * std::pow(0.9f, static_cast<float>(k));
    return x;
}

// Every test starts with a valid stored pair: the left response as the current record and the
// right one as the overlay, both with 48000 samples at 48 kHz.
class SpatialWindows : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        SetUpDocument("hall.pir", 48000, 0);
        // The document has one sample buffer, so the right response goes through it first, is
        // copied to the overlay, and is then overwritten by the left one. Copying to the overlay
        // after the second fill would make both channels equal. The negative gain inverts the
        // right reflections while the direct sound stays positive.
        const std::vector<float> right = Response(48000, -0.4f);
        std::copy(right.begin(), right.end(), doc.Samples);
        doc.CopyRecordToOverlay();
        const std::vector<float> left = Response(48000, 0.7f);
        std::copy(left.begin(), left.end(), doc.Samples);
    }
    std::string Cell(CSpatialTableDlg& d, int row, int column) {
        return d.Grid()->GetCellValue(row, column).utf8_string();
    }
    // Returns an empty string when the clipboard can't be opened or holds no text. It is closed
    // again only after a successful open.
    static std::string Clipboard() {
        std::string text;
        if (wxTheClipboard->Open()) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data))
                text = data.GetText().utf8_string();
            wxTheClipboard->Close();
        }
        return text;
    }
    // The list grows for the whole test unless it is cleared, so a comparison with one message
    // also proves that the earlier steps were silent.
    RecordingMessages messages;
};

}  // namespace

// The checks run inside the lambda while the dialog is modal. One dialog goes through an IACC
// estimate, a change of option, an LF estimate and a refusal, and each step relies on the table
// the previous one left.
TEST_F(SpatialWindows, StoredPairTableEstimatesAndExportsWhatItHolds) {
    CSpatialAcParDlg dialog(nullptr, &doc);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Spatial acoustical parameters");
        wxGrid* grid = dialog.Grid();
        // A failed ASSERT here returns from the lambda, not from the test function.
        ASSERT_EQ(grid->GetNumberRows(), 4);
        ASSERT_EQ(grid->GetNumberCols(), 9);
        EXPECT_EQ(Cell(dialog, 0, 0), "F (Hz)");
        EXPECT_EQ(Cell(dialog, 0, 1), "Wide");
        EXPECT_EQ(Cell(dialog, 0, 8), "8000.0");
        EXPECT_EQ(Cell(dialog, 2, 5), "-");
        // One cell from the heading row and one from the label column stand for the fixed cells;
        // the check after the loop shows that a value cell has another colour.
        for (auto [row, column] : {std::pair{0, 3}, std::pair{2, 0}})
            EXPECT_EQ(grid->GetCellBackgroundColour(row, column), wxColour(192, 192, 192)) << row << "," << column;
        EXPECT_NE(grid->GetCellBackgroundColour(1, 1), wxColour(192, 192, 192));
        int horizontal = 0, vertical = 0;
        grid->GetCellAlignment(1, 4, &horizontal, &vertical);
        EXPECT_EQ(horizontal, wxALIGN_RIGHT);
        EXPECT_EQ(vertical, wxALIGN_CENTRE);
        EXPECT_TRUE(dialog.IaccOption()->GetValue());
        EXPECT_EQ(dialog.EstimateButton()->GetLabel(), "Estimate IACC");

        Click(dialog, IDC_SPATIAL_ESTIMATE);
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(Cell(dialog, 1, 0), "IACC_A");
        EXPECT_EQ(Cell(dialog, 3, 0), "IACC_L");
        char wide[16];
        std::snprintf(wide, sizeof wide, "%.3f", dialog.Results().Iacc.IaccA[0]);
        EXPECT_EQ(Cell(dialog, 1, 1), wide);

        // Switching the option changes the button, not the table, nor what an export says.
        dialog.SelectMode(0);
        EXPECT_TRUE(dialog.LfOption()->GetValue());
        EXPECT_EQ(dialog.EstimateButton()->GetLabel(), "Estimate LF");
        EXPECT_EQ(Cell(dialog, 1, 0), "IACC_A");
        // The option now says LF while the table still holds IACC, so the copied heading shows
        // which of the two the export follows.
        Click(dialog, IDC_SPATIAL_COPY);
        const std::string copied = Clipboard();
        // rfind with position 0 can match at the start only, so a result of 0 means that the text
        // begins with this prefix. The gaps come from padding each cell to ten characters.
        EXPECT_EQ(copied.rfind("Inter-aural crosscorrelation parameters:\r\nF (Hz)    Wide      125.0", 0), 0u)
            << copied;

        Click(dialog, IDC_SPATIAL_ESTIMATE);
        EXPECT_EQ(Cell(dialog, 1, 0), "LF");
        EXPECT_EQ(Cell(dialog, 2, 0), "LFC");
        // Row 3 showed IACC_L before this estimate, so the dashes prove that the grid was
        // refreshed there as well.
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(Cell(dialog, 3, c), "-") << c;
        TempFolder folder;
        ASSERT_TRUE(dialog.SaveTextTo((folder / "LF.txt").string()));
        // The file has a blank line between heading and rows, which the clipboard text above does
        // not.
        EXPECT_EQ(ReadWholeFile(folder / "LF.txt").rfind("Lateral energy fraction parameters:\r\n\r\nF (Hz)", 0), 0u);

        // A refused pair leaves the table as it was.
        doc.OverlayHeader.SampleRate = 44100;
        // Only the rate in the overlay's header was changed, 44100 against 48000; the samples are
        // the same as before. The LF label afterwards shows that the refusal came before anything
        // was written to the table.
        Click(dialog, IDC_SPATIAL_ESTIMATE);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Sample rate of current OIR and overlay different!"});
        EXPECT_EQ(Cell(dialog, 1, 0), "LF");
        doc.OverlayHeader.SampleRate = 48000;
    });
}

TEST_F(SpatialWindows, MeasurementControlsShowTheRecordAndClampWhatIsTyped) {
    // A copy of the whole record, because OK writes to the shared one; the last line of the test
    // puts it back.
    const SpatialMeasureSettings saved = *GetSpatialMeasureSettings();
    CSpatialMeasureDlg dialog(nullptr);
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Measurement of Spatial Acoustical Parameters");
        EXPECT_EQ(dialog.RateList()->GetStringSelection(), "48000");
        EXPECT_EQ(dialog.VolumeList()->GetStringSelection(), " 0");
        EXPECT_EQ(dialog.SequenceList()->GetStringSelection(), "64k");
        // The period is the sequence length over the rate: 65536 / 48000 s = 1365.33 ms.
        EXPECT_EQ(dialog.PeriodText()->GetLabel(), "1365.33 ms");
        EXPECT_EQ(dialog.AveragesEdit()->GetValue(), "1");
        EXPECT_EQ(dialog.CutoffEdit()->GetValue(), "   50");
        EXPECT_EQ(dialog.ChannelDifferenceEdit()->GetValue(), "0.00");
        EXPECT_FALSE(dialog.GenerateButton()->GetValue());
        EXPECT_FALSE(dialog.RecordButton()->GetValue());
        EXPECT_EQ(Cell(dialog, 0, 1), "Wide");

        // Position 1 of the two lists means 131072 samples and 44100 Hz, as the settings show
        // further down: 131072 / 44100 s = 2972.15 ms. The period label must follow both lists.
        Select(dialog, IDC_SM_SEQUENCE, 1);
        Select(dialog, IDC_SM_RATE, 1);
        EXPECT_EQ(dialog.PeriodText()->GetLabel(), "2972.15 ms");

        struct Case { const char* averages; const char* cutoff; const char* difference;
                      const char* shownAverages; const char* shownCutoff; const char* shownDifference; };
        // The first case goes past a limit in each field: 0 averages become 1, 10 becomes 20 and
        // 75 becomes 50. In the second only the cut-off is limited, from 5000 to 2000. A corrected
        // difference is rewritten with six decimals, while an accepted one stays as typed.
        for (Case c : {Case{"0", "10", "75", "1", "   20", "50.000000"},
                       Case{"4", "5000", "-6", "4", " 2000", "-6"}}) {
            // ChangeValue sends no text event in wxWidgets, so the dialog takes the three values
            // when ReadControls is called.
            dialog.AveragesEdit()->ChangeValue(c.averages);
            dialog.CutoffEdit()->ChangeValue(c.cutoff);
            dialog.ChannelDifferenceEdit()->ChangeValue(c.difference);
            dialog.ReadControls();
            EXPECT_EQ(dialog.AveragesEdit()->GetValue(), c.shownAverages) << c.averages;
            EXPECT_EQ(dialog.CutoffEdit()->GetValue(), c.shownCutoff) << c.cutoff;
            EXPECT_EQ(dialog.ChannelDifferenceEdit()->GetValue(), c.shownDifference) << c.difference;
        }
        // The values of the second case are still in force, together with the lists chosen before
        // the loop.
        EXPECT_EQ(dialog.Settings().NumAverages, 4);
        EXPECT_EQ(dialog.Settings().PinkCutoff, 2000.0f);
        EXPECT_EQ(dialog.Settings().ChannelDifference, -6.0f);
        EXPECT_EQ(dialog.Settings().SequenceLength, 131072);
        EXPECT_EQ(dialog.Settings().SampleRate, 44100);

        // Default: the lists, the period, the averages and the cut-off; the channel
        // difference stays, shown with all its decimals.
        Click(dialog, IDC_SM_DEFAULT);
        EXPECT_EQ(dialog.SequenceList()->GetStringSelection(), "64k");
        EXPECT_EQ(dialog.PeriodText()->GetLabel(), "1365.33 ms");
        EXPECT_EQ(dialog.CutoffEdit()->GetValue(), "   50");
        EXPECT_EQ(dialog.ChannelDifferenceEdit()->GetValue(), "-6.000000");
        EXPECT_EQ(GetSpatialMeasureSettings()->SequenceLength, 65536) << "nothing stored before the dialog closes";

        dialog.SelectMode(0);
        Select(dialog, IDC_SM_VOLUME, 6);
        Click(dialog, wxID_OK);
    });
    // These are read after the dialog has ended through OK. Position 6 of the volume list is
    // stored as -6, and the channel difference typed earlier has outlived the Default button.
    EXPECT_EQ(GetSpatialMeasureSettings()->OutputVolume, -6.0f);
    EXPECT_EQ(GetSpatialMeasureSettings()->ChannelDifference, -6.0f);
    EXPECT_EQ(GetSpatialMeasureSettings()->SequenceLength, 65536);
    EXPECT_EQ(GetSpatialMeasureSettings()->AmplitudeScale, 0.25f);
    EXPECT_TRUE(messages.shown.empty());
    *GetSpatialMeasureSettings() = saved;
}

// Under the averaging, on a device that plays in real time, the device loses samples (an
// xrun) or stops working (every read fails): the recording ends with nothing estimated and the
// one word on it; the next Record measures.
TEST_F(SpatialWindows, ADeviceThatLosesSamplesOrStopsWorkingEndsTheRecordingWithOneWord) {
    if (!GlobalBuffersAllocated())
        ASSERT_TRUE(AllocGlobalBuffers());
    // Both shared records are copied, since the test changes the sample format and the dialog
    // works on the measurement settings.
    const SpatialMeasureSettings saved = *GetSpatialMeasureSettings();
    const DeviceSettings savedDevice = *GetDeviceSettings();
    // Static, so the captureless lambdas in the table of cases can name it. The sound engine is
    // given its address, which has to stay valid until the backend is taken away at the end.
    static LoopbackPcm loopback;
    struct Case {
        const char* name;
        std::function<void()> disturb;
        // Compared as a prefix, which leaves the rest of the message free, such as what follows
        // the open parenthesis.
        std::string said;  // what the one word begins with
    };
    const Case cases[] = {
        {"samples lost", [] { loopback.xrunOnNextRead = true; }, kSamplesLostText},
        {"device lost", [] { loopback.readError = -EIO; }, "The sound device loopback has stopped working ("},
    };
    WdmSetBackend(&loopback);
    SoundSetDriverType(0);
    InstallWxSoundMessageForwarder(true);
    GetDeviceSettings()->PcmFormat = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left in the simulator, so the cases don't depend on each
        // other; the pace is set again afterwards.
        loopback.Reset();
        loopback.paceFactor = 4.0;
        messages.shown.clear();
        CSpatialMeasureDlg dialog(nullptr);
        RunModal(dialog, [&] {
            Select(dialog, IDC_SM_SEQUENCE, 0);  // 16k: a period is 85 ms at four times real time
            // At about 85 ms a period, 1000 averages take some 85 s, so the recording can't end by
            // itself before the disturbance.
            dialog.AveragesEdit()->ChangeValue("1000");
            dialog.SetRecord(true);
            EXPECT_TRUE(dialog.Recording());
            // Two finished periods mean that averaging is really under way when the device is
            // disturbed.
            EXPECT_TRUE(WaitUntil([&] { return dialog.Periods() >= 2; }, 20000));
            c.disturb();
            // Both must hold: the dialog has left its recording state and the engine has closed
            // the input.
            EXPECT_TRUE(WaitUntil([&] { return !dialog.Recording() && !SoundIsInputOpen(); }, 5000));
            // The condition is never true, so this is a fixed wait of 300 ms and its result is of
            // no interest.
            WaitUntil([] { return false; }, 300);  // a second word would have come by now
            // A read error would stop the next recording as well, so it is cleared before Record
            // is tried again.
            loopback.readError = 0;
            EXPECT_FALSE(dialog.DataPresent());
            EXPECT_FALSE(dialog.RecordButton()->GetValue());
            EXPECT_TRUE(dialog.RateList()->IsEnabled());

            // Two averages keep the second measurement short. It runs in the same dialog, which
            // shows that the failure left nothing behind that blocks it.
            dialog.AveragesEdit()->ChangeValue("2");
            dialog.SetRecord(true);
            EXPECT_TRUE(WaitUntil([&] { return dialog.DataPresent(); }, 20000)) << "the next Record measured nothing";
            Click(dialog, wxID_CANCEL);
        });
        // Exactly one message for the whole case, so the successful second recording must not have
        // added any. ASSERT, because the next line reads the first entry.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].rfind(c.said, 0), 0u) << messages.shown[0];
    }
    // The streams are closed while the backend is still set; after that it can be taken away and
    // the two records restored.
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    InstallWxSoundMessageForwarder(false);
    WdmSetBackend(nullptr);
    *GetDeviceSettings() = savedDevice;
    *GetSpatialMeasureSettings() = saved;
}

TEST_F(SpatialWindows, CancelKeepsTheRecordAndTheCloseBoxStoresIt) {
    const SpatialMeasureSettings saved = *GetSpatialMeasureSettings();
    struct Case { const char* name; bool closeBox; int averagesStored; };
    // The order matters: Cancel expects the record untouched, and the close box leaves 7 in it for
    // the rest of the test.
    for (Case c : {Case{"Cancel", false, saved.NumAverages}, Case{"close box", true, 7}}) {
        CSpatialMeasureDlg dialog(nullptr);
        RunModal(dialog, [&] {
            dialog.AveragesEdit()->ChangeValue("7");
            if (c.closeBox) {
                EXPECT_TRUE(dialog.CloseBox()) << "idle: it closes at once";
                // The modal loop ends with the same code as Cancel, yet here the 7 is stored. What
                // is kept depends on the way out, not on the return code.
                dialog.EndModal(wxID_CANCEL);
            } else {
                Click(dialog, wxID_CANCEL);
            }
            EXPECT_FALSE(dialog.IsModal()) << c.name;
        });
        EXPECT_EQ(GetSpatialMeasureSettings()->NumAverages, c.averagesStored) << c.name;
        EXPECT_FALSE(dialog.GenerateButton()->GetValue()) << c.name;
    }
    *GetSpatialMeasureSettings() = saved;
}
