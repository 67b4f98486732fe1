// tests/kelvo/DualChannelAppTest.cpp — the dual-channel mode in the whole program: a block
// of a known response through the frame's document, the delay found and accepted into the
// frame, and the conversion asked for when the impulse-response mode is chosen.
#include "analyser/CtfView.h"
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
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

namespace {

void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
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

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
