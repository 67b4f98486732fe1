// core/SettingsRecords.cpp — the records' storage, start values and index tables.
#include "core/SettingsRecords.h"

#include "core/SampleBuffers.h"

#include <array>

AnalyzerParams::AnalyzerParams()
    : SampleRateKHz(48), SampleRate(48000), FftLength(8192), InFullScaleL(1), InFullScaleR(1), OutFullScale(1),
      ExtGainL(1), ExtGainR(1), UseMic(0), InputChannel(0), Sensitivity(1), MicChannel(0), PowerAmpGain(1),
      PcmFormat(2), BlockPeakL(0), BlockPeakR(0), Spare(0), GenType(0), GenVariant(0), NumChannels(2),
      LastField(1) {}

PirMeasurementSettings::PirMeasurementSettings()
    : InputChannel(0), SampleRate(48000), OutVolume(0), OutScale(0.25f), Length(32768), MlsLength(32767),
      NumAverages(1), SweepAverages(1), DualChannel(0), InvertPhase(0), FilterDualChannel(0), SpareFlag(1),
      NoiseSpectrum(1), SpareValue(0), PinkCutOff(50), FrAveraging(0), LogFrSweep(1), CentrePeak(0),
      SpeechActivation(0), TrAcqLen(65536), ExtAverages(1), TriggeredAcq(1), TriggerChannel(0),
      TriggerPreDelaySamples(0), TriggerWaitTime(5), TriggerValFS(0.001f), TriggerSlope(0), CloseOnRecording(0),
      LastField(0) {}

namespace {

DeviceSettings deviceSettings;
AnalyzerParams analyzerParams;
GeneratorSettings generatorSettings;
GeneratorSettings defaultGeneratorSettings;
GeneratorSettings tranGeneratorSettings;
AnalyzerSettings rtaSettings;
AnalyzerSettings defaultRtaSettings;
AnalyzerSettings tfSettings;
AnalyzerSettings defaultTfSettings;
PirMeasurementSettings pirMeasurementSettings;
PirMeasurementSettings defaultPirMeasurementSettings;
CalibrationSettings calibrationSettings;
PirAnalysisSettings pirAnalysisSettings;
PirAnalysisSettings defaultPirAnalysisSettings;

int decimalSeparatorChar = '.';
int onLoadCursorPosFlag = 0;
int gateTimeInMeters = 0;

template <std::size_t N>
int ByIndex(const std::array<int, N>& list, int index, int fallback) {
    return index >= 0 && index < static_cast<int>(N) ? list[static_cast<std::size_t>(index)] : fallback;
}

template <std::size_t N>
int IndexOf(const std::array<int, N>& list, int value, int absent) {
    for (std::size_t i = 0; i < N; ++i)
        if (list[i] == value)
            return static_cast<int>(i);
    return absent;
}

constexpr std::array<int, 10> kSampleRates = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000};
constexpr std::array<int, 7> kAnalyserFftLengths = {4096, 8192, 16384, 32768, 65536, 131072, 262144};
constexpr std::array<int, 6> kMlsLengths = {16383, 32767, 65535, 131071, 262143, 524287};
constexpr std::array<int, 6> kPirLengths = {16384, 32768, 65536, 131072, 262144, 524288};
constexpr std::array<int, 6> kSmoothingFractions = {1, 3, 6, 9, 12, 24};
constexpr std::array<int, 5> kCsdFftLengths = {128, 256, 512, 1024, 2048};
constexpr std::array<int, 10> kPirFftLengths = {1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072, 262144, 524288};

}  // namespace

DeviceSettings* GetDeviceSettings() { return &deviceSettings; }
AnalyzerParams* GetAnalyzerParams() { return &analyzerParams; }
GeneratorSettings* GetGeneratorSettings() { return &generatorSettings; }
GeneratorSettings* GetDefaultGeneratorSettings() { return &defaultGeneratorSettings; }
GeneratorSettings* GetTranGeneratorSettings() { return &tranGeneratorSettings; }

void SetGeneratorOutputBuffers() {
    float* excitation = GetExcitationBuffer();
    generatorSettings.OutputBuffer = excitation;
    defaultGeneratorSettings.OutputBuffer = excitation;
    tranGeneratorSettings.OutputBuffer = excitation;
}

AnalyzerSettings* GetRtaSettings() { return &rtaSettings; }
AnalyzerSettings* GetDefaultRtaSettings() { return &defaultRtaSettings; }
AnalyzerSettings* GetTfSettings() { return &tfSettings; }
AnalyzerSettings* GetDefaultTfSettings() { return &defaultTfSettings; }
void SetRtaSettings(const AnalyzerSettings& settings) { rtaSettings = settings; }
void SetDefaultRtaSettings(const AnalyzerSettings& settings) { defaultRtaSettings = settings; }
void SetTfSettings(const AnalyzerSettings& settings) { tfSettings = settings; }
void SetDefaultTfSettings(const AnalyzerSettings& settings) { defaultTfSettings = settings; }

void InitRtaSettings() {
    rtaSettings = AnalyzerSettings{};
    defaultRtaSettings = rtaSettings;
}

void InitTfSettings() {
    AnalyzerSettings tf;
    tf.FftLength = 16384;
    tf.NumAverages = 1000;
    tf.WindowType = 0;
    tf.GenType = 4;
    tf.FrAveraging = 1;
    tf.SpareFlag = 1;
    tfSettings = tf;
    defaultTfSettings = tf;
}

PirMeasurementSettings* GetPirMeasurementSettings() { return &pirMeasurementSettings; }
PirMeasurementSettings* GetDefaultPirMeasurementSettings() { return &defaultPirMeasurementSettings; }
CalibrationSettings* GetCalibrationSettings() { return &calibrationSettings; }
PirAnalysisSettings* GetPirAnalysisSettings() { return &pirAnalysisSettings; }
PirAnalysisSettings* GetDefaultPirAnalysisSettings() { return &defaultPirAnalysisSettings; }

int GetDecimalSeparatorChar() { return decimalSeparatorChar; }
void SetDecimalSeparatorChar(int character) { decimalSeparatorChar = character; }
int GetOnLoadCursorPosFlag() { return onLoadCursorPosFlag; }
void SetOnLoadCursorPosFlag(int flag) { onLoadCursorPosFlag = flag; }
int GetGateTimeInMeters() { return gateTimeInMeters; }
void SetGateTimeInMeters(int flag) { gateTimeInMeters = flag; }

int GetSampleRateByIndex(int index) { return ByIndex(kSampleRates, index, 32000); }
int GetSampleRateIndex(int sampleRate) { return IndexOf(kSampleRates, sampleRate, 10); }
int GetFftLengthByIndex(int index) { return ByIndex(kAnalyserFftLengths, index, 8192); }
int GetFftLengthIndex(int length) { return IndexOf(kAnalyserFftLengths, length, 7); }
int GetMlsLengthByIndex(int index) { return ByIndex(kMlsLengths, index, 32767); }
int GetMlsLengthIndex(int length) { return IndexOf(kMlsLengths, length, 6); }
int GetPirLengthByIndex(int index) { return ByIndex(kPirLengths, index, 32768); }
int GetPirLengthIndex(int length) { return IndexOf(kPirLengths, length, 6); }
int GetSmoothingByIndex(int index) { return ByIndex(kSmoothingFractions, index, 3); }
int GetSmoothingIndex(int fraction) { return IndexOf(kSmoothingFractions, fraction, 6); }
int GetCsdFftLengthByIndex(int index) { return ByIndex(kCsdFftLengths, index, 128); }
int GetCsdFftLengthIndex(int length) { return IndexOf(kCsdFftLengths, length, 0); }
int GetPirFftLengthByIndex(int index) { return ByIndex(kPirFftLengths, index, 1024); }
int GetPirFftLengthIndex(int length) { return IndexOf(kPirFftLengths, length, 0); }
