// steppedsine/SteppedRunCore.cpp — planning, timing, analysis and search of the voltage and
// level measurements.
#include "steppedsine/SteppedRunCore.h"
#include "core/CalibrationRanges.h"

#include "dsp/SpectrumUtils.h"
#include "platform/CLocaleText.h"
#include "steppedsine/DistortionMeasures.h"
#include "steppedsine/TarviSignal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* kTooManyStepsText = "Reduce number of voltage steps (<200)!";
constexpr const char* kTooFewStepsText = "Increase number of voltage steps";
constexpr const char* kStartTooLowText = "Min. output voltage very low (<-100dBFS)!";
constexpr const char* kRateTooLowText = "Error:Sample rate low for current frequency!";

// The empty plan marks the refusal, and the text says why. A plan that passed carries an empty
// text instead.
PlanOrRefusal Refuse(std::string text) { return {std::nullopt, std::move(text)}; }

// The step counts a voltage table may be built from: at most 200 steps (201 voltages).
const char* StepCountRefusal(int steps) {
    if (steps > 200)
        return kTooManyStepsText;
    if (steps < 1)
        return kTooFewStepsText;
    return nullptr;
}

// The part of every voltage run after its own checks: table, scaling and the timing that
// must fit the capture buffer.
PlanOrRefusal FinishPlan(VoltageRunPlan plan, float start, float stop, int steps, bool logarithmic,
                         const tarvi::DeviceSettings& device, bool volts, double integration, double transient,
                         double ioDelay) {
    // The tones and the sample rate must already be in the plan, because the timing is computed
    // from them.
    plan.voltages = BuildVoltageTable(start, stop, steps, logarithmic);
    plan.scale = SweepInputScaleFactors(device, volts);
    // Timing follows tone 1, the lower one of a two-tone pair, so the whole periods are counted on
    // the slower signal.
    plan.timing = ComputeSweepStepTiming(plan.tones.f1, plan.fs, integration, transient, ioDelay);
    // The buffer of 262144 samples lasts about 5.46 s at 48 kHz. With the margin of 1.1 in
    // `captured`, a step may take about 4.96 s.
    if (!plan.timing.FitsCaptureBuffer())
        return Refuse(kSweepStepTooLongText);
    return {std::move(plan), {}};
}

}  // namespace

float DistortionModeCrest(int mode) {
    if (mode == 1 || mode == 2)
        return kFourToOneCrest;
    if (mode == 3 || mode == 4)
        return kEqualTonesCrest;
    return kSineCrest;
}

DistortionTones DistortionModeTones(int mode, float sineFrequency) {
    switch (mode) {
    case 1:
        return {250, 8000, 4, true};
    case 2:
        return {60, 7000, 4, true};
    case 3:
        return {13000, 14000, 1, true};
    case 4:
        return {19000, 20000, 1, true};
    default:
        return {sineFrequency, sineFrequency, 1, false};
    }
}

// With a gain of 10, 2000 mV full scale and a sine, 20000 / 1.414 / 1120 gives about 12.6 V. The
// 1120 joins the change from mV to V (1000) with the headroom of 1.12.
float MaxRmsVoltage(const tarvi::DeviceSettings& device, float crest) {
    return device.PowerAmpGain * device.LineOutFSmV / crest / 1120.0f;
}

// 1412 is the sine crest together with the change from mV to V, and 100000 is the 100 dB. A gain
// of 10 and 2000 mV give about 0.00014 V.
float MinRmsVoltage(const tarvi::DeviceSettings& device) {
    return device.PowerAmpGain * device.LineOutFSmV / 1412.0f / 100000.0f;
}

// The two spacings differ in length for the same `steps`: with 4 steps the logarithmic table has 4
// entries, while the linear one from 1 to 2 V has five: 1, 1.25, 1.5, 1.75 and 2.
std::vector<float> BuildVoltageTable(float start, float stop, int steps, bool logarithmic) {
    if (stop <= start || steps < 1)
        return {start};
    if (logarithmic) {
        std::vector<float> table(static_cast<std::size_t>(steps));
        LogFrequencyGrid(steps, table.data(), start, stop);
        return table;
    }
    const float step = (stop - start) / static_cast<float>(steps);
    std::vector<float> table{start};
    // The loop adds only the inner voltages and stops one step short, which leaves room for the
    // exact stop value below.
    for (int i = 1; i < steps; ++i)
        table.push_back(table.back() + step);
    table.push_back(stop);  // the last is the stop itself, whatever the sums drifted to
    return table;
}

// Inverse of MaxRmsVoltage apart from the headroom: 12.6 V sine at a gain of 10 and 2000 mV full
// scale gives a peak of about 0.89, which is 1/1.12.
float SweepBurstPeak(float volts, const tarvi::DeviceSettings& device, float crest) {
    return volts / device.PowerAmpGain / (device.LineOutFSmV / 1000.0f) * crest;
}

// Dividing by the external gain refers the reading to the point before that gain: 2000 mV full
// scale with a gain of 10 gives 200 in mV, or 0.2 in volts. The right channel starts from a full
// scale corrected by the left/right difference.
SweepInputScale SweepInputScaleFactors(const tarvi::DeviceSettings& device, bool volts) {
    const float unit = volts ? 1000.0f : 1.0f;
    SweepInputScale s;
    s.left = device.LineInFSmV / device.ExtLeftGain / unit;
    s.right = static_cast<float>(RightInputFullScaleMv(device.LineInFSmV, device.LRdiffdB) / device.ExtRightGain / unit);
    return s;
}

SweepStepTiming ComputeSweepStepTiming(double f, int fs, double integration, double transient, double ioDelay) {
    SweepStepTiming t;
    // A frequency of 0 (a damaged setting) has no periods to count: no step can hold it.
    if (!(f > 0) || fs <= 0) {
        // The largest int makes FitsCaptureBuffer false, so the planners refuse the run through
        // their normal check and nothing is divided by zero. The negated comparison also catches a
        // NaN frequency.
        t.captured = std::numeric_limits<int>::max();
        return t;
    }
    // Very low frequencies at high rates need many samples per period, so fewer periods are asked
    // for there. Below 20 Hz the minimum is 5 periods up to 50 kHz, 4 above that and 3 above 100
    // kHz.
    int periods = 5;
    if (f < 20) {
        if (fs > 100000)
            periods = 3;
        else if (fs > 50000)
            periods = 4;
    }
    // Counted in periods, so that a minimum of whole periods stays whole before the extra one.
    double cycles = std::max(f * integration, static_cast<double>(periods));
    // At 1000 Hz, 48 kHz and 0.01 s, 10 periods are only 480 samples. The count rises to 42.67
    // periods, and the next line makes it 43, or 2064 samples.
    if (std::trunc(fs * cycles / f) < 2048)
        cycles = 2048.0 * f / fs;
    // The extra period is added even to a whole count: 0.1 s at 1000 Hz is 100 periods and becomes
    // 101, so 0.101 s or 4848 samples at 48 kHz.
    t.integration = (std::floor(cycles) + 1) / f;
    t.analysed = static_cast<int>(fs * t.integration + 0.5);
    // The cap of 1 s applies to the requested time only, before the two-period minimum. At 1 Hz
    // the transient is therefore 2 s.
    t.transient = std::max(std::max(std::min(transient, 1.0), 2 / f), 0.05);
    t.skipped = static_cast<int>(fs * t.transient);
    t.stepTime = t.integration + t.transient + ioDelay;
    // The margin keeps the analysed block inside the capture: 0.101 s + 0.1 s without delay at 48
    // kHz gives 10612 samples, while 4800 skipped and 4848 analysed need 9648.
    t.captured = static_cast<int>(fs * t.stepTime * 1.1);
    return t;
}

// The added 1 rounds a fraction up and lengthens a whole number of milliseconds by one, so the
// wait is not shorter than asked: 0.1 s gives 101 ms.
int SweepPauseMilliseconds(double seconds) { return static_cast<int>(seconds * 1000 + 1); }

// The pause grows with the burst's power, hence the squared peak. A reduction of 10, a 0.2 s step
// and a peak of 0.5 give 0.5 s; at a peak of 0.1 the product is 0.02 s and the minimum of 0.1 s
// holds.
double LinearityPause(double powerReduction, double stepTime, double peak) {
    return std::max(0.1, powerReduction * stepTime * peak * peak);
}

// With a reduction of 10 and a 0.2 s step, a peak of 0.9 gives 8.1 × 0.25 s, about 2 s. At a peak
// of 0.1 the factor of 2 takes over and the pause is 0.5 s.
double DistLimitPause(double powerReduction, double stepTime, double peak) {
    return std::max(0.2, std::max(2.0, peak * peak * powerReduction) * (stepTime + 0.05));
}

PlanOrRefusal PlanDisplacementRun(const tarvi::DisplacementSettings& s, const tarvi::DeviceSettings& device) {
    const int steps = s.DisplacementNumVoltageSteps;
    if (const char* refusal = StepCountRefusal(steps))
        return Refuse(refusal);
    VoltageRunPlan plan;
    const bool imd = s.DisplacementMeasureIMD != 0;
    plan.crest = imd ? kFourToOneCrest : kSineCrest;
    // The second tone sits at 8.5 times the first, so 60 Hz pairs with 510 Hz.
    // BeginDisplacementRecord repeats this factor for the record, and the two must change
    // together.
    plan.tones = {s.DisplacementF1, 8.5f * s.DisplacementF1, 4, imd};
    plan.fs = s.DisplacementSamplerate;
    if (s.DisplacementVoltageStart < MinRmsVoltage(device))
        return Refuse(kStartTooLowText);
    // The limit depends on the crest chosen above: the 4:1 signal has higher peaks for the same
    // rms, so its largest voltage is lower than that of a sine.
    const float vmax = MaxRmsVoltage(device, plan.crest);
    if (s.DisplacementVoltageStop > vmax)
        return Refuse(CFormat(
            "Max. output voltage (stop value) too high for current power amp. gain!\n\n Enter Vmax < %fV rms", vmax));
    // The false asks for input scaling in millivolts, the unit in which AnalyseDisplacementStep
    // takes the sensor signal.
    return FinishPlan(std::move(plan), s.DisplacementVoltageStart, s.DisplacementVoltageStop, steps,
                      s.DisplacementUseVoltageStep != 0, device, false, s.DisplacementIntgTime,
                      s.DisplacementTransitTime, s.DisplacementIODelay);
}

PlanOrRefusal PlanDistortionRun(const tarvi::VStepDistSettings& s, const tarvi::DeviceSettings& device) {
    VoltageRunPlan plan;
    plan.fs = s.VStepDistSampleRate;
    const float halfRate = static_cast<float>(plan.fs / 2);
    // The frequency field is checked in every mode, even where the mode's tones replace it.
    if (halfRate < s.VStepDistFo)
        return Refuse(kRateTooLowText);
    plan.tones = DistortionModeTones(s.VStepDistortionMode, s.VStepDistFo);
    plan.crest = DistortionModeCrest(s.VStepDistortionMode);
    // The higher tone decides here. Mode 4 needs 20000 Hz, so a rate of 32000 with its half of
    // 16000 is refused.
    if (halfRate < plan.tones.f2)
        return Refuse(kRateTooLowText);
    if (const char* refusal = StepCountRefusal(s.VStepDistNumSteps))
        return Refuse(refusal);
    if (s.VStepDistStart < MinRmsVoltage(device))
        return Refuse(kStartTooLowText);
    const float vmax = MaxRmsVoltage(device, plan.crest);
    if (s.VStepDistStop > vmax)
        return Refuse(CFormat("Max. output voltage too high for current power amp. gain!\n\n Enter Vmax < %fV", vmax));
    // Millivolts again, which AppendDistortionStep relies on when it divides the level by 1000.
    return FinishPlan(std::move(plan), s.VStepDistStart, s.VStepDistStop, s.VStepDistNumSteps,
                      s.VStepDistLogSteps != 0, device, false, s.VStepDistIntgTime, s.VStepDistTransTime, s.ioDelay);
}

PlanOrRefusal PlanLinearityRun(const tarvi::LinearitySettings& s, const tarvi::DeviceSettings& device) {
    if (const char* refusal = StepCountRefusal(s.LinearityNumSteps))
        return Refuse(refusal);
    VoltageRunPlan plan;
    plan.fs = s.LinearitySampleRate;
    // Mode 0 is the plain sine, and the plan keeps its default crest, which is the sine's, so the
    // limit below uses the same figure.
    plan.tones = DistortionModeTones(0, s.LinearityFo);
    const float vmax = MaxRmsVoltage(device, kSineCrest);
    if (s.LinearityStop > vmax)
        return Refuse(CFormat("Max. output voltage too high for current power amp. gain!\n\n Enter Vmax < %fV", vmax));
    // This run scales its input to volts, so AppendLinearityStep stores both values without a
    // division.
    return FinishPlan(std::move(plan), s.LinearityStart, s.LinearityStop, s.LinearityNumSteps,
                      s.LinearityLogSteps != 0, device, true, s.LinearityIntgTime, s.LinearityTransTime, s.ioDelay);
}

// The test looks at the last entry before adding the next, so the table may end one step above the
// stop: 100 to 500 Hz in whole octaves at 48 kHz gives 100, 200, 400 and 800. The start is always
// included, even above fs/8. A fraction below 1 counts as 1.
std::vector<float> DistLimitFrequencies(float start, float stop, int octaveFraction, int fs) {
    const float ratio = static_cast<float>(std::pow(2.0, 1.0 / std::max(octaveFraction, 1)));
    const float top = static_cast<float>(fs / 8);
    std::vector<float> table{start};
    while (table.back() <= stop) {
        const float next = table.back() * ratio;
        if (next > top || static_cast<int>(table.size()) >= kSweepMaxPoints)
            break;
        table.push_back(next);
    }
    return table;
}

std::optional<DistLimitPlan> PlanDistLimitRun(const tarvi::DistLimitSettings& s, const tarvi::DeviceSettings& device) {
    DistLimitPlan plan;
    plan.frequencies = DistLimitFrequencies(s.DistLimitFrStart, s.DistLimitFrStop, s.DistLimitOctRes, s.DistLimitSRate);
    // Each frequency gets its own timing at the same index, and the first one that does not fit
    // refuses the whole run, so a run cannot fail on length halfway through.
    for (float f : plan.frequencies) {
        plan.timings.push_back(
            ComputeSweepStepTiming(f, s.DistLimitSRate, s.integrationTime, s.DistLimitTranTime, s.ioDelay));
        if (!plan.timings.back().FitsCaptureBuffer())
            return std::nullopt;
    }
    plan.scale = SweepInputScaleFactors(device, true);
    return plan;
}

// `out` needs room for `timing.analysed` values. `capture` must hold the skipped and the analysed
// samples together, which a timing that passed FitsCaptureBuffer ensures for a buffer of full
// size.
void PrepareSweepStepChannel(const float* capture, const SweepStepTiming& timing, float scale, float* out) {
    for (int i = 0; i < timing.analysed; ++i)
        out[i] = capture[timing.skipped + i] * scale;
    tarvi::ApplyAnalysisWindow(2, out, timing.analysed);
}

float SweepAmplitudeDb(float value) { return value < 1e-10f ? -200.0f : static_cast<float>(20 * std::log10(value)); }

DistortionStep AnalyseDistortionStep(int mode, const float* x, int n, int fs, const DistortionTones& tones) {
    const MagnitudeAt magnitude = GoertzelMagnitudes(x, n, fs);
    DistortionStep step;
    // Modes outside 1 to 4 are treated as a sine here, as in DistortionModeTones and
    // DistortionModeCrest, so the three must keep the same split.
    if (mode < 1 || mode > 4) {
        const HarmonicContent h = MeasureHarmonics(magnitude, tones.f1, fs, 6);
        step.level = h.fundamental;
        step.distortion = 100 * ThdOfTotal(h);
        return step;
    }
    const float a1 = magnitude(tones.f1), a2 = magnitude(tones.f2);
    // The two tones add as powers: 400 mV and 100 mV give about 412 mV.
    step.level = std::sqrt(a1 * a1 + a2 * a2);
    step.distortion = 100 * (mode <= 2 ? ModulationDistortion(magnitude, tones.f1, tones.f2, fs)
                                       : CcifDistortion(magnitude, tones.f1, tones.f2, fs));
    return step;
}

DisplacementStep AnalyseDisplacementStep(const float* response, const float* sensor, int n, int fs, float f1, float f2,
                                         bool imd, float sensitivity) {
    const MagnitudeAt magnitude = GoertzelMagnitudes(response, n, fs);
    const HarmonicContent h = MeasureHarmonics(magnitude, f1, fs, 6);
    DisplacementStep step;
    step.fundamental = h.fundamental;
    step.thd = 100 * ThdOfTotal(h);
    // A harmonic that was not analysed leaves its optional empty instead of 0, so
    // AppendDisplacementStep can leave it out of the record.
    if (h.analysed[2])
        step.d2 = 100 * DistortionRatio(h.harmonic[2], h.fundamental);
    if (h.analysed[3])
        step.d3 = 100 * DistortionRatio(h.harmonic[3], h.fundamental);
    if (imd) {
        // With f2 at 8.5 f1 the sum is 10.5 f1: at 48 kHz an f1 of 2400 Hz gives 25200 Hz, above
        // 24000, and sets the flag. The flag does not stop the two measures below.
        step.imdBeyondHalfRate = 2 * f1 + f2 > static_cast<float>(fs / 2);
        step.md2 = 100 * ModulationDistortionOrder(magnitude, f1, f2, 2, fs);
        step.md3 = 100 * ModulationDistortionOrder(magnitude, f1, f2, 3, fs);
    }
    // The factor 1.412 turns rms into peak: 100 mV at 50 mV/mm gives about 2.82 mm.
    if (sensor != nullptr)
        step.displacement = DistortionRatio(GoertzelMagnitudes(sensor, n, fs)(f1) * 1.412f, sensitivity);
    return step;
}

bool AppendDisplacementStep(DisplacementData& record, float volts, const DisplacementStep& step, bool imd,
                            bool withSensor) {
    // The voltage goes in first, and when it is refused nothing else of the step is recorded. The
    // harmonics have counts of their own, because a step may lack them.
    if (!record.AddVoltage(volts))
        return false;
    if (withSensor)
        record.SetDisplacement(step.displacement);
    if (step.d2)
        record.AddD2(*step.d2);
    if (step.d3)
        record.AddD3(*step.d3);
    record.SetThd(step.thd);
    if (imd) {
        record.SetMd2(step.md2);
        record.SetMd3(step.md3);
    }
    record.cursor = record.count - 1;
    return true;
}

// The ratio is formed from the corrected fundamental, so the harmonics must be scaled by the same
// correction or the THD would shift with it.
void MeasureFundamentalAndThd(const float* x, float f, int fs, int n, float correction, float* fundamental,
                              float* thdRatio) {
    const HarmonicContent h = MeasureHarmonics(GoertzelMagnitudes(x, n, fs), f, fs, 11);
    *fundamental = correction * h.fundamental;
    *thdRatio = DistortionRatio(correction * static_cast<float>(std::sqrt(h.harmonicPower)), *fundamental);
}

DistLimitStep AnalyseDistLimitStep(const float* response, const float* excitation, int n, int fs, float f,
                                   float micCorrection, float micSensitivity) {
    DistLimitStep step;
    float fundamental = 0, ratio = 0;
    // `fundamental` and `ratio` are reused for the excitation below, so the response figures are
    // taken out of them before that call.
    MeasureFundamentalAndThd(response, f, fs, n, micCorrection, &fundamental, &ratio);
    step.thd = 100 * ratio;
    step.level = SweepAmplitudeDb(fundamental);
    // Volts to pascals: the level re 20 uPa.
    if (micSensitivity > 0)
        step.level -= static_cast<float>(20 * std::log10(micSensitivity / 1000.0 * 0.00002));
    // The excitation gets a correction of 1, and its level stays in dBV even when the response is
    // given in dB SPL. Without the channel the defaults of DistLimitStep stand.
    if (excitation != nullptr) {
        MeasureFundamentalAndThd(excitation, f, fs, n, 1.0f, &fundamental, &ratio);
        step.excitationThd = 100 * ratio;
        step.excitationLevel = SweepAmplitudeDb(fundamental);
    }
    return step;
}

void BeginDisplacementRecord(DisplacementData& record, const tarvi::DisplacementSettings& s) {
    record.count = record.d2Count = record.d3Count = record.cursor = 0;
    record.path = "untitled.vdx";
    record.f1 = s.DisplacementF1;
    record.f2 = 8.5f * s.DisplacementF1;
    record.displacementMeasured = s.DisplacementDoMeasure != 0 ? 1 : 0;
    record.imdMeasured = s.DisplacementMeasureIMD != 0 ? 1 : 0;
}

void BeginDistortionRecord(DistortionTarviData& record, const VoltageRunPlan& plan, int mode) {
    record.count = record.cursor = 0;
    record.path = "untitled.vsd";
    record.f0 = record.f1 = plan.tones.f1;
    record.f2 = plan.tones.f2;
    record.mode = mode;
}

void BeginLinearityRecord(LinearityTarviData& record, float frequency) {
    record.count = record.cursor = 0;
    record.path = "untitled.vsl";
    record.frequency = frequency;
}

void BeginDistLimitRecord(SplDistLimitData& record, const DistLimitPlan& plan, const tarvi::DistLimitSettings& s) {
    record.plannedCount = static_cast<int>(plan.frequencies.size());
    // The count is limited before the copy, which would otherwise run past the record's frequency
    // array.
    record.plannedCount = std::min(record.plannedCount, kSweepMaxPoints);
    std::copy_n(plan.frequencies.begin(), record.plannedCount, record.frequency);
    record.thdLimit = s.DistLimitDistortionLimit;
    record.levelStep = s.DistLimitDBStep;
    record.excitationMeasured = s.DistLimitOthetCh != 0 ? 1 : 0;
    record.count = record.cursor = 0;
    record.path = "untitled.spm";
}

bool AppendDistortionStep(DistortionTarviData& record, float setVoltage, const DistortionStep& step) {
    // The level arrives in millivolts from the scaling chosen in PlanDistortionRun and is stored
    // in volts.
    if (!record.AddPoint(setVoltage, step.level / 1000, step.distortion))
        return false;
    record.cursor = record.count - 1;
    return true;
}

bool AppendLinearityStep(LinearityTarviData& record, float excitationVolts, float responseVolts) {
    if (!record.AddPoint(excitationVolts, responseVolts))
        return false;
    record.cursor = record.count - 1;
    return true;
}

bool StoreDistLimitStep(SplDistLimitData& record, int index, float f, const DistLimitStep& step) {
    if (!record.StorePoint(index, f, step.level, step.thd, step.excitationLevel))
        return false;
    record.cursor = record.count - 1;
    return true;
}

// The search starts at its lower bound, 1 dB below the negative dynamic range: a range of 60 dB
// starts at -61, with -1 as the top.
DistLimitSearch::DistLimitSearch(float dynamicRange, float step)
    : step_(step), level_(-dynamicRange - 1), min_(-dynamicRange - 1) {}

DistLimitSearch::Move DistLimitSearch::Measured(float thdPercent, float limitPercent) {
    // The direction is chosen once per frequency and then kept, so the search cannot swing back
    // and forth around the limit. A THD equal to the limit gives direction 0 and ends the search
    // at this level.
    if (firstStep_) {
        direction_ = thdPercent > limitPercent ? -1 : (thdPercent < limitPercent ? 1 : 0);
        firstStep_ = false;
    }
    if (direction_ > 0) {
        // The level that crossed the limit is kept, so the next frequency starts from it.
        if (thdPercent > limitPercent)
            return Move::NextFrequency;
        level_ += step_;
        if (level_ <= max_)
            return Move::Repeat;
        // Undoes the step that passed the top, so the level stays within the bounds. From -3 with
        // a step of 3, the trial of 0 exceeds -1 and the level returns to -3.
        level_ -= step_;
    } else if (direction_ < 0) {
        if (thdPercent <= limitPercent)
            return Move::NextFrequency;
        level_ -= step_;
        if (level_ >= min_)
            return Move::Repeat;
        level_ += step_;
    }
    return Move::NextFrequency;
}

// The lowered top stays in force because NextFrequency resets only the direction and the
// first-step mark.
DistLimitSearch::Move DistLimitSearch::ExcitationClipped() {
    level_ -= step_;
    max_ = level_;
    return Move::NextFrequency;
}

void DistLimitSearch::NextFrequency() {
    firstStep_ = true;
    direction_ = 0;
}

// Half the limit is the stricter test for limits below 6 %: a limit of 2 % asks from above 1 %,
// while with a limit of 10 % the fixed 3 % decides.
bool ExcitationSeemsClipped(float excitationThdPercent, float limitPercent) {
    return excitationThdPercent > limitPercent / 2 || excitationThdPercent > 3;
}
