// Kelvo as a whole on the road of the spatial parameters and the scale-model conversion,
// driven through its own commands: Edit's scale-model command converts the response
// through its dialog; the spatial command opens the stored pair's window over an overlay
// and the measurement without one; through the sound server, with the loopback simulator
// holding one response per channel (a binaural pair, then an omnidirectional and a
// figure-of-eight response, the right channel 6 dB hotter), the measurement gives what the
// stored pair of the same responses gives, and a rate other than the server's fails with
// the engine's text. Screenshots go to artifacts/.
#include "support/SoundServer.h"

#include "audio/SoundEngine.h"
#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "ir/PirCommandIds.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "ir/ScaleModelDlg.h"
#include "kelvo/MainFrame.h"
#include "kelvo/RtaApp.h"
#include "room/SpatialAcParDlg.h"
#include "room/SpatialMeasureDlg.h"
#include "support/ChildProcess.h"
#include "support/FrameCommands.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/SweepMeasurement.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

constexpr int kRate = 48000;
constexpr int kLength = 65536;   // the measurement's start sequence
constexpr int kFirLength = 33700;

bool SaveScreenshot(wxWindow* window, const std::string& name) {
    // The screen under a dialog that has just replaced another may still show the old one.
    window->Refresh();
    window->Update();
    WaitUntilIdle();
    wxMilliSleep(200);
    WaitUntilIdle();
    return SaveScreenshot(window, name, KELVO_BINARY_DIR);
}

PirHeader Header(int count) {
    PirHeader h{};
    h.SampleRate = kRate;
    h.SampleRateKHz = kRate / 1000.0f;
    h.NumSamples = count;
    h.RecordKind = kRecordImpulseResponse;
    h.NumAverages = 1;
    h.MarkerPos = -1;
    return h;
}

void PlaceResponse(CRtaApp* app, const std::vector<float>& samples) {
    CurrentPirView(app)->TakeMeasurement(Header(static_cast<int>(samples.size())), samples.data(), 0.5f, 0.5f);
    WaitUntilIdle();
}

// Two sparse responses (a direct sound and 150 reflections over 0.7 s): a binaural pair, whose
// ears hear each reflection with its own gain and up to 0.6 ms apart, or an omnidirectional and
// a figure-of-eight response, which hears a reflection from angle a with sin a and the direct
// sound not at all.
struct FirPair {
    std::vector<float> first, second;
};

FirPair MakeFirs(bool binaural) {
    FirPair p{std::vector<float>(kFirLength, 0.0f), std::vector<float>(kFirLength, 0.0f)};
    std::mt19937 rng(binaural ? 3 : 4);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    p.first[0] = 0.5f;
    if (binaural)
        p.second[8] = 0.4f;
    for (int k = 0; k < 150; ++k) {
        const int at = 96 + static_cast<int>(unit(rng) * (33600 - 96));
        const double sign = unit(rng) < 0.5 ? -1.0 : 1.0;
        const double gain = 0.3 * sign * std::exp(-6.9 * at / (0.5 * kRate));
        if (binaural) {
            const int apart = static_cast<int>(unit(rng) * 61) - 30;
            p.first[static_cast<std::size_t>(at)] += static_cast<float>(gain * (0.5 + 0.5 * unit(rng)));
            p.second[static_cast<std::size_t>(at + apart)] += static_cast<float>(gain * (0.5 + 0.5 * unit(rng)));
        } else {
            const double angle = unit(rng) * 2 * 3.14159265358979323846;
            p.first[static_cast<std::size_t>(at)] += static_cast<float>(gain);
            p.second[static_cast<std::size_t>(at)] += static_cast<float>(gain * std::sin(angle));
        }
    }
    return p;
}

// The response as a stored record: the direct sound at 300 of the measurement's length.
std::vector<float> Stored(const std::vector<float>& fir) {
    std::vector<float> x(kLength, 0.0f);
    std::copy(fir.begin(), fir.end(), x.begin() + 300);
    return x;
}

void WriteFir(const std::string& path, const std::vector<float>& fir, float scale) {
    std::ofstream out(path);
    for (float v : fir)
        out << v * scale << "\n";
}

void SetRate(CSpatialMeasureDlg& d, int index) {
    d.RateList()->SetSelection(index);
    d.OnListChanged(IDC_SM_RATE);
}

}  // namespace

TEST(SpatialRoadApp, ScaleModelFromTheEditMenuAndSpatialWindowsFromTheAnalysisMenu) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK_OR_EXIT(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        frame->SetSize(wxSize(1000, 700));
        wxMenuBar* bar = frame->GetMenuBar();
        CHILD_CHECK_OR_EXIT(bar->FindItem(kFramePirScaleModel) != nullptr);
        CHILD_CHECK_OR_EXIT(bar->FindItem(kFramePirScaleModel)->GetItemLabel() == "Scale acoustic &model response");
        CHILD_CHECK_OR_EXIT(bar->FindItem(kFramePirSpatialParameters) != nullptr);
        CHILD_CHECK_OR_EXIT(bar->FindItem(kFramePirSpatialParameters)->GetItemLabel() == "Spatia&l acoustical parameters");

        const FirPair pair = MakeFirs(true);
        const std::vector<float> left = Stored(pair.first), right = Stored(pair.second);

        // Without an overlay the command measures; with one it takes the stored pair.
        CHILD_CHECK_OR_EXIT(WithCommandDialog<CSpatialMeasureDlg>(kFramePirSpatialParameters, [](CSpatialMeasureDlg& d) {
            CHILD_CHECK_OR_EXIT(!d.DataPresent());
        }));
        PlaceResponse(app, right);
        FrameCommand(37780);  // Set as overlay
        PlaceResponse(app, left);
        CRtaDoc* doc = wxDynamicCast(CurrentPirView(app)->GetDocument(), CRtaDoc);
        CHILD_CHECK_OR_EXIT(doc->OverlaySamples != nullptr);
        CHILD_CHECK_OR_EXIT(WithCommandDialog<CSpatialAcParDlg>(kFramePirSpatialParameters, [](CSpatialAcParDlg& d) {
            d.Estimate();
            CHILD_CHECK_OR_EXIT(d.Results().Table.cells[1][0] == "IACC_A");
            CHILD_CHECK_OR_EXIT(d.Results().Table.cells[1][1] != "-");
            SaveScreenshot(&d, "spatial-stored-pair.png");
        }));

        // 1 : 10 without compensation: the rate relabelled, the title and the flag.
        const std::string title = doc->GetUserReadableName().utf8_string();
        CHILD_CHECK_OR_EXIT(WithCommandDialog<CScaleModelDlg>(kFramePirScaleModel, [](CScaleModelDlg& d) {
            d.Edit(1560)->ChangeValue("10");
            d.Compensate()->SetValue(false);
            SaveScreenshot(&d, "scale-model-dialog.png");
            CHILD_CHECK_OR_EXIT(d.TryOk());
            d.EndModal(wxID_OK);
        }));
        doc = wxDynamicCast(CurrentPirView(app)->GetDocument(), CRtaDoc);
        CHILD_CHECK_OR_EXIT(doc->GetUserReadableName().utf8_string() == title + "-scaled");
        CHILD_CHECK_OR_EXIT(doc->IsModified());
        CHILD_CHECK_OR_EXIT(doc->Header.SampleRate == 4800);
        CHILD_CHECK_OR_EXIT(doc->Samples[300] == left[300]);

        // With compensation the response changes, at the same new rate.
        CHILD_CHECK_OR_EXIT(WithCommandDialog<CScaleModelDlg>(kFramePirScaleModel, [](CScaleModelDlg& d) {
            d.Compensate()->SetValue(true);
            CHILD_CHECK_OR_EXIT(d.TryOk());
            d.EndModal(wxID_OK);
        }));
        doc = wxDynamicCast(CurrentPirView(app)->GetDocument(), CRtaDoc);
        CHILD_CHECK_OR_EXIT(doc->Header.SampleRate == 480);
        CHILD_CHECK_OR_EXIT(std::isfinite(doc->Samples[1000]));
        CHILD_CHECK_OR_EXIT(messages.shown.empty());

        doc->Modify(false);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(SpatialRoadApp, MeasurementThroughTheServerMatchesTheStoredPair) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    const FirPair binaural = MakeFirs(true), lateral = MakeFirs(false);
    // The simulator's right channel is 6 dB hotter; the channel difference takes it back.
    const std::string files[4] = {(config / "left.txt").string(), (config / "right.txt").string(),
                                  (config / "omni.txt").string(), (config / "eight.txt").string()};
    WriteFir(files[0], binaural.first, 1.0f);
    WriteFir(files[1], binaural.second, 2.0f);
    WriteFir(files[2], lateral.first, 1.0f);
    WriteFir(files[3], lateral.second, 2.0f);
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

        for (bool iacc : {true, false}) {
            const FirPair& firs = iacc ? binaural : lateral;
            const std::vector<float> first = Stored(firs.first), second = Stored(firs.second);
            // The stored pair's result of the same responses, at equal scale.
            SpatialResults stored;
            stored.Mode = iacc ? 1 : 0;
            CHILD_CHECK_OR_EXIT(stored.Estimate(first.data(), Header(kLength), second.data(), Header(kLength)));

            jacktest::Simulator simulator(server, {"--channels", "2", "--channel-fir-file", "0",
                                                   files[iacc ? 0 : 2], "--channel-fir-file", "1",
                                                   files[iacc ? 1 : 3], "--watch", "kelvo"});
            CHILD_CHECK_OR_EXIT(simulator.Ready());
            bool matched = false;
            CHILD_CHECK_OR_EXIT(WithCommandDialog<CSpatialMeasureDlg>(kFramePirSpatialParameters, [&](CSpatialMeasureDlg& d) {
                if (iacc) {
                    // A rate other than the server's: the engine's text, and the dialog idle.
                    SetRate(d, 1);
                    messages.shown.clear();
                    d.SetGenerate(true);
                    CHILD_CHECK_OR_EXIT(!messages.shown.empty() && messages.shown.back() == SoundGetErrorText());
                    std::fprintf(stderr, "refused: %s\n", messages.shown.back().c_str());
                    CHILD_CHECK_OR_EXIT(!d.GenerateButton()->GetValue());
                    CHILD_CHECK_OR_EXIT(!SoundIsOutputOpen() && !SoundIsInputOpen());
                    messages.shown.clear();
                    d.SetRecord(true);
                    CHILD_CHECK_OR_EXIT(!messages.shown.empty() && !d.RecordButton()->GetValue() && !d.Recording());
                    messages.shown.clear();
                    SetRate(d, 2);
                }
                d.SelectMode(iacc ? 1 : 0);
                d.AveragesEdit()->ChangeValue("2");
                d.ChannelDifferenceEdit()->ChangeValue(std::to_string(20 * std::log10(2.0)));
                // A lost server cycle spoils a measurement, not the program: only one during
                // which the server lost no cycle is judged.
                CHILD_CHECK_OR_EXIT(MeasureUndisturbed(server, [&] {
                    d.SetRecord(true);
                    CHILD_CHECK_OR_EXIT(d.Recording());
                    return WaitUntil([&] { return !d.Recording(); }, 60000) && d.DataPresent() && d.Periods() >= 2;
                }));
                const SpatialResults& measured = d.Results();
                double worst = 0;
                for (int band = 0; band < kSpatialBandCount; ++band) {
                    const double pairs[][2] = {
                        {measured.Iacc.IaccA[band], stored.Iacc.IaccA[band]},
                        {measured.Iacc.IaccE[band], stored.Iacc.IaccE[band]},
                        {measured.Iacc.IaccL[band], stored.Iacc.IaccL[band]},
                        {measured.Lf.LF[band], stored.Lf.LF[band]},
                        {measured.Lf.LFC[band], stored.Lf.LFC[band]}};
                    for (int k = iacc ? 0 : 3; k < (iacc ? 3 : 5); ++k) {
                        std::fprintf(stderr, "%s band %d value %d: measured %.4f stored %.4f\n",
                                     iacc ? "IACC" : "LF", band, k, pairs[k][0], pairs[k][1]);
                        worst = std::max(worst, std::fabs(pairs[k][0] - pairs[k][1]));
                    }
                }
                std::fprintf(stderr, "largest difference %.4f\n", worst);
                matched = worst <= 0.01 && d.Grid()->GetCellValue(1, 0) == (iacc ? "IACC_A" : "LF");
                SaveScreenshot(&d, iacc ? "spatial-measured-iacc.png" : "spatial-measured-lf.png");
            }));
            CHILD_CHECK_OR_EXIT(matched);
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
