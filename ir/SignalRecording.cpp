// ir/SignalRecording.cpp — the signal generation and recording dialog without its window.
#include "ir/SignalRecording.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The number at the start of an editable combo's text, as the toolkit's integer read
// takes it; 0 when there is none.
long LeadingInteger(const std::string& text) {
    // strtol sets errno on overflow but never clears it, so an ERANGE left by an earlier call
    // would otherwise turn a good number into 0.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Digits after which other text follows still count: "4096 samples" gives 4096. A number too
    // large for long gives 0, which the caller treats like a text without a number.
    return errno == ERANGE ? 0 : value;
}

std::string Format(const char* form, double a) {
    char text[64];
    std::snprintf(text, sizeof text, form, a);
    return text;
}

std::string Format(const char* form, double a, double b) {
    char text[96];
    std::snprintf(text, sizeof text, form, a, b);
    return text;
}

}  // namespace

void ReadSigRecGenerator(GeneratorSettings& g, const SigRecGeneratorControls& c) {
    // Must be read before TotalLength is overwritten at the end: both the pulse width limit and
    // the fallback for the repetition text use the old length. With 16384 here, a requested width
    // of 10000 becomes 8192.
    const int previousLength = g.TotalLength;
    g.GenKind = c.kind;
    g.SpectrumGenType = c.signalType;
    g.SampleRate = c.sampleRate;
    g.BufferLength = c.recordLength;
    g.BurstShape = c.burstShape;
    g.BurstCycles = c.periods;
    g.AddHalfSine = c.addHalfPeriod;
    g.BurstSineFr = c.burstFrequency;
    g.PulseLevel = c.level;
    // The pulse must leave room for the silence that makes it a pulse.
    g.PulseSamples = std::max(1, std::min(c.pulseWidth, previousLength / 2));
    g.InvertPulse = c.invert;
    g.TriggerInRightCh = c.triggerInRight;

    long length = LeadingInteger(c.repetition);
    if (length <= 0) length = previousLength;
    // Limiting the value while it is still a long also keeps the later conversion to int within
    // range.
    length = std::min<long>(length, kSigRecMaxGeneratorLength);
    // A frequency of 0 or less would make the division below meaningless, so such a burst simply
    // keeps the length found so far.
    if (c.kind == kSigRecBurst && c.burstFrequency > 0) {
        const double periods = c.periods + (c.addHalfPeriod ? 0.5 : 0.0);
        // Periods over frequency is the burst's duration, times the rate its samples. For example,
        // 5.5 periods at 1000 Hz and 44100 samples per second give 242.55, cut to 242, plus the
        // leading zeros.
        const double burst = std::floor(periods / c.burstFrequency * c.sampleRate) + g.LeadingZeros;
        // A burst longer than the generator's buffer is cut at its end rather than written
        // past the buffer.
        length = std::max<long>(length, long(std::min<double>(burst, kSigRecMaxGeneratorLength)));
    } else if (c.kind == kSigRecPulse) {
        // Uses the limited PulseSamples, not the requested width, so it has to follow that
        // assignment. A width of 8192 with a repetition of 4096 gives a length of 16384.
        length = std::min<long>(std::max<long>(length, 2L * g.PulseSamples), kSigRecMaxGeneratorLength);
    }
    g.TotalLength = int(length);
    g.LinkGenAndRec = c.link;
}

// SpectrumGenType is stored for pulse and burst too, so the kind has to be tested first; the
// continuous type then survives a change of kind and back.
int SigRecGeneratorType(const GeneratorSettings& g) {
    if (g.GenKind == kSigRecPulse) return kGenTypePulse;
    if (g.GenKind == kSigRecBurst) return kGenTypeBurst;
    return g.SpectrumGenType;
}

std::string SigRecInfoText(const GeneratorSettings& g) {
    // Looks only at the continuous type, whatever GenKind says. A type without a case, such as 11,
    // gives an empty text.
    switch (g.SpectrumGenType) {
    case 0: return " Please set signal type!";
    case 1: return " Continuous\n white noise";
    case 2: return " Continuous\n pink noise";
    case 3: return " Periodic\n white noise";
    case 4: return " Periodic\n pink noise";
    case 5: return " Periodic\n speech noise";
    case 6:
    case 9:
    case 10: return Format(" F = %.2fHz", g.SineFr);
    case 7:
        if (g.TwoSineType == 2) return Format(" F1:%.2f\n F2:%.2f", g.SineFr1User, g.SineFr2User);
        if (g.TwoSineType == 1) return Format(" F1:%.2f\n F2:%.2f", 250.0, 8000.0);
        return Format(" F1:%.2f\n F2:%.2f", 13000.0, 14000.0);
    case 8:
        switch (g.MultitoneType) {
        case 0: return " Audio range";
        case 1: return " Wideband A/D range";
        case 2: return " Speech range";
        case 3: return " ITU_T\n O.81 signal";
        case 4: return " TIM Test\n Square + Sine";
        default: return "";
        }
    default: return "";
    }
}

float SigRecLevelStep(float level, int delta) {
    // Truncation is towards zero, so from -10.5 dB a raise goes to -9 and a lowering to -11. Only
    // the sign of delta counts, and a delta of 0 lowers.
    const float whole = std::trunc(level);
    const float stepped = delta < 0 ? whole + 1 : whole - 1;
    return std::clamp(stepped, kMinSigRecLevel, kMaxSigRecLevel);
}

int SigRecPeriodsStep(int periods, int delta) {
    return std::max(0, delta < 0 ? periods + 1 : periods - 1);
}

std::string SigRecTimeText(int length, int rate) { return TransientTimeText(length, rate); }

// Settings is a copy, so edits made through it do not reach the shared measurement record. result_
// has to stay declared before recorder_, which receives it during construction.
SignalRecorder::SignalRecorder(float* result, float* working, float* preTrigger)
    : Settings(*GetPirMeasurementSettings()), recorder_(result_, working, preTrigger) {
    result_.ResultSamples = result;
    // The fields the recording does not set start as in a new document.
    PirHeader& h = result_.ResultHeader;
    h.Level1 = h.Level2 = 1e-5f;
    h.ExcitationVariant = 0;
    h.CursorPos = 0;
    h.MarkerPos = -1;
}

void SignalRecorder::Start(const DeviceSettings& device, double nowSeconds) {
    // Copied at each start so that changes made to Settings since the last recording take effect.
    // This and the limited average count must be in place before recorder_ starts.
    recorder_.Settings = Settings;
    recorder_.AveragesWanted = std::clamp(Settings.NumAverages, kMinExtAverages, kMaxExtAverages);
    recorder_.Start(device, nowSeconds);
}

TransientBlockOutcome SignalRecorder::OnBlock(CSampleRing& left, CSampleRing& right, double nowSeconds) {
    return recorder_.OnBlock(left, right, nowSeconds);
}

void SignalRecorder::Finish(int count, const DeviceSettings& device) {
    recorder_.Finish(count, device);
    // A count of 0 is reported as one record.
    averaged_ = std::max(count, 1);
}
