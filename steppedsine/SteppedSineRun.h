// steppedsine/SteppedSineRun.h — Tarvi's stepped-sine measurement without a window: the
// 1/N-octave table on bins of the 262144-sample burst, each step's timing, the analysis of a
// recorded step into the current record, and the run that plays and records one step after
// the other through the engine. The frame presents, forwards the engine's block-ready
// message here and redraws.
#pragma once

#include "audio/StreamKeeping.h"
#include "impedance/WholeStepCheck.h"

#include <functional>
#include <string>
#include <vector>

class CFrCompData;
class TarviDocData;
struct TarviData;
class wxWindow;  // the engine's message target, never dereferenced here

namespace tarvi {

struct TarviSettings;
struct DeviceSettings;

inline constexpr int kStepBufferLength = 262144;
inline constexpr int kMaxStepCount = 1023;

// The bin-exact step frequencies from the start frequency up to the first at or above the
// stop frequency, strictly increasing, at most 1023 and below fs/2. Refused (0, empty table)
// after "Start frequency greater than stop frequency!"; a stop frequency above fs/2 warns
// and builds the table all the same.
int BuildFrequencyTable(const TarviSettings& settings, std::vector<float>& table);

struct StepTiming {
    float integrationTime = 0;  // s, whole periods of the step frequency
    int integrationLength = 0;  // analysed samples per channel
    float transientTime = 0;    // s
    int transientLength = 0;    // samples skipped before the analysed block
    int captureLength = 0;      // samples recorded per channel
};
// Whole periods over at least the minimum integration time (5 periods, fewer below 20 Hz at
// high rates; at least 2048 samples) after a transient of 2 periods .. 1 s (at least 20 ms).
// False after "Intg. time + i/o delay large for current buffer! " when the capture with the
// delay and a 10 % margin would not fit the capture buffers.
bool ComputeStepTiming(float f0, int fs, float minIntegration, float transient, float ioDelay, StepTiming& timing);

struct StepContext {
    int numChannels = 2;      // 1 level of the response channel, 2 response against reference
    int responseChannel = 0;  // 0 left, 1 right
    float leftScale = 1;      // volts per full-scale unit
    float rightScale = 1;
    float compensation = 1;   // linear factor of the microphone curve at the fundamental
    int frCompState = 0;
};
struct StepLevels {
    float leftDb = -100;  // input peaks in dBFS before scaling (-100 for silence)
    float rightDb = -100;
};
// One recorded step (n samples per channel, scaled and windowed in place) at f0: appends the
// fundamental's level and phase to `record`, and the harmonic levels 2 .. 5, 6+ and the THD
// as far as they lie below fs/2.
StepLevels AnalyseStep(float* left, float* right, int n, float f0, int fs, const StepContext& context,
                       TarviData& record);

class SteppedSineRun {
public:
    // Run: the table and the first step; once that step's streams opened, the AutoOvr
    // overlay, the renewed document and the reset record. A refused start (the table, the
    // step's timing, a device that does not open) leaves the document as it was. Returns
    // whether the run goes on (MeasurementRunning says the same).
    bool Start(TarviDocData& doc, wxWindow* target);
    // The block-ready handler: closes the streams, analyses the step into the current record
    // (unless Stop came meanwhile), pauses, and starts the next step. Returns whether the
    // run goes on. The pause counts from the output's fade: the fade, the analysis and the
    // next step's excitation fall within it.
    // `analysed` runs after a step's point went into the record, before the pause ends (the
    // frame redraws there). A capture that ran past what the step played is not analysed:
    // the step is made again after the pause, and when that one runs past too the run stops
    // with kStepCaptureLateText, the steps measured before kept.
    bool OnStepReady(TarviDocData& doc, const std::function<void()>& analysed = {});
    // Clears the flag: the step in flight finishes recording and is not analysed.
    void Stop();
    // Play and capture closed at once, the run ended: a stream in trouble (its server gone).
    void StopAtOnce();

    // Whether the last Start renewed the document (it did when the run started).
    bool DocumentRenewed() const { return renewed_; }
    const std::vector<float>& Table() const { return table_; }
    const StepTiming& Timing() const { return timing_; }
    int StepIndex() const { return stepIndex_; }
    float StepFrequency() const { return stepFrequency_; }
    int CaptureLength() const { return timing_.captureLength; }
    const StepLevels& Levels() const { return levels_; }
    // Volts per full-scale unit of the inputs, as the last Start took them from the devices.
    float LeftScale() const { return leftScale_; }
    float RightScale() const { return rightScale_; }

private:
    // The step's timing and its excitation, as much of the loop as the step plays: made while
    // the pause before the step runs, so that the step's opens follow the pause at once.
    bool PrepareStep();
    // Play and capture of the prepared step.
    bool OpenStep();
    // The AutoOvr overlay, the new document and its record reset for the run's settings.
    void RenewDocument(TarviDocData& doc);

    wxWindow* target_ = nullptr;
    std::vector<float> table_;
    StepTiming timing_;
    int played_ = 0;  // samples of the excitation the step plays (dunx::StepPlayedSamples)
    dunx::WholeStepCheck wholeStep_;
    // Engaged from the run's start to its end; the run's own end lets it go too.
    StreamKeeping keeping_;
    int stepIndex_ = 0;
    float stepFrequency_ = 0;
    float leftScale_ = 1, rightScale_ = 1;
    StepLevels levels_;
    bool renewed_ = false;
};

// The status texts of the level panes: " L:OVRL" above -0.01 dBFS, else " L:%.1f".
std::string LevelPaneText(char channel, float db);

}  // namespace tarvi
