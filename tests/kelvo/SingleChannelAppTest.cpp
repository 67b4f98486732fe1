// tests/kelvo/SingleChannelAppTest.cpp — the single-channel mode in the whole program: the
// frame's pink periodic noise played into an in-process loop-back device (a known FIR, gain
// and delay), the blocks of the chosen input through the frame's document, the response
// read against the FIR's, an overlay and a change of FFT length, and the response kept as an
// impulse response whose onset lies on sample 300 whatever the device's delay; then the same
// road through the sound server, with the loopback simulator holding a known filter, gain and
// delay on the measured channel.
#include "support/SoundServer.h"

#include "analyser/CorrView.h"
#include "analyser/TfOverlayFile.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "fr/TfMeasureSetup.h"
#include "fr/TfMeasureSetupValues.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "dsp/Fft.h"
#include "dsp/GeneratorOutput.h"
#include "dsp/SignalGenerator.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/KelvoAppStart.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
}

// Runs `command` with `act` inside the modal dialog it opens.
template <typename Dialog>
bool WithDialog(int command, const std::function<void(Dialog&)>& act) {
    const bool ran = InNextModal<Dialog>([command] { Command(command); }, act);
    WaitUntilIdle();
    return ran;
}

void Choose(wxWindow& dialog, int id, const char* item) {
    auto* choice = wxDynamicCast(dialog.FindWindow(id), wxChoice);
    if (choice)
        choice->SetSelection(choice->FindString(item));
}

// The choice with this id that the user sees: both bars hold one for the FFT length.
wxChoice* ShownChoice(wxWindow* parent, int id) {
    for (wxWindow* child : parent->GetChildren()) {
        auto* choice = wxDynamicCast(child, wxChoice);
        if (choice && child->GetId() == id && child->IsShownOnScreen())
            return choice;
        if (wxChoice* inside = ShownChoice(child, id))
            return inside;
    }
    return nullptr;
}

// A choice made as the toolkit delivers it.
bool Pick(wxChoice* choice, int selection) {
    if (!choice)
        return false;
    choice->SetSelection(selection);
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetInt(selection);
    chosen.SetEventObject(choice);
    choice->ProcessWindowEvent(chosen);
    WaitUntilIdle();
    return true;
}

// The FIR's response at bin j of an n-point block, in dB.
double FirResponseDb(const std::vector<double>& taps, int j, int n) {
    std::complex<double> h = 0;
    for (std::size_t t = 0; t < taps.size(); ++t)
        h += taps[t] * std::polar(1.0, -2 * M_PI * double(j) * double(t) / n);
    return 20 * std::log10(std::abs(h));
}

// The sound device: keeps what the generator loops, and answers as a device whose line
// output is wired to its left input through a known FIR with a delay.
struct LoopbackDevice : GeneratorOutput {
    void CloseOutputIfOpen() override {}
    int QueryOutputFormat(int, int, int) override { return 0; }
    int PlayNoise(int, int, int, int) override { return 0; }
    int PlayLoop(int, int, const float* signal, int length, int) override {
        period.assign(signal, signal + length);
        return 1;
    }
    int PlayLoopWithMarker(int, const float*, int, int) override { return 0; }

    // One captured block of the looping period, aligned with it, as the frame's block
    // handler leaves it: the chosen (left) channel transformed, the right one raw.
    void PutBlock(CRtaDoc* doc) const {
        const int n = int(period.size());
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            for (std::size_t t = 0; t < taps.size(); ++t)
                sum += taps[t] * period[std::size_t(((i - delay - int(t)) % n + 2 * n) % n)];
            doc->LeftRecord[i] = float(sum);
            doc->RightRecord[i] = period[std::size_t(i)];
        }
        RealFft(doc->LeftRecord, n);
        doc->NewBlockFlag = 1;
        doc->UpdateAllViews();
    }
    double ResponseDb(int j, int n) const { return FirResponseDb(taps, j, n); }

    std::vector<float> period;
    std::vector<double> taps = {0.9, 0.25, -0.15, 0.05};  // gain and colour of the device
    int delay = 0;
};

// "&Run" as far as the view sees it: the generator builds the period (and leaves its
// spectrum in the work buffer), the frame's document gets the acquisition. 0 when it ran.
int StartRun(CMainFrame* frame, CCorrView* view, CRtaDoc* doc, int n) {
    AnalyzerSettings& tf = *GetTfSettings();
    tf.FftLength = n;
    GeneratorSettings* generator = GetGeneratorSettings();
    generator->NumChannels = 2;
    generator->SampleRate = tf.SampleRate;
    generator->SequenceLength = n;
    generator->TfGenType = 4;
    CHILD_CHECK(GenerateSignal(generator, GetGeneratorWorkBuffer(), 4, 0) == 1);
    doc->Params.SampleRate = tf.SampleRate;
    doc->Params.FftLength = n;
    doc->Params.InputChannel = 0;
    doc->Params.UseMic = 0;
    doc->Params.InFullScaleL = doc->Params.InFullScaleR = 1;
    doc->Params.OutFullScale = 1;
    doc->Params.PowerAmpGain = 1;
    doc->Params.ExtGainL = doc->Params.ExtGainR = 1;
    doc->Params.GenType = 4;
    doc->Params.GenVariant = 0;
    // The frame posts the restart to the view at every run.
    wxCommandEvent restart(wxEVT_MENU, kCmdRestartAveraging);
    view->ProcessEvent(restart);
    frame->HasRun = 1;
    return 0;
}

}  // namespace

TEST(SingleChannelApp, MeasureADeviceCompareAndKeepTheImpulseResponse) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        LoopbackDevice device;
        GeneratorOutput* previous = SetGeneratorOutput(&device);
        CMainFrame* frame = CMainFrame::Get();
        wxMenuItem* modeItem = frame->GetMenuBar()->FindItem(kModeSingleChannelFr);
        CHILD_CHECK(modeItem && modeItem->GetItemLabel() == "&Single channel - frequency response");
        Command(kModeSingleChannelFr);
        CHILD_CHECK(frame->Mode == kModeSingleChannelFr);
        WaitUntilIdle();
        auto* view = dynamic_cast<CCorrView*>(app->DocManager()->GetCurrentView());
        auto* doc = wxDynamicCast(app->DocManager()->GetCurrentDocument(), CRtaDoc);
        CHILD_CHECK(view && doc);
        // The cross-correlation belongs to the dual-channel mode.
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxMenuItem* correlation = frame->GetMenuBar()->FindItem(37779);
        CHILD_CHECK(!correlation || !correlation->IsEnabled());

        AnalyzerSettings& tf = *GetTfSettings();
        tf.SampleRate = 48000;
        tf.AveragingType = 1;
        tf.InputChannel = 0;
        tf.NumAverages = 100;
        const int n = 16384;
        device.delay = 37;
        CHILD_CHECK(StartRun(frame, view, doc, n) == 0);
        WaitUntilIdle();
        for (int block = 0; block < 3; ++block)
            device.PutBlock(doc);
        WaitUntilIdle();
        CorrModel& m = view->Model();
        CHILD_CHECK(m.AverageCounter() == 4);
        CHILD_CHECK(m.AveragingCaption(0) == "Left  Avg:3");
        // The magnitude is the device's response on the linear bins, where pink noise has
        // energy: from 20 Hz to 20 kHz.
        m.SetAxisType(0);
        m.ComputeDisplayCurves();
        double worst = 0;
        for (int j = 8; j < n / 2 * 20000 / 24000; j += 7)
            worst = std::max(worst, std::fabs(m.Magnitude()[j] - device.ResponseDb(j, n)));
        CHILD_CHECK(worst < 0.1);

        // An overlay of this measurement shows no difference; after a change of FFT length
        // it no longer compares.
        Command(37696);
        CHILD_CHECK(SingleChannelOverlay().Exists() && SingleChannelOverlay().Source == 1);
        if (!tf.DisplayField1)
            Command(37849);
        CHILD_CHECK(m.DifferenceShown());
        CHILD_CHECK(std::fabs(m.Difference(1000)) < 1e-3);
        CHILD_CHECK(StartRun(frame, view, doc, 2 * n) == 0);
        device.PutBlock(doc);
        WaitUntilIdle();
        CHILD_CHECK(m.FftLength() == 2 * n);
        CHILD_CHECK(!m.DifferenceShown());

        // A refused overlay file leaves the overlay as it was.
        TempFolder files;
        const std::string bad = (files.Path() / "bad.ovf").string();
        std::ofstream(bad, std::ios::binary) << "not an overlay file at all, just words";
        CHILD_CHECK(!view->LoadOverlay(bad));
        CHILD_CHECK(SingleChannelOverlay().Exists() && SingleChannelOverlay().N == n);
        CHILD_CHECK(!messages.shown.empty());

        // "Save as PIR" for two delays of the device: the onset lies on sample 300 both times,
        // and the file reads back as an impulse response.
        for (int delay : {37, 2500}) {
            device.delay = delay;
            CHILD_CHECK(StartRun(frame, view, doc, n) == 0);
            for (int block = 0; block < 2; ++block)
                device.PutBlock(doc);
            WaitUntilIdle();
            const std::string path = (files.Path() / ("device" + std::to_string(delay) + ".pir")).string();
            CHILD_CHECK(frame->SaveAsPir(path));
            std::ifstream in(path, std::ios::binary);
            RtaDocData reopened;
            CHILD_CHECK(reopened.ReadRecord(in));
            CHILD_CHECK(reopened.Header.RecordKind == kRecordImpulseResponse);
            CHILD_CHECK(reopened.Header.NumSamples == n);
            CHILD_CHECK(reopened.Header.SampleRate == 48000);
            CHILD_CHECK(FindPeakOnset(reopened.Samples, n, 10) == 300);
            CHILD_CHECK(std::fabs(reopened.Samples[300] - 0.9f) < 0.01f);
        }

        // Leaving for the impulse-response mode after a run asks; yes converts, labelled with
        // the rate the estimate was made at even when another has been chosen since.
        CHILD_CHECK(StartRun(frame, view, doc, n) == 0);
        device.PutBlock(doc);
        WaitUntilIdle();
        tf.SampleRate = 44100;
        messages.answer = true;
        Command(kModeImpulseResponse);
        CHILD_CHECK(frame->Mode == kModeImpulseResponse);
        CHILD_CHECK(messages.asked == std::vector<std::string>{"Convert to impulse response?"});
        CHILD_CHECK(doc->Header.RecordKind == kRecordImpulseResponse);
        CHILD_CHECK(doc->Header.SampleRate == 48000);
        CHILD_CHECK(FindPeakOnset(doc->Samples, n, 10) == 300);
        CHILD_CHECK(doc->IsModified());  // closing would ask before the response is lost

        doc->Modify(false);
        SetGeneratorOutput(previous);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// As a user would, through the sound server: the mode, PN pink from the bar, the setup
// (linear, 4 averages), Run. The simulator's left channel, the measured one, is a short filter
// with a gain and a delay. The magnitude is the filter's times the gain within 0.1 dB; an
// overlay of it shows no difference until the FFT length changes; the response kept as a .pir
// is an impulse response with its onset on sample 300 for either delay of the simulator.
TEST(SingleChannelApp, MeasuredThroughTheServerMatchesTheFilterAndKeepsItsOnset) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    constexpr int kN = 16384, kFs = 48000;
    constexpr double kGain = 0.5;
    const std::vector<double> taps = {0.6, 0.25, -0.15, 0.05};
    const std::string fir = "0.6,0.25,-0.15,0.05";
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        frame->SetSize(wxSize(1000, 700));
        const int index = jacktest::DriverIndexOf(server);
        CHILD_CHECK(index >= 0);
        SoundSetDriverType(1);
        AsioSetDevice(server, 0, 0);
        GetDeviceSettings()->PcmFormat = 5;
        std::unique_ptr<jacktest::Simulator> simulator;
        auto simulate = [&](int delay) {
            // One at a time, each taking the program's ports as it opens them.
            SoundCloseOutputIfOpen();
            SoundCloseInputIfOpen();
            simulator.reset();
            simulator = std::make_unique<jacktest::Simulator>(
                server, std::vector<std::string>{"--channels", "2", "--channel-fir", "0", fir, "--gain",
                                                 std::to_string(kGain), "--delay", std::to_string(delay),
                                                 "--watch", "kelvo"});
            return simulator->Ready();
        };
        CHILD_CHECK(simulate(37));

        Command(kModeSingleChannelFr);
        CHILD_CHECK(frame->Mode == kModeSingleChannelFr);
        WaitUntilIdle();
        auto* view = dynamic_cast<CCorrView*>(app->DocManager()->GetCurrentView());
        CHILD_CHECK(view);
        CHILD_CHECK(Pick(ShownChoice(frame, 1205), 4));  // "PN pink"
        CHILD_CHECK(ShownChoice(frame, 1205)->GetStringSelection() == "PN pink");
        CHILD_CHECK(GetGeneratorSettings()->TfGenType == 4);
        CHILD_CHECK(WithDialog<CTfMeasureSetup>(kFrameMeasurementSetup, [](CTfMeasureSetup& d) {
            Choose(d, kTfSetupInputChannel, "Left");
            Choose(d, kTfSetupSampleRate, "48000");
            Choose(d, kTfSetupFftSize, "16384");
            Choose(d, kTfSetupAveraging, "Linear");
            wxDynamicCast(d.FindWindow(kTfSetupMaxAverages), wxTextCtrl)->ChangeValue("4");
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            d.ProcessWindowEvent(ok);
        }));
        AnalyzerSettings& tf = *GetTfSettings();
        CHILD_CHECK(tf.SampleRate == kFs && tf.FftLength == kN && tf.AveragingType == 1 && tf.NumAverages == 4);
        CHILD_CHECK(tf.InputChannel == 0);

        // A late server cycle (no real-time priority here) spoils a run, not the program: only
        // a run during which the server lost no cycle is judged. A lost cycle also says so in a
        // message, which an undisturbed run must not show.
        CorrModel& m = view->Model();
        auto run = [&] {
            jacktest::UndisturbedRuns runs(server);
            const bool ran = runs.Run([&] {
                messages.shown.clear();
                Command(32772);  // Recorder > Run
                const bool finished = WaitUntil([] { return SoundIsInputOpen(); }, 5000) &&
                                      WaitUntil([] { return !SoundIsInputOpen(); }, 60000);
                SoundWaitMessagesForwarded(5000);
                WaitUntilIdle();
                for (const std::string& shown : messages.shown)
                    std::fprintf(stderr, "run message: %s\n", shown.c_str());
                return finished && messages.shown.empty();
            });
            if (!ran)
                std::fputs(runs.Story().c_str(), stderr);
            return ran;
        };
        // The largest departure from the filter times the gain, 20 Hz .. 20 kHz (pink noise
        // has energy there), on the linear bins.
        auto departure = [&](int n) {
            m.SetAxisType(0);
            m.ComputeDisplayCurves();
            double worst = 0;
            for (int j = 20 * n / kFs + 1; j < 20000 * n / kFs; j += 7)
                worst = std::max(worst, std::fabs(m.Magnitude()[j] - (FirResponseDb(taps, j, n) + 20 * std::log10(kGain))));
            return worst;
        };
        CHILD_CHECK(run());
        const double worst = departure(kN);
        std::fprintf(stderr, "magnitude: worst %.4f dB from the filter, %d averages, caption %s\n", worst,
                     m.AverageCounter(), m.AveragingCaption(0).c_str());
        CHILD_CHECK(worst < 0.1);
        CHILD_CHECK(m.AverageCounter() >= 4 && m.FftLength() == kN);
        CHILD_CHECK(frame->HasRun);

        // An overlay of this measurement shows no difference; after a change of FFT length
        // from the bar it no longer compares.
        Command(37696);
        CHILD_CHECK(SingleChannelOverlay().Exists() && SingleChannelOverlay().Source == 1);
        CHILD_CHECK(SingleChannelOverlay().N == kN);
        if (!tf.DisplayField1)
            Command(37849);
        CHILD_CHECK(m.DifferenceShown());
        CHILD_CHECK(std::fabs(m.Difference(1000)) < 1e-3);
        CHILD_CHECK(Pick(ShownChoice(frame, 1002), GetFftLengthIndex(2 * kN)));
        CHILD_CHECK(tf.FftLength == 2 * kN);
        CHILD_CHECK(run());
        CHILD_CHECK(m.FftLength() == 2 * kN);
        CHILD_CHECK(!m.DifferenceShown());
        const double longer = departure(2 * kN);
        std::fprintf(stderr, "magnitude at %d points: worst %.4f dB\n", 2 * kN, longer);
        CHILD_CHECK(longer < 0.1);
        CHILD_CHECK(Pick(ShownChoice(frame, 1002), GetFftLengthIndex(kN)));
        CHILD_CHECK(tf.FftLength == kN);

        // "Save as P&IR" (the command past its file dialog) for two delays of the simulator:
        // an impulse response, its onset on sample 300 both times.
        for (int delay : {37, 2500}) {
            CHILD_CHECK(simulate(delay));
            CHILD_CHECK(run());
            const std::string path = (config / ("measured" + std::to_string(delay) + ".pir")).string();
            CHILD_CHECK(frame->SaveAsPir(path));
            std::ifstream in(path, std::ios::binary);
            RtaDocData reopened;
            CHILD_CHECK(reopened.ReadRecord(in));
            const int onset = FindPeakOnset(reopened.Samples, kN, 10);
            std::fprintf(stderr, "delay %d: kind %d, onset %d, sample 300 %.4f\n", delay,
                         int(reopened.Header.RecordKind), onset, reopened.Samples[300]);
            CHILD_CHECK(reopened.Header.RecordKind == kRecordImpulseResponse);
            CHILD_CHECK(reopened.Header.NumSamples == kN && reopened.Header.SampleRate == kFs);
            CHILD_CHECK(onset == 300);
            for (std::size_t t = 0; t < taps.size(); ++t)
                CHILD_CHECK(std::fabs(reopened.Samples[300 + t] - kGain * taps[t]) < 0.01);
        }
        CHILD_CHECK(messages.shown.empty());

        auto* doc = wxDynamicCast(app->DocManager()->GetCurrentDocument(), CRtaDoc);
        if (doc)
            doc->Modify(false);
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        simulator.reset();
        SoundSetDriverType(0);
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
