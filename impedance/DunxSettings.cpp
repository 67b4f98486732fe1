// impedance/DunxSettings.cpp — Dunx's records with their defaults, and the value tables.
#include "impedance/DunxSettings.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace dunx {

namespace {

// Keeps the settings in one static object and hands out pointers into it, so callers read and
// change the live records in place. InitDunxSettings assigns fresh values to that same object, so
// pointers taken earlier stay valid while the contents change. The colour sets are all zeros until
// it has run. The remaining functions keep no changing state: they convert between table values
// and combo indexes, step through ascending frequency tables and look up picture sizes.
struct Records {
    ImpMeasurementSettings measurement, measurementDefaults;
    ImpGeneratorSettings generator, generatorDefaults;
    ImpDeviceSettings device;
    TspSettings tsp;
    CableCompSettings cable;
    ZPlotSettings plot;
    GraphColors colors{}, bwColors{}, defaultColors{}, defaultBwColors{};
    ChannelCalibration calibration;
    ImpStreamFormat streamFormat;
    ImageCopyOptions imageCopy;
    DunxFlags flags;
};

// The object is built on the first call, so a getter also works from another file's static
// initialiser.
Records& All() {
    static Records records;
    return records;
}

// The setting bindings keep their own copies of these two tables; a value added only here would be
// saved but not accepted at the next load.
constexpr int kFftSizes[] = {32768, 65536, 131072};
constexpr int kSampleRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};

// Built once, in strictly ascending order, which NextUp and NextDown rely on: 1 to 9, 10 to 90,
// 100 to 900, 1000 to 9000, then 10000 to 100000.
const std::vector<float>& StepFrequencies() {
    static const std::vector<float> table = [] {
        std::vector<float> t;
        for (float decade : {1.0f, 10.0f, 100.0f, 1000.0f})
            for (int i = 1; i <= 9; ++i)
                t.push_back(decade * i);
        // This decade runs to 10 instead of 9 so that the table ends on 100000.
        for (int i = 1; i <= 10; ++i)
            t.push_back(10000.0f * i);
        return t;
    }();
    return table;
}

const std::vector<float>& SweepFrequencies() {
    static const std::vector<float> table = [] {
        std::vector<float> t = {2, 5};
        // Each loop starts one step past the end of the one before, so 100, 1000 and 10000 appear
        // once and the order stays ascending.
        for (int f = 10; f <= 100; f += 10) t.push_back(float(f));
        for (int f = 200; f <= 1000; f += 100) t.push_back(float(f));
        for (int f = 2000; f <= 10000; f += 1000) t.push_back(float(f));
        for (int f = 15000; f <= 50000; f += 5000) t.push_back(float(f));
        return t;
    }();
    return table;
}

// The comparison is strict, so a value already in the table moves on: in the step table both 20
// and 25 give 30. Past the end the last entry is returned, so 150000 gives 100000. The table must
// not be empty.
float NextUp(const std::vector<float>& table, float x) {
    for (float v : table)
        if (v > x)
            return v;
    return table.back();
}

// Mirror of NextUp, searching from the end: 20 gives 10 and 25 gives 20. Below the table the first
// entry is returned, so 0.5 gives 1.
float NextDown(const std::vector<float>& table, float x) {
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (*it < x)
            return *it;
    return table.front();
}

}  // namespace

ImpMeasurementSettings* GetImpMeasurementSettings() { return &All().measurement; }
ImpMeasurementSettings* GetImpMeasurementDefaults() { return &All().measurementDefaults; }
// Replaces the current record as a whole; the defaults twin is a separate record and stays as it
// was.
void SetImpMeasurementSettings(const ImpMeasurementSettings& s) { All().measurement = s; }
void SetImpMeasurementDefaults(const ImpMeasurementSettings& s) { All().measurementDefaults = s; }
ImpGeneratorSettings* GetImpGeneratorSettings() { return &All().generator; }
ImpGeneratorSettings* GetImpGeneratorDefaults() { return &All().generatorDefaults; }
ImpDeviceSettings* GetImpDeviceSettings() { return &All().device; }
TspSettings* GetTspSettings() { return &All().tsp; }
CableCompSettings* GetCableCompSettings() { return &All().cable; }
bool IsCableCompEnabled() { return All().cable.enabled != 0; }
ZPlotSettings* GetZPlotSettings() { return &All().plot; }
GraphColors* GetGraphColors() { return &All().colors; }
GraphColors* GetBwGraphColors() { return &All().bwColors; }
GraphColors* GetDefaultGraphColors() { return &All().defaultColors; }
GraphColors* GetDefaultBwGraphColors() { return &All().defaultBwColors; }
void SetGraphColors(const GraphColors& c) { All().colors = c; }
void SetBwGraphColors(const GraphColors& c) { All().bwColors = c; }
ChannelCalibration* GetChannelCalibration() { return &All().calibration; }
// Copies the spectrum pointer, not the values behind it, so the buffer must outlive this record.
void SetChannelCalibration(const ChannelCalibration& c) { All().calibration = c; }
ImpStreamFormat* GetImpStreamFormat() { return &All().streamFormat; }
ImageCopyOptions* GetImageCopyOptions() { return &All().imageCopy; }
DunxFlags* GetDunxFlags() { return &All().flags; }

int GetGridStyle() { return All().flags.GridStyle; }
void SetGridStyle(int v) { All().flags.GridStyle = v; }
int GetUseThickPen() { return All().flags.useThickPen; }
void SetUseThickPen(int v) { All().flags.useThickPen = v; }
int GetUseThickGrid() { return All().flags.useThickGrid; }
void SetUseThickGrid(int v) { All().flags.useThickGrid = v; }
int GetIsBwBkgColor() { return All().flags.IsBWBkgColor; }
void SetIsBwBkgColor(int v) { All().flags.IsBWBkgColor = v; }
int GetMuteGenSwitchOff() { return All().flags.MuteGenSwitchOff; }
void SetMuteGenSwitchOff(int v) { All().flags.MuteGenSwitchOff = v; }
int GetDecimalSeparatorChar() { return All().flags.DecimalSeparatorChar; }
void SetDecimalSeparatorChar(int v) { All().flags.DecimalSeparatorChar = v; }

void InitDunxSettings(ColorRef buttonFace, ColorRef buttonText) {
    Records& r = All();
    // Both buffer pointers are saved first because the assignment of a fresh Records would set
    // them to null. Nothing here allocates or frees the buffers.
    float* calibrationSpectrum = r.calibration.spectrum;
    float* generatorBuffer = r.generator.buffer;
    r = Records{};
    r.calibration.spectrum = calibrationSpectrum;
    r.generatorDefaults.buffer = generatorBuffer;
    // The measurement record has just been reset, so these become 20 and 20000; the 10 Hz in the
    // struct's own initialiser does not survive.
    r.generatorDefaults.lowFrequency = r.measurement.LowCutOffHz;
    r.generatorDefaults.highFrequency = r.measurement.HighCutOffHz;
    // Copied last, so that the current generator record gets the buffer and the limits too; both
    // records then point to one buffer.
    r.generator = r.generatorDefaults;

    const ColorRef red = Rgb(192, 0, 0);
    // The values are positional and follow the member order of GraphColors, so a member added or
    // moved there shifts the colours here. The fourth extra is red on black button text and
    // otherwise takes the text colour.
    r.defaultColors = {Rgb(0, 255, 0),   Rgb(128, 128, 128), Rgb(192, 192, 0), red,        Rgb(0, 128, 0),
                       Rgb(0, 92, 16),   Rgb(0, 0, 0),       Rgb(192, 192, 0), red,        Rgb(0, 0, 0),
                       buttonFace,       buttonText,         buttonText,       buttonText == Rgb(0, 0, 0) ? red : buttonText,
                       Rgb(192, 192, 192)};
    // This set uses fixed values for the extras as well and ignores the desktop's colours.
    r.defaultBwColors = {Rgb(0, 0, 0),       Rgb(128, 128, 128), Rgb(0, 128, 128), red,          Rgb(160, 160, 160),
                         Rgb(160, 160, 160), Rgb(0, 0, 0),       Rgb(192, 192, 0), red,          Rgb(255, 255, 255),
                         Rgb(255, 255, 255), Rgb(0, 0, 0),       Rgb(0, 0, 0),     red,          Rgb(0, 0, 0)};
    r.colors = r.defaultColors;
    r.bwColors = r.defaultBwColors;
}

// 65536 gives 1. An unknown size gives 3, one past the last item, which IndexToFftSize turns into
// 65536, so such a size does not survive the round trip.
int FftSizeToIndex(int size) {
    const auto it = std::find(std::begin(kFftSizes), std::end(kFftSizes), size);
    return it == std::end(kFftSizes) ? 3 : int(it - std::begin(kFftSizes));
}

int IndexToFftSize(int index) {
    return index >= 0 && index < int(std::size(kFftSizes)) ? kFftSizes[index] : 65536;
}

int SampleRateToIndex(int rate) {
    const auto it = std::find(std::begin(kSampleRates), std::end(kSampleRates), rate);
    return it == std::end(kSampleRates) ? -1 : int(it - std::begin(kSampleRates));
}

int IndexToSampleRate(int index) {
    return index >= 0 && index < int(std::size(kSampleRates)) ? kSampleRates[index] : 32000;
}

float NextStepFrequencyUp(float x) { return NextUp(StepFrequencies(), x); }
float NextStepFrequencyDown(float x) { return NextDown(StepFrequencies(), x); }
float NextSweepFrequencyUp(float x) { return NextUp(SweepFrequencies(), x); }
float NextSweepFrequencyDown(float x) { return NextDown(SweepFrequencies(), x); }

// Starts from 0, so a count of zero or less gives 0 without touching the array; -2 among smaller
// values gives 2.
float MaxAbsValue(const float* values, int count) {
    float largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, std::fabs(values[i]));
    return largest;
}

ImageRect GetImageSizeRect(int sizeIndex, int aspectCode) {
    static const int wide[7][2] = {{500, 250}, {600, 300}, {800, 400}, {1000, 500}, {1200, 600}, {1500, 750}, {2000, 1000}};
    static const int threeTwo[7][2] = {{500, 333}, {600, 400}, {800, 533}, {1000, 666}, {1200, 800}, {1500, 1000}, {2000, 1280}};
    // Size indexes count from 1; 0 or anything above 7 takes the first size. Index 3 with code 21
    // gives 800 by 400, and a code other than 21 uses the second table.
    const int i = sizeIndex >= 1 && sizeIndex <= 7 ? sizeIndex - 1 : 0;
    const int(*sizes)[2] = aspectCode == 21 ? wide : threeTwo;
    return {0, 0, sizes[i][0], sizes[i][1]};
}

}  // namespace dunx
