/*
 * Checks the settings records at three points: the values they start with, the tables that turn
 * list indexes into rates and lengths, and the trip through a SettingsStore and back. The load and
 * save tests put values in a local store, load it, then read the outcome through the record
 * getters rather than from the store. Those getters take no arguments and reach state shared by
 * the whole program, so a load in one test is still visible to the next. Some tests therefore
 * reset records before reading them or put single settings back at the end.
 */
#include "core/CoreSettingsPersistence.h"
#include "core/SettingsRecords.h"
#include "dsp/Fft.h"
#include "dsp/Multitone.h"
#include "dsp/Random.h"
#include "dsp/SignalGenerator.h"
#include "support/RecordingMessages.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {
template <typename T>
bool SameBytes(const T& a, const T& b) {
    // Compares the raw object bytes, so padding counts as well as fields, and 0.0f and -0.0f would
    // differ. T has to be a plain record without owned memory, since pointers would be compared by
    // address.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

TEST(SettingsRecords, StartValuesAndDefaultTwins) {
    // These two records are put back to their start values first, so the checks on them do not
    // depend on an earlier load. The device record has no such reset here and is read as it
    // stands.
    InitRtaSettings();
    InitTfSettings();
    const DeviceSettings* dev = GetDeviceSettings();
    EXPECT_EQ(dev->LineInFSmV, 1000);
    EXPECT_EQ(dev->MicSens, 5);
    EXPECT_EQ(dev->PcmFormat, 2);
    EXPECT_EQ(dev->ADDAtransientsIdx, 2);
    EXPECT_EQ(dev->AsioNumInpCh, 2);

    EXPECT_EQ(GetRtaSettings()->FftLength, 8192);
    EXPECT_EQ(GetRtaSettings()->WindowType, 1);
    EXPECT_EQ(GetTfSettings()->FftLength, 16384);
    EXPECT_EQ(GetTfSettings()->NumAverages, 1000);
    EXPECT_EQ(GetTfSettings()->GenType, 4);
    EXPECT_EQ(GetTfSettings()->FrAveraging, 1);
    EXPECT_TRUE(SameBytes(*GetRtaSettings(), *GetDefaultRtaSettings()));
    EXPECT_TRUE(SameBytes(*GetTfSettings(), *GetDefaultTfSettings()));

    // A newly built object shows what the type itself starts with, whatever the shared record
    // holds. The shared record is compared separately with its default twin below.
    const PirMeasurementSettings fresh;
    EXPECT_EQ(fresh.MlsLength, 32767);
    EXPECT_EQ(fresh.PinkCutOff, 50);
    EXPECT_EQ(fresh.TriggerValFS, 0.001f);
    EXPECT_EQ(fresh.TrAcqLen, 65536);
    EXPECT_TRUE(SameBytes(*GetPirMeasurementSettings(), *GetDefaultPirMeasurementSettings()));

    const GeneratorSettings* gen = GetGeneratorSettings();
    EXPECT_EQ(gen->SpectrumGenType, 6);
    EXPECT_EQ(gen->LevelScale, 0.25f);
    EXPECT_EQ(gen->SineLevelFS, -3);
    EXPECT_EQ(gen->SpeechType, 2);
    EXPECT_TRUE(SameBytes(*gen, *GetDefaultGeneratorSettings()));

    const AnalyzerParams params;
    EXPECT_EQ(params.SampleRateKHz, 48);
    EXPECT_EQ(params.FftLength, 8192);
    EXPECT_EQ(params.LastField, 1);
    EXPECT_EQ(GetPirAnalysisSettings()->DualGateFftLength, 32768);
    EXPECT_EQ(GetCalibrationSettings()->CalibratorFrequency, 400);
    EXPECT_EQ(GetDecimalSeparatorChar(), '.');
}

TEST(SettingsRecords, IndexTables) {
    // Each row calls one lookup, by index or by value. A value absent from its table gives the
    // index of a fallback entry instead of an error: FFT length 100 gives 7, and index 7 is 8192.
    // Index -1 likewise gives 32000, the same rate as index 10.
    struct Case { int (*function)(int); int argument; int expected; const char* what; };
    const Case cases[] = {
        {GetSampleRateByIndex, 6, 48000, "rate 6"},     {GetSampleRateByIndex, 10, 32000, "rate 10"},
        {GetSampleRateByIndex, -1, 32000, "rate -1"},   {GetSampleRateIndex, 12345, 10, "absent rate"},
        {GetSampleRateIndex, 192000, 9, "192 kHz"},     {GetFftLengthByIndex, 7, 8192, "fft 7"},
        {GetFftLengthIndex, 262144, 6, "fft 262144"},   {GetFftLengthIndex, 100, 7, "absent fft"},
        {GetMlsLengthByIndex, 6, 32767, "mls 6"},       {GetMlsLengthByIndex, 5, 524287, "mls 5"},
        {GetMlsLengthIndex, 65535, 2, "mls 65535"},     {GetMlsLengthIndex, 1, 6, "absent mls"},
        {GetPirLengthByIndex, 9, 32768, "pir 9"},       {GetPirLengthIndex, 524288, 5, "pir 524288"},
        {GetSmoothingByIndex, 6, 3, "smoothing 6"},     {GetSmoothingIndex, 24, 5, "1/24"},
        {GetSmoothingIndex, 2, 6, "absent smoothing"},  {GetCsdFftLengthByIndex, 4, 2048, "csd 4"},
        {GetCsdFftLengthByIndex, 9, 128, "csd 9"},      {GetCsdFftLengthIndex, 1024, 3, "csd 1024"},
        {GetCsdFftLengthIndex, 4096, 0, "absent csd"},  {GetPirFftLengthByIndex, 9, 524288, "pir fft 9"},
        {GetPirFftLengthByIndex, 10, 1024, "pir fft 10"}, {GetPirFftLengthIndex, 1000, 0, "absent pir fft"},
        {GetPirFftLengthIndex, 2048, 1, "pir fft 2048"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.function(c.argument), c.expected) << c.what;
}

TEST(CoreSettingsPersistence, AnEmptyStoreKeepsStartValuesAndSaveWritesEveryValue) {
    SettingsStore empty;
    int page = 0;
    LoadCoreSettings(empty, &page);
    EXPECT_EQ(GetDeviceSettings()->LineInFSmV, 1000);
    // The right channel's full scale is derived from the left one and the level difference in dB.
    // Equal values mean a difference of 0 dB, where the divisor 10^(0/20) is 1.
    EXPECT_EQ(GetDeviceSettings()->RightLineInFSmV, GetDeviceSettings()->LineInFSmV);
    EXPECT_EQ(page, 0);

    SettingsStore saved;
    SaveCoreSettings(saved, &page);
    const auto bindings = CoreSettingBindings(&page);
    // The three checks work together. Every binding is found in the store, no section and name
    // pair occurs twice, and the count matches, so the save wrote the bound values and nothing
    // else. Two bindings sharing a key would overwrite each other.
    std::set<std::string> names;
    for (const SettingBinding& b : bindings) {
        EXPECT_TRUE(saved.Contains(b.section, b.name)) << b.name;
        EXPECT_TRUE(names.insert(std::string(b.section) + "/" + b.name).second) << "bound twice: " << b.name;
    }
    EXPECT_EQ(saved.ValueCount(), bindings.size());
    EXPECT_EQ(saved.GetProfileFloat("Devices", "ADDAtransientsIdx", 0), 2.0f); // an int stored as a float
    // These keys are compared letter for letter, including the space. Changing a spelling would
    // leave values already stored under the old key unread.
    EXPECT_TRUE(saved.Contains("Settings", "TranGenInvert pulse"));
    EXPECT_TRUE(saved.Contains("Settings", "MutitoneFlow"));
    EXPECT_TRUE(saved.Contains("Settings", "PirAnalysisFftLenght"));
}

TEST(CoreSettingsPersistence, StoredValuesReplaceStartValues) {
    SettingsStore store;
    store.WriteProfileFloat("Devices", "LineInFSmV", 2000.0f);
    store.WriteProfileFloat("Devices", "LRdiffdB", 6.0f);
    store.WriteProfileFloat("Devices", "ADDAtransientsIdx", 4.7f);
    store.WriteProfileDouble("Devices", "MicSens", 12.0); // 8 bytes: ignored
    store.WriteProfileInt("Settings", "PirMlsLength", 131071);
    store.WriteProfileInt("Settings", "TranGenInvert pulse", 1);
    store.WriteProfileFloat("Settings", "TranGenPeakLevel", -6.0f);
    store.WriteProfileInt("Settings", "DecimalSeparatorChar", ',');
    store.WriteProfileInt("Settings", "TfAvgType", 2);
    store.WriteProfileInt("Settings", "Use64bitFFT", 7);

    struct PageCase { int stored; int loaded; };
    // The impulse-response pages come back; the external-excitation page (3) and anything
    // else open the first page.
    for (PageCase c : {PageCase{3, 0}, PageCase{2, 2}, PageCase{1, 1}, PageCase{4, 0}, PageCase{-1, 0}}) {
        // The same store is loaded five times with only the page changed, so the records checked
        // after the loop come from the fifth load. Repeated loads must not add up: the right
        // channel has to be worked out from the left each time, not from its previous value.
        store.WriteProfileInt("Settings", "LastPirMeasurementMode", c.stored);
        int page = 0;
        LoadCoreSettings(store, &page);
        EXPECT_EQ(page, c.loaded) << "stored page " << c.stored;
    }
    const DeviceSettings* dev = GetDeviceSettings();
    EXPECT_EQ(dev->LineInFSmV, 2000.0f);
    // 6 dB is a factor of 10^(6/20), about 1.9953, so 2000 mV on the left gives about 1002.4 mV on
    // the right.
    EXPECT_NEAR(dev->RightLineInFSmV, 2000.0f / std::pow(10.0f, 6.0f / 20.0f), 1e-3);
    // The stored 4.7 is cut to 4, not rounded to 5.
    EXPECT_EQ(dev->ADDAtransientsIdx, 4);
    EXPECT_EQ(dev->MicSens, 5.0f);
    EXPECT_EQ(GetPirMeasurementSettings()->MlsLength, 131071);
    EXPECT_EQ(GetTranGeneratorSettings()->InvertPulse, 1);
    EXPECT_EQ(GetTranGeneratorSettings()->Level, -6.0f);
    EXPECT_EQ(GetGeneratorSettings()->Level, 0.0f) << "the recording generator's value must not reach the analyser's";
    EXPECT_EQ(GetDecimalSeparatorChar(), ',');
    EXPECT_EQ(GetTfSettings()->AveragingType, 2);
    // The switch is held as 0 or 1, so the stored 7 comes back as 1, and 1 is also what the save
    // below writes.
    EXPECT_EQ(GetUse64bitFFT(), 1);
    EXPECT_EQ(GetFftWorkBufferLength(), 524288u);

    // A round trip of the loaded state writes back what was read.
    SettingsStore again;
    int page = 2;
    SaveCoreSettings(again, &page);
    // The fallbacks passed to these reads differ from the expected values, so a key that was not
    // written fails the check.
    EXPECT_EQ(again.GetProfileInt("Settings", "LastPirMeasurementMode", -1), 2);
    EXPECT_EQ(again.GetProfileFloat("Devices", "LineInFSmV", 0), 2000.0f);
    EXPECT_EQ(again.GetProfileInt("Settings", "PirMlsLength", 0), 131071);
    EXPECT_EQ(again.GetProfileInt("Settings", "Use64bitFFT", -1), 1);
    // The separator and the FFT switch are global, so they are put back for the tests that follow.
    SetDecimalSeparatorChar('.');
    SetUse64bitFFT(0, 0);
}

TEST(CoreSettingsPersistence, LoadingSetsDitherLevelAndMultitoneFilter) {
    struct Case { const char* file; int useFilter; int expectedUse; const char* expectedName; size_t messages; };
    const Case cases[] = {
        {"Filter_CTA2034A", 1, 1, "Filter_CTA2034A", 0},
        {"Filter_IEC60268_21", 1, 1, "Filter_IEC60268_21", 0},
        {"", 1, 0, "", 0},
        // A curve file that was moved away turns the filter off without a word at start,
        // also while the filter is off.
        {"/nonexistent/curve.txt", 1, 0, "", 0},
        {"/nonexistent/curve.txt", 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        // The filter outlives each pass. Without clearing it, a name left by the previous case
        // could pass for the result of this load.
        GetMultitoneFilter()->Clear();
        SettingsStore store;
        store.WriteProfileString("Settings", "MultitoneFileString", c.file);
        store.WriteProfileInt("Settings", "MultitoneUseFilter", c.useFilter);
        store.WriteProfileInt("Settings", "DitherType", 2);
        store.WriteProfileFloat("Settings", "GenPeakLevel", -20.0f);
        // Created before the load so that messages shown during it are counted. All five cases
        // expect none.
        RecordingMessages messages;
        int page = 0;
        LoadCoreSettings(store, &page);
        EXPECT_EQ(GetGeneratorSettings()->MultitoneUseFilter, c.expectedUse) << c.file;
        EXPECT_EQ(GetMultitoneFilter()->Name(), c.expectedName) << c.file;
        EXPECT_EQ(messages.shown.size(), c.messages) << c.file;
        EXPECT_EQ(IsDitherEnabled(), 1);
        // The value is 1 / (4 * 32767): the 16-bit step divided by four for two more bits. The
        // tolerance is tight enough to tell it from 1 / 131072, which is about 7.629395e-6.
        EXPECT_NEAR(GetDitherAmplitude(), 7.629627e-6, 1e-11); // one LSB at 18 bits
        EXPECT_NEAR(GetGenPeakLevel(), 0.1f, 1e-6f);             // -20 dB, stored linear

        SettingsStore saved;
        SaveCoreSettings(saved, &page);
        // The save writes the name of the filter in use, not the path that was loaded, so the path
        // of a missing file is replaced by an empty string. The fallback "x" tells a stored empty
        // string from a missing key.
        EXPECT_EQ(saved.GetProfileString("Settings", "MultitoneFileString", "x"), c.expectedName) << c.file;
    }
    GetMultitoneFilter()->Clear();
    GetGeneratorSettings()->MultitoneUseFilter = 0;
}
