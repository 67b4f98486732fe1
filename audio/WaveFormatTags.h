// audio/WaveFormatTags.h — the format tags of a wave format description, shared by the
// device layer and the WAV file reader and writer.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatIeeeFloat = 3;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;
