// Kelvo's third-octave SPL and loudness meter as a user meets it: Tools opens it with the
// stored choices; files that do not load leave the record, the title and the graph's file
// name alone and add no overlay; through the sound server and the loopback device
// simulator's seeded noise of a set RMS it measures the known wideband level, band levels
// and loudness, exports them with an overlay beside them, saves, and a reopened meter loads
// them again; pink noise of equal band levels reads the reference loudness of that spectrum.
#include "support/SoundServer.h"
#include "BandMeterAppTestSupport.h"

#include "core/MeterSettingsRecords.h"
#include "kelvo/MainFrameRules.h"
#include "spl/ThirdOctSplDlg.h"
#include "spl/ThirdOctSplView.h"
#include "support/KelvoRun.h"
#include "ui/DialogHelpers.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

bool WithMeter(const std::function<void(CThirdOctSplDlg&)>& act) {
    return WithMeterFromTools<CThirdOctSplDlg>(kFrameThirdOctaveSpl, act);
}

// The line of an export that starts with `first` (after its padding), split at blanks.
std::vector<double> ExportRow(const std::string& text, const std::string& first) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string head;
        fields >> head;
        if (head != first)
            continue;
        std::vector<double> values;
        for (double v; fields >> v;) values.push_back(v);
        return values;
    }
    return {};
}

}  // namespace

TEST(ThirdOctSplMeterApp, ToolsOffersTheMeterAndFilesThatDoNotLoadChangeNothing) {
    TempFolder config;
    TempFolder files;
    const int code = InKelvoRun(config, SoundServerUse::None, [&](KelvoRun& run) {
        RecordingMessages& messages = run.messages;
        wxMenuItem* item = run.frame->GetMenuBar()->FindItem(kFrameThirdOctaveSpl);
        CHILD_CHECK_OR_EXIT(item && item->GetItemLabel() == "&Third octave SPL and Loudness");
        GetOct3SplSettings()->Weighting = 'C';
        GetOct3SplSettings()->DiffuseField = 0;
        GetOct3SplSettings()->SampleRate = 44100;
        const std::string saved = (files / "quiet.oc3").string();
        const std::string junk = (files / "junk.oc3").string();
        WriteWholeFile(junk, "not a third-octave file at all");
        CHILD_CHECK_OR_EXIT(WithMeter([&](CThirdOctSplDlg& meter) {
            CHILD_CHECK_OR_EXIT(ChoiceOf(meter, IDC_TOS_WEIGHTING)->GetSelection() == 1);
            CHILD_CHECK_OR_EXIT(ChoiceOf(meter, IDC_TOS_RATE)->GetSelection() == 0);
            CHILD_CHECK_OR_EXIT(!dynamic_cast<wxCheckBox*>(meter.FindWindow(IDC_TOS_DIFFUSE))->GetValue());
            CHILD_CHECK_OR_EXIT(meter.GetTitle() == "Third Octave SPL and Loudness (Untitled.oc3)");
            for (int k = 0; k < kThirdOctBands; ++k) meter.Meter().data.bandLevel[k] = 30 + k;
            meter.Meter().data.UpdateLoudness(0);
            CHILD_CHECK_OR_EXIT(meter.SaveFile(saved));
            CHILD_CHECK_OR_EXIT(meter.GetTitle() == "Third octave SPL and Loudness (quiet.oc3)");
            CHILD_CHECK_OR_EXIT(meter.View()->CurrentFileName() == "quiet.oc3");
            // Refused files leave the record, the title and the graph's name, and add no overlay.
            meter.Meter().data.bandLevel[0] = 99;
            CHILD_CHECK_OR_EXIT(!meter.OpenFile(junk));
            CHILD_CHECK_OR_EXIT(!meter.OpenFile((files / "missing.oc3").string()));
            CHILD_CHECK_OR_EXIT(meter.GetTitle() == "Third octave SPL and Loudness (quiet.oc3)");
            CHILD_CHECK_OR_EXIT(meter.View()->CurrentFileName() == "quiet.oc3");
            CHILD_CHECK_OR_EXIT(meter.Meter().data.bandLevel[0] == 99);
            CHILD_CHECK_OR_EXIT(!meter.LoadOverlay(junk));
            CHILD_CHECK_OR_EXIT(GetThirdOctSplOverlays().Count() == 0);
            CHILD_CHECK_OR_EXIT(meter.LoadOverlay(saved));
            CHILD_CHECK_OR_EXIT(GetThirdOctSplOverlays().Count() == 1);
            CHILD_CHECK_OR_EXIT(GetThirdOctSplOverlays().At(0).name == "quiet.oc3");
            // The graph shows the specific loudness from the check box on, and the setting
            // keeps it.
            meter.SetShowSpecific(true);
            CHILD_CHECK_OR_EXIT(meter.View()->ThirdOctaves().SpecificMode());
        }));
        CHILD_CHECK_OR_EXIT(messages.shown.size() == 3);
        CHILD_CHECK_OR_EXIT(messages.shown[0] == "Bad .oc3 file signature");
        CHILD_CHECK_OR_EXIT(messages.shown[1] == "Can't open the file");
        CHILD_CHECK_OR_EXIT(GetOct3SplSettings()->ShowSpecLoudness == 1);
        CHILD_CHECK_OR_EXIT(GetOct3SplSettings()->SampleRate == 44100);
        // The overlay outlives the window; opening the file brings the levels back, and
        // averaging with the equal overlay leaves them, recomputes the loudness in the
        // field chosen now and uses the overlays up.
        GetOct3SplSettings()->DiffuseField = 1;
        CHILD_CHECK_OR_EXIT(WithMeter([&](CThirdOctSplDlg& meter) {
            CHILD_CHECK_OR_EXIT(GetThirdOctSplOverlays().Count() == 1);
            CHILD_CHECK_OR_EXIT(meter.OpenFile(saved));
            CHILD_CHECK_OR_EXIT(meter.Meter().data.bandLevel[3] == 33);
            const double freeField = meter.Meter().data.loudness;
            CHILD_CHECK_OR_EXIT(meter.AverageWithOverlays());
            CHILD_CHECK_OR_EXIT(std::fabs(meter.Meter().data.bandLevel[3] - 33) < 1e-9);
            CHILD_CHECK_OR_EXIT(GetThirdOctSplOverlays().Count() == 0);
            CHILD_CHECK_OR_EXIT(meter.Meter().data.diffuseField == 1);
            CHILD_CHECK_OR_EXIT(meter.Meter().data.loudness > freeField);
            CHILD_CHECK_OR_EXIT(!meter.AverageWithOverlays());  // none left to average with
        }));
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(ThirdOctSplMeterApp, MeasuresTheSimulatorsNoiseExportsSavesAndReopens) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    TempFolder files;
    const int code = InKelvoRun(config, SoundServerUse::Shared, [&](KelvoRun& run) {
        RecordingMessages& messages = run.messages;
        UseServerForMeters(server);
        const double wideband = SeededNoiseWideband();
        auto whiteBand = [](double centre) { return SeededNoiseBand(centre, 3); };
        constexpr int kBlocks = 40;
        const std::string saved = (files / "noise.oc3").string();
        CThirdOctSplData measured;
        CHILD_CHECK_OR_EXIT(WithMeter([&](CThirdOctSplDlg& meter) {
            ChoiceOf(meter, IDC_TOS_WEIGHTING)->SetSelection(2);  // Z
            ChoiceOf(meter, IDC_TOS_RATE)->SetSelection(1);
            // The mean over the whole run.
            ChoiceOf(meter, IDC_TOS_TIME_WEIGHTING)->SetSelection(3);
            dynamic_cast<wxTextCtrl*>(meter.FindWindow(IDC_TOS_USER_TIME))->ChangeValue("10");
            dynamic_cast<wxCheckBox*>(meter.FindWindow(IDC_TOS_DIFFUSE))->SetValue(false);

            jacktest::Simulator source(server, SeededNoiseArguments());
            CHILD_CHECK_OR_EXIT(source.Ready());
            CHILD_CHECK_OR_EXIT(RunBlocks(server, meter, kBlocks, IDC_TOS_DIFFUSE, messages));
            CHILD_CHECK_OR_EXIT(meter.FindWindow(IDC_TOS_DIFFUSE)->IsEnabled());
            const CThirdOctSplData& r = meter.Meter().data;
            std::fprintf(stderr, "wideband %.3f dB (set %.3f), N %.3f sone\n", r.widebandLevel, wideband, r.loudness);
            CHILD_CHECK_OR_EXIT(std::fabs(r.widebandLevel - wideband) < 0.1);
            // The bands from 1 kHz up, wide enough to hold their level within a few tenths of a
            // dB over the run (four seconds of the 1 kHz band: 0.14 dB of deviation).
            CHILD_CHECK_OR_EXIT(BandLevelsWithinScatter(
                r.bandFreq, 17, 29, 3, kBlocks / 10.0, 0, [&](int k) { return r.bandLevel[k]; },
                [&](int k) { return whiteBand(r.bandFreq[k]); }));
            CHILD_CHECK_OR_EXIT(r.weightLetter == 'Z' && r.timeConstant == 10.0 && r.diffuseField == 0);
            CHILD_CHECK_OR_EXIT(meter.SplText()->GetText() == wxString::Format("LZ %.2f dB", r.widebandLevel));
            CHILD_CHECK_OR_EXIT(meter.LoudnessText()->GetText().StartsWith(wxString::Format("N %.2f Sone", r.loudness)));

            // An overlay of the measurement with one band changed stands in its own column
            // of the export; its summary values under it.
            meter.View()->AddOverlayFromRecord();
            GetThirdOctSplOverlays().At(0).bandLevel[17] = 12.5;
            const std::string text = (files / "third-oct-spl.txt").string();
            CHILD_CHECK_OR_EXIT(meter.View()->ExportText(text));
            const std::string exported = ReadWholeFile(text);
            CHILD_CHECK_OR_EXIT(exported.rfind("F(Hz)   SPL(dB)\r\n", 0) == 0);
            const std::vector<double> row = ExportRow(exported, "1000.0");
            CHILD_CHECK_OR_EXIT(row.size() == 2 && std::fabs(row[0] - r.bandLevel[17]) < 0.006 && row[1] == 12.5);
            const std::vector<double> loudness = ExportRow(exported, "N(Sone)");
            CHILD_CHECK_OR_EXIT(loudness.size() == 2 && std::fabs(loudness[1] - r.loudness) < 0.006);

            std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
            CHILD_CHECK_OR_EXIT(meter.View()->RenderBitmap(wxSize(900, 500))
                                    .SaveFile(KELVO_BINARY_DIR "/artifacts/third-oct-spl.png", wxBITMAP_TYPE_PNG));
            meter.SetShowSpecific(true);
            meter.View()->Fit();
            CHILD_CHECK_OR_EXIT(meter.View()->RenderBitmap(wxSize(900, 500))
                                    .SaveFile(KELVO_BINARY_DIR "/artifacts/third-oct-specific-loudness.png",
                                              wxBITMAP_TYPE_PNG));
            const std::string csv = (files / "third-oct-spl.csv").string();
            CHILD_CHECK_OR_EXIT(meter.View()->ExportCsv(csv));
            CHILD_CHECK_OR_EXIT(ReadWholeFile(csv).rfind("Bark,   Ns\r\n", 0) == 0);
            meter.SetShowSpecific(false);
            CHILD_CHECK_OR_EXIT(meter.SaveFile(saved));
            measured = r;
        }));
        CHILD_CHECK_OR_EXIT(WithMeter([&](CThirdOctSplDlg& meter) {
            CHILD_CHECK_OR_EXIT(meter.OpenFile(saved));
            CHILD_CHECK_OR_EXIT(meter.GetTitle() == "Third octave SPL and Loudness (noise.oc3)");
            for (int k = 0; k < kThirdOctBands; ++k)
                CHILD_CHECK_OR_EXIT(meter.Meter().data.bandLevel[k] == measured.bandLevel[k]);
            CHILD_CHECK_OR_EXIT(meter.Meter().data.widebandLevel == measured.widebandLevel);
            CHILD_CHECK_OR_EXIT(meter.Meter().data.loudness == measured.loudness);
            // The file's overlay in the next colour beside the one kept from the last run.
            CHILD_CHECK_OR_EXIT(meter.LoadOverlay(saved));
            CHILD_CHECK_OR_EXIT(GetThirdOctSplOverlays().Count() == 2 && GetThirdOctSplOverlays().At(1).colorIndex == 1);
        }));
        CHILD_CHECK_OR_EXIT(GetOct3SplSettings()->Weighting == 'Z');
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// Pink noise of 60 dB in every third octave: its loudness is a value of the method's own
// reference set, 31.94 sone in a free field and 33.87 in a diffuse one. The white noise that
// the simulator shapes has the pink noise's density at 1 kHz, so a band holds 1 kHz of it times
// ln(f2 / f1) = ln(10^(3/10)) / 3, seen through the meter's DC blocker (which takes 0.17 dB
// off the 25 Hz band, a few hundredths from 40 Hz up).
TEST(ThirdOctSplMeterApp, LoudnessOfPinkNoiseMatchesTheReference) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    const int code = InKelvoRun(config, SoundServerUse::Shared, [&](KelvoRun& run) {
        RecordingMessages& messages = run.messages;
        UseServerForMeters(server);
        constexpr double kBandLevel = 60;
        constexpr int kBlocks = 40;
        const double bandShare = 1000.0 * std::log(bands::OctaveRatio()) / 3 / (kServerRate / 2);
        const double whiteRms = std::pow(10.0, (kBandLevel - 140) / 20) / std::sqrt(bandShare);
        auto pinkBand = [&](double nominal) {
            const double power = bands::PowerBehindDcBlocker(bands::BandEdges(3, nominal), kServerRate, [](double f) {
                return 1000 / f / (kServerRate / 2);
            });
            return kBandLevel + 10 * std::log10(power / bandShare);
        };
        CHILD_CHECK_OR_EXIT(WithMeter([&](CThirdOctSplDlg& meter) {
            ChoiceOf(meter, IDC_TOS_WEIGHTING)->SetSelection(2);  // Z
            ChoiceOf(meter, IDC_TOS_RATE)->SetSelection(1);
            ChoiceOf(meter, IDC_TOS_TIME_WEIGHTING)->SetSelection(3);  // the mean over the run
            dynamic_cast<wxTextCtrl*>(meter.FindWindow(IDC_TOS_USER_TIME))->ChangeValue("10");
            dynamic_cast<wxCheckBox*>(meter.FindWindow(IDC_TOS_DIFFUSE))->SetValue(false);

            jacktest::Simulator source(server, {"--fir", "1", "--source-rms", std::to_string(whiteRms), "--pink",
                                                "--seed", "11", "--watch", "kelvo"});
            CHILD_CHECK_OR_EXIT(source.Ready());
            CHILD_CHECK_OR_EXIT(RunBlocks(server, meter, kBlocks, IDC_TOS_DIFFUSE, messages));
            CThirdOctSplData& r = meter.Meter().data;
            std::fprintf(stderr, "pink: N %.3f sone\n", r.loudness);
            // The simulator's pink shaping follows 3 dB an octave within 0.07 dB.
            CHILD_CHECK_OR_EXIT(BandLevelsWithinScatter(
                r.bandFreq, 17, 29, 3, kBlocks / 10.0, 0.07, [&](int k) { return r.bandLevel[k]; },
                [&](int k) { return pinkBand(r.bandFreq[k]); }));
            // The low bands scatter by up to a dB over the run, which moves N by a few tenths of
            // a percent; the two fields lie 6 % apart.
            CHILD_CHECK_OR_EXIT(r.diffuseField == 0 && std::fabs(r.loudness / 31.94 - 1) < 0.01);
            r.UpdateLoudness(1);
            std::fprintf(stderr, "pink: N %.3f sone (diffuse)\n", r.loudness);
            CHILD_CHECK_OR_EXIT(std::fabs(r.loudness / 33.87 - 1) < 0.01);
        }));
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
