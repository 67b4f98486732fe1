// core/PirHeader.h — the 60-byte measurement header and the 20-byte .pir file header.
#pragma once

#include <bit>
#include <cstdint>

// Both headers are stored in files byte for byte as they lie in memory, so the host
// must be little-endian and the structures must have no padding.
static_assert(std::endian::native == std::endian::little, ".pir headers are stored little-endian");

inline constexpr int kPirMaxSamples = 0x80000;        // 524,288
inline constexpr int kPirNewDocumentSamples = 0x40000; // 262,144
inline constexpr std::int32_t kPirVersion = 257;       // written in every file
inline constexpr std::int32_t kPirOldVersion = 16;     // the old header layout

// RecordKind values.
inline constexpr std::int32_t kRecordSignal = 0;
inline constexpr std::int32_t kRecordImpulseResponse = 1;
inline constexpr std::int32_t kRecordDualChannelResponse = 2;

// Header of every impulse response and signal time record.
struct PirHeader {
    float SampleRateKHz;         // samples per millisecond, kept equal to SampleRate / 1000
    std::int32_t SampleRate;     // Hz
    std::int32_t NumSamples;     // 1 .. kPirMaxSamples
    std::int32_t InputDevice;    // 1 microphone, 0 voltage probe
    float Sensitivity;           // V/Pa for a microphone, 1.0 otherwise
    std::int32_t RecordKind;     // kRecordSignal, kRecordImpulseResponse, kRecordDualChannelResponse
    std::int32_t MeasuredFlag;   // 1 when a measurement page made the record
    std::int32_t NumAverages;
    std::int32_t DualChFilter;
    std::int32_t ExcitationType; // generator type: 3, 4, 5 periodic noises, 12 MLS, 13/14 sweeps, 0 none
    float Level1;
    float Level2;
    std::int32_t ExcitationVariant;
    std::int32_t CursorPos;      // sample index
    std::int32_t MarkerPos;      // sample index, -1 for no marker
};
static_assert(sizeof(PirHeader) == 60);

struct PirFileHeader {
    char Magic[4];               // 'P', 'I', 'R', 0
    std::int32_t Version;        // kPirVersion, or kPirOldVersion for the old layout
    std::int32_t NoteLength;     // bytes of note text after the samples, no terminator
    std::int32_t Reserved1;      // written 0, not checked
    std::int32_t Reserved2;
};
static_assert(sizeof(PirFileHeader) == 20);

inline constexpr char kPirMagic[4] = {'P', 'I', 'R', '\0'};

// The header of a new, empty document: the analyser's sampling rate and the input
// device of the device settings, 262,144 samples of an impulse response, no marker.
PirHeader NewDocumentHeader(int sampleRate, bool useMic, float micSensMilliVoltsPerPascal);
