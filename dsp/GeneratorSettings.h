// dsp/GeneratorSettings.h — the signal generator's record: what every generator type reads
// (rate, lengths, levels, frequencies, multitone and pulse shapes) and the tone list it fills.
#pragma once

inline constexpr int kMaxMultitoneTones = 168;

// The program keeps three of these (the analyser generator, its default twin, and the
// generator of the signal generation and recording dialog); the generators take one as an
// argument and write the signal to its OutputBuffer.
struct GeneratorSettings {
    float* OutputBuffer = nullptr;
    int GenKind = 0;
    int SpectrumGenType = 6;
    int TfGenType = 4;
    int NumChannels = 2;
    int SampleRate = 48000;
    int BytesPerSample = 2;
    int Spare = 0;
    int DitherType = 1;
    int BufferLength = 524288;
    int SequenceLength = 32768;
    float LevelScale = 0.25f;
    float Level = 0;
    float SpareValue = 3.5f;
    float PinkCutOff = 20;
    int SpareCount = 65536;
    float SineFr = 1000;
    int TwoSineType = 0;
    float SineLevelFS = -3;
    float SineFr1User = 19000;
    float SineFr2User = 20000;
    float TwoSineRatioUser = 1;
    int MultitoneType = 0;
    int MultitoneRes = 6;
    float MultitoneFlow = 20;
    float MultitoneFhigh = 20000;
    int MultitoneUseFilter = 0;
    int NumTones = 0;
    float Tones[kMaxMultitoneTones] = {};
    int SpeechType = 2;
    int TotalLength = 524288;
    int LeadingZeros = 32;
    float PulseLevel = 0;
    float BurstSineFr = 1000;
    int BurstCycles = 5;
    int AddHalfSine = 0;
    int BurstShape = 0;
    int PulseSamples = 1;
    int InvertPulse = 0;
    int TriggerInRightCh = 0;
    int LinkGenAndRec = 1;
};
