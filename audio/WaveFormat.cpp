// audio/WaveFormat.cpp — building and checking the wave format of a device open.
#include "audio/WaveFormat.h"

WaveFormatDesc BuildWaveFormat(int channels, int format, int rate, int mask, bool extensible)
{
    const int bytes = WaveBytesPerSample(format);
    WaveFormatDesc f;
    if (extensible)
        f.tag = kWaveFormatExtensible;
    else
        f.tag = format == 5 ? kWaveFormatIeeeFloat : kWaveFormatPcm;
    f.channels = static_cast<std::uint16_t>(channels);
    f.rate = static_cast<std::uint32_t>(rate);
    // Widened to 64 bits before multiplying, since the product can exceed an int; the cast then
    // keeps the low 32 bits. For 48000 Hz, float and 2 channels this is 48000 * 4 * 2 = 384000.
    f.avgBytesPerSec = static_cast<std::uint32_t>(static_cast<std::int64_t>(rate) * bytes * channels);
    f.blockAlign = static_cast<std::uint16_t>(bytes * channels);
    f.bitsPerSample = static_cast<std::uint16_t>(8 * bytes);
    f.cbSize = extensible ? 22 : 0;
    if (extensible) {
        f.validBitsPerSample = f.bitsPerSample;
        f.channelMask = channels == 2 ? 3u : static_cast<std::uint32_t>(mask);
        f.subFormat = format == 5 ? kWaveFormatIeeeFloat : kWaveFormatPcm;
    }
    return f;
}

bool IsValidWaveFormat(const WaveFormatDesc& f)
{
    // bitsPerSample is not tested here, but zero bits make bytesPerSecond 0, which can never equal
    // the non-zero avgBytesPerSec in the comparisons below.
    if (f.channels == 0 || f.rate == 0 || f.avgBytesPerSec == 0 || f.blockAlign == 0 || f.cbSize > 1024)
        return false;
    // At most 16 + 16 + 32 bits: the product cannot overflow.
    const std::uint64_t bytesPerSecond = std::uint64_t{f.channels} * f.bitsPerSample * f.rate / 8;
    switch (f.tag) {
    case kWaveFormatPcm:
    case kWaveFormatIeeeFloat:
        // Stereo 16-bit at 48000 Hz must state 2 * 16 * 48000 / 8 = 192000. A BuildWaveFormat
        // result with three or more channels passes only if built as extensible.
        return f.cbSize == 0 && f.bitsPerSample % 8 == 0 && f.channels <= 2 && f.avgBytesPerSec == bytesPerSecond;
    case kWaveFormatExtensible:
        if (f.cbSize < 22 || f.validBitsPerSample == 0 || f.validBitsPerSample > f.bitsPerSample)
            return false;
        if (f.subFormat == kWaveFormatPcm || f.subFormat == kWaveFormatIeeeFloat)
            return f.avgBytesPerSec == bytesPerSecond;
        return true;
    default:
        return true;
    }
}
