// dsp/GenerateSignal.cpp — the one entry that builds a generator type and starts its playback.
#include <cmath>
#include <cstdio>
#include <string>

#include "dsp/GeneratorSettings.h"
#include "dsp/Fft.h"
#include "dsp/GeneratorOutput.h"
#include "dsp/Multitone.h"
#include "dsp/Random.h"
#include "dsp/SignalGenerator.h"
#include "dsp/SpectrumUtils.h"
#include "platform/UserMessages.h"

namespace {

// Without an engine nothing can play: every format is refused.
class NoOutput : public GeneratorOutput {
public:
    void CloseOutputIfOpen() override {}
    // GenerateSignal takes any answer but 0 as a refusal, so with this object installed it reports
    // the failure and returns before it reaches a Play call.
    int QueryOutputFormat(int, int, int) override { return -1; }
    int PlayNoise(int, int, int, int) override { return 0; }
    int PlayLoop(int, int, const float*, int, int) override { return 0; }
    int PlayLoopWithMarker(int, const float*, int, int) override { return 0; }
};

NoOutput g_noOutput;
// Not null at any time: it starts at the refusing default and SetGeneratorOutput turns null back
// into it, so GenerateSignal dereferences it unchecked.
GeneratorOutput* g_output = &g_noOutput;

const char kSineFrequencyError[] = "Generator setup error: sine frequency < samplerate/2";
const char kBurstFrequencyError[] = "Generator setup error: burst sine frequency < samplerate/2";

} // namespace

// Reports the default as nullptr, so a caller can hand the returned pointer back later and restore
// the earlier state. The pointer is stored without taking ownership: the object must outlive its
// installation.
GeneratorOutput* SetGeneratorOutput(GeneratorOutput* output) {
    GeneratorOutput* previous = g_output == &g_noOutput ? nullptr : g_output;
    g_output = output ? output : &g_noOutput;
    return previous;
}

GeneratorOutput* GetGeneratorOutput() { return g_output; }

// Returns the output's own result once playback is requested, and 0 when a check fails first. Type
// 0 leaves before the close below, so it does not stop a running signal.
int GenerateSignal(GeneratorSettings* setup, float* work, int type, int marker) {
    if (type == 0) return 0;
    GeneratorOutput& output = *g_output;
    const int channels = setup->NumChannels, format = setup->BytesPerSample, fs = setup->SampleRate;
    float* out = setup->OutputBuffer;

    // From here on the earlier playback is gone, even if the format or a frequency is then
    // refused.
    output.CloseOutputIfOpen();
    if (channels != 2) ShowMessage("Chanels != 2", MessageKind::Warning);
    if (output.QueryOutputFormat(channels, format, fs) != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "Output device absent or unsuported format: %dHz, %d bits", fs, format * 8);
        ShowMessage(text);
        return 0;
    }
    // Decibels to an amplitude factor: -3 gives 10^(-0.15), about 0.708, and 0 gives 1.
    const float s = float(std::pow(10.0, setup->SineLevelFS / 20));
    int count = 0;
    auto play = [&](int length) { return output.PlayLoop(channels, format, out, length, fs); };

    switch (type) {
    case 1:
    case 2: return output.PlayNoise(type == 2, format, channels, fs);
    case 3:
    case 4:
    case 5: {
        const int n = setup->SequenceLength;
        SetGenAmplitude(setup->LevelScale, setup->Level);
        if (type == 3) {
            // work holds time samples until RealFft turns it in place into the spectrum that the
            // next two calls take.
            for (int i = 0; i < n; ++i) work[i] = float(RandomUniform() - 0.5);
            RealFft(work, n);
            NormalizeSpectrumMagnitude(n, work);
            FinishPnSignal(n, work, out, 1);
            ClipSignal(out, 0.9995f, n);
        } else if (type == 4) {
            SetPinkCutoff(setup->PinkCutOff);
            GeneratePinkPn(n, out, float(fs), work);
        } else {
            GenerateSpeechPn(n, out, fs, setup->SpeechType, work);
        }
        StoreExcitationSpectrum(setup, out, work);
        return play(n);
    }
    case 6:
    case 9:
    case 10: {
        // fs / 2 is an integer division and equality is refused: at 48000 Hz, 24000 fails and
        // 23999 passes.
        if (setup->SineFr >= fs / 2) {
            ShowMessage(kSineFrequencyError);
            return 0;
        }
        auto build = [&](float f) {
            if (type == 6) return GenerateSine(f, s, &count, out, fs, setup->BufferLength);
            if (type == 9) return GenerateSquare(f, s, &count, out, fs, setup->BufferLength);
            return GenerateTriangle(f, s, &count, out, fs, setup->BufferLength);
        };
        // The returned frequency replaces the requested one in the caller's settings, while count
        // receives the loop length to play.
        setup->SineFr = build(setup->SineFr);
        // Below 1 Hz the signal is built again at 1 Hz into the same buffer and count; that second
        // result is ignored, so the setting stays exactly 1.
        if (setup->SineFr < 1) {
            setup->SineFr = 1;
            build(1);
        }
        return play(count);
    }
    case 7: {
        float f1 = 13000, f2 = 14000, ratio = 1;
        if (setup->TwoSineType == 1) f1 = 250, f2 = 8000, ratio = 4;
        else if (setup->TwoSineType == 2) f1 = setup->SineFr1User, f2 = setup->SineFr2User, ratio = setup->TwoSineRatioUser;
        // The preset pairs are checked too: at 28000 Hz the default 14000 Hz tone is refused, at
        // 32000 Hz it passes.
        if (f1 >= fs / 2 || f2 >= fs / 2) {
            ShowMessage(kSineFrequencyError);
            return 0;
        }
        GenerateTwoSine(&f1, &f2, s, ratio, &count, out, fs, setup->BufferLength);
        // The generator gets both frequencies by address; a change is kept for the user's pair,
        // while the presets are not written to the settings.
        if (setup->TwoSineType == 2) setup->SineFr1User = f1, setup->SineFr2User = f2;
        return play(count);
    }
    case 8:
        SetGenAmplitude(setup->LevelScale, setup->Level);
        // A multitone that could not be built (the DIM signal below 32 kHz, which said so)
        // plays nothing, and so is no success.
        if (!GenerateMultitone(setup, work)) return 0;
        return play(setup->SequenceLength);
    case 11: GenerateJitterTest(s, &count, out, fs); return play(count);
    case 15:
    case 16:
        if (fs / 2 <= setup->BurstSineFr) {
            ShowMessage(kBurstFrequencyError);
            return 0;
        }
        if (type == 15)
            GeneratePulse(out, setup->TotalLength, setup->PulseSamples, setup->LeadingZeros, setup->PulseLevel - 1,
                          setup->InvertPulse);
        else
            GenerateSineBurst(out, setup->TotalLength, fs, setup->LeadingZeros, setup->BurstShape, setup->BurstSineFr,
                              setup->BurstCycles, setup->AddHalfSine, setup->PulseLevel - 1, setup->InvertPulse);
        // The marker argument matters for types 15 and 16 alone; this call passes no channel
        // count.
        if (marker) return output.PlayLoopWithMarker(format, out, setup->TotalLength, fs);
        return play(setup->TotalLength);
    default: ShowMessage("Choose proper generator type"); return 0;
    }
}
