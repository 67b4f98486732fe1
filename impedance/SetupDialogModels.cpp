// impedance/SetupDialogModels.cpp — the set-up dialogs' fields, checks and effects.
#include "impedance/SetupDialogModels.h"

#include "impedance/DunxSettings.h"
#include "ui/EditChecks.h"

#include <cstdio>

namespace dunx {

namespace {

// Carries the fields of two set-up dialogs between the stored settings, the edit texts and back. A
// settings record becomes a field struct in the dialog's units, its numbers become texts, and on
// OK the texts are checked against range tables before the fields are written to the settings. The
// texts, the range tables and the enums of edits are tied by position alone, so a new or moved
// edit has to change in all of them and in the reading functions. Combo choices and check boxes
// bypass the texts and travel in the field struct.
struct EditRange {
    double low, high;
    bool integer;
};

// Reads every edit against its inclusive range, in order; -1 when all are taken, else the
// index of the first refused edit with its message.
template <std::size_t N>
int ReadInOrder(const std::array<std::string, N>& texts, const std::array<EditRange, N>& ranges,
                std::array<double, N>* values, std::string* message) {
    // Reading stops at the first refusal. Values accepted before it are already in the array, so
    // callers must use the array only when the result is -1.
    for (std::size_t i = 0; i < N; ++i) {
        const EditRange& range = ranges[i];
        if (range.integer) {
            int value = 0;
            if (!ReadIntegerEdit(texts[i], int(range.low), int(range.high), &value, message))
                return int(i);
            (*values)[i] = value;
        } else if (!ReadNumberEdit(texts[i], range.low, range.high, &(*values)[i], message)) {
            return int(i);
        }
    }
    return -1;
}

// Enough digits that a float shown and read back is the same float.
std::string FloatText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

// A double shown the way a double edit shows it: fifteen significant digits, so that
// 2.5e-7 H reads back as 250 nH and not as 250.00000000000003.
std::string DoubleText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// One row for each SetupEdit, in the same order, because the index of a refused row is cast to
// that enum. The limits apply to the shown units, so times are checked in milliseconds.
constexpr std::array<EditRange, kSetupEditCount> kSetupRanges = {{
    {0.1, 100000, false},  // reference resistor
    {2, 100000, false},    // high cut-off
    {2, 50000, false},     // low cut-off
    {1, 4000, false},      // minimum integration time, ms
    {0, 2000, false},      // transient time, ms
    {0, 2000, false},      // intra-burst pause, ms
    {1, 10000, true},      // maximum averages
}};

// Rows follow CableEdit. The inductance limit of 1e8 nH is 0.1 H.
constexpr std::array<EditRange, kCableEditCount> kCableRanges = {{
    {0, 10000000, false},  // ohm
    {0, 1e8, false},       // nH
}};

}  // namespace

MeasurementSetup MeasurementSetupOf(const ImpMeasurementSettings& s, bool muteSwitchOff) {
    MeasurementSetup m;
    m.refChannel = s.RefChannel;
    m.referenceResistor = s.ReferenceResistor;
    m.highCutOffHz = s.HighCutOffHz;
    m.lowCutOffHz = s.LowCutOffHz;
    m.sampleRateIndex = SampleRateToIndex(s.SampleRate);
    // Any stored resolution of 48 or more shows as the second item; all others show as the first.
    m.resolutionIndex = s.SwResolution >= 48 ? 1 : 0;
    // The seconds are widened before scaling. A float 0.2 becomes about 200.000003 ms, which the
    // seven digits of the edit show as 200.
    m.intgTimeMs = double(s.IntgTime) * 1000;
    m.transitTimeMs = double(s.TransitTime) * 1000;
    m.intraDelayMs = double(s.IntraDelay) * 1000;
    m.muteSwitchOff = muteSwitchOff;
    m.fftSizeIndex = FftSizeToIndex(s.FFTLength);
    m.avgType = s.AvgType;
    m.numAverages = s.NumAverages;
    m.asynchronousAveraging = s.FrAveraging != 0;
    return m;
}

MeasurementSetup MeasurementSetupDefaults(const MeasurementSetup& shown, const ImpMeasurementSettings& defaults) {
    // The mute choice is not part of the settings record, so it has to come from the fields shown.
    return MeasurementSetupOf(defaults, shown.muteSwitchOff);
}

SetupEditTexts SetupEditTextsOf(const MeasurementSetup& m) {
    return {FloatText(m.referenceResistor), FloatText(m.highCutOffHz), FloatText(m.lowCutOffHz),
            FloatText(m.intgTimeMs),        FloatText(m.transitTimeMs), FloatText(m.intraDelayMs),
            std::to_string(m.numAverages)};
}

bool ReadSetupEdits(const SetupEditTexts& texts, MeasurementSetup* setup, SetupEdit* failed, std::string* message) {
    // Values are collected here first, so a refusal at any edit leaves the setup untouched.
    std::array<double, kSetupEditCount> v{};
    const int refused = ReadInOrder(texts, kSetupRanges, &v, message);
    if (refused >= 0) {
        *failed = SetupEdit(refused);
        return false;
    }
    setup->referenceResistor = v[0];
    setup->highCutOffHz = v[1];
    setup->lowCutOffHz = v[2];
    setup->intgTimeMs = v[3];
    setup->transitTimeMs = v[4];
    setup->intraDelayMs = v[5];
    // The cast loses nothing, since this edit was read as an integer.
    setup->numAverages = int(v[6]);
    return true;
}

// Inverse of MeasurementSetupOf, with the mute choice going to the flags. Values are narrowed to
// float only after the change from milliseconds to seconds.
void ApplyMeasurementSetup(const MeasurementSetup& m, ImpMeasurementSettings& s, DunxFlags& flags) {
    s.FFTLength = IndexToFftSize(m.fftSizeIndex);
    s.SampleRate = IndexToSampleRate(m.sampleRateIndex);
    s.NumAverages = m.numAverages;
    s.AvgType = m.avgType;
    s.RefChannel = m.refChannel;
    s.ReferenceResistor = float(m.referenceResistor);
    s.ExtraSkip = 1;
    s.FrAveraging = m.asynchronousAveraging ? 1 : 0;
    s.LowCutOffHz = float(m.lowCutOffHz);
    s.HighCutOffHz = float(m.highCutOffHz);
    // Writes one of two values, so a stored resolution other than 24 or 48 does not survive OK.
    s.SwResolution = m.resolutionIndex == 1 ? 48 : 24;
    s.IntgTime = float(m.intgTimeMs / 1000);
    s.IntraDelay = float(m.intraDelayMs / 1000);
    s.TransitTime = float(m.transitTimeMs / 1000);
    flags.MuteGenSwitchOff = m.muteSwitchOff ? 1 : 0;
}

CableComp CableCompOf(const CableCompSettings& settings) {
    // Henry to nanohenry, undone by the factor 1e-9 in ApplyCableComp.
    return {settings.CableR, settings.CableL * 1e9, settings.enabled != 0};
}

CableEditTexts CableEditTextsOf(const CableComp& cable) {
    return {DoubleText(cable.resistance), DoubleText(cable.inductanceNh)};
}

bool ReadCableEdits(const CableEditTexts& texts, CableComp* cable, CableEdit* failed, std::string* message) {
    std::array<double, kCableEditCount> v{};
    const int refused = ReadInOrder(texts, kCableRanges, &v, message);
    if (refused >= 0) {
        *failed = CableEdit(refused);
        return false;
    }
    // Only the two numbers come from edits; the enabled field keeps what the caller put there.
    cable->resistance = v[0];
    cable->inductanceNh = v[1];
    return true;
}

void ApplyCableComp(const CableComp& cable, CableCompSettings& settings) {
    settings.CableR = cable.resistance;
    settings.CableL = cable.inductanceNh * 1e-9;
    settings.enabled = cable.enabled ? 1 : 0;
}

}  // namespace dunx
