// tests/impedance/ZcvBytes.h — .zcv files made byte by byte, for the codec and mutation tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Builds .zcv contents in memory as strings. The Append helpers add the raw bytes of a value,
// ZcvPoints lays out the points, and CurrentZcv and OldZcv set their own headers before them.
// Counts and cursors go into the header as given, so a caller can make files that contradict
// themselves.
struct ZcvPoint {
    float frequency, magnitude, phase;
};

inline void AppendLe(std::string& bytes, const void* value, std::size_t size) {
    bytes.append(static_cast<const char*>(value), size);
}
inline void AppendInt(std::string& bytes, std::int32_t v) { AppendLe(bytes, &v, 4); }
inline void AppendFloat(std::string& bytes, float v) { AppendLe(bytes, &v, 4); }

// A point list of `count` points from 10 Hz up, with magnitudes and phases that vary.
inline std::string ZcvPoints(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        AppendFloat(bytes, 10.0f * (1.0f + 0.01f * i));
        // The periods 17 and 29 keep magnitudes within 6 to 10 ohm and phases within -40 to 44
        // degrees.
        AppendFloat(bytes, 6.0f + 0.25f * (i % 17));
        AppendFloat(bytes, -40.0f + 3.0f * (i % 29));
    }
    return bytes;
}

// A notesLength of -2 writes the true length of the notes; other values, -1 included, are written
// as they are. The header takes 28 bytes.
inline std::string CurrentZcv(int count, int cursor = 0, const std::string& notes = "",
                               std::int32_t notesLength = -2, std::int32_t fftSize = 65536, float rate = 48000.0f) {
    std::string bytes("ZCV\0", 4);
    AppendInt(bytes, 257);
    AppendInt(bytes, 0);
    AppendInt(bytes, count);
    AppendInt(bytes, cursor);
    AppendInt(bytes, fftSize);
    AppendFloat(bytes, rate);
    bytes += ZcvPoints(count < 0 ? 0 : count);
    AppendInt(bytes, notesLength == -2 ? static_cast<std::int32_t>(notes.size()) : notesLength);
    bytes += notes;
    return bytes;
}

// This header takes 20 bytes, and nothing follows the points.
inline std::string OldZcv(int count, int cursor = 0) {
    std::string bytes("DUNX", 4);
    AppendInt(bytes, count);
    AppendInt(bytes, cursor);
    AppendInt(bytes, 32768);
    AppendFloat(bytes, 44100.0f);
    bytes += ZcvPoints(count < 0 ? 0 : count);
    return bytes;
}
