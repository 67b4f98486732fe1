// tests/directivity/SeriesDialogsGuiTest.cpp — the series recording and group export dialogs:
// what they take from the settings and the view, what they refuse, what they store and write.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <functional>
#include <string>
#include <thread>
#include <filesystem>
#include <fstream>

#include "../audio/LoopbackPcm.h"
#include "audio/SamplesLostText.h"
#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "core/MeterSettingsRecords.h"
#include "core/SampleBuffers.h"
#include "core/PirFile.h"
#include "core/SettingsRecords.h"
#include "directivity/Et250Link.h"
#include "directivity/GroupExportDlg.h"
#include "directivity/SeriesDlg.h"
#include "support/GuiWait.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

namespace {

// Hands the event straight to the dialog's handlers, which have run to the end when Click returns,
// so the caller can check their results on the next line. No mouse input is involved, and whether
// the button is enabled is not looked at here; the tests check that with IsEnabled.
void Click(wxDialog& dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.ProcessWindowEvent(click);
}

// ChangeValue sends no text event, unlike SetValue, so a typed value reaches the dialog only when
// it reads the field itself, as on Record or Close. The id must belong to a text control: the cast
// is not checked.
void Type(wxDialog& dialog, int id, const std::string& text) {
    static_cast<wxTextCtrl*>(dialog.FindWindow(id))->ChangeValue(wxString::FromUTF8(text));
}

std::string Value(wxDialog& dialog, int id) {
    return static_cast<wxTextCtrl*>(dialog.FindWindow(id))->GetValue().utf8_string();
}

void Check(wxDialog& dialog, int id, bool on) { static_cast<wxCheckBox*>(dialog.FindWindow(id))->SetValue(on); }

// Writes a 4096-sample response that is zero but for a 1 at sample 10. The writer gets a bare
// pointer, so header.NumSamples has to match the length of x.
void WriteImpulse(const std::filesystem::path& path) {
    PirHeader header = NewDocumentHeader(48000, false, 10);
    header.NumSamples = 4096;
    std::vector<float> x(4096, 0.0f);
    x[10] = 1;
    std::ofstream out(path, std::ios::binary);
    WritePirFile(out, header, x.data(), "");
}

// Sorted, so that a comparison does not depend on the order of writing. The order is by character:
// "-" comes before the digits, which puts spk_deg-30 ahead of spk_deg0.
std::vector<std::string> FileNames(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& p : paths)
        names.push_back(std::filesystem::path(p).filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(SeriesRecordingDlg, ShowsTheSettingsRefusesAndStoresThemOnClose) {
    TempFolder folder;
    // The settings are one record shared by the whole process: this is a copy, while the reference
    // below is the live record that the dialog reads. The copy is put back at the end so that
    // other tests do not see these values.
    const SpatialRecordingSettings saved = *GetSpatialRecordingSettings();
    SpatialRecordingSettings& settings = *GetSpatialRecordingSettings();
    settings.DestinationDir = (folder / "gone").string();
    settings.FileBaseName = "box_hor";
    settings.FirstCount = -30;
    settings.SecondValue = 10;
    settings.AngleValue = 30;
    settings.GenType = 2;
    settings.AutoMode = 0;
    RecordingMessages messages;
    CEt250Link link;
    {
        CDlgSpatialIrRec dialog(nullptr, link);
        EXPECT_EQ(Value(dialog, CDlgSpatialIrRec::ID_BASE), "box_hor");
        EXPECT_EQ(Value(dialog, CDlgSpatialIrRec::ID_START), "-30");
        EXPECT_EQ(static_cast<wxChoice*>(dialog.FindWindow(CDlgSpatialIrRec::ID_GENERATOR))->GetSelection(), 2);
        // A folder that does not exist is not shown, and Record refuses it.
        EXPECT_EQ(static_cast<wxStaticText*>(dialog.FindWindow(CDlgSpatialIrRec::ID_FOLDER_TEXT))->GetLabel(), "");
        EXPECT_EQ(static_cast<wxStaticText*>(dialog.FindWindow(CDlgSpatialIrRec::ID_NEXT_TEXT))->GetLabel(), "Start");
        Click(dialog, CDlgSpatialIrRec::ID_RECORD);
        // From -30 to 30 a step of -10 runs the wrong way. The folder is still missing at the
        // second click, yet only the angles are complained of, so the order of angles is checked
        // before the folder.
        Type(dialog, CDlgSpatialIrRec::ID_STEP, "-10");
        Click(dialog, CDlgSpatialIrRec::ID_RECORD);
        EXPECT_EQ(messages.shown, (std::vector<std::string>{"Please enter valid destintion folder!",
                                                            "Please enter angles in order of step increment direction!"}));
        EXPECT_FALSE(dialog.Series().Running());
        EXPECT_TRUE(dialog.FindWindow(CDlgSpatialIrRec::ID_RECORD)->IsEnabled());

        dialog.TakeFolder(folder.Path().string());
        Type(dialog, CDlgSpatialIrRec::ID_STEP, "15");
        Type(dialog, CDlgSpatialIrRec::ID_BASE, "box_ver");
        // Closing is what stores the fields: no series was recorded with these values, and the
        // three checks after the block find them in the settings.
        dialog.Close();
    }
    EXPECT_EQ(settings.DestinationDir, folder.Path().string());
    EXPECT_EQ(settings.FileBaseName, "box_ver");
    EXPECT_EQ(settings.SecondValue, 15);
    *GetSpatialRecordingSettings() = saved;
}

// A manual series measuring by MLS on a device that plays in real time, with no turntable:
// the device loses samples (an xrun) once: the angle's averaging is made again, with no word.
// It keeps losing them (an xrun on every read), or stops working (every read fails), under the
// first angle's averaging: the series ends as Break/Stop ends it, with the one word on it and
// no file written; the next Record measures again.
TEST(SeriesRecordingDlg, ADeviceThatKeepsLosingSamplesOrStopsWorkingEndsTheSeriesWithOneWord) {
    if (!GlobalBuffersAllocated())
        ASSERT_TRUE(AllocGlobalBuffers());
    const SpatialRecordingSettings savedSeries = *GetSpatialRecordingSettings();
    const PirMeasurementSettings savedPir = *GetPirMeasurementSettings();
    const DeviceSettings savedDevice = *GetDeviceSettings();
    // Static, so that the pointer given to WdmSetBackend stays valid and the lambdas without
    // captures below can name the object.
    static LoopbackPcm loopback;
    WdmSetBackend(&loopback);
    SoundSetDriverType(0);
    InstallWxSoundMessageForwarder(true);
    GetDeviceSettings()->PcmFormat = 5;
    PirMeasurementSettings& pir = *GetPirMeasurementSettings();
    // 16383 is 2^14 - 1, the length of a maximum length sequence of order 14. At 48000 Hz one
    // period lasts about 0.34 s.
    pir.MlsLength = 16383;
    pir.SampleRate = 48000;
    pir.InputChannel = 0;
    pir.DualChannel = 0;
    pir.InvertPhase = 0;
    TempFolder folder;
    SpatialRecordingSettings& settings = *GetSpatialRecordingSettings();
    settings.DestinationDir = folder.Path().string();
    settings.FileBaseName = "spk";
    settings.FirstCount = 0;
    settings.SecondValue = 15;
    settings.AngleValue = 30;
    settings.PauseTime = 0;
    settings.GenType = 2;  // MLS
    settings.AutoMode = 0;
    struct Case {
        const char* name;
        std::function<void()> disturb;
        // Only the beginning is compared, because the text for a failed device goes on with
        // details after the bracket.
        std::string said;  // what the one word begins with
    };
    // While set, every read of the input loses samples.
    static std::atomic<bool> losing{false};
    std::atomic<bool> testEnded{false};
    // Arms the flag again about every 5 ms while losing is set, so that one loss follows another
    // for as long as the case lasts. The flags are atomic because this thread and the test thread
    // both use them.
    std::thread xruns([&] {
        while (!testEnded) {
            if (losing) loopback.xrunOnNextRead = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const Case cases[] = {
        {"samples lost again and again", [] { losing = true; }, kSamplesLostText},
        {"device lost", [] { loopback.readError = -EIO; }, "The sound device loopback has stopped working ("},
    };
    CEt250Link link;
    {
        SCOPED_TRACE("samples lost once");
        loopback.Reset();
        loopback.paceFactor = 4.0;
        // 1000 periods of 0.34 s are about 341 s in real time, so the averaging cannot finish by
        // itself while the test disturbs it.
        pir.NumAverages = 1000;
        RecordingMessages messages;
        CDlgSpatialIrRec dialog(nullptr, link);
        Check(dialog, CDlgSpatialIrRec::ID_DISABLE_DRIVER, true);
        Click(dialog, CDlgSpatialIrRec::ID_RECORD);
        EXPECT_TRUE(WaitUntil([] { return SoundIsInputOpen() != 0; }, 20000)) << "the averaging did not begin";
        // The condition never holds, so this simply spends the whole time limit and lets the
        // averaging get under way before the disturbance.
        WaitUntil([] { return false; }, 300);
        // Set once by hand while losing is false, so the thread does not repeat it.
        loopback.xrunOnNextRead = true;
        WaitUntil([] { return false; }, 1000);
        // Proves that the loss took place. Without it the checks below would also pass on a run
        // that was never disturbed.
        EXPECT_GE(loopback.recoveries.load(), 1) << "no samples were lost";
        EXPECT_TRUE(dialog.Series().Running());
        EXPECT_TRUE(SoundIsInputOpen()) << "the angle was not measured again";
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
        Click(dialog, CDlgSpatialIrRec::ID_BREAK_STOP);
        dialog.Close();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loopback.Reset();
        loopback.paceFactor = 4.0;
        pir.NumAverages = 1000;  // far longer than the test
        RecordingMessages messages;
        CDlgSpatialIrRec dialog(nullptr, link);
        Check(dialog, CDlgSpatialIrRec::ID_DISABLE_DRIVER, true);
        Click(dialog, CDlgSpatialIrRec::ID_RECORD);
        EXPECT_TRUE(dialog.Series().Running());
        EXPECT_TRUE(WaitUntil([] { return SoundIsInputOpen() != 0; }, 20000)) << "the averaging did not begin";
        WaitUntil([] { return false; }, 300);
        c.disturb();
        // Both conditions are needed: the series has to end and the input has to be closed before
        // the state is judged.
        EXPECT_TRUE(WaitUntil([&] { return !dialog.Series().Running() && !SoundIsInputOpen(); }, 5000));
        WaitUntil([] { return false; }, 300);  // a second word would have come by now
        // Both disturbances are taken back, whichever case set them, because the Record further
        // down has to find a working device.
        losing = false;
        loopback.readError = 0;
        // An assertion, not an expectation, since the next line reads element 0.
        ASSERT_EQ(messages.shown.size(), 1u);
        // rfind with position 0 can match only at the very start, so this is a "begins with" test.
        EXPECT_EQ(messages.shown[0].rfind(c.said, 0), 0u) << messages.shown[0];
        EXPECT_FALSE(std::filesystem::exists(folder / "spk_deg0.pir"));
        EXPECT_TRUE(dialog.FindWindow(CDlgSpatialIrRec::ID_RECORD)->IsEnabled());
        EXPECT_FALSE(SoundIsOutputOpen());

        // One average is enough here: the check is only that the input opens again after the
        // failure, and Break/Stop follows at once.
        pir.NumAverages = 1;
        Click(dialog, CDlgSpatialIrRec::ID_RECORD);
        EXPECT_TRUE(WaitUntil([] { return SoundIsInputOpen() != 0; }, 20000)) << "the next Record measured nothing";
        Click(dialog, CDlgSpatialIrRec::ID_BREAK_STOP);
        dialog.Close();
    }
    // The flag has to be set before the join, or the thread would loop for ever. The join has to
    // come before the test returns, because the thread refers to testEnded, a local.
    testEnded = true;
    xruns.join();
    // The streams are closed while the loopback is still the backend; only then is it taken away
    // and the settings restored.
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    InstallWxSoundMessageForwarder(false);
    WdmSetBackend(nullptr);
    *GetDeviceSettings() = savedDevice;
    *GetPirMeasurementSettings() = savedPir;
    *GetSpatialRecordingSettings() = savedSeries;
}

TEST(GroupExportDlg, ListsTheSeriesTakesTheGateAndWrites) {
    TempFolder folder;
    for (const char* name : {"spk_deg0.pir", "spk_deg30.pir", "spk_deg60.pir", "other_deg0.pir"})
        WriteImpulse(folder / name);
    RecordingMessages messages;
    // The cursor after the marker: the gate runs from the marker to the cursor.
    CDlgSaveGroupFR dialog(nullptr, (folder / "spk_deg30.pir").string(), 900, 400);
    ASSERT_TRUE(dialog.HasFile());
    EXPECT_TRUE(dialog.Group());
    auto* list = static_cast<wxListCtrl*>(dialog.FindWindow(CDlgSaveGroupFR::ID_LIST));
    // Four files lie in the folder, but other_deg0.pir has another base name and is left out of
    // the group.
    ASSERT_EQ(list->GetItemCount(), 3);
    // The angle is padded on the left to four characters, so two spaces stand before 30.
    EXPECT_EQ(list->GetItemText(1, 0), "  30");
    EXPECT_EQ(list->GetItemText(1, 1), "spk_deg30.pir");
    // The cursor is at 900 and the marker at 400, so the gate starts at 400 and is 900 - 400 = 500
    // samples long.
    EXPECT_EQ(Value(dialog, CDlgSaveGroupFR::ID_GATE_START), "400");
    EXPECT_EQ(Value(dialog, CDlgSaveGroupFR::ID_GATE_LENGTH), "500");

    // A low limit above the high one has to be refused before anything is written.
    Type(dialog, CDlgSaveGroupFR::ID_LOW, "2000");
    Type(dialog, CDlgSaveGroupFR::ID_HIGH, "1000");
    Click(dialog, CDlgSaveGroupFR::ID_GENERATE);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Bad frequency range setup!"});
    EXPECT_TRUE(dialog.Written().empty());

    Type(dialog, CDlgSaveGroupFR::ID_LOW, "20");
    Type(dialog, CDlgSaveGroupFR::ID_HIGH, "20000");
    Check(dialog, CDlgSaveGroupFR::ID_FRD, true);
    Check(dialog, CDlgSaveGroupFR::ID_MIRROR, true);
    Check(dialog, CDlgSaveGroupFR::ID_CSV, true);
    static_cast<wxRadioButton*>(dialog.FindWindow(CDlgSaveGroupFR::ID_GATED))->SetValue(true);
    Click(dialog, CDlgSaveGroupFR::ID_GENERATE);
    // Mirroring adds -30 and -60 to 0, 30 and 60, while 0 is its own mirror and appears once. Five
    // angles with a .csv and a .frd each make ten files.
    EXPECT_EQ(FileNames(dialog.Written()),
              (std::vector<std::string>{"spk_deg-30.csv", "spk_deg-30.frd", "spk_deg-60.csv", "spk_deg-60.frd",
                                        "spk_deg0.csv", "spk_deg0.frd", "spk_deg30.csv", "spk_deg30.frd",
                                        "spk_deg60.csv", "spk_deg60.frd"}));
    EXPECT_TRUE(dialog.FindWindow(CDlgSaveGroupFR::ID_GENERATE)->IsEnabled());
    // Still the one message from the refused range: the successful export added none.
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(GroupExportDlg, ADocumentWithoutAFileIsRefused) {
    RecordingMessages messages;
    CDlgSaveGroupFR dialog(nullptr, "", 0, -1);
    EXPECT_FALSE(dialog.HasFile());
    // Without a file ShowModal has to return by itself, as nothing in the test would close the
    // dialog.
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(messages.shown, std::vector<std::string>{kNoDocumentFileMessage});
}
