// core/MeterSettingsRecords.cpp — storage, start values and stored names of the meter records.
#include "core/MeterSettingsRecords.h"

#include "platform/SettingsStore.h"

// Keeps the live meter, room-acoustics, environment and turntable records for the whole program
// and moves their stored fields to and from the settings store. The getters hand out pointers to
// these single instances, so every caller edits the same state and a later save picks it up. One
// binding table ties keys to live fields and serves both loading and saving, so a new row covers
// both directions. Loading first puts fixed defaults into some spatial-recording and turntable
// fields, then reads the table. The spatial measurement and scale model records have no rows
// there.
AcEstSettings::AcEstSettings() : FirstFlag(1), Method(0), Spare(0), ExtendedRange(1), LowerValue(10), UpperValue(50) {}

// Seconds, milliseconds and decibels each have their own range and minimum, so changing the axis
// of one unit leaves the others alone. The start axes are 2 s, 100 ms and 50 dB, each with minimum
// 0.
AcParGraphSettings::AcParGraphSettings()
    : GraphType(0), Stepped(1), Spare(0), RangeSec(2), MinSec(0), RangeMs(100), MinMs(0), RangeDb(50), MinDb(0),
      ThickGrid(0) {}

// At these start values one period lasts 65536 / 48000, about 1.37 s, so changing the rate or the
// length alone also changes that duration. An amplitude factor of 0.25 is about -12 dB.
SpatialMeasureSettings::SpatialMeasureSettings()
    : SampleRate(48000), OutputVolume(0), AmplitudeScale(0.25f), SequenceLength(65536), ChannelDifference(0),
      NumAverages(1), UnusedInts{1, 1}, PinkCutoff(50), UnusedDoubles{0.08, 1.0} {}

namespace {

// Each live record is followed by a second instance built with the same start values. Nothing in
// this file writes to the second one, and callers must only read it if it is to remain a source of
// defaults.
SplMeterSettings splMeterSettings;
SplMeterSettings defaultSplMeterSettings;
OctSplSettings octSplSettings;
OctSplSettings defaultOctSplSettings;
StiOctSplSettings stiOctSplSettings;
StiOctSplSettings defaultStiOctSplSettings;
Oct3SplSettings oct3SplSettings;
Oct3SplSettings defaultOct3SplSettings;
TrOct3SplSettings trOct3SplSettings;
TrOct3SplSettings defaultTrOct3SplSettings;
TwoCh3OctSettings twoCh3OctSettings;
TwoCh3OctSettings defaultTwoCh3OctSettings;
AcEstSettings acEstSettings;
AcEstSettings defaultAcEstSettings;
AcParGraphSettings acParGraphSettings;
AcParGraphSettings defaultAcParGraphSettings;
SpatialMeasureSettings spatialMeasureSettings;
SpatialMeasureSettings defaultSpatialMeasureSettings;
ScaleModelSettings scaleModelSettings;
ScaleModelSettings defaultScaleModelSettings;
EnvironmentSettings environmentSettings;
EnvironmentSettings defaultEnvironmentSettings;
// These two records have no default twin; the values some of their fields take before a load are
// set in PrepareMeterSettingsLoad.
TurntableSettings turntableSettings;
SpatialRecordingSettings spatialRecordingSettings;

// All keys of this file share this one section, so a key must be unique across all records. That
// is why they carry prefixes such as "Oct3Spl" and "TROct3Spl".
constexpr const char* kSettings = "Settings";
using B = SettingBinding;

// The rates the SPL meter offers; the longest pause between turntable positions that is
// still a pause (a day), so that a damaged value cannot hang a series.
constexpr int kSplSampleRates[] = {44100, 48000, 96000};
constexpr double kMaxPauseSeconds = 86400;

}  // namespace

// The getters return addresses of objects with static lifetime: never null, not owned by the
// caller, and still valid after a load, which fills the records in place. Static initialisers in
// other source files should not use them, because the records may not be constructed yet.
SplMeterSettings* GetSplMeterSettings() { return &splMeterSettings; }
SplMeterSettings* GetDefaultSplMeterSettings() { return &defaultSplMeterSettings; }
OctSplSettings* GetOctSplSettings() { return &octSplSettings; }
OctSplSettings* GetDefaultOctSplSettings() { return &defaultOctSplSettings; }
StiOctSplSettings* GetStiOctSplSettings() { return &stiOctSplSettings; }
StiOctSplSettings* GetDefaultStiOctSplSettings() { return &defaultStiOctSplSettings; }
Oct3SplSettings* GetOct3SplSettings() { return &oct3SplSettings; }
Oct3SplSettings* GetDefaultOct3SplSettings() { return &defaultOct3SplSettings; }
TrOct3SplSettings* GetTrOct3SplSettings() { return &trOct3SplSettings; }
TrOct3SplSettings* GetDefaultTrOct3SplSettings() { return &defaultTrOct3SplSettings; }
TwoCh3OctSettings* Get2Ch3OctSettings() { return &twoCh3OctSettings; }
TwoCh3OctSettings* GetDefault2Ch3OctSettings() { return &defaultTwoCh3OctSettings; }
AcEstSettings* GetAcEstSettings() { return &acEstSettings; }
AcEstSettings* GetDefaultAcEstSettings() { return &defaultAcEstSettings; }
AcParGraphSettings* GetAcParGraphSettings() { return &acParGraphSettings; }
AcParGraphSettings* GetDefaultAcParGraphSettings() { return &defaultAcParGraphSettings; }
SpatialMeasureSettings* GetSpatialMeasureSettings() { return &spatialMeasureSettings; }
SpatialMeasureSettings* GetDefaultSpatialMeasureSettings() { return &defaultSpatialMeasureSettings; }
ScaleModelSettings* GetScaleModelSettings() { return &scaleModelSettings; }
ScaleModelSettings* GetDefaultScaleModelSettings() { return &defaultScaleModelSettings; }
EnvironmentSettings* GetEnvironmentSettings() { return &environmentSettings; }
EnvironmentSettings* GetDefaultEnvironmentSettings() { return &defaultEnvironmentSettings; }
TurntableSettings* GetTurntableSettings() { return &turntableSettings; }
SpatialRecordingSettings* GetSpatialRecordingSettings() { return &spatialRecordingSettings; }

// Reads the live record, not the defaults. With the start values, type 2 yields 2 and 0, type 5
// yields 50 and 0, and type 7 yields 100 and 0. A type such as -1 or 8 matches no branch, so the
// caller must initialise both outputs beforehand.
void GetAcParAxisRange(int type, double* range, double* minimum) {
    const AcParGraphSettings& s = acParGraphSettings;
    if (type >= 0 && type <= 3) {
        *range = s.RangeSec;
        *minimum = s.MinSec;
    } else if (type == 4 || type == 5) {
        *range = s.RangeDb;
        *minimum = s.MinDb;
    } else if (type == 6) {
        *range = 100;
        *minimum = 0;
    } else if (type == 7) {
        *range = s.RangeMs;
        *minimum = s.MinMs;
    }
}

// Types of one unit share a pair: setting type 1 to 5 s also changes what types 0, 2 and 3 show.
// Type 6 has no branch because its axis is constant in GetAcParAxisRange.
void SetAcParAxisRange(int type, double range, double minimum) {
    AcParGraphSettings& s = acParGraphSettings;
    if (type >= 0 && type <= 3) {
        // Values are stored as given, with no check for a zero or negative range, so the caller
        // has to validate them.
        s.RangeSec = range;
        s.MinSec = minimum;
    } else if (type == 4 || type == 5) {
        s.RangeDb = range;
        s.MinDb = minimum;
    } else if (type == 7) {
        s.RangeMs = range;
        s.MinMs = minimum;
    }
}

// Builds a fresh list on each call, with pointers into the live records. The key strings are the
// stored format: spellings such as "TROct3VievMode" and "PCIPaddressh" must stay, or values saved
// earlier are no longer found. The binding kind has to match the field's type; the octave meter
// uses float where the third-octave records use double.
std::vector<SettingBinding> MeterSettingBindings() {
    // The display mode, the graph's start and span and the choice of shown curves have no row, so
    // this table does not store them.
    SplMeterSettings* spl = &splMeterSettings;
    OctSplSettings* oct = &octSplSettings;
    Oct3SplSettings* o3 = &oct3SplSettings;
    TrOct3SplSettings* tr = &trOct3SplSettings;
    TwoCh3OctSettings* two = &twoCh3OctSettings;
    // Only the method and the extended-range flag are bound; the lower and upper values, 10 and 50
    // at the start, are not.
    AcEstSettings* est = &acEstSettings;
    // The graph type's limits 0 to 7 are exactly the types GetAcParAxisRange has an axis for, so a
    // new type needs both places changed.
    AcParGraphSettings* par = &acParGraphSettings;
    // Sound speed is stored beside temperature and humidity and is not recomputed from them here,
    // so code changing one must keep the three consistent.
    EnvironmentSettings* env = &environmentSettings;
    // The base file name, the angle and the count have no row and are not stored through this
    // table.
    SpatialRecordingSettings* rec = &spatialRecordingSettings;
    TurntableSettings* tt = &turntableSettings;
    StiOctSplSettings* sti = &stiOctSplSettings;
    return {
        B::Int(kSettings, "SplStopOnLogged", &spl->StopOnLogged),
        B::Int(kSettings, "SplShowLocalTime", &spl->ShowLocalTime),
        B::Float(kSettings, "SplMagnRange", &spl->MagnRange),
        B::Float(kSettings, "SplMagnTop", &spl->MagnTop),
        B::Int(kSettings, "SplWeightingChar", &spl->SplWeighting),
        B::Int(kSettings, "LeqWeightingChar", &spl->LeqWeighting),
        B::Int(kSettings, "SplIntgTimeChar", &spl->IntegrationTime),
        B::Int(kSettings, "SplSampleRate", &spl->SampleRate).OneOf(kSplSampleRates),
        B::Int(kSettings, "SplShowThickLine", &spl->ThickLine),
        B::Int(kSettings, "SplThickGrid", &spl->ThickGrid),

        B::Int(kSettings, "OctSplAvgMode", &oct->AveragingMode).Within(0, 3),
        B::Int(kSettings, "OctSplNRtype", &oct->NoiseRatingType).Within(0, 5),
        B::Int(kSettings, "OctSplWeightChar", &oct->Weighting),
        B::Float(kSettings, "OctSplMagnTop", &oct->MagnTop),
        B::Float(kSettings, "OctSplMagnRange", &oct->MagnRange),
        B::Float(kSettings, "OctSplUsrIntgTime", &oct->UserIntegrationTime),
        B::Int(kSettings, "OctSplbThickLine", &oct->ThickLine),
        B::Int(kSettings, "OctSplThickGrid", &oct->ThickGrid),

        B::Int(kSettings, "Oct3SplAvgMode", &o3->AveragingMode).Within(0, 3),
        B::Int(kSettings, "Oct3SplWeightChar", &o3->Weighting),
        B::Int(kSettings, "Oct3SplbDiffuseField", &o3->DiffuseField),
        B::Int(kSettings, "Oct3SplShowSpecLoudness", &o3->ShowSpecLoudness),
        B::Double(kSettings, "Oct3SplMagnTop", &o3->MagnTop),
        B::Double(kSettings, "Oct3SplMagnRange", &o3->MagnRange),
        B::Double(kSettings, "Oct3SplUsrIntgTime", &o3->UserIntegrationTime),
        B::Double(kSettings, "Oct3SplSoneRange", &o3->SoneRange),
        B::Int(kSettings, "Oct3SplbThickLine", &o3->ThickLine),
        B::Int(kSettings, "Oct3SplThickGrid", &o3->ThickGrid),

        B::Int(kSettings, "TROct3SplAvgMode", &tr->AveragingMode).Within(0, 3),
        B::Int(kSettings, "TROct3SplWeightChar", &tr->Weighting),
        B::Int(kSettings, "TROct3SplbDiffuseField", &tr->DiffuseField),
        B::Int(kSettings, "TROct3SplShowSpecLoudness", &tr->ShowSpecLoudness),
        B::Double(kSettings, "TROct3SplMagnTop", &tr->MagnTop),
        B::Double(kSettings, "TROct3SplMagnRange", &tr->MagnRange),
        B::Double(kSettings, "TROct3SplUsrIntgTime", &tr->UserIntegrationTime),
        B::Double(kSettings, "TROct3SplSoneRange", &tr->SoneRange),
        B::Int(kSettings, "TROct3ColoredCurves", &tr->ColoredCurves),
        B::Int(kSettings, "TROct3PaletteType", &tr->PaletteType).Within(0, 4),
        B::Int(kSettings, "TROct3SteppedColors", &tr->SteppedColors),
        B::Int(kSettings, "TROct3NumStepsIdx", &tr->NumStepsIdx).Within(0, 3),
        B::Int(kSettings, "TROct3StepTimeIdx", &tr->StepTimeIdx),
        B::Int(kSettings, "TROct3VievMode", &tr->ViewMode).Within(0, 2),
        B::Int(kSettings, "TROct3SplbThickLine", &tr->ThickLine),
        B::Int(kSettings, "TROct3SplThickGrid", &tr->ThickGrid),

        B::Int(kSettings, "2Ch3OctAvgMode", &two->AveragingMode).Within(0, 3),
        B::Int(kSettings, "2Ch3OctWeightChar", &two->Weighting),
        B::Double(kSettings, "2Ch3OctMagnTop", &two->MagnTop),
        B::Double(kSettings, "2Ch3OctMagnRange", &two->MagnRange),
        B::Double(kSettings, "2Ch3OctUsrIntgTime", &two->UserIntegrationTime),
        B::Int(kSettings, "2Ch3OctDisplayMode", &two->DisplayMode).Within(0, 4),
        B::Int(kSettings, "2Ch3OctThickLine", &two->ThickLines),
        B::Int(kSettings, "2Ch3OctSplThickGrid", &two->ThickGrid),

        B::Int(kSettings, "AcEstExtendedRange", &est->ExtendedRange),
        B::Int(kSettings, "AcEstMethod", &est->Method).Within(0, 2),
        B::Int(kSettings, "AcParGraphType", &par->GraphType).Within(0, 7),
        B::Int(kSettings, "AcParGraphStepped", &par->Stepped),
        B::Double(kSettings, "AcParRangeSec", &par->RangeSec),
        B::Double(kSettings, "AcParMinSec", &par->MinSec),
        B::Double(kSettings, "AcParRangeMS", &par->RangeMs),
        B::Double(kSettings, "AcParMinMS", &par->MinMs),
        B::Double(kSettings, "AcParRangeDB", &par->RangeDb),
        B::Double(kSettings, "AcParMinDB", &par->MinDb),
        B::Int(kSettings, "AcParThickGrid", &par->ThickGrid),

        B::Double(kSettings, "EnvironmentTemperature", &env->Temperature),
        B::Double(kSettings, "EnvironmentHumidity", &env->Humidity),
        B::Double(kSettings, "EnvironmentSoundSpeed", &env->SoundSpeed),

        B::Text(kSettings, "DestinationDir", &rec->DestinationDir),
        B::Int(kSettings, "TurntablePauseTime", &rec->PauseTime).Within(0, kMaxPauseSeconds),
        B::Int(kSettings, "SpatialGenType", &rec->GenType).Within(0, 2),
        B::Int(kSettings, "SpatialAutoMode", &rec->AutoMode).Within(0, 1),
        B::Text(kSettings, "TurntableExePath", &tt->DriverProgramPath),
        B::Text(kSettings, "PCIPaddressh", &tt->ComputerAddress),
        B::Text(kSettings, "TurntableIPaddress", &tt->TurntableAddress),
        B::Int(kSettings, "TTDriverType", &tt->DriverType).Within(0, 1),
        B::Int(kSettings, "TTportNum", &tt->Port).Within(0, 65535),
        B::Int(kSettings, "TTuseAcceleration", &tt->UseAcceleration),

        B::Int(kSettings, "StiOctSpeechType", &sti->SpeechType).Within(0, 2),
        B::Float(kSettings, "StiOctIntgTime", &sti->IntegrationTime),
        B::Int(kSettings, "StiOctUseLspn", &sti->UseSpeechLevel),
    };
}

// Overwrites live values, so it belongs directly before a load; called at another time it discards
// the user's folder, addresses and driver path.
void PrepareMeterSettingsLoad() {
    // Already empty at program start, so clearing matters when settings are loaded again: the
    // earlier folder must not survive.
    spatialRecordingSettings.DestinationDir.clear();
    // Differs from the record's start value of 2, so the pause is 2 s before any load and 3 s once
    // this has run, until a stored value replaces it.
    spatialRecordingSettings.PauseTime = 3;
    spatialRecordingSettings.GenType = 0;
    spatialRecordingSettings.AutoMode = 0;
    turntableSettings.DriverProgramPath.clear();
    // Replaces the address the record was constructed with, so that one is only seen before the
    // first load.
    turntableSettings.ComputerAddress = "0.0.0.0";
    turntableSettings.TurntableAddress = "0.0.0.0";
}

void LoadMeterSettings(const SettingsStore& store) {
    // Must come before the bindings are read; afterwards it would wipe the values just loaded.
    PrepareMeterSettingsLoad();
    LoadBindings(store, MeterSettingBindings());
}

void SaveMeterSettings(SettingsStore& store) {
    SaveBindings(store, MeterSettingBindings());
    // These names stay out of the binding table because loading would then read two keys into one
    // field, and the two could disagree.
    SaveMeterSecondNames(store);
}

// Code that saves the bindings without SaveMeterSettings has to call this too, or the second names
// keep old values. With the flag at 1, both "Oct3SplbThickLine" and "Oct3SplThickLines" hold 1.
void SaveMeterSecondNames(SettingsStore& store) {
    // The third-octave meter's and the time recorder's thick-lines flags are written under a
    // second name too, with the same value; only the first name is ever read.
    store.WriteProfileInt(kSettings, "Oct3SplThickLines", oct3SplSettings.ThickLine);
    store.WriteProfileInt(kSettings, "TROct3SplThickLines", trOct3SplSettings.ThickLine);
}
