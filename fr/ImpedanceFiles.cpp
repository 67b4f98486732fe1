// fr/ImpedanceFiles.cpp — the .zcv and .zma readers of the impedance overlays.
#include "fr/ImpedanceFiles.h"

#include "fr/FrTextReader.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr std::size_t kZcvPointsAt = 12;
constexpr std::size_t kZcvFirstPoint = 28;
constexpr std::size_t kZcvPointBytes = 12;

bool Fail(const std::string& message, std::vector<float>* freq, std::vector<float>* magnitude) {
    ShowMessage(message);
    freq->clear();
    magnitude->clear();
    return false;
}

}  // namespace

ImpedanceFileType ImpedanceFileTypeOf(const std::string& path) {
    if (path.size() < 3)
        return ImpedanceFileType::Other;
    std::string end = path.substr(path.size() - 3);
    for (char& c : end)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (end == "zcv")
        return ImpedanceFileType::Zcv;
    if (end == "zma")
        return ImpedanceFileType::Zma;
    return ImpedanceFileType::Other;
}

bool ReadZcvImpedance(const std::string& path, std::vector<float>* freq, std::vector<float>* magnitude) {
    freq->clear();
    magnitude->clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail("Can't open file: " + path, freq, magnitude);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    char head[kZcvFirstPoint] = {};
    if (size < static_cast<std::streamoff>(kZcvFirstPoint) || !in.read(head, sizeof head) ||
        std::memcmp(head, "ZCV\0", 4) != 0)
        return Fail("This is not proper ZCV file", freq, magnitude);
    std::int32_t count = 0;
    std::memcpy(&count, head + kZcvPointsAt, sizeof count);
    // The count comes from the file: it must be at least one point and lie inside it.
    const std::streamoff available = (size - static_cast<std::streamoff>(kZcvFirstPoint)) / kZcvPointBytes;
    if (count < 1 || count > available)
        return Fail("This is not proper ZCV file", freq, magnitude);
    std::vector<char> points(static_cast<std::size_t>(count) * kZcvPointBytes);
    if (!in.read(points.data(), static_cast<std::streamsize>(points.size())))
        return Fail("This is not proper ZCV file", freq, magnitude);
    freq->resize(static_cast<std::size_t>(count));
    magnitude->resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < freq->size(); ++i) {
        std::memcpy(&(*freq)[i], points.data() + i * kZcvPointBytes, sizeof(float));
        std::memcpy(&(*magnitude)[i], points.data() + i * kZcvPointBytes + 4, sizeof(float));
    }
    return true;
}

bool ReadZmaImpedance(const std::string& path, std::vector<float>* freq, std::vector<float>* magnitude) {
    freq->clear();
    magnitude->clear();
    FrTextReader reader;
    if (!reader.Open(path)) {
        char text[300];
        std::snprintf(text, sizeof text, "Can't open: %s!", path.c_str());
        return Fail(text, freq, magnitude);
    }
    FrTextLine kind;
    double frequency = 0;
    double impedance = 0;
    while (reader.Next(&kind, &frequency, &impedance)) {
        if (kind == FrTextLine::LexicalError) {
            char text[64];
            std::snprintf(text, sizeof text, "Lexical error in line %d!", reader.LineNumber());
            return Fail(text, freq, magnitude);
        }
        freq->push_back(static_cast<float>(frequency));
        magnitude->push_back(static_cast<float>(impedance));
    }
    if (freq->size() < 3)
        return Fail("At least 3 frequencies must be defined!", freq, magnitude);
    if (std::adjacent_find(freq->begin(), freq->end(), [](float a, float b) { return b < a; }) != freq->end())
        return Fail("Frequencies must be entered in ascending order!", freq, magnitude);
    return true;
}
