// Kelvo as a whole on the road of the room-acoustic analyses, driven through its own menus: a
// response whose energy decays exponentially with a known reverberation time is put into the
// document; the energy decay window, the ISO 3382 graphs and tables for octave and
// third-octave bands and the estimation setup open from the Analysis menu; T30 reads the known
// time in the middle bands, and the tables export it. Through the sound server, a log sweep
// measures the loopback simulator's exponentially decaying FIR and the windows read its
// known T30. Screenshots go to artifacts/.
#include "support/SoundServer.h"

#include "core/MeterSettingsRecords.h"
#include "core/SettingsRecords.h"
#include "ir/PirCommandIds.h"
#include "ir/PirView.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrame.h"
#include "kelvo/RtaApp.h"
#include "room/AcParamsDlg.h"
#include "room/GridReportDlg.h"
#include "room/RevAutoEstSetup.h"
#include "room/RevDlg.h"
#include "support/ModalDialogs.h"
#include "support/KelvoRun.h"
#include "support/SweepMeasurement.h"
#include "support/TempFolder.h"

#include "../room/StiResponses.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/choice.h>
#include <wx/stattext.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

constexpr double kT60 = 0.7;

template <typename Dialog>
bool WithDialog(int command, const std::function<void(Dialog&)>& act) {
    return WithCommandDialog<Dialog>(command, act);
}

void SaveScreenshot(wxWindow* window, const std::string& name) {
    WaitUntilIdle();
    SaveScreenshot(window, name, KELVO_BINARY_DIR);
}

// The column of a band in a table's first row, or -1.
int ColumnOf(const GridReportTable& table, const char* frequency) {
    for (int c = 1; c < table.columns; ++c)
        if (table.Cell(0, c) == frequency)
            return c;
    return -1;
}

}  // namespace

TEST(RoomAcousticsApp, WindowsOpenFromTheMenuAndReadTheKnownDecay) {
    TempFolder config;
    TempFolder exports;
    const int code = InKelvoRun(config, SoundServerUse::None, [&](KelvoRun& run) {
        RecordingMessages& messages = run.messages;
        CMainFrame* frame = run.frame;
        frame->SetSize(wxSize(1000, 700));
        wxMenuBar* bar = frame->GetMenuBar();
        for (int id : {kFramePirEnergyDecay, kFramePirIso3382GraphOctave, kFramePirIso3382TableOctave,
                       kFramePirIso3382GraphThird, kFramePirIso3382TableThird, kFramePirIso3382Setup})
            CHILD_CHECK_OR_EXIT(bar->FindItem(id) != nullptr);

        // Decaying white noise, 60 dB in kT60, over a floor 100 dB below its start.
        const int fs = 48000, n = 96000;
        const std::vector<float> h = stiref::DecayResponse(fs, n, kT60, 1e-5, 5);
        CurrentPirView(run.app)->TakeMeasurement(stiref::ResponseHeader(fs, n, 14, 1, 0), h.data(), 0.5f, 0.5f);
        WaitUntilIdle();
        GetAcEstSettings()->Method = 0;
        GetAcEstSettings()->ExtendedRange = 1;

        CHILD_CHECK_OR_EXIT(WithDialog<CRevDlg>(kFramePirEnergyDecay, [](CRevDlg& d) {
            CHILD_CHECK_OR_EXIT(std::fabs(d.View()->Decay().Results().t30 - kT60) < 0.03);
            d.SelectBand(5);  // 1 kHz
            d.OnT60();
            const std::string line = d.ResultLine()->GetLabel().utf8_string();
            CHILD_CHECK_OR_EXIT(line.rfind(" f=1000Hz, T60=", 0) == 0);
            CHILD_CHECK_OR_EXIT(std::fabs(d.LogSet().t30[5] - kT60) < 0.05 * kT60);
            SaveScreenshot(&d, "energy-decay-window.png");
        }));

        for (int command : {kFramePirIso3382GraphOctave, kFramePirIso3382GraphThird})
            CHILD_CHECK_OR_EXIT(WithDialog<CAcParmsViewDlg>(command, [command](CAcParmsViewDlg& d) {
                const CRevEstData* record = d.View()->Params().Record();
                CHILD_CHECK_OR_EXIT(record && record->nBands == (command == kFramePirIso3382GraphOctave ? 9 : 23));
                // One realisation of decaying noise: the narrower low bands scatter by more
                // than the tolerance, so the check takes the bands wide enough to hold it.
                const double lowest = command == kFramePirIso3382GraphOctave ? 250 : 800;
                for (int b = 0; b < record->nBands; ++b)
                    if (record->freq[b] >= lowest)
                        CHILD_CHECK_OR_EXIT(std::fabs(record->t30[b] - kT60) < 0.05 * kT60);
                d.SelectKind(kAcT30);
                SaveScreenshot(&d, command == kFramePirIso3382GraphOctave ? "iso3382-graph-octave.png"
                                                                          : "iso3382-graph-third.png");
            }));

        for (int command : {kFramePirIso3382TableOctave, kFramePirIso3382TableThird})
            CHILD_CHECK_OR_EXIT(WithDialog<CDlgGridReport>(command, [&](CDlgGridReport& d) {
                const GridReportTable& t = d.Table();
                CHILD_CHECK_OR_EXIT(t.columns == (command == kFramePirIso3382TableOctave ? 9 : 23));
                const int column = ColumnOf(t, "1000");
                CHILD_CHECK_OR_EXIT(column > 0);
                CHILD_CHECK_OR_EXIT(std::fabs(std::stod(t.Cell(1, column)) - kT60) < 0.05 * kT60);
                const std::string csv = (exports.Path() / "roomparm.csv").string();
                CHILD_CHECK_OR_EXIT(d.SaveCsvTo(csv));
                std::ifstream in(csv);
                std::string line;
                bool found = false;
                while (std::getline(in, line))
                    if (line.rfind("1000,", 0) == 0) {
                        found = true;
                        CHILD_CHECK_OR_EXIT(std::fabs(std::stod(line.substr(5)) - kT60) < 0.05 * kT60);
                    }
                CHILD_CHECK_OR_EXIT(found);
                CHILD_CHECK_OR_EXIT(d.SaveTxtTo((exports.Path() / "roomparm.txt").string()));
                SaveScreenshot(&d, command == kFramePirIso3382TableOctave ? "iso3382-table-octave.png"
                                                                          : "iso3382-table-third.png");
            }));

        CHILD_CHECK_OR_EXIT(WithDialog<CRevAutoEstSetup>(kFramePirIso3382Setup, [](CRevAutoEstSetup& d) {
            CHILD_CHECK_OR_EXIT(d.Method()->GetSelection() == 0);
        }));
        CHILD_CHECK_OR_EXIT(messages.shown.empty());

        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(RoomAcousticsApp, MeasuredDecayThroughTheServerReadsItsT30) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    // Every fourth tap of decaying noise, 60 dB down in 0.25 s: its energy decays
    // exponentially in every band.
    const int fs = 48000, n = 131072, taps = 12000;
    const double t60 = 0.25;
    TempFolder config;
    const std::string firPath = (config / "fir.txt").string();
    {
        std::ofstream out(firPath);
        for (float v : stiref::SparseFir(fs, taps, t60, 4, 61)) out << v << "\n";
    }
    const int code = InKelvoRun(config, SoundServerUse::Shared, [&](KelvoRun& run) {
        CMainFrame* frame = run.frame;
        frame->SetSize(wxSize(1000, 700));
        const int index = jacktest::DriverIndexOf(server);
        CHILD_CHECK_OR_EXIT(index >= 0);
        UseServerForLogSweep(server, n, fs);
        run.app->LastMeasurementPage = 1;
        GetAcEstSettings()->Method = 0;
        GetAcEstSettings()->ExtendedRange = 1;
        jacktest::Simulator simulator(server, {"--fir-file", firPath, "--channels", "1", "--noise", "0.00001", "--seed",
                                               "5", "--watch", "kelvo"});
        CHILD_CHECK_OR_EXIT(simulator.Ready());
        auto* doc = wxDynamicCast(CurrentPirView(run.app)->GetDocument(), CRtaDoc);
        // A lost server cycle spoils that measurement, not the program: only a sweep during
        // which the server lost no cycle is judged.
        CHILD_CHECK_OR_EXIT(MeasureUndisturbed(server, [] { return MeasureWithSweepPage([] { FrameCommand(172); }); }));
        CHILD_CHECK_OR_EXIT(doc->Header.NumSamples == n);
        CHILD_CHECK_OR_EXIT(WithDialog<CDlgGridReport>(kFramePirIso3382TableOctave, [&](CDlgGridReport& d) {
            const GridReportTable& t = d.Table();
            for (const char* band : {"500", "1000", "2000"}) {
                const int column = ColumnOf(t, band);
                const double t30 = column > 0 ? std::stod(t.Cell(1, column)) : -1;
                std::fprintf(stderr, "T30 at %s Hz %.4f s\n", band, t30);
                CHILD_CHECK_OR_EXIT(std::fabs(t30 - t60) < 0.05 * t60);
            }
            SaveScreenshot(&d, "iso3382-table-of-sweep-measurement.png");
        }));
        CHILD_CHECK_OR_EXIT(WithDialog<CRevDlg>(kFramePirEnergyDecay, [&](CRevDlg& d) {
            d.SelectBand(5);
            d.OnT60();
            CHILD_CHECK_OR_EXIT(std::fabs(d.View()->Decay().Results().t30 - t60) < 0.05 * t60);
            SaveScreenshot(&d, "energy-decay-of-sweep-measurement.png");
        }));
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
