// Kelvo as a whole on the road of the intelligibility analyses, driven through its own
// commands: the Analysis commands open the five windows over a response (and refuse the
// responses they cannot rate), the Setup command opens the level meter; through the sound
// server and the loopback device simulator, a log-sweep measurement of a known decaying
// response rates as the SciPy reference says, and the level meter measures the speech noise
// it plays, then the simulator's seeded noise of a set RMS, hands the levels to the STI
// window, and meets an overrun when its server goes away. Screenshots go to artifacts/.
#include "../audio/JackTestSupport.cpp"

#include "audio/AsioWrapper.h"
#include "audio/PeakMeter.h"
#include "audio/SoundEngine.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "core/MeterSettingsRecords.h"
#include "ir/PirCommandIds.h"
#include "ir/PirMeasSheet.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "ir/SweepPage.h"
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
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include "StiResponses.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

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

// Inside the windows' event loops there is no test body to return from: a failed check ends
// the child process at once, with its line on standard error.
#define ROAD_CHECK(condition)                                                                    \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::fflush(nullptr);                                                                \
            _exit(1);                                                                            \
        }                                                                                        \
    } while (0)

namespace {

void Press(wxWindow& dialog, int id) {
    wxWindow* button = dialog.FindWindow(id);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
}

CPirView* CurrentView(CRtaApp* app) { return wxDynamicCast(app->DocManager()->GetCurrentView(), CPirView); }

// The modal dialog of a class, if one is up.
template <typename Dialog>
Dialog* Modal() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<Dialog*>(w); d && d->IsModal())
            return d;
    return nullptr;
}

// Runs `command`; `act` runs inside the modal dialog it opens (if one opens), which is
// closed afterwards unless `act` closed it. True when a dialog of the class opened.
template <typename Dialog>
bool WithDialog(int command, const std::function<void(Dialog&)>& act) {
    bool opened = false;
    wxTheApp->CallAfter([&] {
        Dialog* d = Modal<Dialog>();
        if (!d)
            return;
        opened = true;
        act(*d);
        if (d->IsModal())
            d->EndModal(wxID_CANCEL);
    });
    Command(command);
    WaitUntilIdle();
    return opened;
}

// The window's own drawing, or the screen under it for its controls.
bool SaveScreenshot(wxWindow* window, const std::string& name) {
    WaitUntilIdle();
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.GetSize());
    {
        wxMemoryDC memory(bitmap);
        wxScreenDC screen;
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
        for (wxWindow* child : window->GetChildren())
            if (auto* graph = dynamic_cast<CGraphWindow*>(child)) {
                const wxRect area = graph->GetScreenRect();
                memory.DrawBitmap(graph->RenderBitmap(area.GetSize()), area.x - rect.x, area.y - rect.y);
            }
    }
    std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
    return bitmap.SaveFile(KELVO_BINARY_DIR "/artifacts/" + name, wxBITMAP_TYPE_PNG);
}

// Puts a response into the application's document, as a measurement leaves it.
void PlaceResponse(CRtaApp* app, const PirHeader& header, const std::vector<float>& samples) {
    CPirView* view = CurrentView(app);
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
        ROAD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        frame->SetSize(wxSize(1000, 700));
        // The Analysis menu offers the five commands, the Setup menu the meter.
        wxMenuBar* bar = frame->GetMenuBar();
        for (int id : {kFramePirMtf, kFramePirSti, kFramePirStipa, kFramePirStitel, kFramePirRasti, kFrameStiLevels})
            ROAD_CHECK(bar->FindItem(id) != nullptr);

        const std::vector<float> h = stiref::DecayResponse(48000, 96000, 0.6, 0, 41);
        PlaceResponse(app, stiref::ResponseHeader(48000, 96000, 14, 1, 0), h);
        ROAD_CHECK(WithDialog<CStiDlg>(kFramePirSti, [](CStiDlg& d) {
            ROAD_CHECK(d.ReportBox()->GetValue().StartsWith("      SPEECH TRANSMISSION INDEX"));
            SaveScreenshot(&d, "sti-window.png");
        }));
        ROAD_CHECK(WithDialog<CStipaDlg>(kFramePirStipa, [](CStipaDlg& d) {
            ROAD_CHECK(d.ReportBox()->GetValue().StartsWith("      STIPA"));
        }));
        ROAD_CHECK(WithDialog<CSTITELDlg>(kFramePirStitel, [](CSTITELDlg& d) {
            ROAD_CHECK(d.ReportBox()->GetValue().StartsWith("      STITEL"));
        }));
        ROAD_CHECK(WithDialog<CRastiDlg>(kFramePirRasti, [](CRastiDlg& d) {
            ROAD_CHECK(d.ReportBox()->GetValue().StartsWith(" RAPID SPEECH"));
            SaveScreenshot(&d, "rasti-window.png");
        }));
        ROAD_CHECK(WithDialog<CMtfDlg>(kFramePirMtf, [](CMtfDlg& d) {
            ROAD_CHECK(d.View()->Mtf().AnalysisLength() == 131072);
            SaveScreenshot(&d, "mtf-window.png");
        }));
        ROAD_CHECK(WithDialog<CStiOctSplDlg>(kFrameStiLevels, [](CStiOctSplDlg& d) {
            ROAD_CHECK(d.FindWindow(wxID_OK)->GetLabel() == "OK");
        }));

        // An MLS response of one average: refused with the message, nothing opens.
        PlaceResponse(app, stiref::ResponseHeader(48000, 96000, 12, 1, 0), h);
        messages.shown.clear();
        ROAD_CHECK(!WithDialog<CStiDlg>(kFramePirSti, [](CStiDlg&) {}));
        ROAD_CHECK(!messages.shown.empty() &&
                    messages.shown.back().rfind("To estimate STI, IR have to be recorded with:", 0) == 0);
        // The female 2011 speech noise for STIPA.
        PlaceResponse(app, stiref::ResponseHeader(48000, 96000, 5, 1, 1), h);
        ROAD_CHECK(!WithDialog<CStipaDlg>(kFramePirStipa, [](CStipaDlg&) {}));
        ROAD_CHECK(messages.shown.back() == "To estimate STIPA, IR must be recorded with PN Male Speech");
        // A signal record for any of them, and a short response for the MTF.
        PirHeader signal = stiref::ResponseHeader(48000, 96000, 14, 1, 0);
        signal.RecordKind = kRecordSignal;
        PlaceResponse(app, signal, h);
        ROAD_CHECK(!WithDialog<CRastiDlg>(kFramePirRasti, [](CRastiDlg&) {}));
        ROAD_CHECK(messages.shown.back() == "To use this analysis, record or import impulse response file!");
        PlaceResponse(app, stiref::ResponseHeader(48000, 40000, 14, 1, 0), h);
        ROAD_CHECK(!WithDialog<CMtfDlg>(kFramePirMtf, [](CMtfDlg&) {}));
        ROAD_CHECK(messages.shown.back() == "Please, record or import impulse response file with duration larger than 1s!");

        wxDynamicCast(CurrentView(app)->GetDocument(), CRtaDoc)->Modify(false);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(StiRoadApp, LogSweepThroughTheServerRatesTheSimulatorsResponse) {
    const std::string server = jacktest::SharedServer();
    if (server.empty())
        GTEST_SKIP() << "no sound server is reachable (the test script starts one)";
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
        ROAD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        frame->SetSize(wxSize(1000, 700));
        const int index = jacktest::DriverIndexOf(server);
        ROAD_CHECK(index >= 0);
        SoundSetDriverType(1);
        AsioSetDevice(index, 0, 0);
        GetDeviceSettings()->PcmFormat = 5;
        GetDeviceSettings()->ADDAtransientsIdx = 0;
        PirMeasurementSettings& s = *GetPirMeasurementSettings();
        s.Length = fir.n;
        s.SampleRate = fir.fs;
        s.SweepAverages = 1;
        s.LogFrSweep = 1;
        s.InputChannel = 0;
        s.DualChannel = 0;
        s.InvertPhase = 0;
        s.CentrePeak = 0;
        s.CloseOnRecording = 1;
        s.OutVolume = -6;
        app->LastMeasurementPage = 1;
        // A little seeded noise: the measured response keeps a floor far below its decay.
        jacktest::Simulator simulator(server, {"--fir-file", firPath, "--channels", "1", "--noise", "0.00001", "--seed",
                                               "5", "--watch", "kelvo"});
        ROAD_CHECK(simulator.Ready());
        CPirView* view = CurrentView(app);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        double measured = -1;
        // A lost server cycle shifts the loop and spoils that measurement, not the program: a
        // few tries on a loaded machine.
        for (int attempt = 0; attempt < 6 && std::fabs(measured - reference) > 0.03; ++attempt) {
            bool finished = false;
            wxTheApp->CallAfter([&] {
                CPirMeasSheet* sheet = Modal<CPirMeasSheet>();
                if (!sheet)
                    return;
                auto* page = dynamic_cast<CSweepPage*>(sheet->GetBookCtrl()->GetCurrentPage());
                if (!page) {
                    sheet->EndModal(wxID_CANCEL);
                    return;
                }
                auto* record = dynamic_cast<wxToggleButton*>(page->FindWindow(IDC_SWEEP_RECORD));
                record->SetValue(true);
                wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, IDC_SWEEP_RECORD);
                toggle.SetEventObject(record);
                toggle.SetInt(1);
                record->HandleWindowEvent(toggle);
                finished = WaitUntil([&] { return page->ResultReady == 1; }, 60000);
                if (!finished && sheet->IsModal())
                    sheet->EndModal(wxID_CANCEL);
            });
            Command(172);
            WaitUntilIdle();
            if (!finished)
                continue;
            ROAD_CHECK(doc->Header.ExcitationType == 14 && doc->Header.NumSamples == fir.n);
            WithDialog<CStiDlg>(kFramePirSti, [&](CStiDlg& d) {
                measured = static_cast<const CStiCalc&>(d.Model().Calculator()).stiMale;
                std::fprintf(stderr, "attempt %d: STI %.4f\n", attempt, measured);
                SaveScreenshot(&d, "sti-of-sweep-measurement.png");
            });
        }
        std::fprintf(stderr, "STI measured %.4f, script %.4f\n", measured, reference);
        ROAD_CHECK(std::fabs(measured - reference) <= 0.03);
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
        doc->Modify(false);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(StiRoadApp, MeterThroughTheServerHandsItsLevelsToSti) {
    const std::string server = jacktest::SharedServer();
    if (server.empty())
        GTEST_SKIP() << "no sound server is reachable (the test script starts one)";
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        ROAD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        frame->SetSize(wxSize(1000, 700));
        const int index = jacktest::DriverIndexOf(server);
        ROAD_CHECK(index >= 0);
        SoundSetDriverType(1);
        AsioSetDevice(index, 0, 0);
        DeviceSettings& device = *GetDeviceSettings();
        device.PcmFormat = 5;
        device.LineInFSmV = 1000;
        device.ExtLeftGain = 1;
        device.MicSens = 5;  // 140 dB SPL at full scale
        device.MicChannel = 0;
        GetStiOctSplSettings()->UseSpeechLevel = 0;
        GetStiOctSplSettings()->SampleRate = 48000;
        const std::vector<float> h = stiref::DecayResponse(48000, 96000, 0.6, 0, 41);
        PlaceResponse(app, stiref::ResponseHeader(48000, 96000, 14, 1, 0), h);

        // Measures until `blocks` blocks went through; false when they did not come. A lost
        // server cycle reaches the meter as an overrun, which ends the measurement as it
        // should: a few tries on a loaded machine.
        auto measure = [&messages](CStiOctSplDlg& meter, int blocks) {
            for (int attempt = 0; attempt < 40; ++attempt) {
                meter.RecordReset();
                if (!meter.Running()) {
                    for (const std::string& text : messages.shown) std::fprintf(stderr, "message: %s\n", text.c_str());
                    return false;
                }
                WaitUntil([&] { return meter.BlocksProcessed() >= blocks || !meter.Running(); }, 30000);
                const bool done = meter.BlocksProcessed() >= blocks;
                meter.Stop();
                if (done)
                    return true;
            }
            return false;
        };
        const double rms = 0.05;
        constexpr int kNoiseBlocks = 6;
        bool meterRan = false;
        ROAD_CHECK(WithDialog<CStiDlg>(kFramePirSti, [&](CStiDlg& sti) {
            wxTheApp->CallAfter([&] {
                CStiOctSplDlg* meter = Modal<CStiOctSplDlg>();
                if (!meter)
                    return;
                meterRan = true;
                ROAD_CHECK(meter->FindWindow(wxID_OK)->GetLabel() == "Apply to STI");
                {
                    // The speech noise it plays comes back through the simulator.
                    jacktest::Simulator loop(server, {"--fir", "1", "--watch", "kelvo"});
                    ROAD_CHECK(loop.Ready());
                    meter->SetGenerateSpeech(true);
                    ROAD_CHECK(measure(*meter, 5));
                }
                ROAD_CHECK(meter->Meter().data.signalValid == 1);
                ROAD_CHECK(meter->Meter().data.signalLevel[5] > 80);
                {
                    // Then the simulator alone: seeded white noise of a set RMS as the noise.
                    jacktest::Simulator source(server, {"--fir", "1", "--source-rms", "0.05", "--seed", "9",
                                                        "--watch", "kelvo"});
                    ROAD_CHECK(source.Ready());
                    meter->SetGenerateSpeech(false);
                    ROAD_CHECK(measure(*meter, kNoiseBlocks));
                }
                const CStiOctSplData& d = meter->Meter().data;
                for (int b = 3; b <= 8; ++b) {
                    // White noise spreads its variance evenly to half the rate; each octave
                    // takes its width, 0.7071 fc.
                    const double expected = 10 * std::log10(rms * rms * 0.70711 * d.bandFreq[b] / 24000) + 140;
                    const double tolerance = 0.25 + 3 / std::sqrt(0.7 * d.bandFreq[b] * kNoiseBlocks / 10.0);
                    std::fprintf(stderr, "%g Hz: %.2f dB, white noise of the set RMS %.2f dB\n", d.bandFreq[b], d.noiseLevel[b], expected);
                    ROAD_CHECK(std::fabs(d.noiseLevel[b] - expected) < tolerance);
                }
                SaveScreenshot(meter, "sti-level-meter.png");
                meter->Ok();
            });
            Press(sti, IDC_STI_RECORD);
            // The meter's levels are the window's fields now.
            double snr = 0;
            ROAD_CHECK(sti.SnrEdit(3)->GetValue().ToCDouble(&snr));
            ROAD_CHECK(std::fabs(snr - GetStiSnr()[3]) < 1e-3);
            ROAD_CHECK(std::fabs(GetStiNoiseLevel()[3] - float(10 * std::log10(rms * rms * 0.70711 * 1000 / 24000) + 140)) < 1);
            Press(sti, IDC_STI_APPLY);
            ROAD_CHECK(sti.ReportBox()->GetValue().Contains("Masking and noise correction applied:"));
            SaveScreenshot(&sti, "sti-after-level-meter.png");
        }));
        ROAD_CHECK(meterRan);

        // An overrun: the meter's server goes away while it measures.
        {
            jacktest::PrivateServer privateServer;
            ROAD_CHECK(privateServer.Running());
            const int privateIndex = jacktest::DriverIndexOf(privateServer.Name());
            ROAD_CHECK(privateIndex >= 0);
            AsioSetDevice(privateIndex, 0, 0);
            messages.shown.clear();
            ROAD_CHECK(WithDialog<CStiOctSplDlg>(kFrameStiLevels, [&](CStiOctSplDlg& meter) {
                meter.SetGenerateSpeech(false);
                meter.RecordReset();
                ROAD_CHECK(meter.Running());
                ROAD_CHECK(WaitUntil([&] { return meter.BlocksProcessed() >= 2; }, 20000));
                privateServer.Kill();
                ROAD_CHECK(WaitUntil([&] { return !meter.Running(); }, 20000));
                ROAD_CHECK(!messages.shown.empty() &&
                            messages.shown.back() == "This computer is slow for realtime octave filtering");
                ROAD_CHECK(meter.FindWindow(IDC_SOS_RATE)->IsEnabled());
            }));
        }
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
        wxDynamicCast(CurrentView(app)->GetDocument(), CRtaDoc)->Modify(false);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
