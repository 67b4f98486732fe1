// audio/SoundEngineState.h — the engine's process-wide state shared by the composite
// operations (GUI thread) and the real-time callbacks, and the callback type.
#pragma once

#include <atomic>

class CSampleRing;
class wxWindow;

// One device buffer of interleaved samples: (buffer, bytes, channels, format code).
// Returns non-zero to go on, 0 to stop.
using SoundBufferCallback = int (*)(void* buffer, int bytes, int channels, int format);

// Everything the GUI writes before a start and the callbacks then own is a plain value
// (the start, a thread creation or a server activation, orders the writes); what both
// sides touch while a stream runs is atomic, and the buffers behind a message are handed
// over by the release/acquire pair of the message queue.
struct SoundEngineState {
    int driverKind = 0; // 1 the stream driver (JACK); anything else the wave layer (ALSA)
    std::atomic<wxWindow*> targetWindow{nullptr};
    unsigned outputPosition = 0;
    int outputLength = 0;
    const float* outputSignal = nullptr;
    int leadingSilentBlocks = 0;
    int blockLength = 0;
    int writeIndex = 0;
    int alignFlag = 0;
    unsigned phaseCounter = 0;
    int alignPeriod = 0;
    int skipBlocks = 0;
    std::atomic<int> interChannelDelay{0};
    std::atomic<float> leftPeak{0};
    std::atomic<float> rightPeak{0};
    // The largest peaks of every block since the stream started: the window thread may take a
    // block's message after later blocks came, when the latest peaks above no longer hold it.
    std::atomic<float> heldLeftPeak{0};
    std::atomic<float> heldRightPeak{0};
    int periodCount = 0;
    int averages = 0;
    std::atomic<int> stopRequest{0};
    int excitationPlays = 0;
    CSampleRing* leftRing = nullptr;
    CSampleRing* rightRing = nullptr;
    std::atomic<int> captureRunning{1};
};

SoundEngineState& GetSoundEngineState();

// The sweep builder of the signal generator: n samples with `leadingZeros` zeros first,
// logarithmic or linear. The generator library installs it at start-up; until then the
// response measurement plays the excitation buffer as it stands.
using SoundSweepGenerator = void (*)(bool logarithmic, float* out, int n, int leadingZeros,
                                     int rate, int prePulse);
void SoundSetSweepGenerator(SoundSweepGenerator generator);
