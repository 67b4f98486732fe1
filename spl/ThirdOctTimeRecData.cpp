// spl/ThirdOctTimeRecData.cpp — the time record ring and its `.otr` file: a 48-byte
// little-endian header, the band centres and the info text, then the records oldest first.
#include "spl/ThirdOctTimeRecData.h"

#include "core/LevelLimits.h"
#include "platform/UserMessages.h"
#include "spl/RecordBytes.h"
#include "ui/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Holds recorded snapshots in slots_, used as a ring, and turns them into file bytes or text
// lines. AddRecord writes at ringPosition_; the writers read back through GetOrderedRecord, so
// their output runs oldest first wherever the ring has wrapped. FileBytes and Load walk the same
// fields in the same order, so a change to one needs the same change in the other. Load fills a
// copy of the set and moves it over the live one only after the last check.
constexpr char kSignature[4] = {'O', 'T', 'R', '\0'};
constexpr std::uint32_t kVersion = 256;
// The 4 signature bytes plus the eleven 4-byte fields that FileBytes writes ahead of the band
// centres: 4 + 11 * 4 = 48.
constexpr std::size_t kHeaderBytes = 48;
constexpr std::int32_t kLongestInfo = 1 << 20;  // typed into a dialog; beyond this is damage

// Returns false so that a caller can report and fail in one return statement.
bool Refuse(const char* text) {
    ShowMessage(text);
    return false;
}

// Size of one stored record: two doubles for level and loudness, then the bands and the specific
// loudness. With 30 bands that is 8 * (2 + 30 + 240) = 2176 bytes.
std::size_t RecordBytes(int bands) { return 8 * std::size_t(2 + bands + kSpecificLoudnessValues); }

}  // namespace

// Bands start at -200 dB, not at 0, which would read as a real level. Load relies on this for
// bands that a file with fewer bands does not fill.
CThirdOctTimeRecord::CThirdOctTimeRecord() { std::fill(std::begin(bandLevel), std::end(bandLevel), -200.0); }

void CThirdOctTimeRecord::ComputeLoudness(int diffuseField) {
    // The leading :: is needed because the member function hides the free function of the same
    // name. The + 1 skips the lowest band.
    loudness = ::ComputeLoudness(bandLevel + 1, diffuseField);
    std::copy(GetSpecificLoudness(), GetSpecificLoudness() + kSpecificLoudnessValues, specificLoudness);
}

// All 100 slots exist from the start, so changing the ring length never resizes the vector.
CThirdOctTimeRecData::CThirdOctTimeRecData() : slots_(kMaxRecords) {
    for (int k = 0; k < kThirdOctBands; ++k) bandFreq[k] = float(kThirdOctCentres[k]);
}

void CThirdOctTimeRecData::SetRecordsToKeep(int n) {
    if (n < 2) return;
    recordsToKeep_ = std::min(n, kMaxRecords);
    // The ring must restart empty because slot order depends on its length: old records read back
    // modulo a new length would come out in the wrong order.
    recordCount_ = 0;
    ringPosition_ = 0;
}

void CThirdOctTimeRecData::AddRecord(const CThirdOctTimeRecord& record) {
    slots_[std::size_t(ringPosition_)] = record;
    // With 50 to keep, the 50th record lands in slot 49 and the position returns to 0, so the 51st
    // overwrites the oldest while the count stays at 50.
    if (++ringPosition_ >= recordsToKeep_) ringPosition_ = 0;
    if (recordCount_ < recordsToKeep_) ++recordCount_;
}

const CThirdOctTimeRecord& CThirdOctTimeRecData::GetOrderedRecord(int i) const {
    if (i < 0 || i >= recordCount_) return fresh_;
    // Until the ring is full nothing has wrapped, and slot 0 is the oldest.
    if (recordCount_ < recordsToKeep_) return slots_[std::size_t(i)];
    // In a full ring the next slot to overwrite holds the oldest record. With 50 kept and position
    // 3, i = 0 gives slot 3 and i = 49 gives 52 % 50 = 2, the newest.
    return slots_[std::size_t((ringPosition_ + i) % recordsToKeep_)];
}

std::string CThirdOctTimeRecData::FileBytes() const {
    std::string bytes(kSignature, 4);
    PutField(bytes, kVersion);
    PutField(bytes, std::int32_t(infoText.size()));
    PutField(bytes, std::int32_t(recordCount_));
    PutField(bytes, std::int32_t(recordsToKeep_));
    PutField(bytes, std::int32_t(bandCount));
    PutField(bytes, timeConstant);
    PutField(bytes, std::int32_t(weightLetter));
    PutField(bytes, std::int32_t(reservedFlag));
    PutField(bytes, recordInterval);
    PutField(bytes, reservedPair[0]);
    PutField(bytes, reservedPair[1]);
    for (int k = 0; k < bandCount; ++k) PutField(bytes, bandFreq[k]);
    bytes += infoText;
    // The ring position is not stored; since records go out in time order, Load can derive it from
    // the count.
    for (int i = 0; i < recordCount_; ++i) {
        const CThirdOctTimeRecord& r = GetOrderedRecord(i);
        PutField(bytes, r.widebandLevel);
        PutField(bytes, r.loudness);
        for (int k = 0; k < bandCount; ++k) PutField(bytes, r.bandLevel[k]);
        for (double n : r.specificLoudness) PutField(bytes, n);
    }
    return bytes;
}

bool CThirdOctTimeRecData::Save(const std::string& path) {
    const std::string bytes = FileBytes();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Refuse("Can't create the file");
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // The flush brings a late write error, such as a full disk, to light here; the stream's
    // destructor would swallow it.
    if (!out.flush()) return Refuse("Can't create the file");
    filePath = path;
    return true;
}

bool CThirdOctTimeRecData::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Refuse("Can't open the file");
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The length test comes first so that memcmp never reads past a very short file.
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kSignature, 4) != 0) return Refuse("Bad .otr file signature");
    if (bytes.size() < 8) return Refuse("Unexpected end of .otr file");
    std::size_t at = 4;
    // Tested before the full header length, so a newer file is refused for its version even if its
    // header is shorter. Lower versions pass.
    if (TakeField<std::uint32_t>(bytes, at) > kVersion) return Refuse("Wrong .otr file version");
    if (bytes.size() < kHeaderBytes) return Refuse("Unexpected end of .otr file");
    const std::int32_t infoLength = TakeField<std::int32_t>(bytes, at);
    const std::int32_t count = TakeField<std::int32_t>(bytes, at);
    const std::int32_t keep = TakeField<std::int32_t>(bytes, at);
    const std::int32_t bands = TakeField<std::int32_t>(bytes, at);
    // The ring holds 2 .. 100 records of at most 30 bands; the graph divides by keep - 1.
    if (infoLength < 0 || infoLength > kLongestInfo || keep < 2 || keep > kMaxRecords || count < 0 || count > keep ||
        bands < 1 || bands > kThirdOctBands)
        return Refuse("Bad .otr file data");
    // Computed only after the range checks, since a negative count would turn into a huge size_t.
    // The limits keep the sum below 1.3 MB, and once it is met no read below can run off the end.
    // Extra bytes after the last record are ignored.
    const std::size_t need = kHeaderBytes + 4 * std::size_t(bands) + std::size_t(infoLength) +
                             std::size_t(count) * RecordBytes(bands);
    if (bytes.size() < need) return Refuse("Unexpected end of .otr file");

    auto set = std::make_unique<CThirdOctTimeRecData>(*this);
    set->recordsToKeep_ = keep;
    set->recordCount_ = count;
    set->bandCount = bands;
    set->timeConstant = TakeField<float>(bytes, at);
    set->weightLetter = TakeField<std::int32_t>(bytes, at);
    set->reservedFlag = TakeField<std::int32_t>(bytes, at);
    set->recordInterval = TakeField<float>(bytes, at);
    set->reservedPair[0] = TakeField<std::int32_t>(bytes, at);
    set->reservedPair[1] = TakeField<std::int32_t>(bytes, at);
    // The values are judged as they are read and refused together after the loop; until then only
    // the copy has changed.
    bool usable = std::isfinite(set->timeConstant) && set->timeConstant > 0 && std::isfinite(set->recordInterval) &&
                  set->recordInterval > 0 && set->recordInterval < 1e6f;
    for (int k = 0; k < bands; ++k) {
        set->bandFreq[k] = TakeField<float>(bytes, at);
        usable = usable && UsableFrequency(set->bandFreq[k]);
    }
    set->infoText = bytes.substr(at, std::size_t(infoLength));
    at += std::size_t(infoLength);
    for (int i = 0; i < count; ++i) {
        CThirdOctTimeRecord r;
        r.widebandLevel = TakeField<double>(bytes, at);
        r.loudness = TakeField<double>(bytes, at);
        for (int k = 0; k < bands; ++k) r.bandLevel[k] = TakeField<double>(bytes, at);
        for (double& n : r.specificLoudness) {
            n = TakeField<double>(bytes, at);
            usable = usable && UsableSpecificLoudness(n);
        }
        usable = usable && UsableMeterLevel(r.widebandLevel) && UsableLoudness(r.loudness);
        for (int k = 0; k < bands; ++k) usable = usable && UsableMeterLevel(r.bandLevel[k]);
        set->slots_[std::size_t(i)] = r;
    }
    if (!usable) return Refuse("Bad .otr file data");
    // The next slot to write: 20 records in a ring of 50 give 20, the first free slot, and 50 of
    // 50 give 0, where the oldest lies.
    set->ringPosition_ = count % keep;
    set->filePath = path;
    *this = std::move(*set);
    return true;
}

std::vector<std::string> CThirdOctTimeRecData::ExportLines(bool csv, bool loudness) const {
    std::vector<std::string> lines;
    char text[32];
    std::string header = loudness ? "s / Bark" : "s / Hz  ";
    const int columns = loudness ? kSpecificLoudnessValues : bandCount;
    for (int k = 0; k < columns; ++k) {
        // Loudness columns are 0.1 Bark apart, so 240 of them run from 0.0 to 23.9.
        const double value = loudness ? k / 10.0 : double(bandFreq[k]);
        std::snprintf(text, sizeof text, csv ? ", %8.1f" : loudness ? "%7.1f" : "%8.1f", value);
        header += text;
    }
    lines.push_back(header);
    const bool narrow = loudness && !csv;  // the plain specific-loudness export is one column narrower
    for (int i = 0; i < recordCount_; ++i) {
        const CThirdOctTimeRecord& r = GetOrderedRecord(i);
        // Times are not stored per record but rebuilt from the index: at an interval of 0.1 s the
        // eleventh line reads 1.000.
        std::snprintf(text, sizeof text, narrow ? "%7.3f" : "%8.3f", double(recordInterval * float(i)));
        std::string line = text;
        for (int k = 0; k < columns; ++k) {
            std::snprintf(text, sizeof text, csv ? ", %8.2f" : narrow ? "%7.2f" : "%8.2f",
                          loudness ? r.specificLoudness[k] : r.bandLevel[k]);
            line += text;
        }
        lines.push_back(line);
    }
    return lines;
}

bool CThirdOctTimeRecData::ExportText(const std::string& path, bool loudness) const {
    if (WriteExportFile(path, ExportLines(false, loudness), false)) return true;
    return Refuse("Can't create the file");
}

bool CThirdOctTimeRecData::ExportCsv(const std::string& path, bool loudness) const {
    if (WriteExportFile(path, ExportLines(true, loudness), true)) return true;
    return Refuse("Can't create the file");
}
