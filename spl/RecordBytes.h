// spl/RecordBytes.h — little-endian fields of the meters' record files, written and taken
// from a whole file read into memory, and the level range a meter's record can hold.
#pragma once

#include "core/ByteFields.h"
#include "core/LevelLimits.h"

#include <cmath>
#include <cstring>
#include <string>

// The caller has checked that the file holds the field at `at`.
template <typename T>
T TakeField(const std::string& bytes, std::size_t& at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return value;
}

// Finite dB values as a meter writes them, -200 standing for no energy.
inline bool UsableRecordLevel(double level) { return std::isfinite(level) && level >= -400 && level <= 400; }
