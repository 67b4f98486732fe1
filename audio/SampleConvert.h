// audio/SampleConvert.h — sample conversions between device buffers and floats, saturating
// where a value falls outside the integer range (a float-to-integer cast out of range is
// undefined, and wrapping would turn an overload into a full-scale click of the other sign).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace sample {

inline constexpr double kTwo31 = 2147483648.0;
inline constexpr double kInvTwo31 = 1.0 / 2147483648.0;

// Truncation toward zero and rounding half away from zero, clamped to the type's range;
// NaN gives 0.
inline std::int32_t SatTrunc32(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}
inline std::int32_t SatRound32(double v) { return SatTrunc32(v < 0 ? v - 0.5 : v + 0.5); }
inline std::int16_t SatTrunc16(double v)
{
    if (!(v == v)) return 0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<std::int16_t>(v);
}
inline std::int16_t SatRound16(double v) { return SatTrunc16(v < 0 ? v - 0.5 : v + 0.5); }

// Little-endian stores and loads; buffers of packed 24-bit samples are not aligned.
inline void PutS16(unsigned char* p, std::int16_t s)
{
    auto u = static_cast<std::uint16_t>(s);
    p[0] = static_cast<unsigned char>(u & 0xFF);
    p[1] = static_cast<unsigned char>(u >> 8);
}
// The upper three bytes of a 32-bit value, low byte first.
inline void PutUpper24(unsigned char* p, std::int32_t w)
{
    auto u = static_cast<std::uint32_t>(w);
    p[0] = static_cast<unsigned char>((u >> 8) & 0xFF);
    p[1] = static_cast<unsigned char>((u >> 16) & 0xFF);
    p[2] = static_cast<unsigned char>((u >> 24) & 0xFF);
}
inline void PutS32(unsigned char* p, std::int32_t w)
{
    auto u = static_cast<std::uint32_t>(w);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}
inline void PutF32(unsigned char* p, float x) { std::memcpy(p, &x, 4); }
// An output sample in float form: a NaN or an infinity, which a device or the sound server
// would pass on to the converter or the next client, goes out as silence. (The integer
// forms saturate by themselves.)
inline void PutOutputF32(unsigned char* p, float x) { PutF32(p, std::isfinite(x) ? x : 0.0f); }

inline std::int16_t GetS16(const unsigned char* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
// Three bytes placed as the upper three bytes of a 32-bit value (sign from bit 23).
inline std::int32_t GetUpper24(const unsigned char* p)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[2]) << 24) |
                                     (static_cast<std::uint32_t>(p[1]) << 16) |
                                     (static_cast<std::uint32_t>(p[0]) << 8));
}
inline std::int32_t GetS32(const unsigned char* p)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}
inline float GetF32(const unsigned char* p)
{
    float x;
    std::memcpy(&x, p, 4);
    return x;
}

// Bytes of one sample of an engine format code (2, 3, 4 integers; 5 float).
constexpr int EngineBytes(int format) { return format == 5 ? 4 : format; }

template <int F> using Fmt = std::integral_constant<int, F>;

// Calls body(Fmt<F>{}) for the engine format codes 2..5; other codes return `otherwise`.
template <class Body> int WithEngineFormat(int format, int otherwise, Body&& body)
{
    switch (format) {
    case 2: return body(Fmt<2>{});
    case 3: return body(Fmt<3>{});
    case 4: return body(Fmt<4>{});
    case 5: return body(Fmt<5>{});
    default: return otherwise;
    }
}

// The writers of the output callbacks. "Round" writes round(x*32767), the upper bytes of
// trunc(x*2^31) and trunc(x*2^31) (looped playback); "RoundAll" rounds the 32-bit forms
// too (response excitation); "Trunc" truncates everywhere (marker, noise).
template <int F> inline void WriteLoop(unsigned char* p, float x)
{
    if constexpr (F == 2) PutS16(p, SatRound16(double(x) * 32767.0));
    else if constexpr (F == 3) PutUpper24(p, SatTrunc32(double(x) * kTwo31));
    else if constexpr (F == 4) PutS32(p, SatTrunc32(double(x) * kTwo31));
    else PutOutputF32(p, x);
}
template <int F> inline void WriteExcitation(unsigned char* p, float x)
{
    if constexpr (F == 2) PutS16(p, SatRound16(double(x) * 32767.0));
    else if constexpr (F == 3) PutUpper24(p, SatRound32(double(x) * kTwo31));
    else if constexpr (F == 4) PutS32(p, SatRound32(double(x) * kTwo31));
    else PutOutputF32(p, x);
}
template <int F> inline void WriteTrunc(unsigned char* p, float x)
{
    if constexpr (F == 2) PutS16(p, SatTrunc16(double(x) * 32767.0));
    else if constexpr (F == 3) PutUpper24(p, SatTrunc32(double(x) * kTwo31));
    else if constexpr (F == 4) PutS32(p, SatTrunc32(double(x) * kTwo31));
    else PutOutputF32(p, x);
}
// Noise value v at level L: trunc((L*32767)*v), trunc((L*2^31)*v), L*v.
template <int F> inline void WriteNoise(unsigned char* p, float level, float v)
{
    if constexpr (F == 2) PutS16(p, SatTrunc16(double(level * 32767.0f) * v));
    else if constexpr (F == 3) PutUpper24(p, SatTrunc32(double(level * 2147483648.0f) * v));
    else if constexpr (F == 4) PutS32(p, SatTrunc32(double(level * 2147483648.0f) * v));
    else PutOutputF32(p, level * v);
}

// The readers: "Plain" (plain capture, ring recording) divides 24-bit values by 2^31-1,
// "Scaled" (monitor, delayed capture, averaging, response) multiplies by 2^-31,
// "Inverted" (inverted ring recording) stores every sample with its sign inverted.
template <int F> inline float ReadPlain(const unsigned char* p)
{
    if constexpr (F == 2) return GetS16(p) / 32767.0f;
    else if constexpr (F == 3) return static_cast<float>(GetUpper24(p) / 2147483647.0);
    else if constexpr (F == 4) return static_cast<float>(GetS32(p) * kInvTwo31);
    else return GetF32(p);
}
template <int F> inline float ReadScaled(const unsigned char* p)
{
    if constexpr (F == 2) return GetS16(p) / 32767.0f;
    else if constexpr (F == 3) return static_cast<float>(GetUpper24(p) * kInvTwo31);
    else if constexpr (F == 4) return static_cast<float>(GetS32(p) * kInvTwo31);
    else return GetF32(p);
}
template <int F> inline float ReadInverted(const unsigned char* p)
{
    if constexpr (F == 2) return -GetS16(p) / 32767.0f;
    else if constexpr (F == 3) return static_cast<float>(GetUpper24(p) / -2147483647.0);
    else if constexpr (F == 4) return static_cast<float>(-(GetS32(p) * kInvTwo31));
    else return -GetF32(p);
}

} // namespace sample
