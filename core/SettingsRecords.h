// core/SettingsRecords.h — the process-wide settings records of the audio devices, the
// signal generator, the acquisition and the impulse-response measurement, with their
// accessors and the index tables of the acquisition dialogs.
#pragma once

#include "dsp/GeneratorSettings.h"

#include <array>
#include <string>

// Sound card and calibration, edited by the audio-devices dialog.
struct DeviceSettings {
    float LineInFSmV = 1000;      // left input full scale, mV peak
    float RightLineInFSmV = 1000; // derived at load from LineInFSmV and LRdiffdB
    float LineOutFSmV = 1000;
    float LRdiffdB = 0;
    float ExtLeftGain = 1;
    float ExtRightGain = 1;
    float PowerAmpGain = 1;
    float MicSens = 5; // mV/Pa
    int UseMic = 0;
    int MicChannel = 0;
    int DeviceDriverType = 0; // 0 wave devices (ALSA); k >= 1 the stream driver (JACK) with list index k - 1
    int InpDeviceNum = 0;
    int OutDeviceNum = 0;
    int AsioDeviceNum = 0;
    std::string AsioDeviceName; // the chosen server by name; empty: chosen by number alone
    int AsioNumInpCh = 2;
    int AsioNumOutCh = 2;
    int AsioInpOffset = 0;
    int AsioOutOffset = 0;
    int PcmFormat = 2; // 2 16-bit, 3 24-bit, 4 32-bit, 5 float
    int SampleRate = 48000;
    int ADDAtransientsIdx = 2; // converter settling time: index x 300 ms
};

// Parameters of the running capture, copied into the document with each capture.
struct AnalyzerParams {
    AnalyzerParams();
    float SampleRateKHz;
    int SampleRate;
    int FftLength;
    float InFullScaleL;
    float InFullScaleR;
    float OutFullScale;
    float ExtGainL;
    float ExtGainR;
    int UseMic;
    int InputChannel;
    float Sensitivity;
    int MicChannel;
    float PowerAmpGain;
    int PcmFormat;
    float BlockPeakL;
    float BlockPeakR;
    int Spare;
    int GenType;
    int GenVariant;
    int NumChannels;
    int LastField;
};

// Acquisition record of the spectrum analyser and of the transfer-function modes.
struct AnalyzerSettings {
    int InputChannel = 0;
    int SampleRate = 48000;
    int FftLength = 8192;
    int NumAverages = 100;
    int AveragingType = 0;
    int WindowType = 1;
    int GenType = 6;
    int Spare1 = 0;
    double PropagationDelay = 0; // ms
    int FrAveraging = 0;
    int SpareFlag = 0;
    int InvertPhase = 0;
    int ChannelMode = 0; // bit 0 phase plot, bit 1 coherence plot
    int DisplayField1 = 0;
    int DisplayField2 = 0;
    int AnalyserDisplayField = 0;
    int Spare2 = 0;
};

// The impulse-response measurement record of the measurement sheet.
struct PirMeasurementSettings {
    PirMeasurementSettings();
    int InputChannel;
    int SampleRate;
    float OutVolume; // dB
    float OutScale;
    int Length;
    int MlsLength;
    int NumAverages;
    int SweepAverages;
    int DualChannel;
    int InvertPhase;
    int FilterDualChannel;
    int SpareFlag;
    int NoiseSpectrum; // 0 white, 1 pink, 2..4 speech
    int SpareValue;
    float PinkCutOff;
    int FrAveraging;
    int LogFrSweep;
    int CentrePeak;
    int SpeechActivation;
    int TrAcqLen;
    int ExtAverages;
    int TriggeredAcq;
    int TriggerChannel;
    int TriggerPreDelaySamples;
    float TriggerWaitTime; // s
    float TriggerValFS;
    int TriggerSlope;
    int CloseOnRecording;
    int LastField;
};

struct CalibrationSettings {
    float ReferenceLevel = 94; // dB SPL
    float CalibratorFrequency = 400;
    int SampleRate = 48000;
};

// The impulse-response analysis record.
struct PirAnalysisSettings {
    int FftLength = 4096;
    int GateLength = 4096;
    int MinGatedLength = 128;
    int GateWarning = 1;
    int FrWindow = 0; // 0 uniform, 1..3 Hann 12.5/25/50 %
    float PreDelay = 0; // ms
    int EtcWindow = 1;
    int DualGate = 0;
    int DualGateFftLength = 32768;
    float Gate1 = 20;  // ms
    float Gate2 = 200; // ms
    int SpectrumWindow = 1;
    int StepSamplesPerPixel = 4;
    int StepPixelsPerSample = 1;
    int EtcSamplesPerPixel = 16;
    int EtcPixelsPerSample = 1;
};

DeviceSettings* GetDeviceSettings();
AnalyzerParams* GetAnalyzerParams();
GeneratorSettings* GetGeneratorSettings();
GeneratorSettings* GetDefaultGeneratorSettings();
GeneratorSettings* GetTranGeneratorSettings();
void SetGeneratorOutputBuffers(); // points the three records at the excitation buffer
AnalyzerSettings* GetRtaSettings();
AnalyzerSettings* GetDefaultRtaSettings();
AnalyzerSettings* GetTfSettings();
AnalyzerSettings* GetDefaultTfSettings();
void SetRtaSettings(const AnalyzerSettings& settings);
void SetDefaultRtaSettings(const AnalyzerSettings& settings);
void SetTfSettings(const AnalyzerSettings& settings);
void SetDefaultTfSettings(const AnalyzerSettings& settings);
void InitRtaSettings();
void InitTfSettings();
PirMeasurementSettings* GetPirMeasurementSettings();
PirMeasurementSettings* GetDefaultPirMeasurementSettings();
CalibrationSettings* GetCalibrationSettings();
PirAnalysisSettings* GetPirAnalysisSettings();
PirAnalysisSettings* GetDefaultPirAnalysisSettings();

int GetDecimalSeparatorChar();
void SetDecimalSeparatorChar(int character);
int GetOnLoadCursorPosFlag();
void SetOnLoadCursorPosFlag(int flag);
int GetGateTimeInMeters();
void SetGateTimeInMeters(int flag);

// Index tables of the acquisition dialogs; the settings load takes only their entries.
inline constexpr std::array<int, 10> SampleRates = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000};
inline constexpr std::array<int, 7> AnalyserFftLengths = {4096, 8192, 16384, 32768, 65536, 131072, 262144};
inline constexpr std::array<int, 6> MlsLengths = {16383, 32767, 65535, 131071, 262143, 524287};
inline constexpr std::array<int, 6> PirLengths = {16384, 32768, 65536, 131072, 262144, 524288};
inline constexpr std::array<int, 6> SmoothingFractions = {1, 3, 6, 9, 12, 24};
inline constexpr std::array<int, 5> CsdFftLengths = {128, 256, 512, 1024, 2048};
inline constexpr std::array<int, 10> PirFftLengths = {1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072, 262144, 524288};

// "ByIndex" falls back to a fixed entry outside the list; "Index" returns the list length
// when the value is absent (unless noted).
int GetSampleRateByIndex(int index);
int GetSampleRateIndex(int sampleRate);
int GetFftLengthByIndex(int index);
int GetFftLengthIndex(int length);
int GetMlsLengthByIndex(int index);
int GetMlsLengthIndex(int length);
int GetPirLengthByIndex(int index);
int GetPirLengthIndex(int length);
int GetSmoothingByIndex(int index);
int GetSmoothingIndex(int fraction);
int GetCsdFftLengthByIndex(int index); // anything unknown gives 128
int GetCsdFftLengthIndex(int length);  // anything unknown gives 0
int GetPirFftLengthByIndex(int index); // anything unknown gives 1024
int GetPirFftLengthIndex(int length);  // anything unknown gives 0
