// tests/kelvo/DualChannelAppTest.cpp — the dual-channel mode in the whole program: a block
// of a known response through the frame's document, the delay found and accepted into the
// frame, and the conversion asked for when the impulse-response mode is chosen; then the
// same road through the sound server, with the loopback simulator holding a known filter
// and delay on the measured channel and a straight wire on the reference.
#include "support/SoundServer.h"

#include "analyser/CtfDialogs.h"
#include "analyser/CtfView.h"
#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "fr/TfMeasureSetup.h"
#include "fr/TfMeasureSetupValues.h"
#include "analyser/TfCrossCorrModel.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "dsp/Fft.h"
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
#include <random>
#include <sstream>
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

// The filter's response at bin k of n.
std::complex<double> FilterResponse(const std::vector<float>& taps, int k, int n) {
    std::complex<double> sum;
    for (std::size_t i = 0; i < taps.size(); ++i)
        sum += double(taps[i]) * std::polar(1.0, -2 * M_PI * double(k) * double(i) / n);
    return sum;
}

// The largest departure of the averaged estimate H from the filter over 100 Hz .. 15 kHz:
// in dB, and in degrees of phase once `delay` samples of pure delay are taken out.
struct Departure {
    double db = 0, degrees = 0, lowestCoherence = 1;
};

Departure Compare(const CtfModel& m, const std::vector<float>& taps, int n, int fs, int delay) {
    Departure d;
    const float* H = m.Spectra().H;
    for (int k = 100 * n / fs; k < 15000 * n / fs; ++k) {
        const std::complex<double> measured(H[2 * k], H[2 * k + 1]);
        const std::complex<double> expected =
            FilterResponse(taps, k, n) * std::polar(1.0, -2 * M_PI * double(k) * delay / n);
        d.db = std::max(d.db, std::fabs(20 * std::log10(std::abs(measured) / std::abs(expected))));
        d.degrees = std::max(d.degrees, std::fabs(std::arg(measured / expected)) * 180 / M_PI);
        d.lowestCoherence = std::min(d.lowestCoherence, double(m.Coherence()[k]));
    }
    return d;
}

// One block as the frame's block handler leaves it: both channels' spectra in the records.
// The reference (right, input channel 0) is periodic noise, the measured channel (left) the
// reference through a gain, `delay` samples late.
void PutBlock(CRtaDoc* doc, int n, float gain, int delay) {
    std::mt19937 random(11);
    std::normal_distribution<float> noise;
    std::vector<float> period(static_cast<std::size_t>(n));
    for (float& v : period) v = noise(random);
    for (int i = 0; i < n; ++i) {
        doc->RightRecord[i] = period[std::size_t(i)];
        doc->LeftRecord[i] = gain * period[std::size_t(((i - delay) % n + n) % n)];
    }
    RealFft(doc->LeftRecord, n);
    RealFft(doc->RightRecord, n);
    doc->NewBlockFlag = 1;
    doc->UpdateAllViews();
}

}  // namespace

TEST(DualChannelApp, MeasureFindTheDelayAndKeepTheImpulseResponse) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        CHILD_CHECK(frame->GetMenuBar()->FindItem(kModeDualChannelFr) != nullptr);
        Command(kModeDualChannelFr);
        CHILD_CHECK(frame->Mode == kModeDualChannelFr);
        WaitUntilIdle();
        auto* view = dynamic_cast<CCtfView*>(app->DocManager()->GetCurrentView());
        auto* doc = wxDynamicCast(app->DocManager()->GetCurrentDocument(), CRtaDoc);
        CHILD_CHECK(view && doc);

        const int n = 16384, delay = 24;
        AnalyzerSettings& tf = *GetTfSettings();
        tf.FftLength = n;
        tf.AveragingType = 1;
        tf.ChannelMode = 3;
        tf.InputChannel = 0;
        doc->Params.SampleRate = 48000;
        doc->Params.FftLength = n;
        doc->Params.InputChannel = 0;
        doc->Params.UseMic = 0;
        doc->Params.InFullScaleL = doc->Params.InFullScaleR = 1;
        doc->Params.ExtGainL = doc->Params.ExtGainR = 1;
        for (int block = 0; block < 4; ++block)
            PutBlock(doc, n, 0.5f, delay);
        WaitUntilIdle();
        CtfModel& m = view->Model();
        CHILD_CHECK(m.AverageCounter() == 5);
        CHILD_CHECK(std::fabs(m.Magnitude()[1000] - (-6.0206f)) < 0.01f);
        CHILD_CHECK(std::fabs(m.Coherence()[1000] - 1.0f) < 1e-3f);

        // The delay from the averaged cross spectrum, accepted into the frame's setting.
        std::vector<float> r(static_cast<std::size_t>(n));
        TfCrossCorrModel correlation(r.data());
        correlation.ComputeFromCrossSpectrum(m.Spectra().Gab, n, 48000);
        CHILD_CHECK(correlation.DelaySamples() == delay);
        const TfCrossCorrModel::AcceptDecision accepted = correlation.Accept();
        CHILD_CHECK(accepted.accepted);
        view->AcceptDelay(accepted.delayMs);
        CHILD_CHECK(std::fabs(GetTfSettings()->PropagationDelay - 0.5) < 1e-6);

        // Leaving for the impulse-response mode after a run asks, and yes converts.
        frame->HasRun = 1;
        messages.answer = true;
        Command(kModeImpulseResponse);
        CHILD_CHECK(frame->Mode == kModeImpulseResponse);
        CHILD_CHECK(messages.asked == std::vector<std::string>{"Convert to impulse response?"});
        CHILD_CHECK(doc->Header.RecordKind == kRecordDualChannelResponse);
        CHILD_CHECK(doc->Header.NumSamples == n);
        CHILD_CHECK(doc->Header.SampleRate == 48000);
        CHILD_CHECK(FindPeakIndex(doc->Samples, n) == 300 + delay);
        CHILD_CHECK(std::fabs(doc->Samples[300 + delay] - 0.5f) < 1e-3f);
        CHILD_CHECK(doc->IsModified()); // closing would ask before the response is lost

        // Kept as a .pir and read back: still kind 2.
        std::stringstream file(std::ios::in | std::ios::out | std::ios::binary);
        CHILD_CHECK(doc->WriteRecord(file));
        RtaDocData reopened;
        CHILD_CHECK(reopened.ReadRecord(file));
        CHILD_CHECK(reopened.Header.RecordKind == kRecordDualChannelResponse);
        CHILD_CHECK(FindPeakIndex(reopened.Samples, n) == 300 + delay);

        doc->Modify(false);
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// As a new user would: the mode, the measurement setup (PN pink, linear, 8 averages), Run.
// The simulator's left channel is the measured one (a short filter, kDelay samples late), the
// right one the reference (straight). The magnitude is the filter's within 0.2 dB and the
// coherence near 1; the cross-correlation finds the delay, Accept hands it to the capture,
// and the next run shows the filter without the delay's phase slope; the impulse-response
// mode after a run converts, with the filter at sample 300, kept as a .pir of kind 2.
TEST(DualChannelApp, MeasuredThroughTheServerShowsTheFilterAndFindsItsDelay) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    constexpr int kDelay = 37, kN = 16384, kFs = 48000;
    const std::vector<float> taps = {0.6f, 0.25f, -0.15f, 0.05f};
    std::vector<float> delayed(kDelay, 0.0f);
    delayed.insert(delayed.end(), taps.begin(), taps.end());
    const std::string firFile = (config / "measured.txt").string();
    {
        std::ofstream out(firFile);
        for (float v : delayed)
            out << v << "\n";
    }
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
        jacktest::Simulator simulator(server, {"--channels", "2", "--channel-fir-file", "0", firFile, "--watch", "kelvo"});
        CHILD_CHECK(simulator.Ready());

        Command(kModeDualChannelFr);
        CHILD_CHECK(frame->Mode == kModeDualChannelFr);
        WaitUntilIdle();
        auto* view = dynamic_cast<CCtfView*>(app->DocManager()->GetCurrentView());
        CHILD_CHECK(view);
        // PN pink from the bar's generator list, as the toolkit delivers a choice.
        auto* generator = wxDynamicCast(frame->FindWindow(1205), wxChoice);
        CHILD_CHECK(generator && generator->IsShownOnScreen());
        generator->SetSelection(generator->FindString("PN pink"));
        wxCommandEvent chosen(wxEVT_CHOICE, 1205);
        chosen.SetInt(generator->GetSelection());
        chosen.SetEventObject(generator);
        generator->ProcessWindowEvent(chosen);
        CHILD_CHECK(GetGeneratorSettings()->TfGenType == 4);
        CHILD_CHECK(WithDialog<CTfMeasureSetup>(37674, [](CTfMeasureSetup& d) {
            Choose(d, kTfSetupInputChannel, "Left");
            Choose(d, kTfSetupSampleRate, "48000");
            Choose(d, kTfSetupFftSize, "16384");
            Choose(d, kTfSetupAveraging, "Linear");
            Choose(d, kTfSetupWindow, "Uniform");
            wxDynamicCast(d.FindWindow(kTfSetupMaxAverages), wxTextCtrl)->ChangeValue("8");
            wxDynamicCast(d.FindWindow(kTfSetupDelay), wxTextCtrl)->ChangeValue("0");
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            d.ProcessWindowEvent(ok);
        }));
        const AnalyzerSettings& tf = *GetTfSettings();
        CHILD_CHECK(tf.SampleRate == kFs && tf.FftLength == kN && tf.AveragingType == 1 && tf.NumAverages == 8);

        // A lost server cycle spoils the block it fell in, which the run leaves out of the
        // average and captures again: a run that finished is judged, lost cycles or not, and
        // shows no message. A run stopped by lost samples is taken again.
        const CtfModel& m = view->Model();
        auto run = [&](int delay) {
            jacktest::UndisturbedRuns runs(server, 5, jacktest::UndisturbedRuns::LostCycles::MeasuredAgainByTheRun);
            const bool ran = runs.Run([&] {
                messages.shown.clear();
                Command(32772);  // Recorder > Run
                if (!WaitUntil([] { return SoundIsInputOpen(); }, 5000) ||
                    !WaitUntil([] { return !SoundIsInputOpen(); }, 60000))
                    return false;
                SoundWaitMessagesForwarded(5000);
                WaitUntilIdle();
                for (const std::string& shown : messages.shown)
                    std::fprintf(stderr, "run message: %s\n", shown.c_str());
                return messages.shown.empty();
            });
            if (!ran)
                std::fputs(runs.Story().c_str(), stderr);
            CHILD_CHECK_OR_EXIT(ran);
            const Departure d = Compare(m, taps, kN, kFs, delay);
            std::fprintf(stderr, "delay %d: %.3f dB, %.2f degrees, coherence >= %.4f, %d averages\n", delay, d.db,
                         d.degrees, d.lowestCoherence, m.AverageCounter());
            return d;
        };
        const Departure first = run(kDelay);
        CHILD_CHECK(first.db <= 0.2);
        CHILD_CHECK(first.lowestCoherence >= 0.99);
        CHILD_CHECK(first.degrees <= 2);  // the delay's slope is there
        CHILD_CHECK(m.AverageCounter() >= 8);
        CHILD_CHECK(m.Acquisition().N == kN && m.Acquisition().Fs == kFs);

        // The cross-correlation finds the delay; Accept hands it to the capture.
        int found = 0;
        CHILD_CHECK(WithDialog<CDlgCrossCorr>(ID_CTF_CROSS_CORRELATION, [&](CDlgCrossCorr& d) {
            found = d.Model().DelaySamples();
            wxCommandEvent accept(wxEVT_BUTTON, CDlgCrossCorr::IDC_ACCEPT);
            d.OnAccept(accept);
        }));
        CHILD_CHECK(found == kDelay);
        CHILD_CHECK(std::fabs(GetTfSettings()->PropagationDelay - kDelay * 1000.0 / kFs) < 1e-3);

        // The next run no longer shows the delay: the filter's own phase.
        const Departure second = run(0);
        CHILD_CHECK(second.db <= 0.2);
        CHILD_CHECK(second.degrees <= 2);
        CHILD_CHECK(Compare(m, taps, kN, kFs, kDelay).degrees > 90);

        // "Save as P&IR" (the command past its file dialog): kind 2, the filter at sample 300.
        const std::string pir = (config / "measured.pir").string();
        CHILD_CHECK(frame->SaveAsPir(pir));
        RtaDocData reopened;
        std::ifstream in(pir, std::ios::binary);
        CHILD_CHECK(reopened.ReadRecord(in));
        CHILD_CHECK(reopened.Header.RecordKind == kRecordDualChannelResponse);
        CHILD_CHECK(reopened.Header.NumSamples == kN && reopened.Header.SampleRate == kFs);
        for (std::size_t i = 0; i < taps.size(); ++i) {
            std::fprintf(stderr, "sample %zu: %.4f (filter %.4f)\n", 300 + i, reopened.Samples[300 + i], taps[i]);
            CHILD_CHECK(std::fabs(reopened.Samples[300 + i] - taps[i]) < 0.01);
        }
        CHILD_CHECK(FindPeakIndex(reopened.Samples, kN) == 300);

        // Another run, then the impulse-response mode asks; Yes shows the same response.
        CHILD_CHECK(run(0).db <= 0.2);
        CHILD_CHECK(frame->HasRun);
        messages.answer = true;
        Command(kModeImpulseResponse);
        CHILD_CHECK(frame->Mode == kModeImpulseResponse);
        CHILD_CHECK(messages.asked == std::vector<std::string>{"Convert to impulse response?"});
        auto* doc = wxDynamicCast(app->DocManager()->GetCurrentDocument(), CRtaDoc);
        CHILD_CHECK(doc->Header.RecordKind == kRecordDualChannelResponse);
        CHILD_CHECK(FindPeakIndex(doc->Samples, kN) == 300);
        CHILD_CHECK(std::fabs(doc->Samples[300] - taps[0]) < 0.01);
        CHILD_CHECK(doc->IsModified());
        doc->Modify(false);
        for (const std::string& shown : messages.shown)
            std::fprintf(stderr, "message: %s\n", shown.c_str());
        CHILD_CHECK(messages.shown.empty());

        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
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
