// impedance/GenMonitor.cpp — the monitor's generator, levels, voltages and calibration.
#include "impedance/GenMonitor.h"

#include "impedance/DunxBuffers.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
#include "impedance/ImpGenerators.h"
#include "impedance/InputCalibrationRanges.h"
#include "ui/EditChecks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace dunx {

namespace {

// Plays a test signal, captures both inputs block by block and turns the frames into RMS, volts
// and a full-scale calibration. The model takes its fields from the settings records at
// construction, and changes stay in it until Store and ApplyGeneratorChoice write them back.
// StartGenerator begins playback and then capture; after that OnBlockReady has to run for each
// finished block, as it feeds the averagers and re-arms the capture. Volts and Calibrate both rest
// on the RMS of the last block, so neither has anything to work with before one has arrived.
constexpr float kPeakFloor = 1e-5f;

std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Turns a level in dB into a count of whole steps below full level: -2.4 gives 2, a positive level
// gives 0, and -35 with a deepest step of 20 is held at 20.
int LevelIndex(float levelDb, int deepest) {
    return std::clamp(static_cast<int>(std::lround(-levelDb)), 0, deepest);
}

}  // namespace

std::string FormatVoltage(double volts, bool db) {
    // A silent input has no level in dB; it shows as the floor rather than as "-inf".
    if (db)
        return Printed("%.2fdB", 20 * std::log10(std::max(volts, 1e-10)));
    // The limits are tested in rising order, so 0.0123 V passes the first two and prints as
    // 12.30mV.
    if (volts < 1e-6)
        return Printed("%.2fnV", volts * 1e9);
    if (volts < 0.001)
        return Printed("%.2fuV", volts * 1e6);
    if (volts < 1)
        return Printed("%.2fmV", volts * 1000);
    if (volts < 1000)
        return Printed("%.2fV", volts);
    if (volts < 1e6)
        return Printed("%.2fkV", volts * 0.001);
    return Printed("%.2fMV", volts * 1e-6);
}

float LimitSineFrequency(float frequency, int sampleRate) {
    if (frequency < 1)
        return 2;
    // At 48000 Hz the limit is 22857.14, so 23000 becomes 22857, while 22857 itself passes
    // unchanged.
    const double highest = sampleRate / 2.1;
    if (frequency > highest)
        return static_cast<float>(std::floor(highest));
    return frequency;
}

// Callers change the display by assigning through the returned reference.
bool& GenMonitorDbDisplay() {
    static bool db = false;
    return db;
}

GenMonitorEdit ReadGenMonitorEdits(const GenMonitorEdits& edits, GenMonitorFields* fields, std::string* message) {
    double pink = 0, sine = 0, left = 0, right = 0;
    // The sine's frequency may be anything: starting the generator brings it into range.
    if (!ReadNumberEdit(edits.pinkCutOff, 20, 2000, &pink, message))
        return GenMonitorEdit::PinkCutOff;
    if (!ReadNumberEdit(edits.sineFrequency, -1e9, 1e9, &sine, message))
        return GenMonitorEdit::SineFrequency;
    const CalibrationRange fullScale = kInputFullScaleMvRange;
    if (!ReadNumberEdit(edits.fullScaleLeft, fullScale.min, fullScale.max, &left, message))
        return GenMonitorEdit::FullScaleLeft;
    if (!ReadNumberEdit(edits.fullScaleRight, fullScale.min, fullScale.max, &right, message))
        return GenMonitorEdit::FullScaleRight;
    // The fields are written only once all four edits have passed, so a refusal of the last one
    // leaves no partial change.
    fields->pinkCutOff = float(pink);
    fields->sineFrequency = float(sine);
    fields->fullScaleLeft = float(left);
    fields->fullScaleRight = float(right);
    return GenMonitorEdit::None;
}

GenMonitorModel::GenMonitorModel() {
    const ImpGeneratorSettings& g = *GetImpGeneratorSettings();
    const ImpDeviceSettings& d = *GetImpDeviceSettings();
    const ImpMeasurementSettings& m = *GetImpMeasurementSettings();
    // Any generator type other than 5 and 6 becomes signal type 2, which ApplyGeneratorChoice
    // writes back as type 4.
    fields.signalType = g.GeneratorType == 5 ? 0 : g.GeneratorType == 6 ? 1 : 2;
    fields.pinkCutOff = g.PinkCutOff;
    fields.multitoneLevelIndex = LevelIndex(g.GenLevel, 20);
    fields.sineLevelIndex = LevelIndex(g.SineGenLevel, 30);
    fields.sineFrequency = g.sineFrequency;
    fields.fullScaleLeft = d.LineInFSmVleft;
    fields.fullScaleRight = d.LineInFSmVright;
    sampleRate = m.SampleRate;
    fftSize = m.FFTLength;
    // A linear mean over the first second, then an exponential one of about a second, so
    // the reading settles quickly and then stays steady.
    for (LinAverager* a : {&left_, &right_}) {
        a->maxCount = sampleRate;
        a->alpha = 1.0 / (sampleRate + 1.0);
    }
}

void GenMonitorModel::ResetAveraging() {
    left_.Reset();
    right_.Reset();
    // With the RMS values at 0 as well, Calibrate refuses to work until a new block has been
    // averaged.
    leftRms_ = rightRms_ = 0;
}

void GenMonitorModel::AddFrames(const float* left, const float* right, int count) {
    // Starting from the present means lets a call with a count of 0 keep the readings as they are.
    double leftMean = left_.Get(), rightMean = right_.Get();
    for (int i = 0; i < count; ++i) {
        leftMean = left_.AddSquare(left[i]);
        rightMean = right_.AddSquare(right[i]);
    }
    leftRms_ = std::sqrt(std::max(leftMean, 0.0));
    rightRms_ = std::sqrt(std::max(rightMean, 0.0));
}

double GenMonitorModel::Volts(int channel) const {
    const double fullScale = channel == 0 ? fields.fullScaleLeft : fields.fullScaleRight;
    // The full scale is in millivolts, hence the division: an RMS of 0.5 with a full scale of 1000
    // gives 0.5 V.
    return Rms(channel) * fullScale / 1000;
}

bool GenMonitorModel::StartGenerator(wxWindow* target, bool* sineLimited) {
    *sineLimited = false;
    // Output and input are both closed before the new signal is built, so the earlier run has
    // ended by then. The pause is taken only when an input was open.
    SoundCloseOutputIfOpen();
    if (SoundIsInputOpen()) {
        SoundCloseInputIfOpen();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    bool played = false;
    if (fields.signalType == 0) {
        const float limited = LimitSineFrequency(fields.sineFrequency, sampleRate);
        *sineLimited = limited != fields.sineFrequency;
        // The limited value goes back into the fields, where CalibrationMessage later tests it.
        fields.sineFrequency = limited;
        // Index 6 gives an amplitude of 0.501, which GenerateBinSine lowers by a further 2 dB to
        // about 0.398.
        const float amplitude = float(std::pow(10.0, -fields.sineLevelIndex / 20.0));
        // The sine is moved to the nearest FFT bin, so whole periods fill the loop and its end
        // meets its start. At 48000 Hz and 32768 points, 400 Hz becomes bin 273, or 399.90 Hz, and
        // that is the value kept.
        playedSine_ = GenerateBinSine(limited, amplitude, GetGeneratorBuffer(), float(sampleRate), fftSize);
        played = SoundPlayLoop(2, 2, GetGeneratorBuffer(), fftSize, sampleRate) == 1;
    } else {
        // A copy: the monitor's choice reaches the measurement only through OK.
        ImpGeneratorSettings g = *GetImpGeneratorSettings();
        const ImpMeasurementSettings& m = *GetImpMeasurementSettings();
        g.sequenceLength = fftSize;
        g.channels = 2;
        g.sampleRate = sampleRate;
        g.sampleFormat = m.StreamSampleFormat;
        g.GenLevel = float(-fields.multitoneLevelIndex);
        g.PinkCutOff = fields.pinkCutOff;
        // This reverses the constructor's mapping for the two signals that are not sines.
        g.GeneratorType = fields.signalType == 2 ? 4 : 6;
        g.highFrequency = m.HighCutOffHz;
        g.lowFrequency = m.LowCutOffHz;
        played = GenerateSignal(g) == 1;
    }
    // Capture is opened only after the signal plays, so a true result means that both started.
    if (!played)
        return false;
    return SoundStartCapture(kMonitorFrames, 2, sampleRate, 2, target, 0) == 1;
}

void GenMonitorModel::OnBlockReady(float* leftPeak, float* rightPeak) {
    float* left = GetLeftAnalysisBuffer();
    float* right = GetRightAnalysisBuffer();
    std::copy_n(GetLeftCaptureBuffer(), kMonitorFrames, left);
    std::copy_n(GetRightCaptureBuffer(), kMonitorFrames, right);
    // The capture buffers may be written again only once their frames are copied.
    SoundSetCaptureRunning(1);
    *leftPeak = std::max(SoundGetLeftPeak(), kPeakFloor);
    *rightPeak = std::max(SoundGetRightPeak(), kPeakFloor);
    // The averages read the copies, because the re-armed capture may already be filling its own
    // buffers.
    AddFrames(left, right, kMonitorFrames);
}

std::string GenMonitorModel::CalibrationMessage(int channel, bool outputOpen, bool* stop) const {
    *stop = !outputOpen;
    if (!outputOpen)
        return "Please start Sine Generator!";
    // The limits 200 and 500 Hz themselves pass. A warning from here leaves stop false, so the
    // caller may go on.
    if (fields.signalType != 0 || fields.sineFrequency < 200 || fields.sineFrequency > 500)
        return channel == 0 ? "Please restart with Sine Generator!\nRequired frequency range is 200 - 500 Hz"
                            : "Please restart with Sine Generator!\nRequired frequency range is 200 - 500 Hz!";
    return {};
}

// Sets the full scale at which Volts returns the meter's reading: 350 mV at an RMS of 0.5 gives
// 700 mV, and Volts then yields 0.35.
bool GenMonitorModel::Calibrate(int channel, double millivoltsRms) {
    const double rms = Rms(channel);
    // The negated comparisons turn away NaN as well as 0 and negative values, so the division
    // below has a positive divisor.
    if (!(millivoltsRms > 0) || !(rms > 0))
        return false;
    (channel == 0 ? fields.fullScaleLeft : fields.fullScaleRight) = float(millivoltsRms / rms);
    return true;
}

// Signal type and levels are not written here; ApplyGeneratorChoice carries those over.
void GenMonitorModel::Store() const {
    ImpGeneratorSettings& g = *GetImpGeneratorSettings();
    ImpDeviceSettings& d = *GetImpDeviceSettings();
    g.sineFrequency = fields.sineFrequency;
    g.PinkCutOff = fields.pinkCutOff;
    d.LineInFSmVleft = fields.fullScaleLeft;
    d.LineInFSmVright = fields.fullScaleRight;
}

void ApplyGeneratorChoice(const GenMonitorFields& fields) {
    ImpGeneratorSettings& g = *GetImpGeneratorSettings();
    ImpMeasurementSettings& m = *GetImpMeasurementSettings();
    g.GeneratorType = fields.signalType == 0 ? 5 : fields.signalType == 1 ? 6 : 4;
    // Generator type and stepped-sine mode change together, so choosing a multitone or pink noise
    // also leaves the stepped mode.
    m.SteppedSineMode = fields.signalType == 0 ? 1 : 0;
    // Indices count downward from full level, so index 6 is stored as -6 dB.
    g.GenLevel = float(-fields.multitoneLevelIndex);
    g.SineGenLevel = float(-fields.sineLevelIndex);
    g.PinkCutOff = fields.pinkCutOff;
}

}  // namespace dunx
