// directivity/SeriesPirFile.cpp — one series response read for analysis.
#include "directivity/SeriesPirFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "core/PirFile.h"
#include "platform/UserMessages.h"

namespace {

// Loads one response file in stages: signature, version, header, samples. Each stage is checked
// before the next relies on it, and the first failure shows a message and returns false. The
// caller's header and samples are assigned at the very end, so a refused file leaves them as they
// were.
constexpr const char* kNotValid = "Error: This is not valid .pir file";

bool ReadBytes(std::istream& in, void* destination, std::size_t bytes) {
    in.read(static_cast<char*>(destination), static_cast<std::streamsize>(bytes));
    // A file that ends early delivers fewer bytes than asked for, which counts as a failure.
    return static_cast<std::size_t>(in.gcount()) == bytes;
}

} // namespace

bool ReadSeriesPirFile(const std::string& path, PirHeader* header, std::vector<float>* samples) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage("Can't open the .PIR file");
        return false;
    }
    PirFileHeader fileHeader{};
    if (!ReadBytes(in, &fileHeader, sizeof fileHeader) ||
        std::memcmp(fileHeader.Magic, kPirMagic, sizeof kPirMagic) != 0) {
        ShowMessage("Error:This is not valid .pir file");
        return false;
    }
    if (fileHeader.Version == kPirOldVersion) {
        ShowMessage("Error: old .pir format\n save file in new format");
        return false;
    }
    if (fileHeader.Version > kPirVersion) {
        ShowMessage("Error: this .pir file was made with newer version of KELVO!");
        return false;
    }
    PirHeader read{};
    if (!ReadBytes(in, &read, sizeof read) || !IsUsablePirHeader(read)) {
        ShowMessage(kNotValid);
        return false;
    }
    // The header check has to come first, because its sample count sets the size of this
    // allocation and of the read that follows.
    std::vector<float> values(static_cast<std::size_t>(read.NumSamples));
    if (!ReadBytes(in, values.data(), values.size() * sizeof(float)) || !AllUsableSamples(values.data(), values.size())) {
        ShowMessage(kNotValid);
        return false;
    }
    *header = read;
    *samples = std::move(values);
    return true;
}
