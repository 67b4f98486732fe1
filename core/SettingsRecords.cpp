// core/SettingsRecords.cpp — the records' storage, start values and index tables.
#include "core/SettingsRecords.h"

#include "core/SampleBuffers.h"

#include <array>

// Keeps one process-wide copy of each settings record, with separate default copies for several of
// them, and maps dialog list positions to values and back. The getters hand out pointers to the
// records themselves, so a change made through one is seen by every holder, and nothing here locks
// them. The Init functions put the start values into a working record and its default together.
// The generator records also need SetGeneratorOutputBuffers once the sample buffers have been
// allocated.
AnalyzerParams::AnalyzerParams()
    : SampleRateKHz(48), SampleRate(48000), FftLength(8192), InFullScaleL(1), InFullScaleR(1), OutFullScale(1),
      ExtGainL(1), ExtGainR(1), UseMic(0), InputChannel(0), Sensitivity(1), MicChannel(0), PowerAmpGain(1),
      PcmFormat(2), BlockPeakL(0), BlockPeakR(0), Spare(0), GenType(0), GenVariant(0), NumChannels(2),
      LastField(1) {}

// The fields have no initialisers in the struct, so a new one must be set here or it is
// indeterminate in a local record. Length 32768 and MlsLength 32767 are both entry 1 of their
// tables.
PirMeasurementSettings::PirMeasurementSettings()
    : InputChannel(0), SampleRate(48000), OutVolume(0), OutScale(0.25f), Length(32768), MlsLength(32767),
      NumAverages(1), SweepAverages(1), DualChannel(0), InvertPhase(0), FilterDualChannel(0), SpareFlag(1),
      NoiseSpectrum(1), SpareValue(0), PinkCutOff(50), FrAveraging(0), LogFrSweep(1), CentrePeak(0),
      SpeechActivation(0), TrAcqLen(65536), ExtAverages(1), TriggeredAcq(1), TriggerChannel(0),
      TriggerPreDelaySamples(0), TriggerWaitTime(5), TriggerValFS(0.001f), TriggerSlope(0), CloseOnRecording(0),
      LastField(0) {}

namespace {

// These objects have static storage, so their addresses stay valid for the whole run. Start-up
// code of another source file may run before they are built and must not rely on their values.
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

// The index is tested as a signed number before the cast to size_t; a negative index would
// otherwise turn into a huge one.
template <std::size_t N>
int ByIndex(const std::array<int, N>& list, int index, int fallback) {
    return index >= 0 && index < static_cast<int>(N) ? list[static_cast<std::size_t>(index)] : fallback;
}

// Only an exact match counts, with no rounding to the nearest entry: in SampleRates 44100 gives 5,
// while 44000 gives the absent value.
template <std::size_t N>
int IndexOf(const std::array<int, N>& list, int value, int absent) {
    for (std::size_t i = 0; i < N; ++i)
        if (list[i] == value)
            return static_cast<int>(i);
    return absent;
}

}  // namespace

DeviceSettings* GetDeviceSettings() { return &deviceSettings; }
AnalyzerParams* GetAnalyzerParams() { return &analyzerParams; }
GeneratorSettings* GetGeneratorSettings() { return &generatorSettings; }
GeneratorSettings* GetDefaultGeneratorSettings() { return &defaultGeneratorSettings; }
GeneratorSettings* GetTranGeneratorSettings() { return &tranGeneratorSettings; }

void SetGeneratorOutputBuffers() {
    // The address is copied as it stands at this call, so the call must follow the allocation and
    // be repeated if the buffers are allocated anew.
    float* excitation = GetExcitationBuffer();
    generatorSettings.OutputBuffer = excitation;
    defaultGeneratorSettings.OutputBuffer = excitation;
    tranGeneratorSettings.OutputBuffer = excitation;
}

AnalyzerSettings* GetRtaSettings() { return &rtaSettings; }
AnalyzerSettings* GetDefaultRtaSettings() { return &defaultRtaSettings; }
AnalyzerSettings* GetTfSettings() { return &tfSettings; }
AnalyzerSettings* GetDefaultTfSettings() { return &defaultTfSettings; }
// The setters copy the whole record into place; pointers obtained earlier stay valid and see the
// new values.
void SetRtaSettings(const AnalyzerSettings& settings) { rtaSettings = settings; }
void SetDefaultRtaSettings(const AnalyzerSettings& settings) { defaultRtaSettings = settings; }
void SetTfSettings(const AnalyzerSettings& settings) { tfSettings = settings; }
void SetDefaultTfSettings(const AnalyzerSettings& settings) { defaultTfSettings = settings; }

void InitRtaSettings() {
    // Overwrites both copies, so edits or loaded values present before the call are lost.
    rtaSettings = AnalyzerSettings{};
    defaultRtaSettings = rtaSettings;
}

void InitTfSettings() {
    // Fields not named below keep the struct's initial values, such as the 48000 sample rate.
    // Until this runs, the two records hold the plain struct values, with an FftLength of 8192 and
    // 100 averages.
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

int GetSampleRateByIndex(int index) { return ByIndex(SampleRates, index, 32000); }
// The absent result 10 lies just past the list, so a round trip ends in the fallback: 50000 gives
// 10, and index 10 gives 32000. The number is written out by hand and must change when the list
// grows, or it would name a real entry.
int GetSampleRateIndex(int sampleRate) { return IndexOf(SampleRates, sampleRate, 10); }
int GetFftLengthByIndex(int index) { return ByIndex(AnalyserFftLengths, index, 8192); }
int GetFftLengthIndex(int length) { return IndexOf(AnalyserFftLengths, length, 7); }
int GetMlsLengthByIndex(int index) { return ByIndex(MlsLengths, index, 32767); }
int GetMlsLengthIndex(int length) { return IndexOf(MlsLengths, length, 6); }
int GetPirLengthByIndex(int index) { return ByIndex(PirLengths, index, 32768); }
int GetPirLengthIndex(int length) { return IndexOf(PirLengths, length, 6); }
int GetSmoothingByIndex(int index) { return ByIndex(SmoothingFractions, index, 3); }
int GetSmoothingIndex(int fraction) { return IndexOf(SmoothingFractions, fraction, 6); }
int GetCsdFftLengthByIndex(int index) { return ByIndex(CsdFftLengths, index, 128); }
// Here 0 is also the position of 128, so the result cannot tell an unknown length from 128: 300
// gives 0, which maps back to 128.
int GetCsdFftLengthIndex(int length) { return IndexOf(CsdFftLengths, length, 0); }
int GetPirFftLengthByIndex(int index) { return ByIndex(PirFftLengths, index, 1024); }
// As with the CSD table, 0 stands for both 1024 and an unknown length; 4096 gives 2.
int GetPirFftLengthIndex(int length) { return IndexOf(PirFftLengths, length, 0); }
