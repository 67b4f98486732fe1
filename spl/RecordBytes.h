// spl/RecordBytes.h — little-endian fields of the meters' record files, written and taken
// from a whole file read into memory.
#pragma once

#include "core/ByteFields.h"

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
