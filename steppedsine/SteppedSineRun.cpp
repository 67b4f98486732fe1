// steppedsine/SteppedSineRun.cpp — the stepped-sine run: table, timing, step analysis and the
// step-by-step hand-over with the engine.
#include "steppedsine/SteppedSineRun.h"
#include "core/CalibrationRanges.h"

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "steppedsine/SteppedRunSteps.h"
#include "dsp/CurveLevels.h"
#include "fr/FrCompData.h"
#include "impedance/StepCaptureLateText.h"
#include "impedance/StepDropoutCheck.h"
#include "audio/SamplesLostText.h"
#include "impedance/StepExcitation.h"
#include "platform/UserMessages.h"
#include "steppedsine/TarviData.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "steppedsine/TarviSignal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace tarvi {

namespace {

constexpr int kAnalysisWindow = 2;

constexpr int kHighestHarmonic = 11;

// A level that vanished is written at the -200 dB floor. A ratio against a reference that
// vanished into the noise tells as little and is held at +200 dB, so that every level the
// record keeps is one its file takes.
float LevelDb(float x) { return x < 1e-10f ? -200.0f : BoundedCurveLevelDb(20.0 * std::log10(x)); }
float PowerSumDb(double sum) { return sum < 1e-20 ? -200.0f : BoundedCurveLevelDb(10.0 * std::log10(sum)); }

float PeakDb(const float* x, int n) {
    const float peak = std::min(MaxAbs(x, n), 1.0f);
    return peak < 0.00001f ? -100.0f : static_cast<float>(20.0 * std::log10(peak));
}

}  // namespace

int BuildFrequencyTable(const TarviSettings& settings, std::vector<float>& table) {
    table.clear();
    const int n = settings.TarviResolution > 0 ? settings.TarviResolution : 12;
    const int fs = settings.SampleRate;
    const float start = settings.TarviStartFr, stop = settings.TarviStopFr;
    const float r = std::pow(2.0f, 1.0f / static_cast<float>(n));
    if (start > stop) {
        ShowMessage("Start frequency greater than stop frequency!", MessageKind::Warning);
        return 0;
    }
    const int nyquist = fs / 2;
    if (stop > nyquist / r)
        ShowMessage("Stop frequency greater than half of the sampling rate!", MessageKind::Warning);
    table.push_back(RoundToBin(start, kStepBufferLength, fs));
    float f = r * start;
    while (f < r * stop && static_cast<int>(table.size()) < kMaxStepCount && f < nyquist) {
        float k = RoundToBin(f, kStepBufferLength, fs);
        // Low frequencies crowd several candidates onto one bin: a step is never repeated.
        while (k <= table.back() && f < nyquist) {
            f *= r;
            k = RoundToBin(f, kStepBufferLength, fs);
        }
        // The highest bin is already in the table: nothing above it fits below fs/2.
        if (k <= table.back())
            break;
        table.push_back(k);
        f = k * r;
    }
    CFrCompData& compensation = GetMicFrComp();
    if (compensation.UseForResponses)
        compensation.PrepareSpline();
    return 1;
}

bool ComputeStepTiming(float f0, int fs, float minIntegration, float transient, float ioDelay, StepTiming& t) {
    float ti = minIntegration;
    if (fs > 100000 && f0 < 20)
        ti = std::max(ti, 3 / f0);
    else if (fs > 50000 && f0 < 20)
        ti = std::max(ti, 4 / f0);
    else
        ti = std::max(ti, 5 / f0);
    int length = static_cast<int>(fs * ti);
    if (length < 2048) {
        length = 2048;
        ti = 2048.0f / fs;
    }
    ti = (std::floor(f0 * ti) + 1) / f0;
    t.integrationTime = ti;
    t.integrationLength = static_cast<int>(ti * fs + 0.5f);
    float tt = std::min(transient, 1.0f);
    tt = std::max(tt, 2 / f0);
    tt = std::max(tt, 0.02f);
    t.transientTime = tt;
    t.transientLength = static_cast<int>(tt * fs);
    const double capture = (static_cast<double>(ti) + tt + ioDelay) * 1.1 * fs;
    t.captureLength = capture < 2147483647.0 ? static_cast<int>(capture) : 2147483647;
    if (t.captureLength > kStepBufferLength) {
        ShowMessage("Intg. time + i/o delay large for current buffer! ", MessageKind::Warning);
        return false;
    }
    return true;
}

StepLevels AnalyseStep(float* left, float* right, int n, float f0, int fs, const StepContext& c,
                       TarviData& record) {
    StepLevels levels{PeakDb(left, n), PeakDb(right, n)};
    for (int i = 0; i < n; ++i) {
        left[i] *= c.leftScale;
        right[i] *= c.rightScale;
    }
    float* response = c.responseChannel == 1 ? right : left;
    float* reference = c.responseChannel == 1 ? left : right;
    ApplyAnalysisWindow(kAnalysisWindow, reference, n);
    ApplyAnalysisWindow(kAnalysisWindow, response, n);
    float mR = 0, m1 = 0;
    const float pR = GoertzelMagPhase(reference, f0, fs, n, &mR);
    const float p1 = GoertzelMagPhase(response, f0, fs, n, &m1);
    const bool dual = c.numChannels == 2;
    auto relative = [&](float m) { return dual ? (mR != 0 ? m / mR : 0.0f) : m; };

    record.frCompState = c.frCompState;
    const float phase = dual ? WrapPhase(p1, -pR) : 0.0f;
    if (!record.AddPoint(f0, LevelDb(c.compensation * relative(m1)), phase))
        return levels;

    double power[kHighestHarmonic + 1] = {};
    for (int k = 2; k <= kHighestHarmonic && f0 < fs / (2.0f * k); ++k) {
        float m = 0;
        GoertzelMagPhase(response, k * f0, fs, n, &m);
        const double a = c.compensation * relative(m);
        power[k] = a * a;
    }
    const auto db = [&](int k) { return LevelDb(static_cast<float>(std::sqrt(power[k]))); };
    if (f0 < fs / 4.0f)
        record.SetD2(db(2));
    if (f0 < fs / 6.0f)
        record.SetD3(db(3));
    if (f0 < fs / 8.0f)
        record.SetD4(db(4));
    if (f0 < fs / 10.0f)
        record.SetD5(db(5));
    if (f0 < fs / 12.0f) {
        double sum = 0;
        for (int k = 6; k <= kHighestHarmonic; ++k)
            sum += power[k];
        record.SetD6Plus(PowerSumDb(sum));
    }
    if (f0 < fs / 4.0f) {
        double sum = 0;
        for (int k = 2; k <= kHighestHarmonic; ++k)
            sum += power[k];
        record.SetThd(PowerSumDb(sum));
    }
    return levels;
}

std::string LevelPaneText(char channel, float db) {
    char text[32];
    if (db > -0.01f)
        std::snprintf(text, sizeof text, " %c:OVRL", channel);
    else
        std::snprintf(text, sizeof text, " %c:%.1f", channel, db);
    return text;
}

bool SteppedSineRun::Start(TarviDocData& doc, wxWindow* target) {
    target_ = target;
    renewed_ = false;
    const TarviSettings& settings = *GetTarviSettings();
    const DeviceSettings& device = *GetDeviceSettings();
    if (!BuildFrequencyTable(settings, table_))
        return false;
    leftScale_ = device.LineInFSmV * 0.001f / device.ExtLeftGain;
    rightScale_ = RightInputFullScaleMv(device.LineInFSmV, device.LRdiffdB) * 0.001f / device.ExtRightGain;
    stepIndex_ = 0;
    wholeStep_.Reset();
    stepFrequency_ = table_.front();
    SetBufferSizeForRate(settings.SampleRate);
    // The steps close and open their streams; on the sound server one client serves them all.
    keeping_.Engage();
    // Whatever played the excitation buffer stops before the first step writes it.
    SoundCloseOutputIfOpen();
    SoundCloseInputIfOpen();
    MeasurementRunning = PrepareStep() && OpenStep() ? 1 : 0;
    if (MeasurementRunning == 0) {
        // A refused run leaves the document as it was: its curve, its overlays, its name.
        keeping_.Release();
        return false;
    }
    // The first step's block comes to the window as a message, after this returns: the
    // record it goes into is the renewed one.
    RenewDocument(doc);
    return true;
}

void SteppedSineRun::RenewDocument(TarviDocData& doc) {
    const TarviSettings& settings = *GetTarviSettings();
    const DeviceSettings& device = *GetDeviceSettings();
    if (settings.AutoOvr)
        doc.AddCurrentAsOverlay();
    doc.NewDocument();
    renewed_ = true;

    TarviData& r = doc.m_current;
    r.count = r.nD2 = r.nD3 = r.nD4 = r.nD5 = r.nD6plus = 0;
    r.cursor = r.smoothing = 0;
    r.visible = 1;
    r.colorIndex = 0;
    r.name = "Untitled";
    r.micSensitivity = device.MicSens / 1000;
    r.resolution = settings.TarviResolution;
    if (settings.NumChannels == 1 || settings.NumChannels == 2)
        r.numChannels = settings.NumChannels;
    if (!device.UseMic)
        r.micPosition = 0;
    else if (device.micChannel == settings.ResponseChannel)
        r.micPosition = 2;
    else
        r.micPosition = settings.NumChannels == 2 ? 1 : 0;
}

bool SteppedSineRun::PrepareStep() {
    const TarviSettings& s = *GetTarviSettings();
    const int fs = s.SampleRate;
    if (!ComputeStepTiming(stepFrequency_, fs, s.TarviIntgTime, s.TarviTransientTime, s.TarviIOdelay, timing_))
        return false;
    const float amplitude = std::pow(10.0f, s.TarviGenLevel / 20);
    played_ = dunx::StepPlayedSamples(timing_.captureLength, static_cast<int>(fs * s.TarviIOdelay), fs,
                                      dunx::CurrentStepOutputFigures(SoundGetLatencyMs()), kStepBufferLength);
    float* excitation = GetExcitationBuffer();
    stepFrequency_ = GenerateBinSine(stepFrequency_, amplitude, excitation, fs, kStepBufferLength,
                                     played_ + dunx::ExcitationTaperSamples());
    dunx::EndExcitationAfter(excitation, played_, kStepBufferLength);
    return true;
}

bool SteppedSineRun::OpenStep() {
    const TarviSettings& s = *GetTarviSettings();
    const int fs = s.SampleRate;
    SoundCloseOutputIfOpen();
    SoundCloseInputIfOpen();
    const int format = GetDeviceSettings()->PcmFormat;
    if (!SoundPlayLoop(2, format, GetExcitationBuffer(), kStepBufferLength, fs)) {
        SoundCloseOutputIfOpen();
        return false;
    }
    if (!SoundStartCapture(timing_.captureLength, 2, fs, format, target_, s.TarviIOdelay * 1000.0,
                           s.ResponseChannel)) {
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        return false;
    }
    return true;
}

// The stream the steps kept closes with the step in flight, or at once when none is.
void SteppedSineRun::Stop() {
    MeasurementRunning = 0;
    keeping_.Release();
    // A server that stopped calling the stream ends no step: the one in flight closes now, as
    // a loss closes it, and the loss is said once the server's wait is over.
    if (!AsioStreamAnswers()) {
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
    }
}

void SteppedSineRun::StopAtOnce() { StopSteppedRun(keeping_); }

bool SteppedSineRun::OnStepReady(TarviDocData& doc, const std::function<void()>& analysed) {
    SoundCloseInputIfOpen();
    // The pause between steps counts from the tone's end: the analysis and the next step's
    // excitation take their time within it, not before it (AwaitStepPause).
    SoundCloseOutputWithFade();
    const auto outputClosed = std::chrono::steady_clock::now();
    const TarviSettings& s = *GetTarviSettings();
    const int fs = s.SampleRate;
    const int n = timing_.integrationLength, skip = timing_.transientLength;
    float* leftRecord = GetLeftRecordBuffer();
    float* rightRecord = GetRightRecordBuffer();
    const bool dual = s.NumChannels == 2;
    // Single-channel mode puts the excitation where the reference would be.
    const float* leftSource = dual || s.ResponseChannel == 0 ? GetLeftCaptureBuffer() + skip : GetExcitationBuffer();
    const float* rightSource = dual || s.ResponseChannel == 1 ? GetRightCaptureBuffer() + skip : GetExcitationBuffer();
    std::memcpy(leftRecord, leftSource, sizeof(float) * n);
    std::memcpy(rightRecord, rightSource, sizeof(float) * n);
    if (MeasurementRunning == 0) {
        keeping_.Release();
        return false;
    }
    const std::chrono::milliseconds pause(static_cast<int>(s.TarviIntraPause * 1000 + 1));
    // The reference channel carries the excitation, the response in single-channel mode.
    const float* reference = !dual ? (s.ResponseChannel == 1 ? rightRecord : leftRecord)
                                   : (s.ResponseChannel == 1 ? leftRecord : rightRecord);
    const bool framesLost = dunx::StepLostFrames(reference, n, fs, stepFrequency_);
    switch (wholeStep_.Judge(loopengine::TakeLoopPlayedAtCaptureEnd(GetTarviEngineState()), played_, kStepBufferLength,
                             framesLost)) {
    case dunx::WholeStepCheck::Verdict::Whole:
        break;
    case dunx::WholeStepCheck::Verdict::MeasureAgain:
        // The excitation in the buffer is still this step's.
        dunx::AwaitStepPause(outputClosed, pause, fs);
        MeasurementRunning = OpenStep() ? 1 : 0;
        if (MeasurementRunning == 0)
            keeping_.Release();
        return MeasurementRunning != 0;
    case dunx::WholeStepCheck::Verdict::TooLate:
    case dunx::WholeStepCheck::Verdict::FramesLost:
        MeasurementRunning = 0;
        keeping_.Release();
        ShowMessage(framesLost ? kSamplesLostText : kStepCaptureLateText, MessageKind::Error);
        return false;
    }

    StepContext context;
    context.numChannels = dual ? 2 : 1;
    context.responseChannel = s.ResponseChannel;
    context.leftScale = leftScale_;
    context.rightScale = rightScale_;
    CFrCompData& compensation = GetMicFrComp();
    if (compensation.SplineReady && compensation.UseForResponses) {
        context.compensation = std::pow(10.0f, -compensation.GetValueAt(stepFrequency_) / 20);
        context.frCompState = 1;
    }
    levels_ = AnalyseStep(leftRecord, rightRecord, n, stepFrequency_, fs, context, doc.m_current);
    doc.m_current.cursor = std::max(doc.m_current.count - 1, 0);
    if (analysed)
        analysed();

    // The next step's excitation is made while the pause runs (the output is closed and its
    // buffer free): after the pause only the opens remain, and they meet the server's next
    // cycle rather than one after it.
    bool prepared = false;
    if (++stepIndex_ < static_cast<int>(table_.size())) {
        stepFrequency_ = table_[stepIndex_];
        prepared = PrepareStep();
    }
    dunx::AwaitStepPause(outputClosed, pause, fs);
    MeasurementRunning = prepared && OpenStep() ? 1 : 0;
    if (MeasurementRunning == 0)
        keeping_.Release();
    return MeasurementRunning != 0;
}

}  // namespace tarvi
