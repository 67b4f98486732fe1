// impedance/DunxMeasurement.cpp — starting, stepping and ending the measurement runs.
#include "impedance/DunxMeasurement.h"

#include "audio/SoundEngine.h"
#include "dsp/Fft.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxSettings.h"
#include "impedance/FftImpedance.h"
#include "impedance/ImpCurve.h"
#include "impedance/ImpGenerators.h"
#include "impedance/ReferenceLevelCheck.h"
#include "impedance/StepCaptureLateText.h"
#include "impedance/StepDropoutCheck.h"
#include "audio/SamplesLostText.h"
#include "impedance/StepExcitation.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace dunx {

namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Format(const char* format, double a, double b, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

int GenerateSignal(ImpGeneratorSettings& g) {
    if (g.GeneratorType == 0)
        return 0;
    SoundCloseOutputIfOpen();
    if (::SoundQueryOutputFormat(g.channels, g.sampleFormat, g.sampleRate, 0) != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "MM device absent or unsuported format: %dHz", g.sampleRate);
        ShowMessage(text, MessageKind::Error);
        return 0;
    }
    const int n = g.sequenceLength;
    if (g.GeneratorType == 1 || g.GeneratorType == 2) {
        SoundPlayNoise(g.GeneratorType == 2, g.sampleFormat, g.channels, g.sampleRate);
        return 1;
    }
    if (g.GeneratorType != 3 && g.GeneratorType != 4 && g.GeneratorType != 6) {
        ShowMessage("Choose proper generator type", MessageKind::Warning);
        return 1;
    }
    if (n <= 0 || n > kBufferFloats)
        return 0;
    g.buffer = GetGeneratorBuffer();
    std::vector<float> work(static_cast<size_t>(n));
    SetOutputRms(g.GenLevel);
    if (g.GeneratorType == 3)
        GenerateWhitePnSignal(n, g.buffer, work.data());
    else if (g.GeneratorType == 4)
        GeneratePinkPnSignal(n, g.buffer, float(g.sampleRate), g.PinkCutOff, work.data());
    else
        GenerateMultitone(g, work.data());
    return SoundPlayLoop(g.channels, g.sampleFormat, g.buffer, n, g.sampleRate) ? 1 : 0;
}

bool DunxMeasurement::BuildSteppedSineTable() {
    table_ = dunx::BuildSteppedSineTable(*GetImpMeasurementSettings());
    maxThd_ = 0;
    maxThdFrequency_ = 0;
    return !table_.empty();
}

bool DunxMeasurement::StartSteppedSine(DunxDocData& doc, wxWindow* target) {
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    s.SteppedSineMode = 1;
    running_ = false;
    if (!BuildSteppedSineTable())
        return false;
    target_ = target;
    doc.ResetForNewDocument();
    doc.m_measured.count = 0;
    doc.m_measured.cursor = 0;
    doc.m_measured.pointsPerOctave = s.SwResolution;
    doc.m_measured.sampleRate = float(s.SampleRate);
    frequency_ = table_.front();
    stepIndex_ = 0;
    wholeStep_.Reset();
    SetBufferSizeForRate(s.SampleRate);
    // The steps close and open their streams; on the sound server one client serves them all.
    keeping_.Engage();
    running_ = PrepareStep() && OpenStep();
    if (!running_)
        keeping_.Release();
    return running_;
}

bool DunxMeasurement::PrepareStep() {
    const ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    if (!ComputeStepTiming(s, frequency_, timing_))
        return false;
    // Whatever still plays the generator buffer (the monitor's sine, a noise) stops before the
    // burst is written; between steps the fade has closed it already.
    SoundCloseOutputIfOpen();
    const float amplitude = static_cast<float>(std::pow(10.0, GetImpGeneratorSettings()->SineGenLevel / 20.0));
    played_ = StepPlayedSamples(timing_.captureLength, 0, s.SampleRate, CurrentStepOutputFigures(SoundGetLatencyMs()),
                                kBurstSamples);
    float* burst = GetGeneratorBuffer();
    frequency_ = GenerateBinSine(frequency_, amplitude, burst, float(s.SampleRate), kBurstSamples,
                                 played_ + ExcitationTaperSamples());
    EndExcitationAfter(burst, played_, kBurstSamples);
    return true;
}

bool DunxMeasurement::OpenStep() {
    const ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    const ImpDeviceSettings& d = *GetImpDeviceSettings();
    SoundCloseOutputIfOpen();
    if (!SoundPlayLoop(2, d.WDMSampleFormat, GetGeneratorBuffer(), kBurstSamples, s.SampleRate)) {
        SoundCloseOutputIfOpen();
        return false;
    }
    if (!SoundStartFrameCapture(timing_.captureLength, 2, s.SampleRate, d.WDMSampleFormat, target_)) {
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        return false;
    }
    return true;
}

bool DunxMeasurement::OnSteppedSineStep(DunxDocData& doc) {
    const ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    const int n = timing_.integrationSamples;
    float* left = GetLeftAnalysisBuffer();
    float* right = GetRightAnalysisBuffer();
    std::memcpy(left, GetLeftCaptureBuffer() + timing_.transientSamples, sizeof(float) * size_t(n));
    std::memcpy(right, GetRightCaptureBuffer() + timing_.transientSamples, sizeof(float) * size_t(n));
    SoundCloseInputIfOpen();
    // The pause between steps counts from the tone's end: the analysis and the next step's
    // excitation take their time within it, not before it (AwaitStepPause).
    SoundCloseOutputWithFade();
    const auto outputClosed = std::chrono::steady_clock::now();
    if (!running_) {
        keeping_.Release();
        return false;
    }
    const std::chrono::milliseconds pause(static_cast<int>(s.IntraDelay * 1000) + 10);
    const bool framesLost = StepLostFrames(s.RefChannel == 1 ? right : left, n, s.SampleRate, frequency_);
    switch (wholeStep_.Judge(loopengine::TakeLoopPlayedAtCaptureEnd(GetDunxEngineState()), played_, kBurstSamples,
                             framesLost)) {
    case WholeStepCheck::Verdict::Whole:
        break;
    case WholeStepCheck::Verdict::MeasureAgain:
        // The burst in the buffer is still this step's.
        AwaitStepPause(outputClosed, pause, s.SampleRate);
        running_ = OpenStep();
        if (!running_)
            keeping_.Release();
        return running_;
    case WholeStepCheck::Verdict::TooLate:
    case WholeStepCheck::Verdict::FramesLost:
        running_ = false;
        keeping_.Release();
        ShowMessage(framesLost ? kSamplesLostText : kStepCaptureLateText, MessageKind::Error);
        return false;
    }
    leftPeak_ = MaxAbsValue(left, n);
    rightPeak_ = MaxAbsValue(right, n);

    const StepResult r = AnalyseSteppedSineStep(left, right, n, frequency_, s.SampleRate, s, *GetChannelCalibration(),
                                                *GetCableCompSettings());
    if (r.thd > maxThd_) {
        maxThd_ = r.thd;
        maxThdFrequency_ = frequency_;
    }
    doc.m_notes = Format("Driver voltage max. THD = %.1fdB (%.2f%%) at f = %.1fHz", 20 * std::log10(maxThd_),
                         100 * maxThd_, maxThdFrequency_);
    doc.m_statusText = Format(", THD=%.1fdB (%.2f%%)", 20 * std::log10(r.thd), 100 * r.thd);
    if (stepIndex_ == 0 && InputLeadsText(r.inputs))
        ShowMessage(InputLeadsText(r.inputs), MessageKind::Warning);

    doc.m_measured.Append(frequency_, r.magnitude, r.phase);
    if (doc.m_measured.count > 0)
        doc.m_measured.cursor = doc.m_measured.count - 1;
    // Stopped while the warning was open (the server went): the step measured stays, no
    // further step starts.
    if (!running_)
        return false;

    // The next step's burst is made while the pause runs (the output is closed and its buffer
    // free): after the pause only the opens remain, and they meet the server's next cycle
    // rather than one after it.
    ++stepIndex_;
    bool prepared = false;
    if (stepIndex_ < int(table_.size())) {
        frequency_ = table_[size_t(stepIndex_)];
        prepared = PrepareStep();
    }
    AwaitStepPause(outputClosed, pause, s.SampleRate);
    running_ = prepared && OpenStep();
    if (!running_)
        keeping_.Release();
    return running_;
}

void DunxMeasurement::Stop() {
    // Kept no more first: the streams then close for good at once, as a stop asks.
    keeping_.Release();
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    running_ = false;
}

// Pink pseudo-noise lays its curve on the grid of the cut-offs: cut-offs that leave it no band
// at this rate and FFT size are refused rather than measured over a band they do not ask for.
bool DunxMeasurement::CheckFftCutOffs() const {
    const ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    const ImpGridBand band = GridBandOf(float(s.SampleRate), s.FFTLength, s.LowCutOffHz, s.HighCutOffHz);
    if (GetImpGeneratorSettings()->GeneratorType != 4 || !band.cutOffsLeaveNoBand)
        return true;
    ShowMessage(Format("Start and stop frequencies must overlap %.2f - %.0f Hz at this sampling rate and FFT size!",
                       band.lower, band.upper));
    return false;
}

bool DunxMeasurement::StartFftMeasurement(DunxDocData& doc, wxWindow* target) {
    ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    const ImpDeviceSettings& d = *GetImpDeviceSettings();
    ImpGeneratorSettings& g = *GetImpGeneratorSettings();
    s.SteppedSineMode = 0;
    running_ = false;
    if (!CheckFftCutOffs())
        return false;
    target_ = target;
    doc.ResetForNewDocument();

    ImpStreamFormat& f = *GetImpStreamFormat();
    f.fftSize = s.FFTLength;
    f.channels = 2;
    f.sampleRate = s.SampleRate;
    f.sampleFormat = d.WDMSampleFormat;
    f.inputFullScaleVolts = d.LineInFSmVleft / 1000.0f;
    f.probeGain = d.LineProbeGainLeftt;
    f.spare2 = 1.0f;
    f.spare3 = 0;

    if (!SoundIsOutputOpen()) {
        g.sequenceLength = s.FFTLength;
        g.channels = 2;
        g.sampleRate = s.SampleRate;
        g.sampleFormat = s.StreamSampleFormat;
        if (g.GeneratorType != 4) {
            g.GeneratorType = 6;
            g.highFrequency = s.HighCutOffHz;
            g.lowFrequency = s.LowCutOffHz;
        }
        // A device that refused the excitation has said why; its capture would say it again.
        if (g.GeneratorType != 0 && !GenerateSignal(g) && !SoundIsOutputOpen())
            return false;
    }
    const bool started = SoundStartCapture(s.FFTLength, 2, s.SampleRate, d.WDMSampleFormat, target, s.ExtraSkip) != 0;
    doc.m_fftLength = s.FFTLength;
    doc.m_streamFormat = f;
    ResetAveraging();
    referenceChecked_ = false;
    return started;
}

bool DunxMeasurement::CaptureNextFrame(const DunxDocData& doc) {
    const ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    if (!s.FrAveraging) {
        SoundSetCaptureRunning(1);
        return true;
    }
    // Averaged in the frequency domain: a new realisation of the excitation on new streams.
    SoundCloseInputIfOpen();
    SoundCloseOutputIfOpen();
    SleepMs(50);
    GenerateSignal(*GetImpGeneratorSettings());
    const ImpStreamFormat& f = doc.m_streamFormat;
    return SoundStartCapture(f.fftSize, f.channels, f.sampleRate, f.sampleFormat, target_, s.ExtraSkip) != 0;
}

bool DunxMeasurement::OnFftFrame(DunxDocData& doc) {
    const ImpMeasurementSettings& s = *GetImpMeasurementSettings();
    // A frame whose own samples the device lost some of would spoil the average; a loss
    // outside its frames spares it.
    if (s.AvgType != 0) {
        switch (averagedFrames_.Judge(SoundTakeCapturedBlockSpoiled())) {
        case AveragedFrameCheck::Verdict::Keep: break;
        case AveragedFrameCheck::Verdict::CaptureAgain: return CaptureNextFrame(doc);
        case AveragedFrameCheck::Verdict::Stop:
            SoundCloseInputIfOpen();
            SoundCloseOutputIfOpen();
            ShowMessage(kSamplesLostText, MessageKind::Error);
            return false;
        }
    }
    const int n = std::clamp(doc.m_fftLength, 0, int(doc.m_spectrumA.size()));
    std::copy_n(GetLeftCaptureBuffer(), n, doc.m_spectrumA.begin());
    std::copy_n(GetRightCaptureBuffer(), n, doc.m_spectrumB.begin());
    if (s.AvgType != 0)
        ++frameCounter_;
    doc.m_newSpectra = 1;
    bool goesOn = true;
    if (s.AvgType != 0 && frameCounter_ >= s.NumAverages) {
        SoundCloseInputIfOpen();
        SoundCloseOutputIfOpen();
        goesOn = false;
    } else {
        goesOn = CaptureNextFrame(doc);
    }
    leftPeak_ = MaxAbsValue(doc.m_spectrumA.data(), n);
    rightPeak_ = MaxAbsValue(doc.m_spectrumB.data(), n);
    RealFft(doc.m_spectrumA.data(), n);
    RealFft(doc.m_spectrumB.data(), n);
    // The first frame of a measurement, as the stepped sine checks its first step: a silent
    // lead would otherwise read a clean short, no drive a plausible load. The right channel is
    // judged calibrated, as the impedance takes it (the view calibrates the spectra later).
    if (!referenceChecked_) {
        referenceChecked_ = true;
        const ChannelCalibration& calibration = *GetChannelCalibration();
        const ImpGeneratorSettings& g = *GetImpGeneratorSettings();
        FrameExcitation excitation;
        if (g.GeneratorType == 6 && g.toneCount > 0)
            excitation = {FrameExcitation::Kind::Bins, g.toneBins, std::min(g.toneCount, 1000)};
        else if (g.GeneratorType == 3 || g.GeneratorType == 4)
            excitation.kind = FrameExcitation::Kind::EveryBin;  // periodic pseudo-noise
        const InputLeads verdict = JudgeSpectraInputLeads(
            doc.m_spectrumA.data(), doc.m_spectrumB.data(), n, s.RefChannel,
            FftCalibrationApplies(calibration, n, doc.m_streamFormat.sampleRate) ? calibration.spectrum : nullptr,
            excitation);
        if (InputLeadsText(verdict))
            ShowMessage(InputLeadsText(verdict), MessageKind::Warning);
    }
    return goesOn;
}

}  // namespace dunx
