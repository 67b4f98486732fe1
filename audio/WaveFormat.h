// audio/WaveFormat.h — the wave format of a device open: built from the engine's
// channels, sample format code and rate, and checked before every open.
#pragma once

#include "audio/WaveFormatTags.h"

#include <cstdint>

// A wave format description with its extensible part, in the widths of the format record
// (a value built from a larger one wraps as it would there). The sub-format stands for
// the extensible form's sub-format GUID by the tag it names (PCM, IEEE float or another).
struct WaveFormatDesc {
    std::uint16_t tag = kWaveFormatPcm;
    std::uint16_t channels = 2;
    std::uint32_t rate = 48000;
    std::uint32_t avgBytesPerSec = 192000;
    std::uint16_t blockAlign = 4;
    std::uint16_t bitsPerSample = 16;
    std::uint16_t cbSize = 0;
    std::uint16_t validBitsPerSample = 0; // extensible only
    std::uint32_t channelMask = 0;        // extensible only
    std::uint16_t subFormat = kWaveFormatPcm; // extensible only
};

// Bytes a sample of format code `format` takes: code 5 (float) counts 4, the others their
// own number (2 16-bit, 3 24-bit packed, 4 32-bit).
inline int WaveBytesPerSample(int format) { return format == 5 ? 4 : format; }

// The format of (channels, format code, rate, channel mask): with extensible formats the
// extensible tag, 22 extra bytes, all bits valid, the mask 3 for two channels (else the
// caller's) and the float or PCM sub-format; without them the float tag for code 5, else PCM.
WaveFormatDesc BuildWaveFormat(int channels, int format, int rate, int mask, bool extensible);

// The checks before an open. Channels, rate, bytes per second and block align must be
// non-zero and the extra part at most 1024 bytes. PCM and float take no extra part, whole
// bytes, at most 2 channels and the bytes per second their other fields give; the
// extensible form needs its 22 extra bytes and 1 .. bits per sample valid bits, and with
// a PCM or float sub-format the same bytes per second. Any other tag passes.
bool IsValidWaveFormat(const WaveFormatDesc& format);
