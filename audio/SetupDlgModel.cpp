// audio/SetupDlgModel.cpp
#include "audio/SetupDlgModel.h"

#include "dsp/Random.h"
#include "dsp/SignalGenerator.h"

#include <cmath>
#include <cstdio>

namespace {

// Translates setup records to dialog contents and back. Each load function turns a record into
// list indices and edit texts. Each store function parses and checks the edits first and writes to
// the record only once they have passed, so a refused edit changes nothing. The item lists also
// define the legal range of their indices, with -1 standing for no selection. Storing the
// generator fields also hands dither and peak level to the generator, while the voltage texts and
// spin steps are plain calculations without state.
std::string Format(const char* format, double value)
{
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string FormatEditValue(double value)
{
    // %g rounds to six significant digits and drops trailing zeros: 0.70710678 becomes 0.707107
    // and 1234567 becomes 1.23457e+06. Storing an untouched edit therefore stores the rounded
    // number.
    std::string text = Format("%g", value);
    // snprintf follows the process locale; edits always show a point.
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

// ---- spectrum analysis setup ----

std::vector<std::string> AnalysisInputItems() { return {"Left", "Right"}; }
// An item's position is the index exchanged with GetFftLengthIndex and GetFftLengthByIndex, so the
// order here must follow theirs.
std::vector<std::string> AnalysisFftItems() { return {"4096", "8192", "16384", "32768", "65536", "131072"}; }
std::vector<std::string> AnalysisWindowItems()
{
    return {"Uniform", "Hanning", "Blackman3", "Blackman4", "Kaiser5", "Kaiser7", "FlatTop"};
}
std::vector<std::string> AnalysisRateItems()
{
    return {"8000", "11025", "16000", "22050", "32000", "44100", "48000", "88200", "96000", "192000"};
}
std::vector<std::string> AnalysisAveragingItems() { return {"None", "Linear", "Exp", "Peak Hold"}; }

namespace {
// The cast keeps the comparison signed. With two items, 0 and 1 pass, while 2 and any negative
// index give -1.
int InList(int index, std::size_t count) { return index >= 0 && index < static_cast<int>(count) ? index : -1; }
}  // namespace

AnalysisSetupValues LoadAnalysisSetup(const AnalyzerSettings& s)
{
    AnalysisSetupValues v;
    v.InputChannel = InList(s.InputChannel, AnalysisInputItems().size());
    v.FftIndex = InList(GetFftLengthIndex(s.FftLength), AnalysisFftItems().size());
    v.Window = InList(s.WindowType, AnalysisWindowItems().size());
    v.RateIndex = InList(GetSampleRateIndex(s.SampleRate), AnalysisRateItems().size());
    v.Averaging = InList(s.AveragingType, AnalysisAveragingItems().size());
    v.NumAverages = s.NumAverages;
    return v;
}

bool StoreAnalysisSetup(const AnalysisSetupValues& v, const std::string& numAveragesText, AnalyzerSettings* s,
                        std::string* message)
{
    int averages = 0;
    // The one check that can fail comes before the first write, which is what leaves the record
    // untouched on refusal.
    if (!ReadIntegerEdit(numAveragesText, 1, 100000, &averages, message)) return false;
    s->FftLength = GetFftLengthByIndex(v.FftIndex);
    s->SampleRate = GetSampleRateByIndex(v.RateIndex);
    s->NumAverages = averages;
    // A list left without a choice keeps the first entry.
    s->AveragingType = v.Averaging < 0 ? 0 : v.Averaging;
    s->WindowType = v.Window < 0 ? 0 : v.Window;
    s->InputChannel = v.InputChannel < 0 ? 0 : v.InputChannel;
    return true;
}

// ---- generator setup ----

std::vector<std::string> GenDitherItems() { return {"None", "16-bit", "18-bit", "20-bit"}; }
std::vector<std::string> GenSpeechItems() { return {"Male[2011]", "Female[2011]", "Male[2020]"}; }
std::vector<std::string> GenMultitoneTypeItems()
{
    return {"Audio range (edit)", "A/D sampling range", "Speech GSM range", "Speech ITU-T O.81", "Square+Sine"};
}
std::vector<std::string> GenMultitoneResItems()
{
    std::vector<std::string> items;
    // Index i stands for i + 1 per octave, so loading subtracts 1 from the record's number and
    // storing adds it back.
    for (int i = 1; i <= 12; ++i) items.push_back(std::to_string(i) + " per octave");
    return items;
}

GenSetupFields LoadGenSetupFields(const GeneratorSettings& r)
{
    GenSetupFields f;
    f.SineFr = FormatEditValue(r.SineFr);
    f.SineLevel = FormatEditValue(r.SineLevelFS);
    f.UserF1 = FormatEditValue(r.SineFr1User);
    f.UserF2 = FormatEditValue(r.SineFr2User);
    f.UserRatio = FormatEditValue(r.TwoSineRatioUser);
    f.PinkCutOff = FormatEditValue(r.PinkCutOff);
    f.NoiseLevel = FormatEditValue(r.Level);
    f.MultitoneLow = FormatEditValue(r.MultitoneFlow);
    f.MultitoneHigh = FormatEditValue(r.MultitoneFhigh);
    f.Dither = InList(r.DitherType, GenDitherItems().size());
    // Copied without a range check, as no item list stands behind it.
    f.TwoSineType = r.TwoSineType;
    f.SpeechType = InList(r.SpeechType, GenSpeechItems().size());
    f.MultitoneType = InList(r.MultitoneType, GenMultitoneTypeItems().size());
    // A stored 3 selects index 2, "3 per octave"; a stored 0 or 13 shows no selection.
    f.MultitoneResIndex = InList(r.MultitoneRes - 1, GenMultitoneResItems().size());
    f.UseFilter = r.MultitoneUseFilter != 0;
    return f;
}

float GenSetupDitherAmplitude(int ditherType)
{
    // Two more bits divide the step by four: type 1 gives about 3.05e-5, type 2 about 7.63e-6 and
    // type 3 about 1.91e-6. Type 0 and unknown types take about 1.19e-7, the value this series
    // reaches at 24 bits.
    switch (ditherType) {
    case 1: return static_cast<float>(32769.0 * std::ldexp(1.0, -30));
    case 2: return static_cast<float>(32769.0 * std::ldexp(1.0, -32));
    case 3: return static_cast<float>(32769.0 * std::ldexp(1.0, -34));
    default: return static_cast<float>(32769.0 * std::ldexp(1.0, -38));
    }
}

int StoreGenSetupFields(const GenSetupFields& f, GeneratorSettings* r, std::string* message)
{
    struct Edit {
        int control;
        const std::string* text;
        double low, high;
        double value;
    };
    // The store below picks values by row number, such as edits[6] for the noise level, so adding
    // or moving a row means renumbering those uses.
    Edit edits[] = {
        {kGenSineFrEdit, &f.SineFr, 1, 96000, 0},
        {kGenSineLevelEdit, &f.SineLevel, -200, 0, 0},
        {kGenUserF1Edit, &f.UserF1, 1, 96000, 0},
        {kGenUserF2Edit, &f.UserF2, 1, 96000, 0},
        {kGenUserRatioEdit, &f.UserRatio, 0.0001, 10000, 0},
        {kGenPinkCutOffEdit, &f.PinkCutOff, 10, 500, 0},
        {kGenNoiseLevelEdit, &f.NoiseLevel, -50, 0, 0},
        {kGenMultitoneLowEdit, &f.MultitoneLow, 5, 1000, 0},
        {kGenMultitoneHighEdit, &f.MultitoneHigh, 2000, 20000, 0},
    };
    for (Edit& e : edits)
        if (!ReadNumberEdit(*e.text, e.low, e.high, &e.value, message)) return e.control;

    r->TwoSineType = f.TwoSineType;
    r->DitherType = f.Dither < 0 ? 0 : f.Dither;
    // Takes effect in the generator at once, even when r is only a dialog's copy. Type 0 switches
    // dither off but still sets an amplitude.
    SetDitherEnabled(r->DitherType != 0);
    SetDitherAmplitude(GenSetupDitherAmplitude(r->DitherType));

    r->Level = static_cast<float>(edits[6].value);
    r->PinkCutOff = static_cast<float>(edits[5].value);
    SetGenPeakLevel(r->Level);

    r->SineFr = static_cast<float>(edits[0].value);
    r->SineLevelFS = static_cast<float>(edits[1].value);
    r->SineFr1User = static_cast<float>(edits[2].value);
    r->SineFr2User = static_cast<float>(edits[3].value);
    r->TwoSineRatioUser = static_cast<float>(edits[4].value);
    // Without a choice the record keeps its former number, unlike dither, which falls back to 0. A
    // type too high for the list thus survives OK.
    if (f.MultitoneType >= 0) r->MultitoneType = f.MultitoneType;
    if (f.SpeechType >= 0) r->SpeechType = f.SpeechType;
    r->MultitoneFlow = static_cast<float>(edits[7].value);
    r->MultitoneFhigh = static_cast<float>(edits[8].value);
    if (f.MultitoneResIndex >= 0) r->MultitoneRes = f.MultitoneResIndex + 1;
    r->MultitoneUseFilter = f.UseFilter ? 1 : 0;
    return 0;
}

namespace {
double RmsVolts(float lineOutFSmV, double sineLevelDb)
{
    // Millivolts to volts, peak to RMS, then the level as an amplitude factor: 1000 mV at -20 dB
    // gives 0.7071 * 0.1, about 0.0707 V.
    return (lineOutFSmV / 1000.0) / std::sqrt(2.0) * std::pow(10.0, sineLevelDb / 20.0);
}
}  // namespace

std::string GenRmsVoltageText(float lineOutFSmV, double sineLevelDb)
{
    const double v = RmsVolts(lineOutFSmV, sineLevelDb);
    // The limits are exclusive: exactly 0.1 V is still shown in millivolts, and 0.0707 V appears
    // as about 70.711 mV. Zero ends up in microvolts.
    if (v > 0.1) return Format("RMS Voltage:%.4f V", v);
    if (v > 0.0001) return Format("Out RMS Voltage:%.3f mV", 1000 * v);
    return Format("RMS Voltage:%.3f uV", 1000000 * v);
}

std::string GenRmsVoltageRefreshText(float lineOutFSmV, double sineLevelDb)
{
    const double v = RmsVolts(lineOutFSmV, sineLevelDb);
    if (v > 0.1) return Format("RMS Voltage: %.4f V", v);
    if (v > 0.0001) return Format("RMS Voltage: %.3f mV", 1000 * v);
    return Format("RMS Voltage: %.3f uV", 1000000 * v);
}

double SpinLevel(double level, int delta, double low, double high)
{
    // A delta of 0 counts as a downward step. Clamping follows the step, so raising -0.5 with a
    // high limit of 0 gives 0, not 0.5.
    level += delta < 0 ? 1.0 : -1.0;
    if (level > high) level = high;
    if (level < low) level = low;
    return level;
}
