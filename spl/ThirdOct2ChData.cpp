// spl/ThirdOct2ChData.cpp — the two-channel level record and its `.VL3` file: a 16-byte
// little-endian header, the band centres and both channels' levels, the wideband levels, the
// time and frequency weighting, and the user's note.
#include "spl/ThirdOct2ChData.h"

#include "core/LevelLimits.h"
#include "platform/UserMessages.h"
#include "spl/RecordBytes.h"
#include "ui/TextHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

// Keeps two-channel level records, turns them into file bytes and back, and formats them as export
// lines and summary text. Loading reads the whole file into memory, checks and unpacks it into a
// copy, and replaces the record once everything has passed. Overlays are separate records in one
// process-wide list, made from the live reading or from a file, and the newest one decides the
// next colour. The writer and the reader must agree on field order, as the bytes carry no field
// names.
const double kThirdOctCentres[kThirdOctBands] = {
    20,   25,   31.5, 40,   50,   63,   80,   100,  125,  160,  200,   250,   315,   400,   500,
    630,  800,  1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300,  8000,  10000, 12500, 16000};

namespace {

constexpr char kSignature[4] = {'V', 'L', '3', '\0'};
constexpr std::uint32_t kVersion = 256;
constexpr std::size_t kHeaderBytes = 16;
// Three doubles per band (centre, left, right), three more for the wideband levels and the
// integration time, and a 32-bit weighting: 720 + 24 + 4 = 748 bytes.
constexpr std::size_t kBodyBytes = 24 * kThirdOctBands + 3 * 8 + 4;
// Notes are typed into a dialog; a length beyond this is damage, not a note.
constexpr std::int32_t kLongestNote = 1 << 20;

// Returns false so that a caller can report and fail in one statement.
bool Refuse(const char* text) {
    ShowMessage(text);
    return false;
}

// Sizes are checked in stages, before the fields they cover are taken, so a short file is refused
// rather than read past its end. The signature comes first, which gives a foreign file the
// signature message even when it is also too short.
bool ReadRecord(const std::string& bytes, CThirdOct2ChData* into) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kSignature, 4) != 0)
        return Refuse("Bad .VL3 file signature");
    if (bytes.size() < 8) return Refuse("Unexpected end of .VL3 file");
    // Starts just past the signature; each TakeField moves it on, so the order of the calls below
    // is the file layout.
    std::size_t at = 4;
    if (TakeField<std::uint32_t>(bytes, at) > kVersion) return Refuse("Wrong .VL3 file version");
    if (bytes.size() < kHeaderBytes) return Refuse("Unexpected end of .VL3 file");
    const std::int32_t bandCount = TakeField<std::int32_t>(bytes, at);
    const std::int32_t noteLength = TakeField<std::int32_t>(bytes, at);
    // The note length must be known not to be negative before it is cast to an unsigned size
    // below, where -1 would become a huge number.
    if (bandCount != kThirdOctBands || noteLength < 0 || noteLength > kLongestNote)
        return Refuse("Bad .VL3 file data");
    // A 10-byte note needs 16 + 748 + 10 = 774 bytes. Bytes after the note are ignored.
    if (bytes.size() < kHeaderBytes + kBodyBytes + std::size_t(noteLength))
        return Refuse("Unexpected end of .VL3 file");
    // Working on a copy leaves the caller's record untouched on a refusal, and carries over what
    // the file does not hold, such as the overlay colour and name.
    CThirdOct2ChData record = *into;
    for (double& f : record.bandFreq) f = TakeField<double>(bytes, at);
    for (double& l : record.leftLevel) l = TakeField<double>(bytes, at);
    for (double& l : record.rightLevel) l = TakeField<double>(bytes, at);
    record.leftLevelW = TakeField<double>(bytes, at);
    record.rightLevelW = TakeField<double>(bytes, at);
    record.intgTime = TakeField<double>(bytes, at);
    record.weightChar = TakeField<std::int32_t>(bytes, at);
    record.userInfo = bytes.substr(at, std::size_t(noteLength));
    bool usable = record.weightChar == 'A' || record.weightChar == 'C' || record.weightChar == 'Z';
    // The finite test also rejects NaN and infinity, which eight arbitrary bytes can decode to.
    usable = usable && std::isfinite(record.intgTime) && record.intgTime > 0;
    usable = usable && UsableMeterLevel(record.leftLevelW) && UsableMeterLevel(record.rightLevelW);
    for (int i = 0; i < kThirdOctBands; ++i)
        usable = usable && UsableFrequency(record.bandFreq[i]) &&
                 UsableMeterLevel(record.leftLevel[i]) && UsableMeterLevel(record.rightLevel[i]);
    if (!usable) return Refuse("Bad .VL3 file data");
    *into = std::move(record);
    return true;
}

// Colours run 0 to 14 and then start again at 0. The last overlay is what counts, not their
// number: after colours 0, 1, 2, deleting the last one makes the next overlay 2 again.
int NextOverlayColor() {
    const auto& overlays = ThirdOct2ChOverlays();
    return overlays.empty() ? 0 : (overlays.back()->overlayColor + 1) % 15;
}

// Accepts both kinds of separator; a path without one is returned whole.
std::string FileNamePart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Unused numbers default to 0, and printf ignores arguments beyond those its format asks for, so
// one helper serves one to four values. Longer text is cut at 159 characters.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

}  // namespace

// bandFreq has no initialiser in the class, so without this copy a new record would hold
// indeterminate centres.
CThirdOct2ChData::CThirdOct2ChData() { std::memcpy(bandFreq, kThirdOctCentres, sizeof bandFreq); }

// Must mirror ReadRecord field for field; a change to one needs the same change in the other and
// in kBodyBytes.
std::string ThirdOct2ChFileBytes(const CThirdOct2ChData& r) {
    // The explicit length keeps the closing zero byte, which is part of the signature.
    std::string bytes(kSignature, 4);
    PutField(bytes, kVersion);
    PutField(bytes, std::int32_t(kThirdOctBands));
    PutField(bytes, std::int32_t(r.userInfo.size()));
    for (double f : r.bandFreq) PutField(bytes, f);
    for (double l : r.leftLevel) PutField(bytes, l);
    for (double l : r.rightLevel) PutField(bytes, l);
    PutField(bytes, r.leftLevelW);
    PutField(bytes, r.rightLevelW);
    PutField(bytes, r.intgTime);
    PutField(bytes, std::int32_t(r.weightChar));
    return bytes + r.userInfo;
}

bool CThirdOct2ChData::Save(const std::string& path) {
    const std::string bytes = ThirdOct2ChFileBytes(*this);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return Refuse("Can't create the file");
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // Flushing here brings out errors in writing buffered data while they can still be reported;
    // the destructor would swallow them. The record takes the new file name after this has
    // succeeded.
    if (!file.flush()) return Refuse("Can't create the file");
    fileName = path;
    return true;
}

bool CThirdOct2ChData::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return Refuse("Can't open the file");
    // Braces keep this from being parsed as a function declaration. An empty file gives an empty
    // string, which then fails the signature check.
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!ReadRecord(bytes, this)) return false;
    fileName = path;
    shown = 1;
    return true;
}

// The list is created on first use. Holding pointers keeps each record at its address when the
// vector grows.
std::vector<std::unique_ptr<CThirdOct2ChData>>& ThirdOct2ChOverlays() {
    static std::vector<std::unique_ptr<CThirdOct2ChData>> overlays;
    return overlays;
}

void AddThirdOct2ChOverlayFromCurrent(const CThirdOct2ChData& live) {
    auto overlay = std::make_unique<CThirdOct2ChData>(live);
    // The colour must be picked before the overlay is appended, since NextOverlayColor looks at
    // the last entry of the list.
    overlay->overlayColor = NextOverlayColor();
    overlay->overlayName = FileNamePart(live.fileName);
    overlay->shown = 1;
    ThirdOct2ChOverlays().push_back(std::move(overlay));
}

bool LoadThirdOct2ChOverlay(const std::string& path) {
    // Loading into a record of its own means a failed load just drops it and the list is
    // unchanged.
    auto overlay = std::make_unique<CThirdOct2ChData>();
    if (!overlay->Load(path)) return false;
    overlay->overlayColor = NextOverlayColor();
    overlay->overlayName = FileNamePart(overlay->fileName);
    overlay->shown = 1;
    ThirdOct2ChOverlays().push_back(std::move(overlay));
    return true;
}

void DeleteLastThirdOct2ChOverlay() {
    // pop_back on an empty vector is undefined, so deleting with no overlays does nothing.
    if (!ThirdOct2ChOverlays().empty()) ThirdOct2ChOverlays().pop_back();
}

void DeleteAllThirdOct2ChOverlays() { ThirdOct2ChOverlays().clear(); }

// Exact comparison suits values set from these same constants, and the file stores the full
// double, so they survive saving and loading. Other times are printed, 0.5 as " 0.50 s".
std::string IntegrationTimeText(double intgTime) {
    if (intgTime == 1.0) return " Slow";
    if (intgTime == 0.125) return " Fast";
    if (intgTime == 0.035) return " Impulse";
    return Format(" %.2f s", intgTime);
}

std::vector<std::string> ThirdOct2ChExportLines(const CThirdOct2ChData& r, bool csv) {
    std::vector<std::string> lines;
    lines.push_back(csv ? "F(Hz), Left(dBV), Right(dBV), Left/Right(dB)"
                        : "F(Hz)  Left(dBV) Right(dBV) Left/Right(dB)");
    // Both formats take the same four numbers in the same order, so one loop serves text and CSV.
    const char* row = csv ? "%7.1f, %.3f, %.3f, %.3f" : "%7.1f%9.3f%9.3f%9.3f";
    // The last column is a subtraction because levels in dB are logarithmic: -20 left and -23
    // right give a ratio of 3.000 dB.
    for (int i = 0; i < kThirdOctBands; ++i)
        lines.push_back(Format(row, r.bandFreq[i], r.leftLevel[i], r.rightLevel[i], r.leftLevel[i] - r.rightLevel[i]));
    char text[80];
    std::snprintf(text, sizeof text, csv ? "Left,  dBV(%c), %.3f" : "Left  dBV(%c): %.3f", char(r.weightChar), r.leftLevelW);
    lines.push_back(text);
    std::snprintf(text, sizeof text, csv ? "Right, dBV(%c), %.3f" : "Right dBV(%c): %.3f", char(r.weightChar), r.rightLevelW);
    lines.push_back(text);
    return lines;
}

bool ExportThirdOct2Ch(const std::string& path, const CThirdOct2ChData& record, bool csv) {
    if (WriteExportFile(path, ThirdOct2ChExportLines(record, csv), csv)) return true;
    return Refuse("Can't create the file");
}

// Wideband levels come first with two decimals, then one row per band with three, using the same
// left minus right difference as the export.
std::string ThirdOct2ChInfoText(const CThirdOct2ChData& r) {
    char text[120];
    std::string info;
    std::snprintf(text, sizeof text, "Left input = %7.2f dBV(%c)\r\n", r.leftLevelW, char(r.weightChar));
    info += text;
    std::snprintf(text, sizeof text, "Right input = %7.2f dBV(%c)\r\n", r.rightLevelW, char(r.weightChar));
    info += text;
    info += "Integration time:" + IntegrationTimeText(r.intgTime) + "\r\n";
    info += "Band(Hz)   Left(dBV) Rigtht(dBV) Left/Right(dB)\r\n";
    for (int i = 0; i < kThirdOctBands; ++i)
        info += Format("%8.1f %10.3f  %10.3f   %10.3f\r\n", r.bandFreq[i], r.leftLevel[i], r.rightLevel[i],
                       r.leftLevel[i] - r.rightLevel[i]);
    return info;
}
