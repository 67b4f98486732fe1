// steppedsine/SteppedRunCore.h — what the four voltage and level measurements share, with no
// window attached: the voltage limits and tables, the timing of one step, the burst
// amplitude, the input scaling, the analysis of a captured step, the pauses between bursts,
// and the search of the distortion-limited level. The dialogs plan a run here, check every
// planned step before they touch their record, and hand each captured step back here.
#pragma once

#include "steppedsine/TarviSettings.h"
#include "steppedsine/VoltageSweepRecords.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr int kSweepBufferSamples = 262144;  // excitation and capture buffers

// ---- voltages -------------------------------------------------------------------------------

// Peak-to-rms ratio of the excitation of each distortion mode: 0 sine, 1 DIN and 2 SMPTE
// (4:1 two-tone), 3 and 4 CCIF (equal tones); any other mode is a sine.
inline constexpr float kSineCrest = 1.4142135f;
inline constexpr float kFourToOneCrest = 1.718f;
inline constexpr float kEqualTonesCrest = 2.0f;
float DistortionModeCrest(int mode);

struct DistortionTones {
    float f1 = 0;
    float f2 = 0;         // = f1 for the sine
    float ratio = 1;      // amplitude of tone 1 over tone 2
    bool twoTone = false;
};
// The tones of a mode; the sine (mode 0 and unknown modes) is at `sineFrequency`.
DistortionTones DistortionModeTones(int mode, float sineFrequency);

// The largest rms voltage: the full-scale peak at the amplifier output over the crest factor
// and 1.12 of headroom. The smallest: 100 dB below a full-scale sine.
float MaxRmsVoltage(const tarvi::DeviceSettings& device, float crest);
float MinRmsVoltage(const tarvi::DeviceSettings& device);

// N logarithmic voltages from start to stop, or N + 1 linear ones (each the previous plus
// (stop − start) / N in single precision, the last the stop itself). A stop not above the
// start gives the start alone.
std::vector<float> BuildVoltageTable(float start, float stop, int steps, bool logarithmic);

// Peak amplitude, as a fraction of digital full scale, that gives `volts` rms at the
// amplifier output for an excitation of crest factor `crest`.
float SweepBurstPeak(float volts, const tarvi::DeviceSettings& device, float crest);

// Full-scale input in millivolts (or volts) per unit, left and right.
struct SweepInputScale {
    float left = 1;
    float right = 1;
    float Of(int channel) const { return channel == 0 ? left : right; }
};
SweepInputScale SweepInputScaleFactors(const tarvi::DeviceSettings& device, bool volts);

// ---- one step -------------------------------------------------------------------------------

struct SweepStepTiming {
    double integration = 0;  // s: whole periods of f, one more than needed
    int analysed = 0;        // samples analysed
    double transient = 0;    // s skipped before the analysis
    int skipped = 0;         // samples skipped
    double stepTime = 0;     // s: integration + transient + input/output delay
    int captured = 0;        // samples captured per step
    bool FitsCaptureBuffer() const { return captured <= kSweepBufferSamples; }
};
// The integration is raised to 5 periods of f (4 above 50 kHz, 3 above 100 kHz, for f below
// 20 Hz) and to 2048 samples, then made whole periods plus one. The transient is at most 1 s,
// at least two periods and at least 50 ms. The capture holds it all with a margin of 1.1.
SweepStepTiming ComputeSweepStepTiming(double f, int fs, double integration, double transient, double ioDelay);

inline constexpr const char* kSweepStepTooLongText = "Intg. time + i/o delay large for current buffer! ";

// The pause before a burst, in whole milliseconds as the waits take it (trunc(P·1000 + 1)).
int SweepPauseMilliseconds(double seconds);
// Linearity: power reduction × step time × a², at least 0.1 s.
double LinearityPause(double powerReduction, double stepTime, double peak);
// Distortion-limited level: max(2, a² × power reduction) × (step time + 50 ms), at least 0.2 s,
// so the loudspeaker rests at least twice the burst.
double DistLimitPause(double powerReduction, double stepTime, double peak);

// ---- planned runs ---------------------------------------------------------------------------

// Everything a voltage run needs, or the message that refuses it. Every check runs before the
// dialog empties its record, so a refused start keeps the previous result.
struct VoltageRunPlan {
    std::vector<float> voltages;
    DistortionTones tones;
    float crest = kSineCrest;
    int fs = 48000;
    SweepStepTiming timing;
    SweepInputScale scale;
};
struct PlanOrRefusal {
    std::optional<VoltageRunPlan> plan;
    std::string refusal;
};
PlanOrRefusal PlanDisplacementRun(const tarvi::DisplacementSettings& s, const tarvi::DeviceSettings& device);
PlanOrRefusal PlanDistortionRun(const tarvi::VStepDistSettings& s, const tarvi::DeviceSettings& device);
PlanOrRefusal PlanLinearityRun(const tarvi::LinearitySettings& s, const tarvi::DeviceSettings& device);

// The frequencies of a distortion-limited run: 1/N-octave steps from the start until the
// first one above the stop, ending early above fs/8 (whole hertz) or at 201 entries.
std::vector<float> DistLimitFrequencies(float start, float stop, int octaveFraction, int fs);
struct DistLimitPlan {
    std::vector<float> frequencies;
    std::vector<SweepStepTiming> timings;  // by frequency
    SweepInputScale scale;                  // volts per unit
};
// Refused (kSweepStepTooLongText) when a step at any planned frequency would overflow the capture.
std::optional<DistLimitPlan> PlanDistLimitRun(const tarvi::DistLimitSettings& s, const tarvi::DeviceSettings& device);

// ---- analysis of a captured step ------------------------------------------------------------

// Copies the n analysed samples after the skipped ones, scales them to mV or V and applies
// the analysis window.
void PrepareSweepStepChannel(const float* capture, const SweepStepTiming& timing, float scale, float* out);

// 20·log10 of an rms magnitude, -200 dB below 1e-10.
float SweepAmplitudeDb(float value);

struct DistortionStep {
    float level = 0;       // rms of the tones (mV or V as scaled)
    float distortion = 0;  // %
};
// One step of distortion against level in its mode.
DistortionStep AnalyseDistortionStep(int mode, const float* x, int n, int fs, const DistortionTones& tones);

struct DisplacementStep {
    float fundamental = 0;
    float thd = 0;  // % of fundamental and harmonics together
    std::optional<float> d2, d3;  // % of the fundamental, only below half the rate
    float md2 = 0, md3 = 0;       // %
    bool imdBeyondHalfRate = false;  // f2 + 2 f1 above half the rate: report, then go on
    float displacement = 0;          // mm peak
};
// `sensor` may be null (no displacement sensor); its magnitude at f1 in mV over the
// sensitivity in mV/mm, as a peak.
DisplacementStep AnalyseDisplacementStep(const float* response, const float* sensor, int n, int fs, float f1, float f2,
                                         bool imd, float sensitivity);
// Records a step: the voltage, THD, the harmonics that were measured, IMD and displacement,
// and the cursor on the new point. False when the record is full.
bool AppendDisplacementStep(DisplacementData& record, float volts, const DisplacementStep& step, bool imd,
                            bool withSensor);

// The fundamental magnitude times `correction` and the THD against it (harmonics 2..11);
// the same correction scales fundamental and harmonics, so it leaves the THD as it is.
void MeasureFundamentalAndThd(const float* x, float f, int fs, int n, float correction, float* fundamental,
                              float* thdRatio);

// The step of a distortion-limited run at frequency f: the response level in dBV (dB SPL
// with a microphone of `micSensitivity` mV/Pa, 0 for none), its THD against the fundamental,
// and the excitation's level and THD when the other channel is given (else -100 dBV and 0).
struct DistLimitStep {
    float level = 0;
    float thd = 0;  // %
    float excitationLevel = -100;
    float excitationThd = 0;  // %
};
DistLimitStep AnalyseDistLimitStep(const float* response, const float* excitation, int n, int fs, float f,
                                   float micCorrection, float micSensitivity);

// ---- starting a run and recording its steps ------------------------------------------------

// A run empties its record and names it anew; call these only with a plan that passed, so a
// refused start keeps the previous result.
void BeginDisplacementRecord(DisplacementData& record, const tarvi::DisplacementSettings& s);
void BeginDistortionRecord(DistortionTarviData& record, const VoltageRunPlan& plan, int mode);
void BeginLinearityRecord(LinearityTarviData& record, float frequency);
void BeginDistLimitRecord(SplDistLimitData& record, const DistLimitPlan& plan, const tarvi::DistLimitSettings& s);
// One step appended (the level in mV stored in V) with the cursor on it; false when full.
bool AppendDistortionStep(DistortionTarviData& record, float setVoltage, const DistortionStep& step);
bool AppendLinearityStep(LinearityTarviData& record, float excitationVolts, float responseVolts);
// Stored under the frequency's index, the cursor on the last point.
bool StoreDistLimitStep(SplDistLimitData& record, int index, float f, const DistLimitStep& step);

// ---- the search of the distortion-limited level ---------------------------------------------

// Levels in dB re digital full scale. At each frequency the first step sets the direction
// (up while below the limit, down while above); the search moves on once the THD crosses the
// limit, or when a bound stops it (the level then goes back one step). The level carries
// over to the next frequency.
class DistLimitSearch {
public:
    enum class Move { Repeat, NextFrequency };
    DistLimitSearch(float dynamicRange, float step);

    float Level() const { return level_; }
    float MaxLevel() const { return max_; }
    float MinLevel() const { return min_; }
    int Direction() const { return direction_; }

    // The THD (%) of the step just measured at Level(), against the limit (%).
    Move Measured(float thdPercent, float limitPercent);
    // The excitation distorts and the user goes on: the top comes down by one step for the
    // rest of the run, and the search moves to the next frequency.
    Move ExcitationClipped();
    // Called when the next frequency starts.
    void NextFrequency();

private:
    float step_;
    float level_;
    float min_;
    float max_ = -1;
    int direction_ = 0;
    bool firstStep_ = true;
};
// The clipping question is asked when the excitation's own THD exceeds 3 % or half the limit.
bool ExcitationSeemsClipped(float excitationThdPercent, float limitPercent);
