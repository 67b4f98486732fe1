// spl/SplMeterSession.h — one run of the integrating sound level meter around its chain: block
// timing, the nine settling blocks, the 100 ms and one-second writes into the SPL history,
// the overload of each second, the auto-stop at the logging time and the values of the
// large-font display. Headless; the meter window starts, feeds and stops it.
#pragma once

#include "spl/SplMeterChain.h"

#include <ctime>

class CSplHistory;

inline constexpr const char* kSplOverrunMessage = "This computer is slow for realtime SPL metering";
inline constexpr const char* kSplNoHistoryMemoryMessage =
    "No available memory for full history record!\nPlease use shorter integration time!";

// What the large-font display and the graph's current values show.
struct SplDisplayLevels {
    float leq = -200, slow = -200, fast = -200, impulse = -200, peakSecond = -200;
    int splLetter = 'A';
    int leqLetter = 'A';
};

struct SplMeterSetup {
    int sampleRate = 48000;
    int splLetter = 'A';
    int leqLetter = 'A';
    double loggingTime = 630;  // s
    bool recordHistory = true;
    bool stopOnLogged = false;
};

class CSplMeterSession {
public:
    explicit CSplMeterSession(CSplHistory* history) : history_(history) {}

    // Before the stream starts: the chain for the rate and letters, block timing, and the
    // history sized for the logging time. False when the history could not be sized; the
    // run then goes on without history (RecordHistory() is false).
    bool Prepare(const SplMeterSetup& setup);
    // The stream runs: a fresh block count, the history active from now.
    void Started(std::time_t now);
    // The stream did not start: the history is left inactive and without arrays.
    void StartFailed();
    // Record/Reset while recording: levels and history start again, the stream runs on.
    void Restart(std::time_t now);
    // The stream stopped (any way): the history is inactive and its 100 ms record trimmed.
    void Finished();

    // The microphone channel's input peak of each engine message (1.0 = full scale): any
    // overload within a second marks that second.
    void NoteInputPeak(float peak);
    // "Stop on reaching logging time": due once the elapsed time passed the logging time.
    bool AutoStopDue() const;
    // One block through the chain and into the history. True when the graph is due for a
    // repaint (every 500 ms).
    bool ProcessBlock(const float* samples, int n, float calibration);

    CSplMeterChain& Chain() { return chain_; }
    const CSplMeterChain& Chain() const { return chain_; }
    const SplDisplayLevels& Display() const { return display_; }
    bool RecordHistory() const { return recordHistory_; }
    void SetRecordHistory(bool on) { recordHistory_ = on; }
    bool Overload() const { return overload_; }
    double Elapsed() const { return elapsed_; }
    unsigned BlockCounter() const { return blockCounter_; }
    int BlockLength() const { return blockLength_; }
    double BlockDuration() const { return blockDuration_; }
    const SplMeterSetup& Setup() const { return setup_; }

private:
    CSplHistory* history_;
    CSplMeterChain chain_;
    SplMeterSetup setup_;
    SplDisplayLevels display_;
    bool recordHistory_ = true;
    int blockLength_ = 4800;
    double blockDuration_ = 0.1;
    double secondStep_ = 1.0;
    double elapsed_ = 0;
    unsigned blockCounter_ = 0;
    bool overload_ = false;
};
