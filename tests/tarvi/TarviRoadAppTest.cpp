// tests/tarvi/TarviRoadAppTest.cpp — Tarvi started whole from an empty settings folder
// and used as a new user would, through the sound server and the loopback simulator: the
// measurement set up in its dialog, a run whose graph grows step by step, a run stopped
// midway, the four plot types, an edit undone, an overlay, an impedance overlay, the file
// saved, opened and exported, File Info, Copy and the last step's Time Record. A screenshot
// of the window is kept under artifacts/.
#include "support/SoundServer.h"
#include "audio/AudioDevicesDlg.h"
#include "support/DeviceListsShown.h"
#include "tarvi/TarviAudioDevicesDlg.h"
#include "tarvi/TarviApp.h"
#include "tarvi/TarviDoc.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviExports.h"
#include "tarvi/TarviFileInfoDlg.h"
#include "steppedsine/TarviGraphModel.h"
#include "steppedsine/TarviImpedanceOverlays.h"
#include "tarvi/TarviMainFrame.h"
#include "tarvi/TarviOverlayCommands.h"
#include "steppedsine/TarviSettings.h"
#include "tarvi/TarviSetupDlg.h"
#include "tarvi/TarviTimeRecordDlg.h"
#include "tarvi/TarviView.h"
#include "TarviAppStart.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "ui/DialogHelpers.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CTarviApp);

using namespace tarvi;

namespace {

bool Enabled(wxWindow* frame, int id) {
    wxUpdateUIEvent update(id);
    update.SetEventObject(frame);
    frame->ProcessWindowEvent(update);
    return !update.GetSetEnabled() || update.GetEnabled();
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(TarviRoadApp, MeasuresSeesEditsKeepsAndReopensAResponseThroughTheServer) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    const int code = InTarviChild(config, [&](CTarviApp* app, CMainFrame* frame, RecordingMessages& messages) {
        // Nothing was captured yet: there is no time record to show.
        CHILD_CHECK(!Enabled(frame, ID_TIME_RECORD));

        // The server, chosen by name in the audio-devices dialog.
        bool serverChosen = false;
        CHILD_CHECK(InNextModal<mmdevice>([&] { Command(frame, ID_AUDIO_DEVICES); }, [&](mmdevice& d) {
            CHILD_CHECK_OR_EXIT(WaitForDeviceLists(d));
            auto* driver = Control<wxChoice>(d, mmdevice::kDriver);
            const int index = driver ? driver->FindString(server, true) : wxNOT_FOUND;
            if (index == wxNOT_FOUND)
                return;
            driver->SetSelection(index);
            wxCommandEvent chosen(wxEVT_CHOICE, mmdevice::kDriver);
            chosen.SetInt(index);
            chosen.SetEventObject(driver);
            driver->GetEventHandler()->ProcessEvent(chosen);
            CHILD_CHECK_OR_EXIT(WaitForDeviceLists(d));
            Click(d, wxID_OK);
            serverChosen = !d.IsModal();
        }));
        CHILD_CHECK(serverChosen && tarvi::GetDeviceSettings()->DeviceDriverType >= 1);

        // Measurements: response on the right against the reference on the left, 1/6 octave
        // from 500 Hz to 4 kHz, short steps without a pause.
        bool stored = false;
        CHILD_CHECK(InNextModal<CTarviSetup>([&] { Command(frame, ID_MEASUREMENTS); },
                                             [&](CTarviSetup& d) {
                                                 Control<wxChoice>(d, ID_SETUP_MODE)->SetSelection(1);
                                                 Control<wxChoice>(d, ID_SETUP_RESPONSE_CHANNEL)->SetSelection(1);
                                                 Control<wxChoice>(d, ID_SETUP_SAMPLE_RATE)->SetSelection(3);
                                                 Control<wxComboBox>(d, ID_SETUP_START)->SetValue("500");
                                                 Control<wxComboBox>(d, ID_SETUP_STOP)->SetValue("4000");
                                                 Control<wxChoice>(d, ID_SETUP_STEP)->SetSelection(0);
                                                 Control<wxTextCtrl>(d, ID_SETUP_INTEGRATION)->SetValue("100");
                                                 Control<wxTextCtrl>(d, ID_SETUP_PAUSE)->SetValue("0");
                                                 stored = d.Store();
                                                 d.EndModal(wxID_OK);
                                             }));
        CHILD_CHECK(stored);
        const TarviSettings& s = *GetTarviSettings();
        CHILD_CHECK(s.NumChannels == 2 && s.ResponseChannel == 1 && s.SampleRate == 48000);
        CHILD_CHECK(s.TarviStartFr == 500 && s.TarviStopFr == 4000 && s.TarviResolution == 6);

        auto* doc = dynamic_cast<CTarviDoc*>(app->DocManager()->GetCurrentDocument());
        CHILD_CHECK(doc);
        auto* view = dynamic_cast<CTarviView*>(doc->GetFirstView());
        CHILD_CHECK(view);

        // The right input carries half the left one.
        jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir", "1", "0.5", "--watch", "tarvi"});
        CHILD_CHECK(sim.Ready());

        // Run: the record grows one point per step, never by more, and the view keeps up. A
        // run that lost server cycles is run again.
        bool steppedByOne = true;
        CHILD_CHECK(MeasureUndisturbed(server, [&] {
            Command(frame, ID_RUN);
            CHILD_CHECK_OR_EXIT(MeasurementRunning == 1);
            CHILD_CHECK_OR_EXIT(!Enabled(frame, ID_RUN) && Enabled(frame, ID_STOP) && !Enabled(frame, ID_TIME_RECORD));
            int seen = 0;
            steppedByOne = true;
            return WaitUntil(
                [&] {
                    const int count = doc->m_current.count;
                    steppedByOne = steppedByOne && count - seen <= 1;
                    seen = count;
                    return MeasurementRunning == 0;
                },
                60000);
        }));
        const int steps = int(frame->Run().Table().size());
        std::fprintf(stderr, "run: %d steps\n", doc->m_current.count);
        CHILD_CHECK(steps >= 10 && doc->m_current.count == steps);
        CHILD_CHECK(steppedByOne);
        CHILD_CHECK(view->Graph().PlotType() == kPlotMagnitude);
        double worst = 0, worstAt = 0;
        for (int i = 0; i < doc->m_current.count; ++i) {
            const double error = std::fabs(doc->m_current.magnitude[i] - 20 * std::log10(0.5));
            if (error > worst)
                worst = error, worstAt = doc->m_current.frequency[i];
        }
        std::fprintf(stderr, "run: worst level error %.4f dB at %.1f Hz\n", worst, worstAt);
        CHILD_CHECK(worst < 0.1);
        CHILD_CHECK(messages.shown.empty());

        // Time Record: the last step's capture of both inputs, the right at half the left.
        CHILD_CHECK(Enabled(frame, ID_TIME_RECORD));
        double leftPeak = 0, rightPeak = 0;
        int shownCount = 0;
        CHILD_CHECK(InNextModal<CTarviTimeRecordDlg>([&] { Command(frame, ID_TIME_RECORD); },
                                                     [&](CTarviTimeRecordDlg& d) {
                                                         const TarviTimeRecordModel& m = d.Acq();
                                                         shownCount = m.Count();
                                                         for (int i = 0; i < m.Count(); ++i) {
                                                             leftPeak = std::max(leftPeak, double(std::fabs(GetLeftCaptureBuffer()[i])));
                                                             rightPeak = std::max(rightPeak, double(std::fabs(GetRightCaptureBuffer()[i])));
                                                         }
                                                         SaveScreenshot(&d, "tarvi-time-record.png", KELVO_BINARY_DIR);
                                                     }));
        CHILD_CHECK(shownCount == frame->Run().CaptureLength() && shownCount > 0);
        CHILD_CHECK(leftPeak > 0.1 && std::fabs(rightPeak / leftPeak - 0.5) < 0.01);

        // The four plot types, each from its command.
        for (int type : {ID_VIEW_PHASE, ID_VIEW_MAGNITUDE_PHASE, ID_VIEW_MAGNITUDE_DISTORTION, ID_VIEW_MAGNITUDE}) {
            Command(frame, type);
            CHILD_CHECK(WaitUntilIdle());
        }
        CHILD_CHECK(view->Graph().PlotType() == kPlotMagnitude);

        // An edit and its Undo.
        const int before = doc->m_current.count;
        doc->m_current.cursor = before / 2;
        Command(frame, ID_CUT_ABOVE_CURSOR);
        CHILD_CHECK(doc->m_current.count < before);
        Command(frame, ID_UNDO);
        CHILD_CHECK(doc->m_current.count == before);

        // The measurement as an overlay, and an impedance curve over the magnitude plot.
        Command(frame, ID_SET_AS_OVERLAY);
        CHILD_CHECK(doc->m_overlays.size() == 1);
        CHILD_CHECK(LoadTarviImpedanceOverlay(std::string(KELVO_TESTS_DIR) + "/impedance/fixtures/woofer.zcv",
                                              view->Graph().PlotType()));
        CHILD_CHECK(TarviImpedanceOverlays().size() == 1);
        CHILD_CHECK(messages.shown.empty());

        // Saved, a new document, and the file opened again holds the same record.
        const TarviData measured = doc->m_current;
        const std::string path = (config.Path() / "response.hsw").string();
        CHILD_CHECK(doc->OnSaveDocument(path));
        Command(frame, wxID_NEW);
        CHILD_CHECK(WaitUntilIdle());
        doc = dynamic_cast<CTarviDoc*>(app->DocManager()->GetCurrentDocument());
        CHILD_CHECK(doc && doc->m_current.count == 0);
        CHILD_CHECK(app->DocManager()->CreateDocument(path, wxDOC_SILENT));
        doc = dynamic_cast<CTarviDoc*>(app->DocManager()->GetCurrentDocument());
        CHILD_CHECK(doc && doc->m_current.count == measured.count);
        for (int i = 0; i < measured.count; ++i)
            CHILD_CHECK(doc->m_current.frequency[i] == measured.frequency[i] &&
                        doc->m_current.magnitude[i] == measured.magnitude[i] &&
                        doc->m_current.phase[i] == measured.phase[i]);
        view = dynamic_cast<CTarviView*>(doc->GetFirstView());
        CHILD_CHECK(view);

        // An export: a line per point after the header, ended in CR LF.
        const std::string exported = (config.Path() / "response.frd").string();
        doc->Export(TarviExport::MagnPhaseFrd, exported);
        const std::string text = ReadWhole(exported);
        CHILD_CHECK(!text.empty() && text.find("\r\n") != std::string::npos);
        CHILD_CHECK(std::count(text.begin(), text.end(), '\n') >= measured.count);

        // File Info and Copy open their dialogs; Copy leaves a picture on the clipboard.
        CHILD_CHECK(InNextModal<CFileInfo>([&] { Command(frame, ID_FILE_INFO); }, [](CFileInfo&) {}));
        CHILD_CHECK(InNextModal<CUserInpStr>([&] { Command(frame, ID_EDIT_COPY); },
                                             [](CUserInpStr& d) { d.EndModal(wxID_OK); }));
        CHILD_CHECK(wxTheClipboard->Open());
        const bool picture = wxTheClipboard->IsSupported(wxDF_BITMAP);
        wxTheClipboard->Close();
        CHILD_CHECK(picture);

        // A run stopped after its second step keeps the points it had: the step in flight
        // adds none.
        Command(frame, ID_RUN);
        CHILD_CHECK(MeasurementRunning == 1);
        CHILD_CHECK(WaitUntil([&] { return doc->m_current.count >= 2 || !MeasurementRunning; }, 30000));
        Command(frame, ID_STOP);
        const int atStop = doc->m_current.count;
        CHILD_CHECK(WaitUntil([] { return !tarvi::SoundIsInputOpen() && !tarvi::SoundIsOutputOpen(); }, 10000));
        CHILD_CHECK(WaitUntilIdle());
        CHILD_CHECK(MeasurementRunning == 0);
        CHILD_CHECK(doc->m_current.count == atStop && atStop < steps);

        CHILD_CHECK(SaveScreenshot(frame, "tarvi-road.png", KELVO_BINARY_DIR));
        CHILD_CHECK(messages.shown.empty());

        doc->Modify(false);        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
