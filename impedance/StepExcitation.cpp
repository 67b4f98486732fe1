// impedance/StepExcitation.cpp — the played length of a step's excitation and its silent rest.
#include "impedance/StepExcitation.h"

#include "audio/LoopEngine.h"
#include "audio/SoundEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace dunx {

StepOutputFigures CurrentStepOutputFigures(int latencyMs) {
    StepOutputFigures f;
    f.blockFrames = loopengine::BufferFrames();
    f.leadInBlocks = loopengine::CaptureSkipBlocks();
    f.latencyMs = latencyMs;
    return f;
}

int StepPlayedSamples(int captureLength, int delaySamples, int sampleRate, const StepOutputFigures& f,
                      int loopLength) {
    const double leadIn = static_cast<double>(f.leadInBlocks + 1) * f.blockFrames;
    const double afterCapture = static_cast<double>(sampleRate) * (f.latencyMs + kMessageAllowanceMs) / 1000.0 +
                                f.blockFrames + kFadeFrames;
    const double played = leadIn + std::max(captureLength, 0) + std::max(delaySamples, 0) + afterCapture;
    return static_cast<int>(std::min(played, static_cast<double>(loopLength)));
}

int StepLeadInSilenceMs(int sampleRate) {
    if (sampleRate <= 0)
        return 0;
    return static_cast<int>(1000LL * loopengine::LeadingSilentBlocks() * loopengine::BufferFrames() / sampleRate);
}

std::chrono::steady_clock::time_point StepPauseEnd(std::chrono::steady_clock::time_point outputClosed,
                                                   std::chrono::milliseconds pause, int sampleRate) {
    // A close that leaves the device running returns once the fade was handed to the device:
    // the cycle that took it plays it, and the fade's decaying tail after it, to its end.
    std::chrono::steady_clock::duration fadeStillToPlay{0};
    if (::SoundCloseKeepsDeviceRunning() && sampleRate > 0)
        fadeStillToPlay = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(
            static_cast<double>(std::max(loopengine::BufferFrames(), kFadeFrames)) / sampleRate));
    return outputClosed + fadeStillToPlay + pause - std::chrono::milliseconds(StepLeadInSilenceMs(sampleRate));
}

void AwaitStepPause(std::chrono::steady_clock::time_point outputClosed, std::chrono::milliseconds pause,
                    int sampleRate) {
    if (::SoundOutputStartPlacedByFrames() && sampleRate > 0) {
        ::SoundPlaceNextOutputStart(static_cast<long long>(pause.count()) * sampleRate / 1000);
        return;
    }
    std::this_thread::sleep_until(StepPauseEnd(outputClosed, pause, sampleRate));
}

int ExcitationTaperSamples() { return loopengine::FadeFrames(); }

void EndExcitationAfter(float* loop, int played, int loopLength) {
    if (played >= loopLength)
        return;
    played = std::max(played, 0);
    const int taper = std::min(ExcitationTaperSamples(), loopLength - played);
    // A loop too short for the whole fade fades as far down in what it has left.
    const float step = taper < ExcitationTaperSamples()
                           ? static_cast<float>(std::pow(loopengine::kFadeStartGain / loopengine::kFadeDoneGain,
                                                         1.0 / taper) * 1.0001)
                           : loopengine::kFadeStep;
    float gain = loopengine::kFadeStartGain;
    for (int i = 0; i < taper; ++i) {
        gain /= step;
        loop[played + i] = gain > loopengine::kFadeDoneGain ? loop[played + i] * gain : 0.0f;
    }
    std::memset(loop + played + taper, 0, sizeof(float) * static_cast<size_t>(loopLength - played - taper));
}

}  // namespace dunx
