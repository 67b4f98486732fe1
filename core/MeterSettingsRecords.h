// core/MeterSettingsRecords.h — settings records of the sound level meters, room acoustics
// and intelligibility, the environment, and the turntable with its spatial recording.
#pragma once

#include "core/SettingBinding.h"

#include <string>
#include <vector>

class SettingsStore;

// Weighting letters and integration times are character codes: 'A' = 65, 'F' (fast) = 70.

struct SplMeterSettings {
    int DisplayMode = 0;   // 0 history graph, 1 Leq in large font, 2 SPL (slow) in large font, ...
    double GraphStart = 0; // s
    double GraphSpan = 60; // s
    float MagnTop = 120;
    float MagnRange = 100;
    int ThickLine = 0;
    int ThickGrid = 0;
    int ShowLeq = 1;
    int ShowSlow = 1;
    int ShowFast = 1;
    int ShowImpulse = 1;
    int ShowPeak = 1;
    int MeterFlag = 1;
    int ShowLocalTime = 0;
    int StopOnLogged = 0;
    int SplWeighting = 65;
    int IntegrationTime = 70;
    int LeqWeighting = 65;
    int SampleRate = 48000;
};

struct OctSplSettings {
    int AveragingMode = 0;
    float MagnTop = 100;
    float MagnRange = 100;
    int ThickLine = 1;
    int ThickGrid = 0;
    int NoiseRatingType = 1;
    int Weighting = 65;
    float UserIntegrationTime = 10; // s
    int SampleRate = 48000;
};

struct StiOctSplSettings {
    int AveragingMode = 0;
    float MagnTop = 100;
    float MagnRange = 100;
    int ThickLine = 1;
    int MeterValue = 0;
    int Weighting = 65;
    float IntegrationTime = 15; // s
    int SampleRate = 48000;
    int SpeechType = 0;
    int UseSpeechLevel = 1;
};

// Third-octave meter with loudness.
struct Oct3SplSettings {
    int AveragingMode = 0;
    double MagnTop = 100;
    double MagnRange = 100;
    double SoneRange = 2;
    int ThickLine = 1;
    int ThickGrid = 0;
    int Weighting = 65;
    double UserIntegrationTime = 10; // s
    int SampleRate = 48000;
    int DiffuseField = 1;
    int ShowSpecLoudness = 0;
    int LastField = 0;
};

// Third-octave time record: the meter's first eight fields, then its own.
struct TrOct3SplSettings {
    int AveragingMode = 0;
    double MagnTop = 100;
    double MagnRange = 100;
    double SoneRange = 2;
    int ThickLine = 1;
    int ThickGrid = 0;
    int Weighting = 65;
    double UserIntegrationTime = 10;
    int StepTimeIdx = 0;
    int NumStepsIdx = 1;
    int SampleRate = 48000;
    int DiffuseField = 1;
    int ShowSpecLoudness = 0;
    int ColoredCurves = 1;
    int SteppedColors = 0;
    int ViewMode = 0;
    int PaletteType = 0;
    int LastField = 0;
};

struct TwoCh3OctSettings {
    int AveragingMode = 0;
    double MagnTop = 10;
    double MagnRange = 100;
    int ThickLines = 1;
    int ThickGrid = 0;
    int DisplayMode = 2;
    int Weighting = 65;
    double UserIntegrationTime = 10;
    int SampleRate = 48000;
    int LastField = 0;
};

struct AcEstSettings {
    AcEstSettings();
    int FirstFlag;
    int Method;
    int Spare;
    int ExtendedRange;
    float LowerValue;
    float UpperValue;
};

struct AcParGraphSettings {
    AcParGraphSettings();
    int GraphType;
    int Stepped;
    int Spare;
    double RangeSec;
    double MinSec;
    double RangeMs;
    double MinMs;
    double RangeDb;
    double MinDb;
    int ThickGrid;
};

// The spatial measurement's record (56 bytes).
struct SpatialMeasureSettings {
    SpatialMeasureSettings();
    int SampleRate;          // Hz
    float OutputVolume;      // dBFS, 0 .. -20
    float AmplitudeScale;
    int SequenceLength;      // samples of one period
    float ChannelDifference; // dB, right input over left, -50 .. 50
    int NumAverages;         // at least 1
    int UnusedInts[2];       // kept at their start values; the measurement does not read them
    float PinkCutoff;        // Hz, 20 .. 2000
    double UnusedDoubles[2]; // as UnusedInts
};
static_assert(sizeof(SpatialMeasureSettings) == 56);

struct ScaleModelSettings {
    double ModelTemperature = 20; // deg C
    double ModelHumidity = 30;    // %
    double Scaling = 10;          // model scale 1 : n
    double TargetTemperature = 20;
    double TargetHumidity = 50;
    int CompensateAirAbsorption = 1;
    double ReferenceDistance = 1; // m
    int EstimateDistance = 1;
};

struct EnvironmentSettings {
    double Temperature = 20; // deg C
    double Humidity = 50;    // %
    double SoundSpeed = 343.85; // m/s
};

struct TurntableSettings {
    int DriverType = 0; // network or outside driver program
    int Port = 6665;    // UDP
    int UseAcceleration = 0;
    std::string TurntableAddress = "192.168.1.100";
    std::string ComputerAddress = "192.168.1.10";
    std::string DriverProgramPath;
};

struct SpatialRecordingSettings {
    std::string FirstText;
    std::string DestinationDir;
    std::string FileBaseName = "untitled_hor";
    int FirstCount = 0;
    int AngleValue = 45;
    int SecondValue = 15;
    int PauseTime = 2; // s between positions
    int GenType = 0;
    int AutoMode = 0;
};

SplMeterSettings* GetSplMeterSettings();
SplMeterSettings* GetDefaultSplMeterSettings();
OctSplSettings* GetOctSplSettings();
OctSplSettings* GetDefaultOctSplSettings();
StiOctSplSettings* GetStiOctSplSettings();
StiOctSplSettings* GetDefaultStiOctSplSettings();
Oct3SplSettings* GetOct3SplSettings();
Oct3SplSettings* GetDefaultOct3SplSettings();
TrOct3SplSettings* GetTrOct3SplSettings();
TrOct3SplSettings* GetDefaultTrOct3SplSettings();
TwoCh3OctSettings* Get2Ch3OctSettings();
TwoCh3OctSettings* GetDefault2Ch3OctSettings();
AcEstSettings* GetAcEstSettings();
AcEstSettings* GetDefaultAcEstSettings();
AcParGraphSettings* GetAcParGraphSettings();
AcParGraphSettings* GetDefaultAcParGraphSettings();
SpatialMeasureSettings* GetSpatialMeasureSettings();
SpatialMeasureSettings* GetDefaultSpatialMeasureSettings();
ScaleModelSettings* GetScaleModelSettings();
ScaleModelSettings* GetDefaultScaleModelSettings();
EnvironmentSettings* GetEnvironmentSettings();
EnvironmentSettings* GetDefaultEnvironmentSettings();
TurntableSettings* GetTurntableSettings();
SpatialRecordingSettings* GetSpatialRecordingSettings();

// Axis of a room-parameter type: 0..3 seconds, 4 and 5 dB, 6 the fixed 100 and 0, 7 ms;
// other types leave the outputs as they are. Set stores the pair of those types except 6.
void GetAcParAxisRange(int type, double* range, double* minimum);
void SetAcParAxisRange(int type, double range, double minimum);

// The stored fields of these records ("Settings"), in reading order by group: SPL meter,
// octave, third-octave, third-octave time record, two-channel third-octave, room
// acoustics, environment, spatial recording and turntable, STI octave meter.
std::vector<SettingBinding> MeterSettingBindings();
// Before reading, the values that load with a fixed default rather than their start
// value get it: both addresses "0.0.0.0", the pause time 3, generator type and automatic
// mode 0, the folder and the driver path empty.
void PrepareMeterSettingsLoad();
void LoadMeterSettings(const SettingsStore& store);
void SaveMeterSettings(SettingsStore& store);
// Values written under a second name beside their binding (never read back).
void SaveMeterSecondNames(SettingsStore& store);
