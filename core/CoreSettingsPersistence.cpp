// core/CoreSettingsPersistence.cpp — the stored names of the core records.
#include "core/CoreSettingsPersistence.h"

#include "core/CalibrationRanges.h"
#include "core/SettingsRecords.h"
#include "dsp/Fft.h"
#include "dsp/Multitone.h"
#include "dsp/Random.h"
#include "dsp/SignalGenerator.h"
#include "platform/SettingsStore.h"

#include <cmath>
#include <span>

namespace {
constexpr const char* kDevices = "Devices";
constexpr const char* kSettings = "Settings";
using B = SettingBinding;

// The tables of the values the records give no list of. A device, driver or channel
// number indexes what the machine has, checked when it is used; here it must at least
// be an index.
constexpr double kMaxIndex = 0x7fffffff;
// The generator lists end with "Log. sweep" (12); 15 and 16 are set by code only.
constexpr double kLastListedGenType = 12;
// The periods of a burst that the recording dialog takes.
constexpr double kMaxBurstCycles = 100000;
// The last page of the measurement sheet that a start opens again: MLS (noise 0, sweep 1).
constexpr int kLastRestoredMeasurementPage = 2;
constexpr int kDecimalSeparatorList[] = {'.', ','};
constexpr std::span<const int> kDecimalSeparators = kDecimalSeparatorList;

// The single values are reached through setters; they are bound through these copies,
// refreshed from the live values each time the bindings are built.
int decimalSeparator;
int onLoadCursorPos;
int use64bitFft;
std::string multitoneFile;

// The stored compensation values pass through these copies: refreshed from the curves
// each time the bindings are built, and handed to the curves after a load.
CompensationChoice micCompensation;
CompensationChoice mouthCompensation;
CompensationCurveHooks compensationHooks;

void RefreshCompensation(CompensationChoice* choice, bool mouth) {
    if (compensationHooks.Current)
        *choice = compensationHooks.Current(mouth);
}

// A curve comes back only from a non-empty name that the frequency-response layer can
// load; otherwise the curve is empty (an empty name empties it) and its use flags go off.
void RestoreCompensation(CompensationChoice* choice, bool mouth) {
    const bool loaded = compensationHooks.Load && compensationHooks.Load(mouth, choice->Path) && !choice->Path.empty();
    if (!loaded) {
        choice->UseComp = 0;
        choice->UseSpectrumComp = 0;
        choice->Path.clear();
    }
    if (compensationHooks.SetFlags)
        compensationHooks.SetFlags(mouth, choice->UseComp, mouth ? 0 : choice->UseSpectrumComp);
}

// The multitone filter's curve comes back from its stored name: one of the two built-in
// curves, or a curve file. A curve that cannot be restored switches the filter off.
void RestoreMultitoneFilter(GeneratorSettings* gen) {
    CMultitoneFilter* filter = GetMultitoneFilter();
    int restored = 0;
    if (multitoneFile == "Filter_IEC60268_21")
        restored = filter->SetIec60268_21();
    else if (multitoneFile == "Filter_CTA2034A")
        restored = filter->SetCta2034a();
    else if (!multitoneFile.empty())
        restored = filter->LoadFromFile(multitoneFile, 0);
    if (!restored)
        gen->MultitoneUseFilter = 0;
}
}  // namespace

void SetCompensationCurveHooks(CompensationCurveHooks hooks) { compensationHooks = std::move(hooks); }

std::vector<SettingBinding> CoreSettingBindings(int* lastMeasurementPage) {
    DeviceSettings* dev = GetDeviceSettings();
    GeneratorSettings* gen = GetGeneratorSettings();
    GeneratorSettings* tran = GetTranGeneratorSettings();
    PirMeasurementSettings* pir = GetPirMeasurementSettings();
    PirAnalysisSettings* analysis = GetPirAnalysisSettings();
    AnalyzerSettings* rta = GetRtaSettings();
    AnalyzerSettings* tf = GetTfSettings();
    decimalSeparator = GetDecimalSeparatorChar();
    onLoadCursorPos = GetOnLoadCursorPosFlag();
    use64bitFft = GetUse64bitFFT();
    multitoneFile = GetMultitoneFilter()->Name();
    RefreshCompensation(&micCompensation, false);
    RefreshCompensation(&mouthCompensation, true);

    return {
        B::Int(kDevices, "DeviceDriverType", &dev->DeviceDriverType),
        B::Int(kDevices, "AsioDeviceNum", &dev->AsioDeviceNum).Within(0, kMaxIndex),
        B::Text(kDevices, "AsioDeviceName", &dev->AsioDeviceName),
        B::Int(kDevices, "AsioNumInpCh", &dev->AsioNumInpCh),
        B::Int(kDevices, "AsioNumOutCh", &dev->AsioNumOutCh),
        B::Int(kDevices, "AsioInpOffset", &dev->AsioInpOffset).Within(0, kMaxIndex),
        B::Int(kDevices, "AsioOutOffset", &dev->AsioOutOffset).Within(0, kMaxIndex),
        B::Int(kDevices, "InpDeviceNum", &dev->InpDeviceNum),
        B::Int(kDevices, "OutDeviceNum", &dev->OutDeviceNum),
        B::Int(kDevices, "PcmFormat", &dev->PcmFormat).Within(2, 5),
        B::Int(kDevices, "UseMic", &dev->UseMic),
        // The calibration within the ranges the audio devices dialog confirms.
        CalibrationBinding(kDevices, "LineInFSmV", &dev->LineInFSmV, kInputFullScaleRange),
        CalibrationBinding(kDevices, "LineOutFSmV", &dev->LineOutFSmV, kOutputFullScaleRange),
        CalibrationBinding(kDevices, "LRdiffdB", &dev->LRdiffdB, kChannelDifferenceRange),
        CalibrationBinding(kDevices, "ExtLeftGain", &dev->ExtLeftGain, kExternalGainRange),
        CalibrationBinding(kDevices, "ExtRightGain", &dev->ExtRightGain, kExternalGainRange),
        CalibrationBinding(kDevices, "MicSens", &dev->MicSens, kMicSensitivityRange),
        CalibrationBinding(kDevices, "PowerAmpGain", &dev->PowerAmpGain, kPowerAmpGainRange),
        B::IntAsFloat(kDevices, "ADDAtransientsIdx", &dev->ADDAtransientsIdx).Within(0, 8),
        B::Int(kDevices, "UseMicComp", &micCompensation.UseComp),
        B::Int(kDevices, "UseMicSpectrumComp", &micCompensation.UseSpectrumComp),
        B::Text(kDevices, "MicCompPath", &micCompensation.Path),
        B::Int(kDevices, "UseMouthFRComp", &mouthCompensation.UseComp),
        B::Text(kDevices, "MouthCompPath", &mouthCompensation.Path),

        // analyser generator
        B::Int(kSettings, "SpectrumGenType", &gen->SpectrumGenType).Within(0, kLastListedGenType),
        B::Int(kSettings, "TfGenType", &gen->TfGenType).Within(0, kLastListedGenType),
        B::Int(kSettings, "DitherType", &gen->DitherType),
        B::Int(kSettings, "TwoSineType", &gen->TwoSineType).Within(0, 2),
        B::Int(kSettings, "GenSpeechTypeNoise", &gen->SpeechType).Within(0, 2),
        B::Float(kSettings, "GenSineFr", &gen->SineFr).Within(1, 96000),
        B::Float(kSettings, "GenSineFr1User", &gen->SineFr1User).Within(1, 96000),
        B::Float(kSettings, "GenSineFr2User", &gen->SineFr2User).Within(1, 96000),
        B::Float(kSettings, "GenTwoSineRatioUser", &gen->TwoSineRatioUser),
        B::Float(kSettings, "GenSineLevelFS", &gen->SineLevelFS),
        B::Float(kSettings, "GenPeakLevel", &gen->Level),
        B::Float(kSettings, "GenPinkCutOff", &gen->PinkCutOff),
        B::Int(kSettings, "MultitoneType", &gen->MultitoneType).Within(0, 4),
        B::Int(kSettings, "MultitoneRes", &gen->MultitoneRes).Within(1, 12),
        B::Float(kSettings, "MultitoneFhigh", &gen->MultitoneFhigh),
        B::Float(kSettings, "MutitoneFlow", &gen->MultitoneFlow),
        B::Int(kSettings, "MultitoneUseFilter", &gen->MultitoneUseFilter),
        B::Text(kSettings, "MultitoneFileString", &multitoneFile),

        // recording generator
        B::Int(kSettings, "TranGenKind", &tran->GenKind).Within(0, 2),
        B::Int(kSettings, "TranGenSigType", &tran->SpectrumGenType).Within(0, 11),
        B::Float(kSettings, "TranGenBurstSineFr", &tran->BurstSineFr).Within(1, 98000),
        B::Int(kSettings, "TranGenBurstShape", &tran->BurstShape).Within(0, 3),
        B::Int(kSettings, "TranGenBurstCycles", &tran->BurstCycles).Within(0, kMaxBurstCycles),
        B::Int(kSettings, "TranGenAddHalfSine", &tran->AddHalfSine),
        B::Int(kSettings, "TranGenTriggerInRightCh", &tran->TriggerInRightCh),
        B::Int(kSettings, "TranGenPulseSamples", &tran->PulseSamples).Within(1, 8192),
        B::Int(kSettings, "TranGenInvert pulse", &tran->InvertPulse),
        B::Int(kSettings, "TranGenLinkGenAndRec", &tran->LinkGenAndRec),
        B::Float(kSettings, "TranLevelFS", &tran->PulseLevel),
        B::Int(kSettings, "TranMultitoneType", &tran->MultitoneType).Within(0, 4),
        B::Int(kSettings, "TranTwoSineType", &tran->TwoSineType).Within(0, 2),
        B::Float(kSettings, "TranGenSineFr", &tran->SineFr).Within(1, 96000),
        B::Float(kSettings, "TranGenSineFr1User", &tran->SineFr1User).Within(1, 96000),
        B::Float(kSettings, "TranGenSineFr2User", &tran->SineFr2User).Within(1, 96000),
        B::Float(kSettings, "TranGenTwoSineRatioUser", &tran->TwoSineRatioUser),
        B::Float(kSettings, "TranGenSineLevelFS", &tran->SineLevelFS),
        B::Float(kSettings, "TranGenPeakLevel", &tran->Level),
        B::Float(kSettings, "TranGenPinkCutOff", &tran->PinkCutOff),
        B::Int(kSettings, "TranGenNoiseSpeechType", &tran->SpeechType).Within(0, 2),

        // impulse-response measurement
        B::Int(kSettings, "LastPirMeasurementMode", lastMeasurementPage),
        B::Int(kSettings, "PirMlsLength", &pir->MlsLength).OneOf(MlsLengths),
        B::Int(kSettings, "PirLength", &pir->Length).OneOf(PirLengths),
        B::Int(kSettings, "PirSampleRate", &pir->SampleRate).OneOf(SampleRates),
        B::Int(kSettings, "PirNumAverages", &pir->NumAverages).Within(1, 1000),
        B::Int(kSettings, "PirInputChannel", &pir->InputChannel).Within(0, 1),
        B::Int(kSettings, "PirInvertPhase", &pir->InvertPhase),
        B::Int(kSettings, "Pir2Channel", &pir->DualChannel),
        B::Int(kSettings, "PirFrAveraging", &pir->FrAveraging),
        B::Int(kSettings, "PirMsineType", &pir->NoiseSpectrum).Within(0, 4),
        B::Int(kSettings, "PirLogFrSweep", &pir->LogFrSweep),
        B::Int(kSettings, "PirSpeechActivation", &pir->SpeechActivation),
        B::Float(kSettings, "PirPinkCuttOff", &pir->PinkCutOff),
        B::Float(kSettings, "PirOutVolume", &pir->OutVolume),
        B::Int(kSettings, "PirTrAcqLen", &pir->TrAcqLen).OneOf(PirLengths),
        B::Int(kSettings, "PirTriggeredAcq", &pir->TriggeredAcq),
        B::Float(kSettings, "PirTriggerWaitTime", &pir->TriggerWaitTime),
        B::Int(kSettings, "PirTriggerChannel", &pir->TriggerChannel).Within(0, 1),
        B::Int(kSettings, "PirTriggerSlope", &pir->TriggerSlope).Within(0, 1),
        B::Float(kSettings, "PirTriggerValFS", &pir->TriggerValFS),
        B::Int(kSettings, "PirTriggerPreDelaySamples", &pir->TriggerPreDelaySamples).Within(-2000, 2000),
        B::Int(kSettings, "PirCloseOnRecording", &pir->CloseOnRecording),

        // impulse-response analysis
        B::Int(kSettings, "PirAnalysisEtcWindow", &analysis->EtcWindow).Within(0, 3),
        B::Int(kSettings, "PirAnalysisFftLenght", &analysis->FftLength).OneOf(PirFftLengths),
        B::Int(kSettings, "PirAnalysisGateWindow", &analysis->FrWindow).Within(0, 3),
        B::Int(kSettings, "PirAnalysisSpectrumWindow", &analysis->SpectrumWindow).Within(0, 7),
        B::Int(kSettings, "PirAnalysisGateWarning", &analysis->GateWarning),
        // The delay removed from phase and group delay: the phase-delay dialog's range,
        // which also holds the analysis dialog's narrower one.
        B::Float(kSettings, "PirAnalysisPhaseDelay", &analysis->PreDelay).Within(-10000, 10000),

        // analyser acquisition
        B::Int(kSettings, "RtaFFTlen", &rta->FftLength).OneOf(AnalyserFftLengths),
        B::Int(kSettings, "RtaInpCh", &rta->InputChannel).Within(0, 1),
        B::Int(kSettings, "RtaSamplerate", &rta->SampleRate).OneOf(SampleRates),
        B::Int(kSettings, "RtaNumAvg", &rta->NumAverages).Within(1, 100000),
        B::Int(kSettings, "RtaWinType", &rta->WindowType).Within(0, 6),
        B::Int(kSettings, "RtaGenType", &rta->GenType).Within(0, kLastListedGenType),

        // transfer-function acquisition
        B::Int(kSettings, "TfChmode", &tf->ChannelMode).Within(0, 3),
        B::Int(kSettings, "TfFFTlen", &tf->FftLength).OneOf(AnalyserFftLengths),
        B::Int(kSettings, "TfInpCh", &tf->InputChannel).Within(0, 1),
        B::Int(kSettings, "TfSamplerate", &tf->SampleRate).OneOf(SampleRates),
        B::Int(kSettings, "TfNumAvg", &tf->NumAverages).Within(1, 100000),
        B::Int(kSettings, "TfWinType", &tf->WindowType).Within(0, 6),
        B::Int(kSettings, "TfAvgType", &tf->AveragingType).Within(0, 2),
        B::Int(kSettings, "TfFRaveraging", &tf->FrAveraging),
        B::Int(kSettings, "TfInvertPhase", &tf->InvertPhase),

        B::Int(kSettings, "Use64bitFFT", &use64bitFft),

        B::Int(kSettings, "DecimalSeparatorChar", &decimalSeparator).OneOf(kDecimalSeparators),
        B::Int(kSettings, "OnLoadCursorPosFlag", &onLoadCursorPos).Within(0, 3),
    };
}

void LoadCoreSettings(const SettingsStore& store, int* lastMeasurementPage) {
    const std::vector<SettingBinding> bindings = CoreSettingBindings(lastMeasurementPage);
    // A missing file name means no file, whatever the curve held before.
    multitoneFile.clear();
    micCompensation.Path.clear();
    mouthCompensation.Path.clear();
    LoadBindings(store, bindings);
    SetDecimalSeparatorChar(decimalSeparator);
    SetOnLoadCursorPosFlag(onLoadCursorPos);
    // The work buffer covers the longest transform any window asks for.
    SetUse64bitFFT(use64bitFft != 0, 524288);

    GeneratorSettings* gen = GetGeneratorSettings();
    SetDitherEnabled(gen->DitherType != 0);
    SetDitherAmplitude(static_cast<float>(DitherAmplitudeForType(gen->DitherType)));
    SetGenPeakLevel(gen->Level);
    RestoreMultitoneFilter(gen);

    RestoreCompensation(&micCompensation, false);
    RestoreCompensation(&mouthCompensation, true);

    DeviceSettings* dev = GetDeviceSettings();
    KeepInputFullScalesInRange(dev->LineInFSmV, dev->LRdiffdB);
    dev->RightLineInFSmV = RightInputFullScaleMv(dev->LineInFSmV, dev->LRdiffdB);
    // Only the impulse-response pages (periodic noise, sweep, MLS), which every measurement
    // sheet has, are restored; the external-excitation page, which only the main window's sheet
    // has and which records rather than measures, and anything else open the first page.
    if (*lastMeasurementPage < 0 || *lastMeasurementPage > kLastRestoredMeasurementPage)
        *lastMeasurementPage = 0;
}

void SaveCoreSettings(SettingsStore& store, int* lastMeasurementPage) {
    SaveBindings(store, CoreSettingBindings(lastMeasurementPage));
}
