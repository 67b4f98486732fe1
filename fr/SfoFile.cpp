// fr/SfoFile.cpp — reading and writing .sfo overlay files and the per-overlay text files.
#include "fr/SfoFile.h"

#include "core/LevelLimits.h"

#include "ir/PirDialogsModel.h"
#include "ir/RecordGraphModel.h"
#include "platform/UserMessages.h"
#include "ui/TextHelpers.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Stores one plot kind's overlay array as a binary file, reads it back, and exports single
// overlays as text. The binary layout is signature, version, plot kind and count, then for each
// overlay its fixed fields, Count frequencies, Count values, phases for some kinds, and a name
// preceded by its length. SaveFrOverlays and ReadRecord spell out this order separately, so a
// change to one needs the same change in the other. Loading takes the file into memory, walks it
// with ByteReader and collects records in a local array before touching the shared one.
constexpr char kSignature[4] = {'S', 'F', 'O', '\0'};
constexpr std::int32_t kVersion = 256;

// Asked with the kind of the array, not of the single overlay, in both saving and loading. Kind 1
// files therefore hold phases as well, which makes them interchangeable with kind 3 files.
bool CarriesPhases(int plotKind) { return plotKind == 1 || plotKind == 3; }

void Put(std::ostream& out, const void* data, std::size_t size) { out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size)); }

// The bytes go out as they lie in memory, so the type of the argument fixes the width in the file.
// That is why sizes and kinds are cast to 32-bit types by the callers.
template <typename T>
void PutValue(std::ostream& out, T value) {
    Put(out, &value, sizeof value);
}

// Reads little-endian values from the bytes of a file, refusing to pass its end.
class ByteReader {
public:
    // Only a reference is kept, so the vector must outlive the reader.
    explicit ByteReader(const std::vector<char>& bytes) : bytes_(bytes) {}
    std::size_t Remaining() const { return bytes_.size() - at_; }
    bool Read(void* out, std::size_t size) {
        // Comparing with what remains, instead of adding size to the position, cannot overflow. A
        // refused read leaves both the position and the output untouched.
        if (size > Remaining())
            return false;
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
        return true;
    }
    template <typename T>
    bool Value(T* out) {
        return Read(out, sizeof *out);
    }

private:
    const std::vector<char>& bytes_;
    std::size_t at_ = 0;
};

bool ReadRecord(ByteReader& in, bool phases, CSavedFr* overlay) {
    std::int32_t nameLength = 0;
    if (!in.Value(&overlay->PlotKind) || !in.Value(&overlay->Count) || !in.Value(&overlay->Visible) ||
        !in.Value(&overlay->ColorSlot) || !in.Value(&overlay->TimeBandwidth))
        return false;
    // Count has to be checked before the arrays are read, because it sets how many bytes are
    // copied into buffers meant for kFrOverlayPoints entries. With four-byte floats, 720 points
    // are 2880 bytes per array.
    if (overlay->PlotKind < 1 || overlay->PlotKind > 4 || overlay->Count < 1 || overlay->Count > kFrOverlayPoints ||
        overlay->ColorSlot < 0 || overlay->ColorSlot >= kFrOverlayColorSlots)
        return false;
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(overlay->Count);
    if (!in.Read(overlay->Freq.data(), bytes) || !in.Read(overlay->Values.data(), bytes))
        return false;
    if (phases && !in.Read(overlay->Phases.data(), bytes))
        return false;
    // Averaging, subtracting and merging copy these values into the measured response, and
    // the graph divides by the frequencies on its log axis: no value may be one they cannot
    // use. The arrays that carry phases carry magnitudes in dB.
    const long n = overlay->Count;
    const bool frequencies = AllUsableFrequencies(overlay->Freq.data(), n);
    const bool values = phases ? AllUsableLevels(overlay->Values.data(), n) && AllFiniteValues(overlay->Phases.data(), n)
                               : AllFiniteValues(overlay->Values.data(), n);
    if (!frequencies || !values || !std::isfinite(overlay->TimeBandwidth) || overlay->TimeBandwidth < 0)
        return false;
    // The length is held against the bytes left before the string is created, so a damaged value
    // cannot cause a huge allocation. Zero is valid and gives an empty name.
    if (!in.Value(&nameLength) || nameLength < 0 || static_cast<std::size_t>(nameLength) > in.Remaining())
        return false;
    std::string name(static_cast<std::size_t>(nameLength), '\0');
    if (nameLength > 0 && !in.Read(name.data(), name.size()))
        return false;
    overlay->Name = Cp1252ToUtf8(name);
    return true;
}

// Chosen by the kind that was asked for, not by the one found in the file.
const char* WrongKindMessage(int plotKind) {
    switch (plotKind) {
    case 1:
    case 3: return "Saved overlay does not contain FR Magnitude data!";
    case 2: return "Saved overlay does not contain Phase data!";
    case 4: return "Saved overlay does not contain Group delay data!";
    default: return "Saved overlay does not contain proper data!";
    }
}

}  // namespace

bool SaveFrOverlays(const std::string& path, int plotKind) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        ShowMessage("Can't create the file");
        return false;
    }
    Put(out, kSignature, sizeof kSignature);
    PutValue(out, kVersion);
    // When the kind has no overlay array, the file ends after the version.
    if (const FrOverlayArray* overlays = GetFrOverlayArray(plotKind)) {
        PutValue(out, static_cast<std::int32_t>(plotKind));
        PutValue(out, static_cast<std::uint32_t>(overlays->size()));
        for (const auto& overlay : *overlays) {
            PutValue(out, overlay->PlotKind);
            PutValue(out, overlay->Count);
            PutValue(out, overlay->Visible);
            PutValue(out, overlay->ColorSlot);
            PutValue(out, overlay->TimeBandwidth);
            const std::size_t bytes =
                sizeof(float) * static_cast<std::size_t>(std::clamp(overlay->Count, 0, kFrOverlayPoints));
            Put(out, overlay->Freq.data(), bytes);
            Put(out, overlay->Values.data(), bytes);
            if (CarriesPhases(plotKind))
                Put(out, overlay->Phases.data(), bytes);
            // The length written is that of the converted text, which can be shorter than the
            // UTF-8 name: an "é" takes two bytes in memory and one in the file.
            const std::string name = Utf8ToCp1252(overlay->Name);
            PutValue(out, static_cast<std::int32_t>(name.size()));
            Put(out, name.data(), name.size());
        }
    }
    // A stream error persists, so this one test covers the writes above as well as buffered data
    // that only now reaches the disk.
    if (!out.flush()) {
        ShowMessage("Can't create the file");
        return false;
    }
    return true;
}

bool LoadFrOverlays(const std::string& path, int plotKind) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ShowMessage("Can't open the file");
        return false;
    }
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ByteReader in(bytes);
    char signature[4] = {};
    if (!in.Read(signature, sizeof signature) || std::memcmp(signature, kSignature, sizeof signature) != 0) {
        ShowMessage("Bad .sfo file signature");
        return false;
    }
    std::uint32_t version = 0;
    // A minimum, not an exact match: 256 and higher numbers are accepted.
    if (!in.Value(&version) || version < static_cast<std::uint32_t>(kVersion)) {
        ShowMessage("Wrong .sfo file version");
        return false;
    }
    std::int32_t storedKind = 0;
    if (!in.Value(&storedKind)) {
        ShowMessage("Saved overlay does not contain proper data!");
        return false;
    }
    // Among kinds 1 to 4, the bit test lets 1 and 3 stand for each other, since 1 & 3 is 1. A kind
    // 2 file asked for as 3 gives 2, and a kind 4 file asked for as 1 gives 0, so both are
    // refused.
    if (storedKind != plotKind && (storedKind & plotKind) != 1) {
        ShowMessage(WrongKindMessage(plotKind));
        return false;
    }
    FrOverlayArray* overlays = GetFrOverlayArray(plotKind);
    if (!overlays)
        return true;
    std::uint32_t count = 0;
    FrOverlayArray read;
    bool whole = in.Value(&count);
    // Nothing is reserved from count; a count larger than the file holds ends the loop at the
    // first record that fails to read.
    for (std::uint32_t i = 0; whole && i < count; ++i) {
        auto overlay = std::make_unique<CSavedFr>();
        whole = ReadRecord(in, CarriesPhases(plotKind), overlay.get());
        if (whole)
            read.push_back(std::move(overlay));
    }
    if (!whole) {
        ShowMessage("Saved overlay does not contain proper data!");
        return false;
    }
    // Ownership moves to the shared array, behind the overlays already there. Duplicates are not
    // looked for, so loading a file twice lists its overlays twice.
    for (auto& overlay : read)
        overlays->push_back(std::move(overlay));
    return true;
}

bool ExportFrOverlaysText(const CSavedFr& overlay, const std::string& path) {
    std::vector<std::string> lines;
    const int count = std::clamp(overlay.Count, 0, kFrOverlayPoints);
    const char* header = nullptr;
    // Here the overlay's own kind decides the columns, so phases are written for kind 3 only.
    switch (overlay.PlotKind) {
    case 3: header = "F[Hz]   Mag [dB]  Phase[deg]"; break;
    case 1: header = "F[Hz]    Mag [dB]"; break;
    case 2: header = "F[Hz],  Phase[deg]"; break;
    case 4: header = "F[Hz],  GrDelay [ms]"; break;
    default: break;
    }
    // Without a header for the kind, no points are listed and the export gets an empty list of
    // lines.
    if (header) {
        lines.emplace_back(header);
        for (int i = 0; i < count; ++i)
            lines.push_back(overlay.PlotKind == 3
                                ? FormatInCLocale("%.3f  %.3f  %.3f", overlay.Freq[i], overlay.Values[i], overlay.Phases[i])
                                : FormatInCLocale("%.3f  %.3f", overlay.Freq[i], overlay.Values[i]));
    }
    if (!WriteExportFile(path, lines, false)) {
        ShowMessage("Can't create the file");
        return false;
    }
    return true;
}

// For k = 3 and the name "A/B" the result is "Ovr3-A_B.txt".
std::string OverlayExportFileName(int k, const std::string& name) {
    std::string component = name;
    for (char& c : component)
        if (c == '/' || c == '\0')
            c = '_';
    if (component == "." || component == "..")
        component = "_";
    return "Ovr" + std::to_string(k) + "-" + component + ".txt";
}
