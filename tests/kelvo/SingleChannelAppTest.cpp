// tests/kelvo/SingleChannelAppTest.cpp — the single-channel mode in the whole program: the
// frame's pink periodic noise played into an in-process loop-back device (a known FIR, gain
// and delay), the blocks of the chosen input through the frame's document, the response
// read against the FIR's, an overlay and a change of FFT length, and the response kept as an
// impulse response whose onset lies on sample 300 whatever the device's delay.
#include "analyser/CorrView.h"
#include "analyser/TfOverlayFile.h"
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
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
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
    // The FIR's response at bin j of an n-point block, in dB.
    double ResponseDb(int j, int n) const {
        std::complex<double> h = 0;
        for (std::size_t t = 0; t < taps.size(); ++t)
            h += taps[t] * std::polar(1.0, -2 * M_PI * double(j) * double(t) / n);
        return 20 * std::log10(std::abs(h));
    }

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

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
