// Kelvo as a whole on the road of the intelligibility analyses, driven through its own
// commands: the Analysis commands open the five windows over a response (and refuse the
// responses they cannot rate), the Setup command opens the level meter; through the sound
// server and the loopback device simulator, a log-sweep measurement of a known decaying
// response rates as the SciPy reference says, and the level meter measures the speech noise
// it plays, then the simulator's seeded noise of a set RMS, hands the levels to the STI
// window, and meets an overrun when the server drops cycles. Screenshots go to artifacts/.
#include "support/SoundServer.h"

#include "audio/AsioWrapper.h"
#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "core/MeterSettingsRecords.h"
#include "ir/PirCommandIds.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "room/MtfDlg.h"
#include "room/RastiDlg.h"
#include "room/StiDlg.h"
#include "room/StiLevels.h"
#include "room/StiOctSplDlg.h"
#include "room/StiOctSplView.h"
#include "support/ChildProcess.h"
#include "support/FrameCommands.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/MeterRuns.h"
#include "support/RecordingMessages.h"
#include "support/SweepMeasurement.h"
#include "support/TempFolder.h"

#include "StiResponses.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

void Press(wxWindow& dialog, int id) {
    wxWindow* button = dialog.FindWindow(id);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// The window's own drawing, or the screen under it for its controls.
bool SaveScreenshot(wxWindow* window, const std::string& name) {
    WaitUntilIdle();
    return SaveScreenshot(window, name, KELVO_BINARY_DIR);
}

// Puts a response into the application's document, as a measurement leaves it.
void PlaceResponse(CRtaApp* app, const PirHeader& header, const std::vector<float>& samples) {
    CPirView* view = CurrentPirView(app);
    view->TakeMeasurement(header, samples.data(), 0.5f, 0.5f);
    WaitUntilIdle();
}

}  // namespace

TEST(StiRoadApp, AnalysesOpenFromTheViewAndTheMeterFromTheFrame) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK_OR_EXIT(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        frame->SetSize(wxSize(1000, 700));
        // The Analysis menu offers the five commands, the Setup menu the meter.
        wxMenuBar* bar = frame->GetMenuBar();
        for (int id : {kFramePirMtf, kFramePirSti, kFramePirStipa, kFramePirStitel, kFramePirRasti, kFrameStiLevels})
            CHILD_CHECK_OR_EXIT(bar->FindItem(id) != nullptr);

        const std::vector<float> h = stiref::DecayResponse(48000, 96000, 0.6, 0, 41);
        PlaceResponse(app, stiref::ResponseHeader(48000, 96000, 14, 1, 0), h);
        CHILD_CHECK_OR_EXIT(WithCommandDialog<CStiDlg>(kFramePirSti, [](CStiDlg& d) {
            CHILD_CHECK_OR_EXIT(d.ReportBox()->GetValue().StartsWith("      SPEECH TRANSMISSION INDEX"));
            SaveScreenshot(&d, "sti-window.png");
        }));
        CHILD_CHECK_OR_EXIT(WithCommandDialog<CStipaDlg>(kFramePirStipa, [](CStipaDlg& d) {
            CHILD_CHECK_OR_EXIT(d.ReportBox()->GetValue().StartsWith("      STIPA"));
        }));
        CHILD_CHECK_OR_EXIT(WithCommandDialog<CSTITELDlg>(kFramePirStitel, [](CSTITELDlg& d) {
            CHILD_CHECK_OR_EXIT(d.ReportBox()->GetValue().StartsWith("      STITEL"));
        }));
        CHILD_CHECK_OR_EXIT(WithCommandDialog<CRastiDlg>(kFramePirRasti, [](CRastiDlg& d) {
            CHILD_CHECK_OR_EXIT(d.ReportBox()->GetValue().StartsWith(" RAPID SPEECH"));
            SaveScreenshot(&d, "rasti-window.png");
        }));
        CHILD_CHECK_OR_EXIT(WithCommandDialog<CMtfDlg>(kFramePirMtf, [](CMtfDlg& d) {
            CHILD_CHECK_OR_EXIT(d.View()->Mtf().AnalysisLength() == 131072);
            SaveScreenshot(&d, "mtf-window.png");
        }));
        CHILD_CHECK_OR_EXIT(WithCommandDialog<CStiOctSplDlg>(kFrameStiLevels, [](CStiOctSplDlg& d) {
            CHILD_CHECK_OR_EXIT(d.FindWindow(wxID_OK)->GetLabel() == "OK");
        }));

        // An MLS response of one average: refused with the message, nothing opens.
        PlaceResponse(app, stiref::ResponseHeader(48000, 96000, 12, 1, 0), h);
        messages.shown.clear();
        CHILD_CHECK_OR_EXIT(!WithCommandDialog<CStiDlg>(kFramePirSti, [](CStiDlg&) {}));
        CHILD_CHECK_OR_EXIT(!messages.shown.empty() &&
                    messages.shown.back().rfind("To estimate STI, IR have to be recorded with:", 0) == 0);
        // The female 2011 speech noise for STIPA.
        PlaceResponse(app, stiref::ResponseHeader(48000, 96000, 5, 1, 1), h);
        CHILD_CHECK_OR_EXIT(!WithCommandDialog<CStipaDlg>(kFramePirStipa, [](CStipaDlg&) {}));
        CHILD_CHECK_OR_EXIT(messages.shown.back() == "To estimate STIPA, IR must be recorded with PN Male Speech");
        // A signal record for any of them, and a short response for the MTF.
        PirHeader signal = stiref::ResponseHeader(48000, 96000, 14, 1, 0);
        signal.RecordKind = kRecordSignal;
        PlaceResponse(app, signal, h);
        CHILD_CHECK_OR_EXIT(!WithCommandDialog<CRastiDlg>(kFramePirRasti, [](CRastiDlg&) {}));
        CHILD_CHECK_OR_EXIT(messages.shown.back() == "To use this analysis, record or import impulse response file!");
        PlaceResponse(app, stiref::ResponseHeader(48000, 40000, 14, 1, 0), h);
        CHILD_CHECK_OR_EXIT(!WithCommandDialog<CMtfDlg>(kFramePirMtf, [](CMtfDlg&) {}));
        CHILD_CHECK_OR_EXIT(messages.shown.back() == "Please, record or import impulse response file with duration larger than 1s!");

        wxDynamicCast(CurrentPirView(app)->GetDocument(), CRtaDoc)->Modify(false);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(StiRoadApp, LogSweepThroughTheServerRatesTheSimulatorsResponse) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    // The script's value for the simulator's response.
    double reference = -1;
    stiref::Reference fir;
    for (const stiref::Reference& r : stiref::ReadReferences(KELVO_FIXTURE_DIR "/sti_reference.txt"))
        if (r.fir) {
            fir = r;
            reference = r.values.at("scipy STI")[0];
        }
    ASSERT_GT(reference, 0);
    TempFolder config;
    const std::string firPath = (config / "fir.txt").string();
    {
        std::ofstream out(firPath);
        for (float v : stiref::SparseFir(fir.fs, fir.taps, fir.t60, fir.step, fir.seed)) out << v << "\n";
    }
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK_OR_EXIT(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        frame->SetSize(wxSize(1000, 700));
        const int index = jacktest::DriverIndexOf(server);
        CHILD_CHECK_OR_EXIT(index >= 0);
        UseServerForLogSweep(server, fir.n, fir.fs);
        app->LastMeasurementPage = 1;
        // A little seeded noise: the measured response keeps a floor far below its decay.
        jacktest::Simulator simulator(server, {"--fir-file", firPath, "--channels", "1", "--noise", "0.00001", "--seed",
                                               "5", "--watch", "kelvo"});
        CHILD_CHECK_OR_EXIT(simulator.Ready());
        CPirView* view = CurrentPirView(app);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        // A lost server cycle shifts the loop and spoils that measurement, not the program: only
        // a sweep during which the server lost no cycle is rated.
        CHILD_CHECK_OR_EXIT(MeasureUndisturbed(server, [] { return MeasureWithSweepPage([] { FrameCommand(172); }); }));
        CHILD_CHECK_OR_EXIT(doc->Header.ExcitationType == 14 && doc->Header.NumSamples == fir.n);
        double measured = -1;
        CHILD_CHECK_OR_EXIT(WithCommandDialog<CStiDlg>(kFramePirSti, [&](CStiDlg& d) {
            measured = static_cast<const CStiCalc&>(d.Model().Calculator()).stiMale;
            SaveScreenshot(&d, "sti-of-sweep-measurement.png");
        }));
        std::fprintf(stderr, "STI measured %.4f, script %.4f\n", measured, reference);
        CHILD_CHECK_OR_EXIT(std::fabs(measured - reference) <= 0.03);
        CloseSoundAndExit(app);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(StiRoadApp, MeterThroughTheServerHandsItsLevelsToSti) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK_OR_EXIT(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        frame->SetSize(wxSize(1000, 700));
        const int index = jacktest::DriverIndexOf(server);
        CHILD_CHECK_OR_EXIT(index >= 0);
        UseServerDriver(server);
        DeviceSettings& device = *GetDeviceSettings();
        device.LineInFSmV = 1000;
        device.ExtLeftGain = 1;
        device.MicSens = 5;  // 140 dB SPL at full scale
        device.MicChannel = 0;
        GetStiOctSplSettings()->UseSpeechLevel = 0;
        GetStiOctSplSettings()->SampleRate = 48000;
        const std::vector<float> h = stiref::DecayResponse(48000, 96000, 0.6, 0, 41);
        PlaceResponse(app, stiref::ResponseHeader(48000, 96000, 14, 1, 0), h);

        // Measures until `blocks` blocks went through in a run during which the server lost no
        // cycle (a lost cycle reaches the meter as an overrun, which ends the run as it should,
        // and only such a run is repeated); false when they did not come.
        auto measure = [&](CStiOctSplDlg& meter, int blocks) {
            return RunMeterUndisturbed(
                server, meter, [&] { return meter.BlocksProcessed() >= blocks; }, messages, AtGoal::Stop, [&] {
                    if (!meter.Running())
                        for (const std::string& text : messages.shown) std::fprintf(stderr, "message: %s\n", text.c_str());
                    CHILD_CHECK_OR_EXIT(meter.Running());
                });
        };
        const double rms = 0.05;
        constexpr int kNoiseBlocks = 6;
        bool meterRan = false;
        CHILD_CHECK_OR_EXIT(WithCommandDialog<CStiDlg>(kFramePirSti, [&](CStiDlg& sti) {
            wxTheApp->CallAfter([&] {
                CStiOctSplDlg* meter = Modal<CStiOctSplDlg>();
                if (!meter)
                    return;
                meterRan = true;
                CHILD_CHECK_OR_EXIT(meter->FindWindow(wxID_OK)->GetLabel() == "Apply to STI");
                {
                    // The speech noise it plays comes back through the simulator.
                    jacktest::Simulator loop(server, {"--fir", "1", "--watch", "kelvo"});
                    CHILD_CHECK_OR_EXIT(loop.Ready());
                    meter->SetGenerateSpeech(true);
                    CHILD_CHECK_OR_EXIT(measure(*meter, 5));
                }
                CHILD_CHECK_OR_EXIT(meter->Meter().data.signalValid == 1);
                CHILD_CHECK_OR_EXIT(meter->Meter().data.signalLevel[5] > 80);
                {
                    // Then the simulator alone: seeded white noise of a set RMS as the noise.
                    jacktest::Simulator source(server, {"--fir", "1", "--source-rms", "0.05", "--seed", "9",
                                                        "--watch", "kelvo"});
                    CHILD_CHECK_OR_EXIT(source.Ready());
                    meter->SetGenerateSpeech(false);
                    CHILD_CHECK_OR_EXIT(measure(*meter, kNoiseBlocks));
                }
                const CStiOctSplData& d = meter->Meter().data;
                for (int b = 3; b <= 8; ++b) {
                    // White noise spreads its variance evenly to half the rate; each octave
                    // takes its width, 0.7071 fc. Its power over T seconds in a band B wide
                    // scatters by 1 / sqrt(B T) of itself, 10 / ln 10 times that in dB: three
                    // such deviations, and 0.25 dB for the band filter's shape.
                    const double expected = 10 * std::log10(rms * rms * 0.70711 * d.bandFreq[b] / 24000) + 140;
                    const double deviationDb =
                        10 / std::log(10.0) / std::sqrt(0.7 * d.bandFreq[b] * kNoiseBlocks / 10.0);
                    const double tolerance = 0.25 + 3 * deviationDb;
                    std::fprintf(stderr, "%g Hz: %.2f dB, white noise of the set RMS %.2f dB\n", d.bandFreq[b], d.noiseLevel[b], expected);
                    CHILD_CHECK_OR_EXIT(std::fabs(d.noiseLevel[b] - expected) < tolerance);
                }
                SaveScreenshot(meter, "sti-level-meter.png");
                meter->Ok();
            });
            Press(sti, IDC_STI_RECORD);
            // The meter's levels are the window's fields now.
            double snr = 0;
            CHILD_CHECK_OR_EXIT(sti.SnrEdit(3)->GetValue().ToCDouble(&snr));
            CHILD_CHECK_OR_EXIT(std::fabs(snr - GetStiSnr()[3]) < 1e-3);
            CHILD_CHECK_OR_EXIT(std::fabs(GetStiNoiseLevel()[3] - float(10 * std::log10(rms * rms * 0.70711 * 1000 / 24000) + 140)) < 1);
            Press(sti, IDC_STI_APPLY);
            CHILD_CHECK_OR_EXIT(sti.ReportBox()->GetValue().Contains("Masking and noise correction applied:"));
            SaveScreenshot(&sti, "sti-after-level-meter.png");
        }));
        CHILD_CHECK_OR_EXIT(meterRan);

        // An overrun: the server drops cycles while the meter measures.
        {
            jacktest::CycleStaller staller(server);
            CHILD_CHECK_OR_EXIT(staller.Ready());
            CHILD_CHECK_OR_EXIT(WithCommandDialog<CStiOctSplDlg>(kFrameStiLevels, [&](CStiOctSplDlg& meter) {
                meter.SetGenerateSpeech(false);
                CHILD_CHECK_OR_EXIT(RunMeterUndisturbed(
                    server, meter, [&] { return meter.BlocksProcessed() >= 2; }, messages, AtGoal::KeepRunning,
                    [&] { CHILD_CHECK_OR_EXIT(meter.Running()); }));
                messages.shown.clear();
                CHILD_CHECK_OR_EXIT(staller.Stall());
                CHILD_CHECK_OR_EXIT(WaitUntil([&] { return !meter.Running(); }, 20000));
                CHILD_CHECK_OR_EXIT(!messages.shown.empty() &&
                            messages.shown.back() == "This computer is slow for realtime octave filtering");
                CHILD_CHECK_OR_EXIT(meter.FindWindow(IDC_SOS_RATE)->IsEnabled());
            }));
        }
        CloseSoundAndExit(app);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
