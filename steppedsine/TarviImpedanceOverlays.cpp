// steppedsine/TarviImpedanceOverlays.cpp — the impedance curves of the Magnitude plot.
#include "steppedsine/TarviImpedanceOverlays.h"

#include "core/ZcvFile.h"
#include "fr/ImpedanceFiles.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

// Loads impedance curves from .zcv or .zma files and keeps them for the Magnitude plot.
// LoadTarviImpedanceOverlay picks a reader by file type, the reader fills two parallel arrays, and
// AddTarviImpedanceOverlay copies them into a new entry of this array, which the accessor and the
// delete function share. The axis label and pen functions work from their arguments alone.
ImpedanceOverlayArray overlays;

void Append(std::vector<float>& to, const std::vector<float>& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

ImpedanceOverlayArray& TarviImpedanceOverlays() { return overlays; }

bool AddTarviImpedanceOverlay(int plotType, const std::vector<float>& frequencies,
                              const std::vector<float>& magnitudes) {
    if (plotType != kTarviMagnitudePlot)
        return false;
    // Points pair up by index, so the tail of the longer array is dropped: 5 frequencies with 3
    // magnitudes give Count 3. Two empty arrays still append an overlay, with Count 0.
    const std::size_t n = std::min(frequencies.size(), magnitudes.size());
    auto overlay = std::make_unique<CImpedanceOvr>();
    overlay->Kind = kTarviImpedanceOverlayKind;
    overlay->Count = static_cast<std::int32_t>(n);
    overlay->Visible = 1;
    // Taken before the push_back, so the first overlay gets 1; after a delete the numbering starts
    // at 1 again.
    overlay->Number = static_cast<std::int32_t>(overlays.size()) + 1;
    overlay->Freq.assign(frequencies.begin(), frequencies.begin() + static_cast<std::ptrdiff_t>(n));
    overlay->Magnitude.assign(magnitudes.begin(), magnitudes.begin() + static_cast<std::ptrdiff_t>(n));
    overlay->Name = "Impedance";
    overlays.push_back(std::move(overlay));
    return true;
}

// The temporary takes over the old overlays and destroys them at the end of the statement.
// References to the array stay valid, pointers to its overlays do not.
void DeleteTarviImpedanceOverlays() { ImpedanceOverlayArray().swap(overlays); }

bool ReadZcvMagnitude(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes) {
    ZcvContents contents;
    if (!ReadZcvCurveFile(path, "Can't open file:" + path, "This is not proper *.ZCV file", contents))
        return false;
    Append(frequencies, contents.frequency);
    Append(magnitudes, contents.magnitude);
    return true;
}

bool ReadZmaMagnitude(const std::string& path, std::vector<float>& frequencies, std::vector<float>& magnitudes) {
    if (!std::ifstream(path)) {
        ShowMessage("Can't open file: " + path);
        return false;
    }
    // The text grammar, its line numbers and its checks are those of every impedance
    // overlay; only the message for a file that cannot be opened is this program's.
    std::vector<float> f, z;
    // Reading into locals first keeps the caller's arrays untouched when this fails.
    if (!ReadZmaImpedance(path, &f, &z))
        return false;
    Append(frequencies, f);
    Append(magnitudes, z);
    return true;
}

bool LoadTarviImpedanceOverlay(const std::string& path, int plotType) {
    std::vector<float> frequencies, magnitudes;
    switch (ImpedanceFileTypeOf(path)) {
    case ImpedanceFileType::Zcv:
        if (!ReadZcvMagnitude(path, frequencies, magnitudes))
            return false;
        break;
    case ImpedanceFileType::Zma:
        if (!ReadZmaMagnitude(path, frequencies, magnitudes))
            return false;
        break;
    default: ShowMessage("Wrong impedance file type!"); return false;
    }
    return AddTarviImpedanceOverlay(plotType, frequencies, magnitudes);
}

std::vector<std::string> ImpedanceAxisLabels(float zMin, float zMax, int divisions) {
    std::vector<std::string> labels;
    if (divisions < 1)
        return labels;
    const double step = (static_cast<double>(zMax) - zMin) / divisions;
    const char* format = step > 1 ? "%.1f" : "%.2f";
    // The end is inclusive, so there is one label more than steps: 0 to 100 in 5 steps gives
    // "0.0", "20.0" and so on to "100.0".
    for (int k = 0; k <= divisions; ++k) {
        char text[64];
        std::snprintf(text, sizeof text, format, zMin + k * step);
        labels.emplace_back(text);
    }
    return labels;
}

// i = 0 gives 14, i = 13 gives 1, and i = 14 is back at 14.
int ImpedanceOverlayPen(int i) { return 14 - (i % 14); }
