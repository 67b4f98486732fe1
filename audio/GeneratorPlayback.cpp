// audio/GeneratorPlayback.cpp — the engine side of the generator's playback interface.
#include "audio/GeneratorPlayback.h"

#include "audio/SoundEngine.h"
#include "audio/SoundEngineState.h"
#include "dsp/GeneratorOutput.h"
#include "dsp/SignalGenerator.h"

namespace {

// Joins the signal generator and the sound engine through hooks that InstallGeneratorPlayback
// registers: each playback request of the generator is forwarded to one engine call and its result
// handed back, and the engine in turn gets a function that fills a buffer with a sweep.
class EnginePlayback : public GeneratorOutput {
public:
    void CloseOutputIfOpen() override { SoundCloseOutputIfOpen(); }
    int QueryOutputFormat(int channels, int format, int rate) override {
        return SoundQueryOutputFormat(channels, format, rate, 0);
    }
    int PlayNoise(int pink, int format, int channels, int rate) override {
        return SoundPlayNoise(pink, format, channels, rate);
    }
    int PlayLoop(int channels, int format, const float* signal, int length, int rate) override {
        return SoundPlayLoop(channels, format, signal, length, rate);
    }
    int PlayLoopWithMarker(int format, const float* signal, int length, int rate) override {
        return SoundPlayLoopWithMarker(format, signal, length, rate);
    }
};

// Takes the output buffer first, as the engine passes it, and reorders the arguments for the
// generators, which want length and leading zeros before it.
void GenerateSweep(bool logarithmic, float* out, int n, int leadingZeros, int rate, int prePulse) {
    if (logarithmic)
        GenerateLogSweep(n, leadingZeros, out, rate, prePulse);
    else
        GenerateLinearSweep(n, leadingZeros, out, rate, prePulse);
}

// Registered by address, so it lives as long as the program.
EnginePlayback enginePlayback;

}  // namespace

void InstallGeneratorPlayback() {
    SetGeneratorOutput(&enginePlayback);
    SoundSetSweepGenerator(GenerateSweep);
}
