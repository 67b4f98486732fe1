// tests/analyser/TfFixtures.h — reading the reference files of the transfer-function tests.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string TfFixturePath(const std::string& name) { return std::string(KELVO_FIXTURE_DIR) + "/tf/" + name; }

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The float32 values of a fixture file written by make_tf_reference.py.
inline std::vector<float> ReadFloats(const std::string& name) {
    const std::string bytes = ReadFileBytes(TfFixturePath(name));
    std::vector<float> values(bytes.size() / sizeof(float));
    std::copy(bytes.data(), bytes.data() + values.size() * sizeof(float), reinterpret_cast<char*>(values.data()));
    return values;
}
