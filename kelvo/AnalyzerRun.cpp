// kelvo/AnalyzerRun.cpp — acquisition rules of the analyser and transfer-function modes.
#include "kelvo/AnalyzerRun.h"

#include "kelvo/MainFrameRules.h"
#include "dsp/Fft.h"
#include "fr/FrCompData.h"

#include "core/SampleBuffers.h"

#include <algorithm>
#include <cmath>

// Derives a capture run's inputs and decisions from the settings, in functions that keep no state
// of their own: parameters, generator checks, settling time and capture flags for the start, then
// peak, transform and continuation for a block. Generator types are bare numbers, and several
// functions test the range 3 to 5 for periodic noise, so a renumbering has to reach each of them.
// Full-scale and sensitivity values are divided by 1000 on their way into the parameters.
void FillAnalyzerParams(AnalyzerParams* p, int mode, const AnalyzerSettings& active, const DeviceSettings& devices,
                        const GeneratorSettings& generator) {
    p->SampleRate = active.SampleRate;
    p->SampleRateKHz = static_cast<float>(active.SampleRate / 1000.0);
    p->FftLength = active.FftLength;
    p->InFullScaleL = devices.LineInFSmV / 1000.0f;
    p->InFullScaleR = devices.RightLineInFSmV / 1000.0f;
    p->OutFullScale = devices.LineOutFSmV / 1000.0f;
    p->ExtGainL = devices.ExtLeftGain;
    p->ExtGainR = devices.ExtRightGain;
    p->UseMic = devices.UseMic ? 1 : 0;
    p->InputChannel = active.InputChannel;
    p->Sensitivity = p->UseMic ? devices.MicSens / 1000.0f : 1.0f;
    p->MicChannel = devices.MicChannel;
    p->PowerAmpGain = devices.PowerAmpGain;
    p->PcmFormat = devices.PcmFormat;
    p->GenType = ActiveGeneratorType(mode, generator);
    if (mode != kModeSpectrumAnalyzer)
        p->GenVariant = generator.TfGenType == 5 ? generator.SpeechType : 0;
    p->NumChannels = 2;
}

bool MakeCompensationTables(CFrCompData& mic, int fftLength, float sampleRate, float* db, float* power) {
    if (!mic.UseForResponses && !mic.UseForSpectra)
        return false;
    // There are half as many bins as FFT points, so the last test keeps the tables within
    // kBlockBufferSamples entries. A refusal leaves both buffers unwritten.
    if (!db || !power || !mic.HasPoints() || fftLength < 2 || fftLength / 2 > kBlockBufferSamples)
        return false;
    mic.MakeBinTables(db, power, fftLength, sampleRate);
    return true;
}

int ActiveGeneratorType(int mode, const GeneratorSettings& generator) {
    return mode == kModeSpectrumAnalyzer ? generator.SpectrumGenType : generator.TfGenType;
}

const char* GeneratorRefusal(int mode, int genType) {
    const bool periodicNoise = genType >= 3 && genType <= 5;
    if (mode == kModeSingleChannelFr && !periodicNoise)
        return "You must use periodic noise signal in FR1 moode";
    if (mode == kModeDualChannelFr && genType >= 6 && genType <= 8)
        return "You can't use sine signal in FR2 mode";
    return nullptr;
}

int SettlingTimeMs(bool longSettle, int transientsIndex, int mode, int genType, int fftLength, float sampleRateKHz) {
    constexpr int kShortSettle = 300;
    if (!longSettle)
        return kShortSettle;
    // Index 4 gives 1200 ms. With periodic noise, 32768 points at 48 kHz last 682 ms, which leaves
    // 518 ms; a longer block cannot push the wait below 300 ms.
    int wait = transientsIndex * kShortSettle;
    const bool periodic = mode == kModeSingleChannelFr || (mode == kModeDualChannelFr && genType >= 3 && genType <= 5);
    if (periodic && sampleRateKHz > 0) {
        const int blockMs = static_cast<int>(fftLength / sampleRateKHz);
        wait = std::max(wait - blockMs, kShortSettle);
    }
    return wait;
}

CaptureFlags CaptureFlagsFor(int mode, int genType, double delayMs, int inputChannel) {
    // The sign carries the direction: a delay of 2.5 ms becomes -2.5 when the right channel is the
    // input.
    const double d = inputChannel == 1 ? -delayMs : delayMs;
    if (mode == kModeSingleChannelFr)
        return {1, 1, 0.0};
    if (mode == kModeDualChannelFr) {
        if (genType <= 2)
            return {0, 0, d};
        if (genType <= 5)
            return {0, 1, d};
        return {0, 0, 0.0};
    }
    return {0, 0, 0.0};
}

BlockContinuation NextCapture(int mode, const AnalyzerSettings& active, int avgCounter, int tfGenType) {
    const bool finite = active.AveragingType == 1 || active.AveragingType == 3;
    // With NumAverages at 10, a counter of 10 goes on and 11 stops. This test comes before the
    // restart choice, so a completed average does not begin a new noise realisation.
    if (avgCounter > active.NumAverages && finite)
        return BlockContinuation::Stop;
    if (mode == kModeDualChannelFr && tfGenType >= 3 && tfGenType <= 5 && active.FrAveraging)
        return BlockContinuation::Restart;
    return BlockContinuation::Rearm;
}

float BlockPeak(const float* samples, int n) {
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

void TransformBlock(int mode, const AnalyzerSettings& active, const float* window, float* left, float* right, int n) {
    const bool single = mode == kModeSingleChannelFr;
    if (window && active.WindowType != 0 && !single)
        for (int i = 0; i < n; ++i) {
            left[i] *= window[i];
            right[i] *= window[i];
        }
    // Negating after the window and before the FFT works because both are linear; the input
    // channel's record is the one negated, in place.
    if (active.InvertPhase && mode != kModeSpectrumAnalyzer) {
        float* inverted = active.InputChannel == 1 ? right : left;
        for (int i = 0; i < n; ++i)
            inverted[i] = -inverted[i];
    }
    if (!single) {
        RealFft(left, n);
        RealFft(right, n);
    } else {
        // The single-channel mode leaves the other record as time samples, so its content must not
        // be read as a spectrum.
        RealFft(active.InputChannel == 1 ? right : left, n);
    }
}
